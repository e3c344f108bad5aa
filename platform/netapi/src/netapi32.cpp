// NetMessageBufferSend: delivers a message itself, over the NetBIOS name
// service and a NetBIOS session to port 139 carrying the SMB message commands.
//
// The program loads and unloads this library on every send, so it keeps no
// state between calls: no static objects, no threads; every socket and iconv
// handle is owned by a local object of the call.
#include "netapi/netapi32.h"
#include "netapi/proto.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace netapi::proto;

namespace {

// Every wait of a send ends before this much time has passed since its start.
constexpr int kSendBudgetMs = 4500;
// Name queries: RFC 1002's broadcast retry (3 x 250 ms); two tries to WINS.
constexpr int kQueryIntervalMs = 250;
constexpr int kBroadcastTries = 3;
// A round that gets no usable reply lasts kQueryIntervalMs, so a silent WINS server costs 2 x 250
// = 500 ms. With the broadcast after it, 1250 ms of the 4500 are gone before the system resolver
// is asked.
constexpr int kWinsTries = 2;
constexpr int kNodeStatusTries = 2;
// Bounds the connections of one send, not the redirects: the check in deliver is hop + 1 >= 3, so
// two retargets are followed and a third answer of that kind ends the send with a network error.
constexpr int kMaxRetargets = 3;
// Longest terminated name read from the caller, in units.
constexpr std::size_t kMaxNameUnits = 256;

// Holds an absolute end time, so one object can be passed down through all the steps of a send and
// each wait gets only what the earlier ones left over.
class Deadline {
public:
    explicit Deadline(int ms) : end_(now() + ms) {}
    int remainingMs() const {
        // Clamped to zero because the result goes straight to poll, which takes a negative timeout
        // as "wait for ever".
        long long left = end_ - now();
        return left > 0 ? int(left) : 0;
    }
    bool passed() const { return remainingMs() == 0; }
    // The earlier of this deadline and `ms` from now.
    Deadline within(int ms) const {
        Deadline d = *this;
        // With 1000 ms left, within(250) ends in 250 ms; with 100 ms left it ends in 100, so a
        // round cannot outlast the send.
        d.end_ = std::min(end_, now() + ms);
        return d;
    }

private:
    static long long now() {
        timespec ts{};
        // The monotonic clock is not moved when the system time is set, which would otherwise
        // stretch or cut short a running send.
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
    }
    long long end_;
};

// Sole owner of a descriptor. Copying is deleted so that it is closed exactly once, on each return
// path and when an exception passes through. A failed socket() may be handed in as it is; valid()
// tells, and the destructor then closes nothing.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Takes address and port in host byte order and converts them here. parseIpv4, broadcastAddresses
// and systemResolver convert the other way, so addresses can be compared as plain numbers.
sockaddr_in address(std::uint32_t ipv4, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ipv4);
    a.sin_port = htons(port);
    return a;
}

std::optional<std::uint32_t> parseIpv4(const std::string& s) {
    in_addr a{};
    // inet_pton accepts only the full dotted form with four parts. A short form such as "10.1"
    // gives nullopt, and resolve then treats it as a name.
    if (inet_pton(AF_INET, s.c_str(), &a) != 1) return std::nullopt;
    return ntohl(a.s_addr);
}

std::uint16_t transactionId() {
    std::uint16_t id = 0;
    // GRND_NONBLOCK keeps the send from hanging while the system's random pool is not ready;
    // process id and time then stand in. The id only has to tell replies to this query from
    // others.
    if (getrandom(&id, sizeof id, GRND_NONBLOCK) != sizeof id) id = std::uint16_t(getpid() ^ time(nullptr));
    return id;
}

// ---- settings ---------------------------------------------------------------

struct Settings {
    std::string codePage = "CP850";
    std::optional<std::uint32_t> wins;
    std::string ownName;  // this computer's NetBIOS name, OEM, upper case
};

// A variable that is set but empty counts as not set. The pointer leads into the environment, so
// callers copy or parse the text at once.
const char* setting(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

std::string hostName() {
    char buf[256] = {};
    // The buffer starts as zeros and its last byte is withheld from gethostname, so even a name
    // that was cut short ends in a zero.
    if (gethostname(buf, sizeof buf - 1) != 0) return "LOCALHOST";
    return buf;
}

// ---- name service -----------------------------------------------------------

// Sends `packet` to every target, `tries` times `intervalMs` apart, and hands
// each datagram that comes back to `accept` until it returns true.
template <class Accept>
bool askNameService(const std::vector<sockaddr_in>& targets, const Bytes& packet, bool broadcast, int tries,
                    const Deadline& deadline, Accept&& accept) {
    // Without targets there is nobody to answer, and the rounds below would only use up time: 750
    // ms for a broadcast on a machine that has no suitable interface.
    if (targets.empty()) return false;
    Socket s(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.valid()) return false;
    if (broadcast) {
        int on = 1;
        setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    std::uint8_t buf[1500];
    // Each round sends the same packet from the same socket, so a late answer to an earlier try
    // still carries the right transaction id and is accepted in a later round.
    for (int t = 0; t < tries && !deadline.passed(); ++t) {
        for (const auto& target : targets)
            sendto(s.fd(), packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                   sizeof target);
        Deadline round = deadline.within(kQueryIntervalMs);
        while (!round.passed()) {
            pollfd p{s.fd(), POLLIN, 0};
            int n = poll(&p, 1, round.remainingMs());
            if (n < 0 && errno == EINTR) continue;
            // Zero means the round is over without a further datagram. It leaves only the inner
            // loop, so the next try is sent if one remains.
            if (n <= 0) break;
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            ssize_t got = recvfrom(s.fd(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (got < 0) {
                // These errors do not end the round. EAGAIN can follow a successful poll when the
                // datagram was dropped before it could be read; the loop then waits for the rest
                // of the round.
                if (errno == EAGAIN || errno == EINTR || errno == ECONNREFUSED) continue;
                break;
            }
            // Datagrams from another source port are dropped before accept sees them; accept does
            // the matching of id, name and address.
            if (ntohs(from.sin_port) != kNameServicePort) continue;
            if (accept(buf, std::size_t(got), from)) return true;
        }
    }
    return false;
}

std::vector<sockaddr_in> broadcastAddresses() {
    std::vector<sockaddr_in> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_broadaddr) continue;
        // Only interfaces that are up and can broadcast are used, loopback excluded.
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        std::uint32_t b = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
        if (b == 0) continue;
        bool seen = false;
        // Two interfaces on the same subnet share a broadcast address; without this check every
        // host there would get each query twice.
        for (const auto& a : out) seen = seen || ntohl(a.sin_addr.s_addr) == b;
        if (!seen) out.push_back(address(b, kNameServicePort));
    }
    freeifaddrs(list);
    return out;
}

// NAME<03> by one name query to `targets`.
std::optional<std::uint32_t> queryName(const std::string& name, const std::vector<sockaddr_in>& targets,
                                       bool broadcast, int tries, const Deadline& deadline) {
    std::uint16_t id = transactionId();
    auto packet = makeNameQuery(id, name, kSuffixMessenger, broadcast);
    if (!packet) return std::nullopt;
    RawName wanted = padName(name, kSuffixMessenger).value();
    std::optional<std::uint32_t> found;
    // The return value is ignored on purpose: true from the callback means "stop listening", which
    // a final no from WINS also causes. Only `found` tells whether there is an address.
    askNameService(targets, packet.value(), broadcast, tries, deadline,
                   [&](const std::uint8_t* data, std::size_t size, const sockaddr_in&) {
                       auto r = decodeNameQueryResponse(data, size);
                       // False means "keep listening", so a malformed, stale or foreign datagram
                       // cannot end the query.
                       if (!r || r->transactionId != id || r->name != wanted) return false;
                       // In a broadcast another host may still answer yes, so a negative reply is
                       // passed over and the round goes on.
                       if (!r->positive()) return !broadcast;  // a name server's no is final
                       for (const auto& a : r->addresses)
                           if (isPeerAddress(a.ipv4)) {
                               found = a.ipv4;
                               return true;
                           }
                       return false;
                   });
    return found;
}

// The messenger name that the host at `ipv4` answers to, by node status.
std::string statusName(std::uint32_t ipv4, const Deadline& deadline) {
    std::uint16_t id = transactionId();
    std::string name;
    askNameService({address(ipv4, kNameServicePort)}, makeNodeStatusRequest(id), false, kNodeStatusTries, deadline,
                   [&](const std::uint8_t* data, std::size_t size, const sockaddr_in& from) {
                       // The name is wanted from this one host, so an answer from elsewhere does
                       // not count, even with a matching id. If nothing suitable arrives within
                       // two rounds, the empty string is returned.
                       if (ntohl(from.sin_addr.s_addr) != ipv4) return false;
                       auto r = decodeNodeStatusResponse(data, size);
                       if (!r || r->transactionId != id) return false;
                       name = messengerName(r.value());
                       return true;
                   });
    return name;
}

std::optional<std::uint32_t> systemResolver(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) return std::nullopt;
    std::optional<std::uint32_t> ip;
    for (addrinfo* i = res; i && !ip; i = i->ai_next) {
        std::uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ai_addr)->sin_addr.s_addr);
        if (isUnicastAddress(a)) ip = a;
    }
    freeaddrinfo(res);
    return ip;
}

// Where to connect and whom to ask for: `called` is the padded name for the session request,
// `destination` the readable one for the SMB start command. They differ when a host is called by
// the generic name.
struct Target {
    std::uint32_t ipv4 = 0;
    RawName called{};
    std::string destination;
};

// Finds the host and the name to call for a recipient (OEM, upper case).
std::optional<Target> resolve(const std::string& recipient, const Settings& settings, const Deadline& deadline) {
    Target t;
    // The forms are tried from narrow to wide: a dotted address, then a NetBIOS name, then any
    // other host name. An address that is not unicast fails here and is not tried as a name.
    if (auto ip = parseIpv4(recipient)) {
        if (!isUnicastAddress(*ip)) return std::nullopt;
        t.ipv4 = *ip;
        std::string name = statusName(*ip, deadline);
        if (!name.empty()) {
            t.called = padName(name, kSuffixMessenger).value();
            t.destination = name;
        } else {
            // No name service there: the generic name that a session server
            // accepts when it is called by address.
            t.called = padName("*SMBSERVER", kSuffixServer).value();
            t.destination = recipient.substr(0, kMaxMessageName);
        }
        return t;
    }
    if (isNetbiosName(recipient)) {
        std::optional<std::uint32_t> ip;
        // WINS, broadcast and the system resolver are asked in turn, each only if the one before
        // gave no address. A no from WINS therefore ends the WINS query but not the search.
        if (settings.wins) ip = queryName(recipient, {address(*settings.wins, kNameServicePort)}, false, kWinsTries, deadline);
        if (!ip) ip = queryName(recipient, broadcastAddresses(), true, kBroadcastTries, deadline);
        if (!ip) ip = systemResolver(recipient);
        if (!ip) return std::nullopt;
        t.ipv4 = *ip;
        t.called = padName(recipient, kSuffixMessenger).value();
        t.destination = recipient;
        return t;
    }
    auto ip = systemResolver(recipient);
    if (!ip) return std::nullopt;
    t.ipv4 = *ip;
    // The recipient is no NetBIOS name, so the session cannot be addressed with it. The host is
    // asked for its messenger name first; one derived from the host name is used only if it gives
    // none.
    std::string name = statusName(*ip, deadline);
    if (name.empty()) name = netbiosNameFromHost(recipient);
    t.called = padName(name, kSuffixMessenger).value();
    t.destination = name;
    return t;
}

// ---- session ----------------------------------------------------------------

enum class Io { Ok, Refused, Unreachable, Failed };

Io connectTo(const Socket& s, std::uint32_t ipv4, std::uint16_t port, const Deadline& deadline) {
    sockaddr_in a = address(ipv4, port);
    // The socket is non-blocking, so EINPROGRESS is the normal outcome and the poll below waits
    // for the result.
    if (connect(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        if (errno == ECONNREFUSED) return Io::Refused;
        return (errno == EHOSTUNREACH || errno == ETIMEDOUT) ? Io::Unreachable : Io::Failed;
    }
    for (;;) {
        pollfd p{s.fd(), POLLOUT, 0};
        int n = poll(&p, 1, deadline.remainingMs());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Io::Unreachable;  // nobody answered in time
        break;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // poll also reports a failed connect as ready, so only SO_ERROR tells success from refusal.
    getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
    if (err == 0) return Io::Ok;
    if (err == ECONNREFUSED) return Io::Refused;
    return (err == EHOSTUNREACH || err == ETIMEDOUT) ? Io::Unreachable : Io::Failed;
}

bool sendAll(const Socket& s, const Bytes& data, const Deadline& deadline) {
    std::size_t done = 0;
    while (done < data.size()) {
        // Sends first and polls only when the socket takes no more. MSG_NOSIGNAL turns a
        // connection closed by the peer into an error return; otherwise SIGPIPE could end the
        // program that called the library.
        ssize_t n = send(s.fd(), data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{s.fd(), POLLOUT, 0};
        int r = poll(&p, 1, deadline.remainingMs());
        if (r == 0) return false;
        if (r < 0 && errno != EINTR) return false;
    }
    return true;
}

bool recvAll(const Socket& s, std::uint8_t* out, std::size_t size, const Deadline& deadline) {
    std::size_t done = 0;
    // A stream may deliver a packet in pieces, so reading goes on until `size` bytes are there. A
    // size of zero succeeds at once, as for a packet without a body.
    while (done < size) {
        ssize_t n = recv(s.fd(), out + done, size - done, 0);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n == 0) return false;  // closed by the peer
        if (errno != EAGAIN && errno != EINTR) return false;
        pollfd p{s.fd(), POLLIN, 0};
        int r = poll(&p, 1, deadline.remainingMs());
        if (r == 0) return false;
        if (r < 0 && errno != EINTR) return false;
    }
    return true;
}

// One session packet, keep-alives passed over. `packet` holds header and body.
bool readPacket(const Socket& s, Bytes& packet, const Deadline& deadline) {
    while (!deadline.passed()) {  // a stream of keep-alives must not hold the send
        packet.assign(4, 0);
        if (!recvAll(s, packet.data(), 4, deadline)) return false;
        auto h = decodeSessionHeader(packet.data(), 4);
        if (!h) return false;
        // Growing the vector may move its storage, so data() is taken again for the body. A header
        // that states 35 bytes gives a packet of 39.
        packet.resize(4 + h->length);
        if (!recvAll(s, packet.data() + 4, h->length, deadline)) return false;
        if (h->type != kKeepAlive) return true;
    }
    return false;
}

// One message command and its reply: 0 or the status of the reply.
std::uint32_t command(const Socket& s, const Bytes& request, std::uint8_t cmd, SmbReply& reply,
                      const Deadline& deadline) {
    if (!sendAll(s, request, deadline)) return kNerrNetworkError;
    Bytes packet;
    if (!readPacket(s, packet, deadline) || packet[0] != kSessionMessage) return kNerrNetworkError;
    // The SMB part begins after the four header bytes. `reply` is written only once decoding has
    // succeeded.
    auto r = decodeSmbReply(packet.data() + 4, packet.size() - 4, cmd);
    if (!r) return kNerrNetworkError;
    reply = r.value();
    return statusForSmbReply(reply);
}

struct Message {
    std::string sender;
    std::string text;
};

std::uint32_t deliver(const Target& target, const RawName& calling, const Message& m, const Deadline& deadline) {
    std::uint32_t ipv4 = target.ipv4;
    std::uint16_t port = kSessionPort;
    // Built once, because a retarget changes the address and port but not the names.
    Bytes request = makeSessionRequest(target.called, calling).value();
    for (int hop = 0;; ++hop) {
        // Each hop has its own socket; `continue` destroys the old one, which closes that
        // connection before the next is opened.
        Socket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!s.valid()) return kNerrNetworkError;
        switch (connectTo(s, ipv4, port, deadline)) {
        case Io::Ok: break;
        case Io::Refused:
        // No listener and no answer both count as "name not found", while local or other
        // connection failures are reported as network errors.
        case Io::Unreachable: return kNerrNameNotFound;
        case Io::Failed: return kNerrNetworkError;
        }
        if (!sendAll(s, request, deadline)) return kNerrNetworkError;
        Bytes packet;
        if (!readPacket(s, packet, deadline)) return kNerrNetworkError;
        auto answer = decodeSessionResponse(packet.data(), packet.size());
        if (!answer) return kNerrNetworkError;
        if (answer->kind == SessionResponse::Kind::Negative) return statusForSessionRefusal(answer->errorCode);
        if (answer->kind == SessionResponse::Kind::Retarget) {
            if (hop + 1 >= kMaxRetargets || answer->retargetPort == 0 || !isPeerAddress(answer->retargetIpv4))
                return kNerrNetworkError;
            ipv4 = answer->retargetIpv4;
            port = answer->retargetPort;
            continue;
        }

        std::uint16_t pid = std::uint16_t(getpid());
        SmbReply reply;
        auto start = makeSendStart(m.sender, target.destination, pid);
        if (!start) return kErrorInvalidParameter;
        if (auto st = command(s, start.value(), kSmbSendStart, reply, deadline)) return st;
        // Copied out because the later commands overwrite `reply`. The group id ties the text
        // blocks and the end command to this start; a non-zero status at any step returns at once
        // and closes the connection.
        std::uint16_t group = reply.groupId;
        for (std::string_view block : splitTextBlocks(m.text))
            if (auto st = command(s, makeSendText(group, block, pid).value(), kSmbSendText, reply, deadline)) return st;
        return command(s, makeSendEnd(group, pid), kSmbSendEnd, reply, deadline);
    }
}

std::optional<std::string> oemName(const char16_t* s, const Settings& settings) {
    auto units = terminatedUnits(s, kMaxNameUnits);
    if (!units) return std::nullopt;
    // Upper-casing happens on the UTF-16 units, before conversion. The own name is made in the
    // same order, so the two can be compared byte by byte in send.
    auto oem = toCodePage(upperCase(units.value()), settings.codePage.c_str());
    if (!oem) return std::nullopt;
    return oem.value();
}

std::uint32_t send(const char16_t* servername, const char16_t* msgname, const char16_t* fromname,
                   const std::uint8_t* buf, std::uint32_t buflen) {
    // Started before anything else, so the time spent on settings and name lookup counts against
    // the same budget as the delivery.
    Deadline deadline(kSendBudgetMs);
    if (msgname == nullptr || (buf == nullptr && buflen != 0)) return kErrorInvalidParameter;

    Settings settings;
    if (const char* cp = setting("NETAPI_DOS_CHARSET")) settings.codePage = cp;
    if (const char* wins = setting("NETAPI_WINS_SERVER")) {
        settings.wins = parseIpv4(wins);
        // A WINS address that cannot be parsed fails the call instead of being ignored.
        if (!settings.wins) return kErrorInvalidParameter;
    }
    {
        const char* own = setting("NETAPI_NETBIOS_NAME");
        std::string host = own ? std::string(own) : hostName();
        std::u16string units(host.begin(), host.end());  // host names are ASCII
        auto oem = toCodePage(upperCase(units), settings.codePage.c_str());
        if (!oem) return kErrorInvalidParameter;  // the code page is not known
        // A NetBIOS name has 15 characters plus a suffix byte, so a configured name is cut to 15.
        // A host name goes through netbiosNameFromHost instead.
        settings.ownName = own ? oem.value().substr(0, 15) : netbiosNameFromHost(oem.value());
    }

    if (servername != nullptr) {
        auto server = oemName(servername, settings);
        if (!server) return kErrorInvalidParameter;
        std::string name = *server;
        if (name.rfind("\\\\", 0) == 0) name.erase(0, 2);
        // A server name may come as "\\BOX" or "BOX". Only an empty one or this computer's own
        // name is accepted, since the message is always sent from here.
        if (!name.empty() && name != settings.ownName) return kErrorNotSupported;
    }

    auto recipient = oemName(msgname, settings);
    if (!recipient) return kErrorInvalidParameter;
    if (recipient->empty()) return kErrorInvalidParameter;

    Message m;
    if (fromname != nullptr) {
        auto from = oemName(fromname, settings);
        if (!from) return kErrorInvalidParameter;
        m.sender = *from;
    }
    // Covers both a null and an empty fromname.
    if (m.sender.empty()) m.sender = settings.ownName;
    m.sender.resize(std::min(m.sender.size(), kMaxMessageName));
    // A zero byte would end the name early on the wire.
    if (m.sender.find('\0') != std::string::npos) return kErrorInvalidParameter;

    auto text = toCodePage(messageUnits(buf, buflen), settings.codePage.c_str());
    if (!text) return kErrorInvalidParameter;
    m.text = std::move(text.value());

    auto target = resolve(*recipient, settings, deadline);
    if (!target) return kNerrNameNotFound;
    auto calling = padName(settings.ownName, kSuffixWorkstation);
    if (!calling) return kErrorInvalidParameter;
    return deliver(*target, calling.value(), m, deadline);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::uint32_t NetMessageBufferSend(
    const char16_t* servername, const char16_t* msgname, const char16_t* fromname, const std::uint8_t* buf,
    std::uint32_t buflen) {
    try {
        // Exceptions must not cross the C interface, so they become status codes here; running out
        // of memory keeps a code of its own.
        return send(servername, msgname, fromname, buf, buflen);
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    } catch (...) {
        return kNerrNetworkError;
    }
}
