// A misbehaving message receiver for the hostile-receiver tests. It listens
// on TCP port 139 and UDP port 137 of every address of the network namespace
// it runs in, prints "ready" once both are bound, and then answers in one of
// the ways a broken or malicious machine on the LAN could:
//
//   hostile_peer tcp STEP ACTION [ARG]   the session and message exchange goes
//                                        wrong at STEP (0 accept, 1 session
//                                        request, 2 start, 3 text, 4 end)
//   hostile_peer ns ACTION [ARG]         the answer to a name query goes wrong
//   hostile_peer nbstat ACTION [ARG]     the answer to a node status query does
//   hostile_peer ok                      a well-behaved receiver
//
// Outside the step or service that misbehaves, it answers as a receiver that
// knows the name HOSTILE<03> at 10.78.0.1 would. The bytes are written out by
// hand on purpose: the point is to send what a correct encoder never would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kOwnAddress = 0x0A4E0001;  // 10.78.0.1
const char kOwnName[] = "HOSTILE";

struct Mode {
  std::string service;  // tcp, ns, nbstat, ok
  int step = -1;
  std::string action;
  std::string arg;
};
Mode mode;

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(2);
}

void sendAll(int fd, const Bytes& b) {
  std::size_t off = 0;
  while (off < b.size()) {
    const ssize_t n = ::send(fd, b.data() + off, b.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;  // the other side went away; nothing more to do
    off += static_cast<std::size_t>(n);
  }
}

bool readExact(int fd, std::uint8_t* p, std::size_t n) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (n > 0) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, left) <= 0) return false;
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// One session packet: the 4-byte header and what its length announces.
bool readPacket(int fd, Bytes& packet) {
  std::uint8_t h[4];
  if (!readExact(fd, h, 4)) return false;
  const std::size_t len = ((h[1] & 1u) << 16) | (h[2] << 8) | h[3];
  packet.assign(h, h + 4);
  packet.resize(4 + len);
  return len == 0 || readExact(fd, packet.data() + 4, len);
}

void holdUntilClosed(int fd) {
  std::uint8_t sink[512];
  for (;;) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 30000) <= 0) return;
    if (::recv(fd, sink, sizeof sink, 0) <= 0) return;
  }
}

Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(gen());
  return b;
}

void put16be(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

// A reply to an SMB request: the request's 32-byte header with the reply
// flag, the given error (DOS class and code) and command, no words, no bytes.
Bytes smbReply(const Bytes& request, std::uint8_t command, std::uint8_t errClass,
               std::uint16_t errCode) {
  Bytes r(4 + 32 + 3, 0);
  if (request.size() >= 36) std::memcpy(r.data() + 4, request.data() + 4, 32);
  r[4] = 0xFF, r[5] = 'S', r[6] = 'M', r[7] = 'B';
  r[8] = command;
  r[9] = errClass;
  r[10] = 0;
  r[11] = static_cast<std::uint8_t>(errCode);
  r[12] = static_cast<std::uint8_t>(errCode >> 8);
  r[13] = 0x80;  // reply
  r[14] = 0x03, r[15] = 0x40;
  put16be(r, 2, 32 + 3);
  return r;
}

// What the peer sends at the step where it misbehaves. Returns false when
// the connection is to be dropped at once.
bool misbehave(int fd, const Bytes& request) {
  const std::string& a = mode.action;
  const std::uint8_t cmd = request.size() > 8 ? request[8] : 0xD5;
  if (a == "close") return false;
  if (a == "reset") {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    return false;
  }
  if (a == "silent") {
    holdUntilClosed(fd);
    return false;
  }
  if (a == "garbage") {
    sendAll(fd, randomBytes(200, 7));
  } else if (a == "short") {
    // A header that promises more than ever comes.
    sendAll(fd, Bytes{0x00, 0x00, 0x00, 0x40, 0xFF, 'S', 'M', 'B'});
  } else if (a == "oversized") {
    // The largest length the header can carry, and then only a trickle.
    Bytes b{0x00, 0x01, 0xFF, 0xFF};
    Bytes tail = smbReply(request, cmd, 0, 0);
    b.insert(b.end(), tail.begin() + 4, tail.end());
    sendAll(fd, b);
  } else if (a == "bad-flags") {
    Bytes r = smbReply(request, cmd, 0, 0);
    r[1] = 0xFE;  // reserved bits of the session header set
    sendAll(fd, r);
  } else if (a == "wrong-command") {
    sendAll(fd, smbReply(request, cmd == 0xD5 ? 0xD6 : 0x72, 0, 0));
  } else if (a == "not-reply") {
    Bytes r = smbReply(request, cmd, 0, 0);
    r[13] = 0x00;  // the reply flag is missing: an echo of a request
    sendAll(fd, r);
  } else if (a == "not-smb") {
    Bytes r = smbReply(request, cmd, 0, 0);
    r[5] = 'X';
    sendAll(fd, r);
  } else if (a == "truncated-smb") {
    Bytes r = smbReply(request, cmd, 0, 0);
    r.resize(4 + 20);
    put16be(r, 2, 20);
    sendAll(fd, r);
  } else if (a == "words-overrun") {
    Bytes r = smbReply(request, cmd, 0, 0);
    r[4 + 32] = 0xFF;  // WordCount 255 in a reply that holds none
    sendAll(fd, r);
  } else if (a == "bytes-overrun") {
    Bytes r = smbReply(request, cmd, 0, 0);
    r[4 + 33] = 0xFF, r[4 + 34] = 0xFF;  // ByteCount 65535, no bytes
    sendAll(fd, r);
  } else if (a == "error") {
    // DOS error class and code, e.g. 1 5 (access denied), 2 1 (server error).
    int cls = 1, code = 5;
    std::sscanf(mode.arg.c_str(), "%d:%d", &cls, &code);
    sendAll(fd, smbReply(request, cmd, static_cast<std::uint8_t>(cls),
                         static_cast<std::uint16_t>(code)));
  } else if (a == "keepalive-flood") {
    // Keep-alives and nothing else, for longer than any send may wait.
    const auto until = Clock::now() + std::chrono::seconds(15);
    const Bytes ka{0x85, 0, 0, 0};
    while (Clock::now() < until) {
      sendAll(fd, ka);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else if (a == "negative") {
    const unsigned code = std::strtoul(mode.arg.c_str(), nullptr, 0);
    sendAll(fd, Bytes{0x83, 0, 0, 1, static_cast<std::uint8_t>(code)});
  } else if (a == "retarget") {
    // Retarget to ARG (address:port); the default is an address that nobody has.
    std::string addr = mode.arg.empty() ? "10.78.0.3:139" : mode.arg;
    const auto colon = addr.find(':');
    in_addr ia{};
    ::inet_pton(AF_INET, addr.substr(0, colon).c_str(), &ia);
    const std::uint32_t ip = ntohl(ia.s_addr);
    const unsigned port = colon == std::string::npos ? 139 : std::stoul(addr.substr(colon + 1));
    Bytes b{0x84, 0, 0, 6, static_cast<std::uint8_t>(ip >> 24), static_cast<std::uint8_t>(ip >> 16),
            static_cast<std::uint8_t>(ip >> 8), static_cast<std::uint8_t>(ip), 0, 0};
    put16be(b, 8, port);
    sendAll(fd, b);
  } else if (a == "unknown-type") {
    sendAll(fd, Bytes{0x99, 0, 0, 0});
  } else {
    std::fprintf(stderr, "hostile_peer: unknown action %s\n", a.c_str());
    std::exit(2);
  }
  holdUntilClosed(fd);
  return false;
}

// One connection: the session request, then start, text blocks and end.
void serveSession(int fd) {
  const bool bad = mode.service == "tcp";
  if (bad && mode.step == 0) {
    misbehave(fd, {});
    return;
  }
  Bytes p;
  if (!readPacket(fd, p)) return;
  if (bad && mode.step == 1) {
    misbehave(fd, p);
    return;
  }
  sendAll(fd, Bytes{0x82, 0, 0, 0});
  for (;;) {
    if (!readPacket(fd, p)) return;
    if (p[0] != 0x00 || p.size() < 4 + 33) return;
    const std::uint8_t cmd = p[8];
    const int step = cmd == 0xD5 ? 2 : cmd == 0xD7 ? 3 : cmd == 0xD6 ? 4 : -1;
    if (bad && step == mode.step) {
      misbehave(fd, p);
      return;
    }
    sendAll(fd, smbReply(p, cmd, 0, 0));
    if (cmd == 0xD6) {
      holdUntilClosed(fd);
      return;
    }
  }
}

void serveTcp(int lfd) {
  for (;;) {
    const int fd = ::accept(lfd, nullptr, nullptr);
    if (fd < 0) continue;
    // Each connection on its own thread: a retarget to ourselves, or a
    // sender that tries again, must not wait behind a silent one.
    std::thread([fd] {
      serveSession(fd);
      ::close(fd);
    }).detach();
  }
}

// ---- Name service ----------------------------------------------------------

// The header and the question's name of a request (12 + 34 bytes).
constexpr std::size_t kQuestionEnd = 12 + 34;

Bytes nsHeader(const Bytes& q, unsigned flags, unsigned answers) {
  Bytes r(12, 0);
  r[0] = q[0], r[1] = q[1];
  put16be(r, 2, flags);
  put16be(r, 6, answers);
  return r;
}

void appendName(Bytes& r, const Bytes& q) { r.insert(r.end(), q.begin() + 12, q.begin() + kQuestionEnd); }

void append16(Bytes& r, unsigned v) {
  r.push_back(static_cast<std::uint8_t>(v >> 8));
  r.push_back(static_cast<std::uint8_t>(v));
}
void append32(Bytes& r, std::uint32_t v) {
  append16(r, v >> 16);
  append16(r, v & 0xFFFF);
}

// A positive name query response for the question in q, with these addresses.
Bytes nameAnswer(const Bytes& q, const std::vector<std::uint32_t>& addrs) {
  Bytes r = nsHeader(q, 0x8500, 1);
  appendName(r, q);
  append16(r, 0x0020);  // NB
  append16(r, 0x0001);  // IN
  append32(r, 300000);  // TTL
  append16(r, static_cast<unsigned>(6 * addrs.size()));
  for (auto a : addrs) {
    append16(r, 0x0000);  // unique, B node
    append32(r, a);
  }
  return r;
}

void appendRawName(Bytes& r, const std::string& name, std::uint8_t suffix, unsigned flags) {
  std::string n = name;
  n.resize(15, ' ');
  r.insert(r.end(), n.begin(), n.end());
  r.push_back(suffix);
  append16(r, flags);
}

// A node status response naming HOSTILE<00>, <03> and <20> as active names.
Bytes statusAnswer(const Bytes& q, unsigned declaredNames, unsigned realNames) {
  Bytes r = nsHeader(q, 0x8400, 1);
  appendName(r, q);
  append16(r, 0x0021);  // NBSTAT
  append16(r, 0x0001);
  append32(r, 0);
  Bytes rdata;
  rdata.push_back(static_cast<std::uint8_t>(declaredNames));
  const std::uint8_t suffixes[] = {0x00, 0x03, 0x20};
  for (unsigned i = 0; i < realNames; ++i) appendRawName(rdata, kOwnName, suffixes[i % 3], 0x0400);
  rdata.resize(rdata.size() + 46, 0);  // statistics
  append16(r, static_cast<unsigned>(rdata.size()));
  r.insert(r.end(), rdata.begin(), rdata.end());
  return r;
}

bool isNodeStatus(const Bytes& q) {
  return q.size() >= kQuestionEnd + 4 && q[kQuestionEnd] == 0x00 && q[kQuestionEnd + 1] == 0x21;
}

// Names in the question, first-level encoded: HOSTILE<03>.
bool asksForOwnName(const Bytes& q) {
  std::uint8_t raw[16];
  for (int i = 0; i < 16; ++i) raw[i] = static_cast<std::uint8_t>(((q[13 + 2 * i] - 'A') << 4) | (q[14 + 2 * i] - 'A'));
  std::string n(reinterpret_cast<char*>(raw), 15);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n == kOwnName && raw[15] == 0x03;
}

void sendTo(int ufd, const Bytes& b, const sockaddr_in& to) {
  ::sendto(ufd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Answers for a long time with packets that are all wrong in some way.
void flood(int ufd, const Bytes& q, const sockaddr_in& to, bool status) {
  const auto until = Clock::now() + std::chrono::seconds(12);
  std::mt19937 gen(11);
  unsigned i = 0;
  while (Clock::now() < until) {
    Bytes r = status ? statusAnswer(q, 3, 3) : nameAnswer(q, {kOwnAddress});
    switch (i++ % 4) {
      case 0: r[0] ^= 0x5A; break;                            // another transaction
      case 1: r = randomBytes(gen() % 600, gen()); break;     // noise
      case 2: r.resize(gen() % r.size()); break;              // cut anywhere
      case 3: r[2] &= 0x7F; break;                            // a request, not an answer
    }
    sendTo(ufd, r, to);
    if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void misbehaveNs(int ufd, const Bytes& q, const sockaddr_in& to, bool status) {
  const std::string& a = mode.action;
  Bytes good = status ? statusAnswer(q, 3, 3) : nameAnswer(q, {kOwnAddress});
  if (a == "silent") return;
  if (a == "bad-address") {
    in_addr ia{};
    ::inet_pton(AF_INET, mode.arg.c_str(), &ia);
    sendTo(ufd, nameAnswer(q, {ntohl(ia.s_addr)}), to);
  } else if (a == "truncated") {
    const std::size_t n = std::strtoul(mode.arg.c_str(), nullptr, 0);
    good.resize(std::min(n, good.size()));
    sendTo(ufd, good, to);
  } else if (a == "flood") {
    flood(ufd, q, to, status);
  } else if (a == "flood-valid") {
    for (int i = 0; i < 5000; ++i) sendTo(ufd, good, to);
  } else if (a == "garbage") {
    sendTo(ufd, randomBytes(300, 3), to);
  } else if (a == "negative") {
    Bytes r = nsHeader(q, 0x8503, 1);  // rcode 3: name error
    appendName(r, q);
    append16(r, 0x0020);
    append16(r, 0x0001);
    append32(r, 0);
    append16(r, 0);
    sendTo(ufd, r, to);
  } else if (a == "zero-addresses") {
    sendTo(ufd, nameAnswer(q, {}), to);
  } else if (a == "rdlength-overrun") {
    put16be(good, kQuestionEnd + 8, 0xFFFF);  // RDLENGTH far past the packet's end
    sendTo(ufd, good, to);
  } else if (a == "wrong-id") {
    good[0] ^= 0xFF;
    sendTo(ufd, good, to);
  } else if (a == "huge-count") {
    sendTo(ufd, statusAnswer(q, 255, 3), to);  // 255 names announced, 3 there
  } else if (a == "empty-table") {
    sendTo(ufd, statusAnswer(q, 0, 0), to);
  } else {
    std::fprintf(stderr, "hostile_peer: unknown action %s\n", a.c_str());
    std::exit(2);
  }
}

void serveUdp(int ufd) {
  for (;;) {
    std::uint8_t buf[1500];
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    const ssize_t n = ::recvfrom(ufd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n < static_cast<ssize_t>(kQuestionEnd + 4)) continue;
    const Bytes q(buf, buf + n);
    if (q[2] & 0x80) continue;  // an answer (our own broadcast echo, or another's)
    const bool status = isNodeStatus(q);
    if ((mode.service == "ns" && !status) || (mode.service == "nbstat" && status)) {
      misbehaveNs(ufd, q, from, status);
    } else if (status) {
      sendTo(ufd, statusAnswer(q, 3, 3), from);
    } else if (asksForOwnName(q)) {
      sendTo(ufd, nameAnswer(q, {kOwnAddress}), from);
    }
  }
}

int bound(int type, int port) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) die("socket");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) die("bind");
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: hostile_peer tcp STEP ACTION [ARG] | ns ACTION [ARG] | nbstat ACTION [ARG] | ok\n");
    return 2;
  }
  mode.service = argv[1];
  int i = 2;
  if (mode.service == "tcp" && argc > i) mode.step = std::atoi(argv[i++]);
  if (argc > i) mode.action = argv[i++];
  if (argc > i) mode.arg = argv[i++];

  const int lfd = bound(SOCK_STREAM, 139);
  if (::listen(lfd, 16) != 0) die("listen");
  const int ufd = bound(SOCK_DGRAM, 137);
  std::printf("ready\n");
  std::fflush(stdout);
  std::thread(serveUdp, ufd).detach();
  serveTcp(lfd);
}
