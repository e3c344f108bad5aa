#pragma once
// The wire formats of the messenger: NetBIOS names, the NetBIOS name service
// (RFC 1002 4.2), the NetBIOS session service (RFC 1002 4.3) and the SMB1
// multi-block message commands, plus the text conversion to the OEM code page.
// Pure code: no sockets, no global state. Every decoder takes a byte range and
// returns a value or an error; none reads outside the range it is given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace netapi::proto {

using Bytes = std::vector<std::uint8_t>;

enum class Error {
    Truncated,     // the input ends before the structure does
    Malformed,     // a field holds a value the format does not allow
    Unexpected,    // well formed, but not the answer that was asked for
    TooLong,       // an input to an encoder does not fit the format
    Conversion,    // the code page is unknown to iconv
};
const char* errorText(Error e);

// A value or an error.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(e) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    Error error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// ---- NetBIOS names -------------------------------------------------------

// Suffix bytes (the 16th byte of a name).
inline constexpr std::uint8_t kSuffixWorkstation = 0x00;
inline constexpr std::uint8_t kSuffixMessenger = 0x03;
inline constexpr std::uint8_t kSuffixServer = 0x20;

// 16 raw bytes: up to 15 name bytes padded with blanks, then the suffix.
using RawName = std::array<std::uint8_t, 16>;

// The name (at most 15 bytes, taken as given) padded with blanks, plus suffix.
Result<RawName> padName(std::string_view name, std::uint8_t suffix);
// First-level encoding (RFC 1001 14.1): length byte 0x20, 32 letters, 0x00.
Bytes encodeName(const RawName& raw);
// The same for a name and suffix: padName then encodeName.
Result<Bytes> encodeName(std::string_view name, std::uint8_t suffix);

struct DecodedName {
    RawName raw{};
    std::size_t consumed = 0;  // bytes of input the encoded name took
    std::string name() const;  // the 15 name bytes with trailing blanks removed
    std::uint8_t suffix() const { return raw[15]; }
};
// Decodes one first-level encoded name without a scope (34 bytes) from the
// start of the range.
Result<DecodedName> decodeName(const std::uint8_t* data, std::size_t size);

// ---- Name service --------------------------------------------------------

inline constexpr std::uint16_t kNameServicePort = 137;

// Name query request for NAME<suffix>; broadcast sets the B flag (and RD).
Result<Bytes> makeNameQuery(std::uint16_t transactionId, std::string_view name,
                            std::uint8_t suffix, bool broadcast);
// Node status request for the wildcard name "*".
Bytes makeNodeStatusRequest(std::uint16_t transactionId);

struct NameAddress {
    std::uint16_t flags = 0;  // NB_FLAGS: group bit 0x8000, owner type
    std::uint32_t ipv4 = 0;   // host byte order
};
struct NameQueryResponse {
    std::uint16_t transactionId = 0;
    std::uint8_t rcode = 0;             // 0 positive; otherwise the error code
    RawName name{};                     // the name the answer is for
    std::vector<NameAddress> addresses; // empty for a negative answer
    bool positive() const { return rcode == 0 && !addresses.empty(); }
};
// A name query response (positive or negative). Anything else (a request,
// another opcode, a wait-for-acknowledgement) is Unexpected.
Result<NameQueryResponse> decodeNameQueryResponse(const std::uint8_t* data, std::size_t size);

struct NodeName {
    std::string name;          // trailing blanks removed
    std::uint8_t suffix = 0;
    std::uint16_t flags = 0;   // NAME_FLAGS: group 0x8000, active 0x0400, ...
    bool group() const { return (flags & 0x8000) != 0; }
};
struct NodeStatusResponse {
    std::uint16_t transactionId = 0;
    std::vector<NodeName> names;
};
// A node status response; the statistics behind the name table are not read.
Result<NodeStatusResponse> decodeNodeStatusResponse(const std::uint8_t* data, std::size_t size);

// The first unique, active name with the messenger suffix, or empty.
std::string messengerName(const NodeStatusResponse& status);

// ---- Session service -----------------------------------------------------

inline constexpr std::uint16_t kSessionPort = 139;
inline constexpr std::uint8_t kSessionMessage = 0x00;
inline constexpr std::uint8_t kSessionRequest = 0x81;
inline constexpr std::uint8_t kPositiveResponse = 0x82;
inline constexpr std::uint8_t kNegativeResponse = 0x83;
inline constexpr std::uint8_t kRetargetResponse = 0x84;
inline constexpr std::uint8_t kKeepAlive = 0x85;
inline constexpr std::uint32_t kMaxSessionLength = 0x1FFFF;  // 17 bits

struct SessionHeader {
    std::uint8_t type = 0;
    std::uint32_t length = 0;  // bytes that follow the 4-byte header
};
// The 4-byte header: type, flags (only the length extension bit may be set),
// 16-bit big-endian length.
Result<SessionHeader> decodeSessionHeader(const std::uint8_t* data, std::size_t size);
// The header for a packet of a type and a length.
Result<Bytes> makeSessionHeader(std::uint8_t type, std::size_t length);

Result<Bytes> makeSessionRequest(const RawName& called, const RawName& calling);
Bytes makeKeepAlive();

struct SessionResponse {
    enum class Kind { Positive, Negative, Retarget, KeepAlive } kind = Kind::Positive;
    std::uint8_t errorCode = 0;     // Negative: 0x80 not listening on called name, ...
    std::uint32_t retargetIpv4 = 0; // Retarget, host byte order
    std::uint16_t retargetPort = 0;
};
// One whole answer to a session request, header included.
Result<SessionResponse> decodeSessionResponse(const std::uint8_t* data, std::size_t size);

// ---- SMB message commands ------------------------------------------------

inline constexpr std::uint8_t kSmbSendStart = 0xD5;
inline constexpr std::uint8_t kSmbSendEnd = 0xD6;
inline constexpr std::uint8_t kSmbSendText = 0xD7;
inline constexpr std::size_t kMaxTextBlock = 127;
inline constexpr std::size_t kMaxMessageName = 15;

// Each builder returns the whole TCP payload: session header and SMB.
// Names are OEM bytes of at most 15 bytes, without zero bytes.
Result<Bytes> makeSendStart(std::string_view originator, std::string_view destination,
                            std::uint16_t pid);
// One text block of at most 127 bytes.
Result<Bytes> makeSendText(std::uint16_t groupId, std::string_view block, std::uint16_t pid);
Bytes makeSendEnd(std::uint16_t groupId, std::uint16_t pid);

// The text cut into blocks of at most 127 bytes; none for an empty text.
std::vector<std::string_view> splitTextBlocks(std::string_view text);

struct SmbReply {
    std::uint8_t command = 0;
    bool ntStatus = false;       // the status is a 32-bit NT status
    std::uint32_t status = 0;    // NT status, or the raw four bytes (little-endian)
    std::uint8_t errorClass = 0; // DOS form: class and code
    std::uint16_t errorCode = 0;
    std::uint16_t groupId = 0;   // the start reply's word, 0 when it carries none
    bool success() const { return ntStatus ? status == 0 : (errorClass == 0 && errorCode == 0); }
};
// One SMB message (the session message's payload, without its 4-byte header)
// that must be the server's reply to `command`. WordCount 0 and 1 are both
// accepted; the words and bytes must fit in the range.
Result<SmbReply> decodeSmbReply(const std::uint8_t* data, std::size_t size, std::uint8_t command);

// ---- Status codes ---------------------------------------------------------

inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kNerrNetworkError = 2136;
inline constexpr std::uint32_t kNerrNameNotFound = 2273;

// The status of an SMB reply (0 for success).
std::uint32_t statusForSmbReply(const SmbReply& reply);
// The status of a negative session response's error code.
std::uint32_t statusForSessionRefusal(std::uint8_t errorCode);

// ---- Text ----------------------------------------------------------------

// The message's units: those before the first zero unit, at most size/2 of
// them, read in the machine's byte order from a possibly unaligned buffer.
std::u16string messageUnits(const std::uint8_t* data, std::size_t size);
// Units from a terminated UTF-16 string, reading at most maxUnits; Malformed
// when no terminator comes within them.
Result<std::u16string> terminatedUnits(const char16_t* s, std::size_t maxUnits);

// UTF-16 to an 8-bit code page with iconv (e.g. "CP850"); a character the
// code page lacks, and an unpaired surrogate, become "?". Conversion for a
// code page iconv does not know.
Result<std::string> toCodePage(std::u16string_view text, const char* codePage);

// Upper case as NetBIOS names are compared (Unicode simple upper case).
std::u16string upperCase(std::u16string_view text);

// This computer's NetBIOS name from its host name: the first label, in upper
// case, at most 15 bytes.
std::string netbiosNameFromHost(std::string_view hostName);

// An address a session may be opened to: not 0.0.0.0/8 ("this host"),
// multicast, the reserved 240.0.0.0/4 or the limited broadcast.
bool isUnicastAddress(std::uint32_t ipv4);

// An address that a peer on the network may point a send to (a name answer, a
// retarget): unicast and not loopback, which would turn a remote answer into
// a send to this machine.
bool isPeerAddress(std::uint32_t ipv4);

// A recipient that is a NetBIOS name: 1 to 15 bytes, no dot.
bool isNetbiosName(std::string_view oemName);

}  // namespace netapi::proto
