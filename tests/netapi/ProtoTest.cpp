// Byte-exact vectors for the messenger's wire formats.
#include "netapi/proto.h"

#include <gtest/gtest.h>

#include <string>

using namespace netapi::proto;

namespace {

// Hex digits with any blanks between them.
Bytes hex(std::string_view s) {
    // Digits pair up across blanks, so "4 1" and "41" both give 0x41. Anything that is not a hex
    // digit is skipped, and a vector must hold an even number of digits because a lone last one
    // yields no byte.
    Bytes out;
    // Holds the pending high digit of a pair; -1 means the next digit starts a new byte. Zero
    // cannot serve as that mark because it is a digit value itself.
    int hi = -1;
    for (char c : s) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(std::uint8_t(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

// RECEIVER with suffix 0x03 in first-level encoding: a length byte 0x20, 32 letters and a closing
// zero, 34 bytes in all. Each name byte becomes two letters, 'A' plus its high half and 'A' plus
// its low half: 'R' is 0x52, so 'F' 'C' (46 43); a blank is "CA" (43 41), and the suffix is "AD"
// (41 44).
const std::string kReceiver03 = "20 4643454645444546454a46474546464343414341434143414341434143414144 00";

// The exchange between smbclient -M and smbd, as recorded on this machine.
const char* kRecordedSessionRequest =
    "81000044 20 4643454645444546454a46474546464343414341434143414341434143414144 00"
    " 20 4647454e4341434143414341434143414341434143414341434143414341414100";
// The length 0x35 is 53: a 32-byte SMB header, a zero word count, a two-byte byte count and 18
// bytes of data. Those 18 (0x12) are SENDER and RECEIVER, each with a leading 04 and a closing
// zero: 8 + 10.
const char* kRecordedSendStart =
    "00000035 ff534d42 d5 00000000 00 0000 0000 0000000000000000 0000 0000 1819 0000 0000 00 1200"
    " 04 53454e44455200 04 524543454956455200";
// One parameter word, the group id 0, comes before the byte count. The count 8 covers the leading
// 01, the two-byte text length and the five letters of "Hello".
const char* kRecordedSendText =
    "0000002d ff534d42 d7 00000000 00 0000 0000 0000000000000000 0000 0000 1819 0000 0000 01 0000 0800"
    " 01 0500 48656c6c6f";
// The group id is the only content here, so the byte count is zero and the length is 32 + 1 + 2 +
// 2 = 37 (0x25).
const char* kRecordedSendEnd =
    "00000025 ff534d42 d6 00000000 00 0000 0000 0000000000000000 0000 0000 1819 0000 0000 01 0000 0000";
// smbd's replies without their session header.
Bytes smbReply(std::uint8_t command, std::string_view status = "00000000", std::string_view flags2 = "0340",
               std::string_view tail = "00 0000") {
    // The fixed fields add up to the 32-byte SMB header. The flags byte 0x80 marks a reply; flags2
    // is little-endian, so "0340" is 0x4003, whose 0x4000 bit says the status is an NT status,
    // while "0100" leaves it in DOS form. The tail starts at the word count, by default no words
    // and no bytes.
    Bytes b = hex("ff534d42");
    b.push_back(command);
    Bytes rest = hex(std::string(status) + " 80 " + std::string(flags2) +
                     " 0000 0000000000000000 0000 0000 1819 0000 0000 " + std::string(tail));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Repeats hex text, so n counts copies of the string and not bytes: rep("4141", 15) stands for 30
// bytes.
std::string rep(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

// For names known to fit in 15 bytes; value() is taken without looking at the error.
RawName raw(std::string_view name, std::uint8_t suffix) { return padName(name, suffix).value(); }

}  // namespace

// ---- names ----------------------------------------------------------------

TEST(NetbiosName, FirstLevelEncodingPadsWithBlanksAndEndsWithSuffix) {
    EXPECT_EQ(encodeName("RECEIVER", kSuffixMessenger).value(), hex(kReceiver03));
    // An empty name is still fully padded: fifteen blanks as "CA", then the suffix 0x00 as "AA".
    EXPECT_EQ(encodeName("", 0x00).value(), hex("20" + rep("4341", 15) + "4141 00"));
}

// The sixteenth byte of a raw name is the suffix, which leaves 15 for the name itself. Both sides
// of the limit are checked.
TEST(NetbiosName, SixteenBytesAreTooLong) {
    EXPECT_EQ(padName("ABCDEFGHIJKLMNOP", 0).error(), Error::TooLong);
    EXPECT_TRUE(padName("ABCDEFGHIJKLMNO", 0).ok());
}

TEST(NetbiosName, DecodeRoundTripsEveryByte) {
    RawName r;
    // Multiples of 17 give 0x00, 0x11 up to 0xFF, so each half-byte value passes through both the
    // high and the low letter. The bytes are not printable names on purpose: decoding must not
    // depend on that.
    for (int i = 0; i < 16; ++i) r[i] = std::uint8_t(i * 17);
    Bytes b = encodeName(r);
    auto d = decodeName(b.data(), b.size());
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->raw, r);
    // What a caller must step over to reach the field behind the name: 1 length byte, 32 letters
    // and the closing zero.
    EXPECT_EQ(d->consumed, 34u);
}

TEST(NetbiosName, DecodeGivesNameAndSuffix) {
    Bytes b = hex(kReceiver03);
    auto d = decodeName(b.data(), b.size());
    ASSERT_TRUE(d.ok());
    // The blanks used as padding are gone from name(), whereas raw keeps all 16 bytes.
    EXPECT_EQ(d->name(), "RECEIVER");
    EXPECT_EQ(d->suffix(), 0x03);
}

TEST(NetbiosName, DecodeRejectsBadInput) {
    Bytes b = hex(kReceiver03);
    // Every shorter prefix must fail, including the one of 33 bytes that lacks just the closing
    // zero.
    for (std::size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(decodeName(b.data(), n).ok()) << n;
    Bytes letter = b;
    // The letters run from 'A' to 'P' for the values 0 to 15, so 'Q' is the first one out of
    // range.
    letter[5] = 'Q';
    EXPECT_EQ(decodeName(letter.data(), letter.size()).error(), Error::Malformed);
    Bytes length = b;
    // Only a label of exactly 32 letters is a NetBIOS name; 0x1F announces 31.
    length[0] = 0x1F;
    EXPECT_EQ(decodeName(length.data(), length.size()).error(), Error::Malformed);
    EXPECT_EQ(decodeName(nullptr, 0).error(), Error::Truncated);
}

// ---- name service -----------------------------------------------------------

TEST(NameService, BroadcastNameQuery) {
    // The flags 0x0110 are recursion desired (0x0100) plus broadcast (0x0010). After the name come
    // type 0x0020 (NB) and class 0x0001 (IN), all big-endian, unlike the SMB fields further down.
    EXPECT_EQ(makeNameQuery(0x1234, "RECEIVER", kSuffixMessenger, true).value(),
              hex("1234 0110 0001 0000 0000 0000 " + kReceiver03 + " 0020 0001"));
}

TEST(NameService, UnicastNameQueryHasNoBroadcastFlag) {
    EXPECT_EQ(makeNameQuery(0xBEEF, "RECEIVER", kSuffixMessenger, false).value(),
              hex("beef 0100 0001 0000 0000 0000 " + kReceiver03 + " 0020 0001"));
}

TEST(NameService, NodeStatusRequestAsksForTheWildcardPaddedWithZeros) {
    // The wildcard '*' is 0x2A, encoded as "CK" (43 4b), and is followed by fifteen zero bytes as
    // "AA". An ordinary name would be padded with blanks, so this one does not follow the padding
    // of padName.
    EXPECT_EQ(makeNodeStatusRequest(0x0042),
              hex("0042 0000 0001 0000 0000 0000 20 434b" + rep("4141", 15) + " 00 0021 0001"));
}

namespace {
// The record data is 0x000c = 12 bytes, two entries of two bytes of flags and four of address. It
// is shared by the tests below, which change or cut single bytes of it.
const std::string kPositive = "1234 8500 0000 0001 0000 0000 " + kReceiver03 +
                              " 0020 0001 000493e0 000c 0000 0a4d0001 6000 c0a80105";
}

TEST(NameService, PositiveAnswerGivesEveryAddress) {
    Bytes b = hex(kPositive);
    auto r = decodeNameQueryResponse(b.data(), b.size());
    // ASSERT and not EXPECT, since the lines below read the result and would have no value to read
    // after an error.
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_EQ(r->transactionId, 0x1234);
    EXPECT_TRUE(r->positive());
    EXPECT_EQ(r->name, raw("RECEIVER", 3));
    ASSERT_EQ(r->addresses.size(), 2u);
    EXPECT_EQ(r->addresses[0].ipv4, 0x0a4d0001u);
    EXPECT_EQ(r->addresses[0].flags, 0x0000);
    EXPECT_EQ(r->addresses[1].ipv4, 0xc0a80105u);
    EXPECT_EQ(r->addresses[1].flags, 0x6000);
}

TEST(NameService, AnswerNameMayPointAtTheQuestion) {
    // Here the packet has a question as well, which has to be skipped to reach the answer. The
    // answer's name is the pointer c00c, offset 12, which is where the question's name starts
    // right behind the 12-byte header.
    Bytes b = hex("0007 8500 0001 0001 0000 0000 " + kReceiver03 + " 0020 0001 c00c 0020 0001 00000000 0006 0000 0a4d0001");
    auto r = decodeNameQueryResponse(b.data(), b.size());
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_EQ(r->name, raw("RECEIVER", 3));
    ASSERT_EQ(r->addresses.size(), 1u);
    EXPECT_EQ(r->addresses[0].ipv4, 0x0a4d0001u);
}

TEST(NameService, NegativeAnswers) {
    // The response code is the low four bits of the flags: 0x8583 gives 3. No address data is
    // needed for that.
    Bytes withRecord = hex("1234 8583 0000 0001 0000 0000 " + kReceiver03 + " 0020 0001 00000000 0000");
    auto r = decodeNameQueryResponse(withRecord.data(), withRecord.size());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->rcode, 3);
    EXPECT_FALSE(r->positive());
    // A refusal may also come without any record, so the code alone has to be enough to make it a
    // valid negative answer.
    Bytes bare = hex("1234 8583 0000 0000 0000 0000");
    r = decodeNameQueryResponse(bare.data(), bare.size());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->rcode, 3);
    EXPECT_FALSE(r->positive());
}

// nmbd (Samba 4.17, wins support = yes) answering unicast queries.
TEST(NameService, RecordedWinsAnswers) {
    Bytes positive = hex("abcd 8580 0000 0001 0000 0000 20 464546474643454645444546454a464745464643434143414341434143414144 00"
                         " 0020 0001 0003f47c 0006 6000 0a4d0001");
    auto r = decodeNameQueryResponse(positive.data(), positive.size());
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_TRUE(r->positive());
    EXPECT_EQ(r->name, raw("TVRECEIVER", 3));
    ASSERT_EQ(r->addresses.size(), 1u);
    EXPECT_EQ(r->addresses[0].ipv4, 0x0a4d0001u);
    EXPECT_EQ(r->addresses[0].flags, 0x6000);  // H-node, unique

    // This recorded refusal carries a record of type 0x000a instead of 0x0020. A decoder that
    // insisted on the NB type for negative answers would reject what a real server sends.
    Bytes negative = hex("abcd 8583 0000 0001 0000 0000 20 454f45504644464645444549434143414341434143414341434143414341414400"
                         " 000a 0001 00000000 0000");
    r = decodeNameQueryResponse(negative.data(), negative.size());
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_EQ(r->rcode, 3);  // NAM_ERR
    EXPECT_FALSE(r->positive());
    EXPECT_EQ(r->name, raw("NOSUCH", 3));
}

TEST(NameService, RequestsAndOtherOpcodesAreNotAnswers) {
    // A query has the response bit 0x8000 clear. On a broadcast network the sender can hear such
    // packets, so they must not pass as answers.
    Bytes request = makeNameQuery(1, "RECEIVER", 3, true).value();
    EXPECT_EQ(decodeNameQueryResponse(request.data(), request.size()).error(), Error::Unexpected);
    // 0xbc00 has the response bit set and response code 0, but its opcode is 7 and not the 0 of a
    // query. Without the opcode check it would look like a positive answer.
    Bytes wack = hex("1234 bc00 0000 0001 0000 0000 " + kReceiver03 + " 0020 0001 00000002 0002 8500");
    EXPECT_EQ(decodeNameQueryResponse(wack.data(), wack.size()).error(), Error::Unexpected);
}

TEST(NameService, MalformedAnswersAreErrors) {
    Bytes b = hex(kPositive);
    for (std::size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(decodeNameQueryResponse(b.data(), n).ok()) << n;
    Bytes longer = b;  // rdlength beyond the packet
    // The index is the 12-byte header, the 34-byte name, 8 bytes of type, class and time to live,
    // then the low byte of the data length. 0x12 is 18, a whole three entries, so the size is
    // plausible and the lack of data is what gets reported.
    longer[12 + 34 + 8 + 1] = 0x12;
    EXPECT_EQ(decodeNameQueryResponse(longer.data(), longer.size()).error(), Error::Truncated);
    // All five announced bytes are there, but an entry takes six, so this is Malformed and not
    // Truncated.
    Bytes odd = hex("1234 8500 0000 0001 0000 0000 " + kReceiver03 + " 0020 0001 00000000 0005 0000 0a4d00");
    EXPECT_EQ(decodeNameQueryResponse(odd.data(), odd.size()).error(), Error::Malformed);
    // The name at offset 12 is a pointer to offset 12, that is, to itself. Following it without a
    // limit would never end.
    Bytes loop = hex("0007 8500 0000 0001 0000 0000 c00c 0020 0001 00000000 0006 0000 0a4d0001");
    EXPECT_FALSE(decodeNameQueryResponse(loop.data(), loop.size()).ok());
    // The pointer's offset is 0xfff = 4095, far behind the end of the packet.
    Bytes far = hex("0007 8500 0000 0001 0000 0000 cfff 0020 0001 00000000 0006 0000 0a4d0001");
    EXPECT_FALSE(decodeNameQueryResponse(far.data(), far.size()).ok());
    // Response code 0 with no record promises an address and gives none. The same emptiness is
    // fine in a negative answer.
    Bytes noAnswer = hex("1234 8500 0000 0000 0000 0000");
    EXPECT_FALSE(decodeNameQueryResponse(noAnswer.data(), noAnswer.size()).ok());
}

namespace {
std::string nodeEntry(std::string name, std::string suffix, std::string flags) {
    std::string h;
    // Pads with blanks, or cuts, to the 15 bytes of a table entry. With the suffix and two bytes
    // of flags an entry is 18 bytes.
    name.resize(15, ' ');
    for (unsigned char c : name) {
        const char* d = "0123456789abcdef";
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h + suffix + flags;
}
const std::string kStar = "20 434b" + rep("4141", 15) + " 00";
// The data length 0x65 is 101: one count byte, three entries of 18 and 46 bytes of statistics,
// here zeros. WORKGROUP has the messenger suffix too, but its flags 0x8400 include the group bit
// 0x8000; it stands before the unique name so that taking the first 0x03 entry would give the
// wrong answer.
const std::string kNodeStatus = "0042 8400 0000 0001 0000 0000 " + kStar + " 0021 0001 00000000 0065 03" +
                                nodeEntry("TVRECEIVER", "00", "0400") + nodeEntry("WORKGROUP", "03", "8400") +
                                nodeEntry("TVRECEIVER", "03", "0400") + std::string(92, '0');
}  // namespace

TEST(NameService, NodeStatusNameTable) {
    Bytes b = hex(kNodeStatus);
    auto r = decodeNodeStatusResponse(b.data(), b.size());
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_EQ(r->transactionId, 0x42);
    ASSERT_EQ(r->names.size(), 3u);
    EXPECT_EQ(r->names[0].name, "TVRECEIVER");
    EXPECT_EQ(r->names[0].suffix, 0x00);
    EXPECT_TRUE(r->names[1].group());
    EXPECT_EQ(r->names[2].suffix, 0x03);
    EXPECT_EQ(messengerName(r.value()), "TVRECEIVER");  // the group name is passed over
}

TEST(NameService, NodeStatusWithoutMessengerNameGivesNone) {
    // The data length 0x13 is 19, the count and one entry, with no statistics behind it. That is
    // accepted, and an entry with another suffix leads to an empty name, not to an error.
    Bytes b = hex("0042 8400 0000 0001 0000 0000 " + kStar + " 0021 0001 00000000 0013 01" +
                  nodeEntry("TVRECEIVER", "20", "0400"));
    auto r = decodeNodeStatusResponse(b.data(), b.size());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(messengerName(r.value()), "");
}

TEST(NameService, MalformedNodeStatusIsAnError) {
    Bytes b = hex(kNodeStatus);
    // The 46 bytes of statistics end the packet, so every length below this one cuts into the
    // header, the record or the name table. Cuts inside the statistics are left untested.
    std::size_t tableEnd = b.size() - 46;
    for (std::size_t n = 0; n < tableEnd; ++n) EXPECT_FALSE(decodeNodeStatusResponse(b.data(), n).ok()) << n;
    Bytes many = b;  // more names than the record holds
    // Byte 10 of the record behind its name is the name count. Nine entries need 162 bytes and the
    // record has 100 left, so even reading the statistics as names cannot satisfy it.
    many[12 + 34 + 10] = 0x09;
    EXPECT_EQ(decodeNodeStatusResponse(many.data(), many.size()).error(), Error::Truncated);
    // A well-formed answer of the NB type 0x0020 where node status needs 0x0021.
    Bytes wrongType = hex(kPositive);
    EXPECT_EQ(decodeNodeStatusResponse(wrongType.data(), wrongType.size()).error(), Error::Unexpected);
}

// ---- session service --------------------------------------------------------

TEST(Session, RequestMatchesTheRecordedExchange) {
    // The called name goes first and the calling name second; the length 0x44 is 68, two encoded
    // names of 34 bytes.
    EXPECT_EQ(makeSessionRequest(raw("RECEIVER", 3), raw("VM", 0)).value(), hex(kRecordedSessionRequest));
}

TEST(Session, KeepAlive) { EXPECT_EQ(makeKeepAlive(), hex("85000000")); }

TEST(Session, HeaderLengthHasSeventeenBits) {
    // The lowest bit of the flags byte, the second one, is the seventeenth bit of the length.
    // 0x1FFFF therefore turns into flags 01 and length ffff, and 0x20000 does not fit.
    EXPECT_EQ(makeSessionHeader(0, 0x1FFFF).value(), hex("0001ffff"));
    EXPECT_EQ(makeSessionHeader(0, 0x20000).error(), Error::TooLong);
    Bytes h = hex("00010000");
    auto d = decodeSessionHeader(h.data(), h.size());
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->length, 0x10000u);
    // The other bits of the flags byte must be zero; 0x02 is the first of them.
    Bytes bad = hex("00020000");
    EXPECT_EQ(decodeSessionHeader(bad.data(), bad.size()).error(), Error::Malformed);
    EXPECT_EQ(decodeSessionHeader(h.data(), 3).error(), Error::Truncated);
}

TEST(Session, Responses) {
    Bytes pos = hex("82000000");
    EXPECT_EQ(decodeSessionResponse(pos.data(), pos.size())->kind, SessionResponse::Kind::Positive);
    Bytes neg = hex("83000001 82");
    auto n = decodeSessionResponse(neg.data(), neg.size());
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->kind, SessionResponse::Kind::Negative);
    EXPECT_EQ(n->errorCode, 0x82);
    Bytes re = hex("84000006 0a4d0005 008b");
    auto r = decodeSessionResponse(re.data(), re.size());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->kind, SessionResponse::Kind::Retarget);
    EXPECT_EQ(r->retargetIpv4, 0x0a4d0005u);
    EXPECT_EQ(r->retargetPort, 139);
    // A keep-alive gets its own kind and is not an error, so a caller can tell it from a real
    // answer.
    Bytes ka = hex("85000000");
    EXPECT_EQ(decodeSessionResponse(ka.data(), ka.size())->kind, SessionResponse::Kind::KeepAlive);
}

TEST(Session, MalformedResponsesAreErrors) {
    // The cases fix which error wins. Data shorter than the header's length is Truncated even when
    // that length would be wrong for the type, as in the 0x1ffff case; complete data of the wrong
    // size is Malformed; other packet types are Unexpected.
    struct Case {
        const char* bytes;
        Error error;
    } cases[] = {
        {"8200", Error::Truncated},
        {"83000001", Error::Truncated},      // the error code is missing
        {"82000001 00", Error::Malformed},   // a positive answer carries nothing
        {"83000002 8000", Error::Malformed},
        {"84000004 0a4d0005", Error::Malformed},
        {"8401ffff 0a4d0005 008b", Error::Truncated},  // length beyond the data
        {"82000000 00", Error::Malformed},   // bytes behind the packet
        {"00000000", Error::Unexpected},     // a session message is not an answer
        {"81000000", Error::Unexpected},
    };
    for (const auto& c : cases) {
        Bytes b = hex(c.bytes);
        auto r = decodeSessionResponse(b.data(), b.size());
        ASSERT_FALSE(r.ok()) << c.bytes;
        EXPECT_EQ(r.error(), c.error) << c.bytes;
    }
}

// ---- SMB message commands ---------------------------------------------------

TEST(Smb, MessageCommandsMatchTheRecordedExchange) {
    // The process id 0x1918 appears as 18 19 on the wire because SMB fields are little-endian. The
    // whole packet is compared, session header included.
    EXPECT_EQ(makeSendStart("SENDER", "RECEIVER", 0x1918).value(), hex(kRecordedSendStart));
    EXPECT_EQ(makeSendText(0, "Hello", 0x1918).value(), hex(kRecordedSendText));
    EXPECT_EQ(makeSendEnd(0, 0x1918), hex(kRecordedSendEnd));
}

TEST(Smb, GroupIdAndLimits) {
    Bytes t = makeSendText(0x0102, std::string(127, 'x'), 7).value();
    // Session header, SMB header, word count, group id, byte count, then the leading byte with the
    // two-byte text length, then the text: 171 bytes.
    EXPECT_EQ(t.size(), 4u + 32 + 1 + 2 + 2 + 3 + 127);
    // Offset 33 behind the session header is the first byte after the word count, where the group
    // id starts with its low byte.
    EXPECT_EQ(t[4 + 33], 0x02);
    EXPECT_EQ(t[4 + 34], 0x01);
    EXPECT_EQ(makeSendText(0, std::string(128, 'x'), 7).error(), Error::TooLong);
    EXPECT_EQ(makeSendEnd(0xABCD, 0)[4 + 33], 0xCD);
    EXPECT_EQ(makeSendStart(std::string(16, 'S'), "R", 0).error(), Error::TooLong);
    EXPECT_EQ(makeSendStart("S", std::string(16, 'R'), 0).error(), Error::TooLong);
    // The explicit length keeps the zero inside the string, which a plain literal would stop at. A
    // zero ends the name field on the wire, so such a name is refused, with the same error as one
    // that is too long.
    EXPECT_EQ(makeSendStart(std::string("A\0B", 3), "R", 0).error(), Error::TooLong);
    EXPECT_TRUE(makeSendStart("", "", 0).ok());
}

TEST(Smb, TextBlocksOfAtMost127Bytes) {
    // Empty text gives no block at all, not one empty block.
    EXPECT_TRUE(splitTextBlocks("").empty());
    EXPECT_EQ(splitTextBlocks(std::string(127, 'a')).size(), 1u);
    std::string text(300, 'a');
    // Marks the first byte of the second block, to show that nothing is lost or repeated at the
    // cut. 300 splits into 127, 127 and 46.
    text[127] = 'b';
    auto blocks = splitTextBlocks(text);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), 127u);
    EXPECT_EQ(blocks[1].size(), 127u);
    EXPECT_EQ(blocks[1][0], 'b');
    EXPECT_EQ(blocks[2].size(), 46u);
}

TEST(Smb, RepliesWithWordCountZeroAndOne) {
    Bytes start = smbReply(kSmbSendStart);
    auto r = decodeSmbReply(start.data(), start.size(), kSmbSendStart);
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    EXPECT_TRUE(r->success());
    EXPECT_TRUE(r->ntStatus);
    // Without a parameter word the group id falls back to 0.
    EXPECT_EQ(r->groupId, 0);
    // One word, 34 12, is the group id 0x1234 in little-endian order.
    Bytes withGroup = smbReply(kSmbSendStart, "00000000", "0340", "01 3412 0000");
    r = decodeSmbReply(withGroup.data(), withGroup.size(), kSmbSendStart);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->groupId, 0x1234);
    for (std::uint8_t cmd : {kSmbSendText, kSmbSendEnd}) {
        Bytes b = smbReply(cmd);
        EXPECT_TRUE(decodeSmbReply(b.data(), b.size(), cmd).ok());
    }
}

TEST(Smb, ErrorReplies) {
    // The status bytes are little-endian: 22 00 00 c0 is 0xC0000022.
    Bytes nt = smbReply(kSmbSendStart, "220000c0");
    auto r = decodeSmbReply(nt.data(), nt.size(), kSmbSendStart);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->success());
    EXPECT_EQ(r->status, 0xC0000022u);
    // In DOS form the same four bytes are a class, an unused byte and a little-endian code: 02, 00
    // and 52 00, so class 2 and code 82. The flags2 value without the 0x4000 bit selects this
    // reading.
    Bytes dos = smbReply(kSmbSendText, "02005200", "0100");
    r = decodeSmbReply(dos.data(), dos.size(), kSmbSendText);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->ntStatus);
    EXPECT_EQ(r->errorClass, 2);
    EXPECT_EQ(r->errorCode, 82);
}

TEST(Smb, MalformedRepliesAreErrors) {
    // Has both a word and three data bytes, so that the prefixes below cut through every section
    // of a reply.
    Bytes good = smbReply(kSmbSendStart, "00000000", "0340", "01 0000 0300 616263");
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(decodeSmbReply(good.data(), n, kSmbSendStart).ok()) << n;
    EXPECT_TRUE(decodeSmbReply(good.data(), good.size(), kSmbSendStart).ok());
    // A reply must be to the command that was sent, even if it is otherwise valid.
    EXPECT_EQ(decodeSmbReply(good.data(), good.size(), kSmbSendEnd).error(), Error::Unexpected);
    Bytes magic = good;
    magic[1] = 'T';
    EXPECT_EQ(decodeSmbReply(magic.data(), magic.size(), kSmbSendStart).error(), Error::Malformed);
    Bytes request = hex(kRecordedSendStart);
    // Skips the four-byte session header, which decodeSmbReply does not expect. What remains is a
    // valid header whose reply flag is clear.
    EXPECT_EQ(decodeSmbReply(request.data() + 4, request.size() - 4, kSmbSendStart).error(), Error::Unexpected);
    Bytes bigCount = smbReply(kSmbSendStart, "00000000", "0340", "00 ffff");
    EXPECT_EQ(decodeSmbReply(bigCount.data(), bigCount.size(), kSmbSendStart).error(), Error::Truncated);
    // Complete as a packet, but only word counts 0 and 1 are understood here.
    Bytes words = smbReply(kSmbSendStart, "00000000", "0340", "02 0000 0000 0000");
    EXPECT_EQ(decodeSmbReply(words.data(), words.size(), kSmbSendStart).error(), Error::Malformed);
}

// ---- status mapping ----------------------------------------------------------

struct StatusCase {
    const char* what;
    // Chooses how status is read: true for an NT status, false for the DOS form.
    bool nt;
    std::uint32_t status;  // NT status, or class | code << 16 for the DOS form
    std::uint32_t expected;
};

class SmbStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SmbStatus, Maps) {
    const auto& c = GetParam();
    SmbReply r;
    // All views of the four status bytes are filled, whichever form applies. 0x00520002 gives
    // class 2 and code 0x52 = 82. The class and code matter even with ntStatus set, since the
    // table has DOS-shaped values such as 0x00040002 marked as NT, which must map just like their
    // DOS form.
    r.ntStatus = c.nt;
    r.status = c.status;
    r.errorClass = std::uint8_t(c.status & 0xFF);
    r.errorCode = std::uint16_t(c.status >> 16);
    EXPECT_EQ(statusForSmbReply(r), c.expected) << c.what;
}

// Each failure ends in one of four results: 5, 50, 2273 or 2136. The last one also takes the
// general and resource errors, so a new row that expects something else needs its own rule in the
// mapping.
INSTANTIATE_TEST_SUITE_P(
    Table, SmbStatus,
    ::testing::Values(StatusCase{"success", true, 0, 0}, StatusCase{"dos success", false, 0, 0},
                      StatusCase{"ACCESS_DENIED", true, 0xC0000022, 5},
                      StatusCase{"NETWORK_ACCESS_DENIED", true, 0xC00000CA, 5},
                      StatusCase{"LOGON_FAILURE", true, 0xC000006D, 5},
                      StatusCase{"NOT_IMPLEMENTED", true, 0xC0000002, 50},
                      StatusCase{"NOT_SUPPORTED", true, 0xC00000BB, 50},
                      StatusCase{"BAD_NETWORK_NAME", true, 0xC00000CC, 2273},
                      StatusCase{"INSUFF_SERVER_RESOURCES", true, 0xC0000205, 2136},
                      StatusCase{"INVALID_SMB in NT form", true, 0x00010002, 2136},
                      StatusCase{"ERRSRV/ERRaccess in NT form", true, 0x00040002, 5},
                      StatusCase{"ERRDOS/ERRnoaccess", false, 0x00050001, 5},
                      StatusCase{"ERRDOS/ERRbadfunc", false, 0x00010001, 50},
                      StatusCase{"ERRDOS/ERRnomem", false, 0x00080001, 2136},
                      StatusCase{"ERRSRV/ERRerror", false, 0x00010002, 2136},
                      StatusCase{"ERRSRV/ERRbadpw", false, 0x00020002, 5},
                      StatusCase{"ERRSRV/ERRaccess", false, 0x00040002, 5},
                      StatusCase{"ERRSRV/ERRmsgoff", false, 0x00520002, 2273},
                      StatusCase{"ERRSRV/ERRnoroom", false, 0x00530002, 2136},
                      StatusCase{"ERRSRV/ERRnosupport", false, 0xFFFF0002, 50},
                      StatusCase{"ERRHRD", false, 0x001F0003, 2136},
                      StatusCase{"ERRCMD", false, 0x000000FF, 2136}));

TEST(SessionStatus, Refusals) {
    // 0x80 and 0x82 concern the called name and share one result; the other codes tried here give
    // the general 2136.
    EXPECT_EQ(statusForSessionRefusal(0x80), 2273u);
    EXPECT_EQ(statusForSessionRefusal(0x82), 2273u);
    EXPECT_EQ(statusForSessionRefusal(0x81), 2136u);
    EXPECT_EQ(statusForSessionRefusal(0x83), 2136u);
    EXPECT_EQ(statusForSessionRefusal(0x8F), 2136u);
}

// ---- text ----------------------------------------------------------------------

TEST(Text, Cp850Conversion) {
    // A character without a CP850 form becomes "?" and the conversion still succeeds. The unpaired
    // surrogate's literal is split in two because "b" is a hex digit and would otherwise be read
    // as part of the escape.
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"Hello", "Hello"},
        {u"\u00e9", "\x82"},
        {u"a\r\nb", "a\r\nb"},
        {u"\u20ac", "?"},                // no euro sign in CP850
        {u"x\U0001F600y", "x?y"},        // a pair becomes one "?"
        {std::u16string(u"a\xD800" u"b"), "a?b"},  // an unpaired surrogate
        {u"", ""},
    };
    for (const auto& c : cases) {
        auto r = toCodePage(c.in, "CP850");
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value(), c.out);
    }
}

TEST(Text, UnknownCodePageIsAnError) {
    // Only an unknown code page fails the call as a whole, in contrast to an unknown character.
    EXPECT_EQ(toCodePage(u"x", "NO-SUCH-CODEPAGE").error(), Error::Conversion);
}

TEST(Text, MessageUnitsStopAtZeroAndAtTheLength) {
    // Unaligned on purpose.
    alignas(2) std::uint8_t buf[12] = {0xEE, 'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 0};
    // The 11 bytes hold five whole units, but the zero unit after "ab" ends the text and the 'c'
    // behind it is not returned.
    EXPECT_EQ(messageUnits(buf + 1, 11), u"ab");
    EXPECT_EQ(messageUnits(buf + 1, 3), u"a");  // an odd length reads whole units only
    EXPECT_EQ(messageUnits(buf + 1, 1), u"");
    // A null buffer gives an empty text whatever the length says.
    EXPECT_EQ(messageUnits(nullptr, 9), u"");
}

TEST(Text, TerminatedUnits) {
    const char16_t s[] = u"abc";
    // The limit counts the terminator: three letters need 4. With 3 no terminator is found, and
    // the result is an error, not a cut string.
    EXPECT_EQ(terminatedUnits(s, 4).value(), u"abc");
    EXPECT_FALSE(terminatedUnits(s, 3).ok());
    EXPECT_FALSE(terminatedUnits(nullptr, 3).ok());
}

TEST(Text, UpperCase) {
    // Letters beyond ASCII are raised too; blanks, digits and hyphens stay as they are.
    EXPECT_EQ(upperCase(u"receiver \u00e9t\u00e9-1"), u"RECEIVER \u00c9T\u00c9-1");
}

TEST(Names, NetbiosNameFromHost) {
    EXPECT_EQ(netbiosNameFromHost("vm"), "VM");
    // The host part ends at the first dot, is put in upper case and is cut to 15 characters, the
    // room a name has before its suffix.
    EXPECT_EQ(netbiosNameFromHost("build-machine-number-7.example.org"), "BUILD-MACHINE-N");
}

TEST(Names, WhichRecipientsAreNetbiosNames) {
    EXPECT_TRUE(isNetbiosName("RECEIVER"));
    EXPECT_TRUE(isNetbiosName("ABCDEFGHIJKLMNO"));
    EXPECT_FALSE(isNetbiosName("ABCDEFGHIJKLMNOP"));
    // A dot marks a host name, even when the length would fit.
    EXPECT_FALSE(isNetbiosName("HOST.EXAMPLE"));
    EXPECT_FALSE(isNetbiosName(""));
}

TEST(Names, UnicastAddresses) {
    // Addresses are numbers with the first part in the highest byte, so 0x0a is the 10.
    EXPECT_TRUE(isUnicastAddress(0x0a4d0001));    // 10.77.0.1
    EXPECT_TRUE(isUnicastAddress(0x7f000001));    // loopback is a host too
    EXPECT_FALSE(isUnicastAddress(0x00000000));   // 0.0.0.0 would reach this host
    EXPECT_FALSE(isUnicastAddress(0x00000001));
    EXPECT_FALSE(isUnicastAddress(0xe0000001));   // multicast
    EXPECT_FALSE(isUnicastAddress(0xf0000001));   // reserved
    EXPECT_FALSE(isUnicastAddress(0xffffffff));   // limited broadcast
}

TEST(Names, AddressesAPeerMayPointTo) {
    EXPECT_TRUE(isPeerAddress(0x0a4d0001));       // 10.77.0.1
    EXPECT_FALSE(isPeerAddress(0x7f000001));      // a remote answer never means this machine
    EXPECT_FALSE(isPeerAddress(0x7f0000ff));
    EXPECT_FALSE(isPeerAddress(0x00000000));
    EXPECT_FALSE(isPeerAddress(0xe0000001));
}
