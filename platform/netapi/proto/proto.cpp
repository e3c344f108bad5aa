/*
 * Builds and parses the byte sequences for sending a text message over NetBIOS: looking up a name,
 * opening a session, and carrying the text in SMB commands. Encoders work in layers: a name is
 * padded, turned into letters and placed in a packet, while an SMB message starts from a fixed
 * header and is framed last. Decoders check the size before they read and pass an inner step's
 * error up unchanged. Nothing is kept between calls, so the caller must carry the group id from
 * the start reply into the later commands and compare transaction ids itself.
 */
#include "netapi/proto.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <iconv.h>
#include <locale.h>

namespace netapi::proto {

const char* errorText(Error e) {
    switch (e) {
    case Error::Truncated: return "truncated";
    case Error::Malformed: return "malformed";
    case Error::Unexpected: return "unexpected";
    case Error::TooLong: return "too long";
    case Error::Conversion: return "conversion";
    }
    // Reached only when a number outside the enumeration was cast to Error.
    return "?";
}

namespace {

// The four readers below do no range check; the caller must have made sure that 2 or 4 bytes are
// there.
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
void putBe16(Bytes& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
void putLe16(Bytes& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

// Name service header flags.
constexpr std::uint16_t kFlagResponse = 0x8000;
constexpr std::uint16_t kFlagRecursionDesired = 0x0100;
constexpr std::uint16_t kFlagBroadcast = 0x0010;
constexpr std::uint16_t kTypeNB = 0x0020;
constexpr std::uint16_t kTypeNBSTAT = 0x0021;
constexpr std::uint16_t kClassIN = 0x0001;
constexpr std::size_t kNsHeader = 12;

// Lays out a request: the 12-byte header, the encoded name, then type and class. With a 34-byte
// name the packet is 50 bytes long. The three zero counts stand for the answer, authority and
// additional records.
Bytes nameServicePacket(std::uint16_t id, std::uint16_t flags, const Bytes& encodedName,
                        std::uint16_t type) {
    Bytes b;
    putBe16(b, id);
    putBe16(b, flags);
    putBe16(b, 1);  // one question
    putBe16(b, 0);
    putBe16(b, 0);
    putBe16(b, 0);
    b.insert(b.end(), encodedName.begin(), encodedName.end());
    putBe16(b, type);
    putBe16(b, kClassIN);
    return b;
}

// The 32 letters of a first-level encoded name.
Result<RawName> decodeLetters(const std::uint8_t* p) {
    RawName raw{};
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t hi = p[2 * i], lo = p[2 * i + 1];
        // Each letter carries four bits, so only A to P are valid. The pair "EB" gives 4 and 1,
        // which is the byte 0x41.
        if (hi < 'A' || hi > 'P' || lo < 'A' || lo > 'P') return Error::Malformed;
        raw[i] = std::uint8_t(((hi - 'A') << 4) | (lo - 'A'));
    }
    return raw;
}

// A name inside a name service packet at `offset`: a 32-letter label, then
// any scope labels up to a zero byte, or a pointer to such a name (one level).
// Sets `next` to the offset behind it.
Result<RawName> packetName(const std::uint8_t* data, std::size_t size, std::size_t offset,
                           std::size_t& next, bool mayFollow = true) {
    if (offset >= size) return Error::Truncated;
    // Two set top bits mark a pointer; the other 14 bits are an offset from the start of the
    // packet. The bytes C0 0C point to offset 12, the first byte behind the header.
    if ((data[offset] & 0xC0) == 0xC0) {
        // A pointer that leads to another pointer is refused, which bounds the recursion to one
        // level and rules out endless loops.
        if (!mayFollow) return Error::Malformed;
        if (offset + 2 > size) return Error::Truncated;
        std::size_t target = ((data[offset] & 0x3F) << 8) | data[offset + 1];
        std::size_t ignored = 0;
        auto r = packetName(data, size, target, ignored, false);
        if (!r) return r.error();
        // Reading goes on behind the two pointer bytes, not behind the name they point to, so the
        // target's own end is discarded.
        next = offset + 2;
        return r;
    }
    // The first label must be exactly 32 letters long; this also turns away an empty name.
    if (data[offset] != 0x20) return Error::Malformed;
    if (offset + 33 > size) return Error::Truncated;
    auto raw = decodeLetters(data + offset + 1);
    if (!raw) return raw.error();
    std::size_t pos = offset + 33;
    // Scope labels are stepped over to find the end of the name but are not returned, so names
    // that differ only in scope look the same to the caller. Each round moves forward by at least
    // one byte, so the loop ends.
    for (;;) {  // scope labels
        if (pos >= size) return Error::Truncated;
        std::uint8_t len = data[pos];
        if (len == 0) {
            ++pos;
            break;
        }
        if ((len & 0xC0) == 0xC0) {  // the scope continues elsewhere; not followed
            if (pos + 2 > size) return Error::Truncated;
            pos += 2;
            break;
        }
        // Lengths of 64 to 191 have just one of the two top bits set and are neither a label nor a
        // pointer.
        if (len > 63) return Error::Malformed;
        if (pos + 1 + len > size) return Error::Truncated;
        pos += 1 + len;
    }
    next = pos;
    return raw;
}

// The offset in rdata counts from the start of the packet, and firstAnswer has checked that
// rdlength bytes from there lie inside it.
struct ResourceRecord {
    RawName name{};
    std::uint16_t type = 0;
    std::uint16_t cls = 0;
    std::size_t rdata = 0;  // offset
    std::uint16_t rdlength = 0;
};

// Holds the first four 16-bit header fields: id, flags, question count and answer count. The other
// two counts are not read.
struct NsHeader {
    std::uint16_t id, flags, qd, an;
};

// Reads the header, checks that it is a query response, skips the questions
// and reads the first answer record, if there is one.
Result<NsHeader> responseHeader(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kNsHeader) return Error::Truncated;
    NsHeader h{be16(data), be16(data + 2), be16(data + 4), be16(data + 6)};
    if (!(h.flags & kFlagResponse)) return Error::Unexpected;
    if (((h.flags >> 11) & 0x0F) != 0) return Error::Unexpected;  // opcode: query
    return h;
}

// Expects a header already accepted by responseHeader, which guarantees the 12 bytes skipped here.
// Further answer records are ignored.
Result<ResourceRecord> firstAnswer(const std::uint8_t* data, std::size_t size, const NsHeader& h) {
    std::size_t pos = kNsHeader;
    for (unsigned q = 0; q < h.qd; ++q) {
        std::size_t next = 0;
        auto n = packetName(data, size, pos, next);
        if (!n) return n.error();
        // Each question's name is followed by a 2-byte type and a 2-byte class.
        if (next + 4 > size) return Error::Truncated;
        pos = next + 4;
    }
    // The caller must deal beforehand with answers that may rightly lack a record, as a negative
    // name query response does.
    if (h.an == 0) return Error::Malformed;
    ResourceRecord rr;
    std::size_t next = 0;
    auto n = packetName(data, size, pos, next);
    if (!n) return n.error();
    rr.name = n.value();
    // The fixed part behind the name is type, class, a 4-byte time to live and the data length: 10
    // bytes. The time to live is skipped, so the length is at offset 8.
    if (next + 10 > size) return Error::Truncated;
    rr.type = be16(data + next);
    rr.cls = be16(data + next + 2);
    rr.rdlength = be16(data + next + 8);
    rr.rdata = next + 10;
    if (rr.rdata + rr.rdlength > size) return Error::Truncated;
    return rr;
}

// Needs 15 readable bytes at p. Only blanks at the end are cut, so inner blanks and zero bytes
// stay, and an all-blank name becomes empty.
std::string trimmedName(const std::uint8_t* p) {
    std::size_t n = 15;
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Makes the 32-byte SMB header: 5 bytes of signature and command, 21 zero bytes, then three 16-bit
// fields. Builders append the word count directly behind it, so its length must not change.
Bytes smbHeader(std::uint8_t command, std::uint16_t pid) {
    Bytes b = {0xFF, 'S', 'M', 'B', command};
    b.resize(b.size() + 4 + 1 + 2 + 2 + 8 + 2 + 2, 0);  // status, flags, flags2, pid high, signature, reserved, tid
    putLe16(b, pid);
    putLe16(b, 0);  // uid
    putLe16(b, 0);  // mid
    return b;
}

Bytes framed(const Bytes& smb) {
    // Taking the value unchecked relies on the builders' limits: the longest message, a full text
    // block, has 32 + 8 + 127 = 167 bytes, far below the session limit.
    Bytes b = makeSessionHeader(kSessionMessage, smb.size()).value();
    b.insert(b.end(), smb.begin(), smb.end());
    return b;
}

// A zero byte would end the name early in the start command, where names are zero-terminated.
// makeSendStart reports that case as TooLong as well.
bool validMessageName(std::string_view s) {
    return s.size() <= kMaxMessageName && s.find('\0') == std::string_view::npos;
}

}  // namespace

// ---- names ----------------------------------------------------------------

Result<RawName> padName(std::string_view name, std::uint8_t suffix) {
    // The 16th byte is reserved for the suffix, so a longer name is refused rather than cut. Case
    // is left alone; a caller that needs upper case converts first.
    if (name.size() > 15) return Error::TooLong;
    RawName raw;
    raw.fill(' ');
    std::memcpy(raw.data(), name.data(), name.size());
    raw[15] = suffix;
    return raw;
}

Bytes encodeName(const RawName& raw) {
    Bytes b;
    b.reserve(34);
    b.push_back(0x20);
    // The high half of each byte comes first. A blank, 0x20, becomes "CA", and the suffix 0x03
    // becomes "AD".
    for (std::uint8_t c : raw) {
        b.push_back(std::uint8_t('A' + (c >> 4)));
        b.push_back(std::uint8_t('A' + (c & 0x0F)));
    }
    b.push_back(0x00);
    return b;
}

Result<Bytes> encodeName(std::string_view name, std::uint8_t suffix) {
    auto raw = padName(name, suffix);
    if (!raw) return raw.error();
    return encodeName(raw.value());
}

std::string DecodedName::name() const { return trimmedName(raw.data()); }

Result<DecodedName> decodeName(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 1) return Error::Truncated;
    if (data[0] != 0x20) return Error::Malformed;
    if (size < 34) return Error::Truncated;
    auto raw = decodeLetters(data + 1);
    if (!raw) return raw.error();
    // The 34th byte must end the name; a scope label here is an error, unlike in packetName, which
    // steps over scopes.
    if (data[33] != 0x00) return Error::Malformed;
    DecodedName d;
    d.raw = raw.value();
    d.consumed = 34;
    return d;
}

// ---- name service -----------------------------------------------------------

Result<Bytes> makeNameQuery(std::uint16_t transactionId, std::string_view name, std::uint8_t suffix,
                            bool broadcast) {
    auto encoded = encodeName(name, suffix);
    if (!encoded) return encoded.error();
    // The flags are 0x0110 for a broadcast and 0x0100 for a query sent to one host.
    std::uint16_t flags = kFlagRecursionDesired | (broadcast ? kFlagBroadcast : 0);
    return nameServicePacket(transactionId, flags, encoded.value(), kTypeNB);
}

Bytes makeNodeStatusRequest(std::uint16_t transactionId) {
    RawName star{};
    star[0] = '*';  // the wildcard is padded with zero bytes, not blanks
    return nameServicePacket(transactionId, 0, encodeName(star), kTypeNBSTAT);
}

Result<NameQueryResponse> decodeNameQueryResponse(const std::uint8_t* data, std::size_t size) {
    auto h = responseHeader(data, size);
    if (!h) return h.error();
    NameQueryResponse r;
    r.transactionId = h->id;
    r.rcode = std::uint8_t(h->flags & 0x0F);
    // Without an error code, a response that lacks a record goes on to firstAnswer and fails there
    // as Malformed.
    if (r.rcode != 0 && h->an == 0) return r;  // negative, without a record
    auto rr = firstAnswer(data, size, h.value());
    if (!rr) return rr.error();
    r.name = rr->name;
    // Returning before the type check keeps a refusal from being reported as Unexpected; its
    // record data is not interpreted.
    if (r.rcode != 0) return r;  // its record has type NULL (RFC 1002) or NB
    if (rr->type != kTypeNB || rr->cls != kClassIN) return Error::Unexpected;
    // An entry is 2 bytes of flags and 4 of address, so 12 bytes of data give two addresses. Zero
    // bytes pass too and leave the list empty, which makes positive() false.
    if (rr->rdlength % 6 != 0) return Error::Malformed;
    for (std::size_t off = rr->rdata; off < rr->rdata + rr->rdlength; off += 6)
        r.addresses.push_back({be16(data + off), be32(data + off + 2)});
    return r;
}

Result<NodeStatusResponse> decodeNodeStatusResponse(const std::uint8_t* data, std::size_t size) {
    auto h = responseHeader(data, size);
    if (!h) return h.error();
    if ((h->flags & 0x0F) != 0) return Error::Unexpected;
    auto rr = firstAnswer(data, size, h.value());
    if (!rr) return rr.error();
    if (rr->type != kTypeNBSTAT || rr->cls != kClassIN) return Error::Unexpected;
    if (rr->rdlength < 1) return Error::Truncated;
    const std::uint8_t* p = data + rr->rdata;
    std::size_t count = p[0];
    // One count byte is followed by 18 bytes for each name: 15 of name, the suffix and 2 of flags.
    // Three names need 1 + 54 = 55 bytes. Checking this once covers all reads in the loop.
    if (1 + 18 * count > rr->rdlength) return Error::Truncated;
    NodeStatusResponse r;
    r.transactionId = h->id;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + 1 + 18 * i;
        r.names.push_back({trimmedName(e), e[15], be16(e + 16)});
    }
    return r;
}

std::string messengerName(const NodeStatusResponse& status) {
    constexpr std::uint16_t kActive = 0x0400;
    // Table order decides when several entries qualify. Group names are passed over because they
    // do not belong to a single machine.
    for (const auto& n : status.names)
        if (n.suffix == kSuffixMessenger && !n.group() && (n.flags & kActive) && !n.name.empty())
            return n.name;
    return {};
}

// ---- session service --------------------------------------------------------

Result<SessionHeader> decodeSessionHeader(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 4) return Error::Truncated;
    // Only the lowest flag bit has a meaning: it is bit 16 of the length. The bytes 00 01 00 10
    // describe a message of 65536 + 16 = 65552 bytes.
    if (data[1] & 0xFE) return Error::Malformed;
    SessionHeader h;
    h.type = data[0];
    h.length = (std::uint32_t(data[1] & 1) << 16) | be16(data + 2);
    return h;
}

Result<Bytes> makeSessionHeader(std::uint8_t type, std::size_t length) {
    // The limit makes sure that the shift by 16 below leaves just 0 or 1, so no other flag bit is
    // ever set.
    if (length > kMaxSessionLength) return Error::TooLong;
    return Bytes{type, std::uint8_t(length >> 16), std::uint8_t(length >> 8), std::uint8_t(length)};
}

// The called name must come before the calling one. Both encode to 34 bytes, so the header is
// always 81 00 00 44, a length of 68, and taking its value cannot fail.
Result<Bytes> makeSessionRequest(const RawName& called, const RawName& calling) {
    Bytes body = encodeName(called);
    Bytes second = encodeName(calling);
    body.insert(body.end(), second.begin(), second.end());
    Bytes b = makeSessionHeader(kSessionRequest, body.size()).value();
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes makeKeepAlive() { return {kKeepAlive, 0, 0, 0}; }

Result<SessionResponse> decodeSessionResponse(const std::uint8_t* data, std::size_t size) {
    auto h = decodeSessionHeader(data, size);
    if (!h) return h.error();
    // The subtraction cannot wrap, since decodeSessionHeader has already refused fewer than 4
    // bytes. The two checks demand an exact fit, so the caller must read precisely one packet from
    // the stream before decoding.
    if (size - 4 < h->length) return Error::Truncated;
    if (size - 4 > h->length) return Error::Malformed;
    const std::uint8_t* body = data + 4;
    SessionResponse r;
    switch (h->type) {
    case kPositiveResponse:
        if (h->length != 0) return Error::Malformed;
        r.kind = SessionResponse::Kind::Positive;
        return r;
    case kNegativeResponse:
        if (h->length != 1) return Error::Malformed;
        r.kind = SessionResponse::Kind::Negative;
        r.errorCode = body[0];
        return r;
    case kRetargetResponse:
        if (h->length != 6) return Error::Malformed;
        r.kind = SessionResponse::Kind::Retarget;
        r.retargetIpv4 = be32(body);
        r.retargetPort = be16(body + 4);
        return r;
    // A keep-alive may arrive in place of the answer; it gets its own kind so that the caller can
    // tell it from a decision about the session.
    case kKeepAlive:
        if (h->length != 0) return Error::Malformed;
        r.kind = SessionResponse::Kind::KeepAlive;
        return r;
    default:
        return Error::Unexpected;
    }
}

// ---- SMB message commands ---------------------------------------------------

Result<Bytes> makeSendStart(std::string_view originator, std::string_view destination, std::uint16_t pid) {
    if (!validMessageName(originator) || !validMessageName(destination)) return Error::TooLong;
    Bytes smb = smbHeader(kSmbSendStart, pid);
    smb.push_back(0);  // WordCount
    // The byte count covers both names plus a format byte and a terminator for each. Names of 4
    // and 3 bytes give 4 + 3 + 4 = 11.
    putLe16(smb, std::uint16_t(originator.size() + destination.size() + 4));
    smb.push_back(0x04);
    smb.insert(smb.end(), originator.begin(), originator.end());
    smb.push_back(0);
    smb.push_back(0x04);
    smb.insert(smb.end(), destination.begin(), destination.end());
    smb.push_back(0);
    return framed(smb);
}

// The group id must be the one the server returned for the start command, since it ties the block
// to its message.
Result<Bytes> makeSendText(std::uint16_t groupId, std::string_view block, std::uint16_t pid) {
    if (block.size() > kMaxTextBlock) return Error::TooLong;
    Bytes smb = smbHeader(kSmbSendText, pid);
    smb.push_back(1);
    putLe16(smb, groupId);
    // The 3 extra bytes are the format byte and the 16-bit block length, so a block of 127 bytes
    // gives a byte count of 130.
    putLe16(smb, std::uint16_t(block.size() + 3));
    smb.push_back(0x01);  // data block
    putLe16(smb, std::uint16_t(block.size()));
    smb.insert(smb.end(), block.begin(), block.end());
    return framed(smb);
}

Bytes makeSendEnd(std::uint16_t groupId, std::uint16_t pid) {
    Bytes smb = smbHeader(kSmbSendEnd, pid);
    smb.push_back(1);
    putLe16(smb, groupId);
    putLe16(smb, 0);
    return framed(smb);
}

std::vector<std::string_view> splitTextBlocks(std::string_view text) {
    std::vector<std::string_view> blocks;
    // The cut goes by bytes: 300 of them give blocks of 127, 127 and 46. The blocks are views into
    // the text, so the caller must keep it alive while using them.
    for (std::size_t pos = 0; pos < text.size(); pos += kMaxTextBlock)
        blocks.push_back(text.substr(pos, kMaxTextBlock));
    return blocks;
}

Result<SmbReply> decodeSmbReply(const std::uint8_t* data, std::size_t size, std::uint8_t command) {
    constexpr std::size_t kHeader = 32;
    if (data == nullptr || size < 4) return Error::Truncated;
    // The signature is tested before the full length, so foreign data is reported as Malformed
    // even when it is short.
    if (data[0] != 0xFF || data[1] != 'S' || data[2] != 'M' || data[3] != 'B') return Error::Malformed;
    if (size < kHeader + 1) return Error::Truncated;
    if (data[4] != command) return Error::Unexpected;
    if (!(data[9] & 0x80)) return Error::Unexpected;  // not a reply
    SmbReply r;
    r.command = data[4];
    std::uint16_t flags2 = le16(data + 10);
    r.ntStatus = (flags2 & 0x4000) != 0;
    // The same four bytes are read in both forms; ntStatus tells success() and statusForSmbReply
    // which one counts.
    r.status = le32(data + 5);
    r.errorClass = data[5];
    r.errorCode = le16(data + 7);
    std::size_t wordCount = data[kHeader];
    if (wordCount > 1) return Error::Malformed;
    // The byte count stands behind the words: at offset 33 without any, at 35 with one. The
    // shortest accepted reply is therefore 35 bytes long.
    std::size_t pos = kHeader + 1 + 2 * wordCount;
    if (pos + 2 > size) return Error::Truncated;
    if (wordCount == 1 && command == kSmbSendStart) r.groupId = le16(data + kHeader + 1);
    std::size_t byteCount = le16(data + pos);
    // Bytes beyond the declared count are tolerated; only a count that runs past the range is an
    // error.
    if (pos + 2 + byteCount > size) return Error::Truncated;
    return r;
}

// ---- status codes -----------------------------------------------------------

std::uint32_t statusForSmbReply(const SmbReply& reply) {
    if (reply.success()) return kStatusOk;
    if (reply.ntStatus) {
        switch (reply.status) {
        case 0xC0000022:  // STATUS_ACCESS_DENIED
        case 0xC00000CA:  // STATUS_NETWORK_ACCESS_DENIED
        case 0xC000006D:  // STATUS_LOGON_FAILURE
            return kErrorAccessDenied;
        case 0xC0000002:  // STATUS_NOT_IMPLEMENTED
        case 0xC00000BB:  // STATUS_NOT_SUPPORTED
            return kErrorNotSupported;
        case 0xC00000CC:  // STATUS_BAD_NETWORK_NAME
            return kNerrNameNotFound;
        default:
            break;
        }
        // The DOS form carried inside an NT status (code << 16 | class).
        if ((reply.status & 0xFF00FF00u) == 0) {
            SmbReply dos = reply;
            dos.ntStatus = false;
            dos.errorClass = std::uint8_t(reply.status & 0xFF);
            dos.errorCode = std::uint16_t(reply.status >> 16);
            return statusForSmbReply(dos);
        }
        return kNerrNetworkError;
    }
    switch (reply.errorClass) {
    case 0x01:  // ERRDOS
        if (reply.errorCode == 5) return kErrorAccessDenied;  // ERRnoaccess
        if (reply.errorCode == 1) return kErrorNotSupported;  // ERRbadfunc
        return kNerrNetworkError;
    case 0x02:  // ERRSRV
        switch (reply.errorCode) {
        case 2:       // ERRbadpw
        case 4:       // ERRaccess
            return kErrorAccessDenied;
        case 82:      // ERRmsgoff: the messenger does not take messages
            return kNerrNameNotFound;
        case 0xFFFF:  // ERRnosupport
            return kErrorNotSupported;
        default:
            return kNerrNetworkError;
        }
    default:  // ERRHRD, ERRCMD and anything else
        return kNerrNetworkError;
    }
}

std::uint32_t statusForSessionRefusal(std::uint8_t errorCode) {
    switch (errorCode) {
    case 0x80:  // not listening on the called name
    case 0x82:  // called name not present
        return kNerrNameNotFound;
    default:    // 0x81 calling name, 0x83 insufficient resources, 0x8F any other error
        return kNerrNetworkError;
    }
}

// ---- text ---------------------------------------------------------------------

std::u16string messageUnits(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    if (data == nullptr) return units;
    // A single byte left at an odd end is dropped: 5 bytes give at most two units. The copy
    // through memcpy allows for a buffer that is not aligned for char16_t.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        char16_t u;
        std::memcpy(&u, data + i, 2);
        if (u == 0) break;
        units.push_back(u);
    }
    return units;
}

Result<std::u16string> terminatedUnits(const char16_t* s, std::size_t maxUnits) {
    if (s == nullptr) return Error::Malformed;
    // The limit is tested before each read, so no more than maxUnits units are touched. The
    // terminator counts towards them: a string of 5 units needs a limit of at least 6.
    for (std::size_t i = 0; i < maxUnits; ++i)
        if (s[i] == 0) return std::u16string(s, i);
    return Error::Malformed;
}

namespace {

// Code points of UTF-16 text, an unpaired surrogate as '?'.
std::u32string codePoints(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // second half is then skipped, as it has been used up.
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(U'?');
        } else {
            out.push_back(u);
        }
    }
    return out;
}

}  // namespace

Result<std::string> toCodePage(std::u16string_view text, const char* codePage) {
    if (codePage == nullptr) return Error::Conversion;
    // Input is declared little-endian and its bytes are laid out that way by shifts below, so the
    // result does not depend on the machine's byte order.
    iconv_t cd = iconv_open(codePage, "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return Error::Conversion;
    std::u32string cps = codePoints(text);
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        // One character at a time, so that a missing one becomes exactly one "?".
        char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char((cp >> 24) & 0xFF)};
        char buf[16];
        char* inp = in;
        std::size_t inLeft = 4;
        char* outp = buf;
        std::size_t outLeft = sizeof buf;
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) {
            // Returns the converter to its initial state so that the failed character does not
            // affect the next. Whatever the failed call put in buf is not appended.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.push_back('?');
            continue;
        }
        out.append(buf, std::size_t(outp - buf));
    }
    char buf[16];
    char* outp = buf;
    std::size_t outLeft = sizeof buf;
    // A call without input makes a stateful code page write the bytes that lead back to its
    // initial state; for others it adds nothing.
    iconv(cd, nullptr, nullptr, &outp, &outLeft);
    out.append(buf, std::size_t(outp - buf));
    iconv_close(cd);
    return out;
}

std::u16string upperCase(std::u16string_view text) {
    std::u16string out(text);
    // A locale object of its own keeps the result independent of the program's current locale. If
    // it cannot be created, only a to z are converted.
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    for (char16_t& u : out) {
        // Surrogate halves are left alone, so characters beyond 0xFFFF keep their case. The result
        // always has as many units as the input.
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        wint_t up = loc ? towupper_l(wint_t(u), loc) : ((u >= u'a' && u <= u'z') ? wint_t(u - 32) : wint_t(u));
        if (up <= 0xFFFF && !(up >= 0xD800 && up <= 0xDFFF)) u = char16_t(up);
    }
    if (loc) freelocale(loc);
    return out;
}

std::string netbiosNameFromHost(std::string_view hostName) {
    // Without a dot, find returns npos and the whole host name is the label.
    std::string_view label = hostName.substr(0, hostName.find('.'));
    // Cutting comes after the label is taken: "build-server-0042.example" becomes
    // "BUILD-SERVER-00". Bytes outside a to z stay as they are, and an empty host name gives an
    // empty result.
    std::string out(label.substr(0, 15));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

bool isUnicastAddress(std::uint32_t ipv4) {
    std::uint8_t first = std::uint8_t(ipv4 >> 24);
    return first != 0 && first < 224;
}

bool isPeerAddress(std::uint32_t ipv4) { return isUnicastAddress(ipv4) && (ipv4 >> 24) != 127; }

// The length counts bytes in the code page, so the text must be converted first. Refusing a dot
// keeps IPv4 addresses and full host names from being taken for NetBIOS names.
bool isNetbiosName(std::string_view oemName) {
    return !oemName.empty() && oemName.size() <= 15 && oemName.find('.') == std::string_view::npos;
}

}  // namespace netapi::proto
