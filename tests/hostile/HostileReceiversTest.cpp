// Sends through the real messaging library to receivers that misbehave on
// purpose (hostile_peer), each in a network namespace of this test's own: every
// send must end with a status of the status table, within its bounded time,
// without a crash and without leaving a descriptor open.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "NetMessage.h"

namespace {

constexpr std::int32_t kSent = 0;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kNetworkError = 2136;
constexpr std::int32_t kNameNotFound = 2273;

bool Root() { return ::geteuid() == 0; }

// A namespace with lo and a veth pair: 10.78.0.1 (v0) and 10.78.0.2 (v1).
// Nothing in it reaches the host's networks. A mount namespace of its own
// gives the system resolver a hosts file and a resolver configuration that
// know no names, so a name that the peer does not answer fails the same way
// on every machine.
class Namespace : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!Root()) return;
    ASSERT_EQ(::unshare(CLONE_NEWNET | CLONE_NEWNS), 0) << "unshare(CLONE_NEWNET | CLONE_NEWNS) failed";
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    char dir[] = "/tmp/hostile-etc.XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    etc_ = dir;
    WriteFile(etc_ + "/hosts", "127.0.0.1 localhost\n");
    WriteFile(etc_ + "/resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n");
    for (const char* f : {"hosts", "resolv.conf"}) {
      const std::string from = etc_ + "/" + f, to = std::string("/etc/") + f;
      ASSERT_EQ(::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr), 0) << "cannot bind " << to;
    }
    const char* script =
        "ip link set lo up && ip link add v0 type veth peer name v1 && "
        "ip addr add 10.78.0.1/24 dev v0 && ip addr add 10.78.0.2/24 dev v1 && "
        "ip link set v0 up && ip link set v1 up";
    ASSERT_EQ(std::system(script), 0) << "could not make the veth pair";
  }
  void TearDown() override {
    // The binds die with the mount namespace; only the files are ours to remove.
    if (!etc_.empty()) std::filesystem::remove_all(etc_);
  }

 private:
  static void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string etc_;
};

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// One hostile_peer process, running until the case ends.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(HOSTILE_PEER_PATH));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(HOSTILE_PEER_PATH, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    pollfd pfd{out[0], POLLIN, 0};
    char buf[16] = {};
    ready_ = ::poll(&pfd, 1, 5000) == 1 && ::read(out[0], buf, sizeof buf - 1) > 0 &&
             std::string(buf).rfind("ready", 0) == 0;
    ::close(out[0]);
  }
  ~Peer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

struct Case {
  std::string name;
  std::vector<std::string> peer;
  const char* recipient;
  std::set<std::int32_t> statuses;  // any of these is right
  double seconds;                   // the send's bound
  std::string message = "Hello from a hostile test\r\nline two \xC3\xA9";
};

// A host that misbehaves ends the send within 5 s; a name that nobody answers
// sensibly is unknown within 2 s. The whole send has the 5 s bound, also when
// a name's answer leads to a host.
constexpr double kHostBound = 5.0;
constexpr double kNameBound = 2.0;
constexpr const char* kIp = "10.78.0.1";
constexpr const char* kName = "HOSTILE";

std::vector<Case> Cases() {
  std::vector<Case> c = {
      {"control_ok", {"ok"}, kIp, {kSent}, kHostBound},
      {"control_ok_by_name", {"ok"}, kName, {kSent}, kHostBound},
      {"control_ok_empty", {"ok"}, kIp, {kSent}, kHostBound, ""},
      {"control_ok_several_blocks", {"ok"}, kIp, {kSent}, kHostBound,
       std::string(300, 'x') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF" + std::string(200, 'y')},
      {"accept_never_answer", {"tcp", "0", "silent"}, kIp, {kNetworkError}, kHostBound},
      {"close_on_accept", {"tcp", "0", "close"}, kIp, {kNetworkError}, kHostBound},
      {"reset_on_accept", {"tcp", "0", "reset"}, kIp, {kNetworkError}, kHostBound},
      {"session_keepalive_flood", {"tcp", "1", "keepalive-flood"}, kIp, {kNetworkError}, kHostBound},
      {"session_unknown_type", {"tcp", "1", "unknown-type"}, kIp, {kNetworkError}, kHostBound},
      {"session_retarget_nowhere", {"tcp", "1", "retarget"}, kIp, {kNameNotFound}, kHostBound},
      {"session_retarget_to_itself",
       {"tcp", "1", "retarget", "10.78.0.1:139"}, kIp, {kNetworkError, kNameNotFound}, kHostBound},
      {"session_retarget_closed_port",
       {"tcp", "1", "retarget", "10.78.0.1:1"}, kIp, {kNameNotFound}, kHostBound},
      // Negative session responses: the called name is not there (0x80, 0x82)
      // means the name is unknown; the others are failures of the network.
      {"session_negative_80", {"tcp", "1", "negative", "0x80"}, kIp, {kNameNotFound}, kHostBound},
      {"session_negative_81", {"tcp", "1", "negative", "0x81"}, kIp, {kNetworkError}, kHostBound},
      {"session_negative_82", {"tcp", "1", "negative", "0x82"}, kIp, {kNameNotFound}, kHostBound},
      {"session_negative_83", {"tcp", "1", "negative", "0x83"}, kIp, {kNetworkError}, kHostBound},
      {"session_negative_8f", {"tcp", "1", "negative", "0x8F"}, kIp, {kNetworkError}, kHostBound},
      {"session_negative_unknown_code", {"tcp", "1", "negative", "0x00"}, kIp, {kNetworkError}, kHostBound},
      {"start_access_denied", {"tcp", "2", "error", "1:5"}, kIp, {kAccessDenied}, kHostBound},
      {"text_access_denied", {"tcp", "3", "error", "1:5"}, kIp, {kAccessDenied}, kHostBound},
      {"start_server_error", {"tcp", "2", "error", "2:1"}, kIp, {kNetworkError}, kHostBound},
      {"end_unknown_error", {"tcp", "4", "error", "3:31"}, kIp, {kNetworkError}, kHostBound},
  };
  // Every step of the exchange, broken in every way that is not an answer.
  const char* stepNames[] = {"session", "start", "text", "end"};
  for (int step = 1; step <= 4; ++step) {
    std::vector<const char*> actions = {"close", "reset", "silent", "garbage", "short", "oversized"};
    if (step >= 2) {
      for (const char* a : {"wrong-command", "not-reply", "not-smb", "truncated-smb", "words-overrun",
                            "bytes-overrun", "bad-flags"})
        actions.push_back(a);
    }
    for (const char* a : actions) {
      std::string name = std::string(stepNames[step - 1]) + "_" + a;
      c.push_back({name, {"tcp", std::to_string(step), a}, kIp, {kNetworkError}, kHostBound});
    }
  }
  // Name service answers for HOSTILE<03>.
  const std::set<std::int32_t> unknown = {kNameNotFound};
  // An address that is no host's is no answer: the name stays unknown. One
  // that looks like a host but is none fails at the connection.
  const std::set<std::int32_t> failed = {kNameNotFound, kNetworkError};
  c.insert(c.end(), {
      {"name_no_answer", {"ns", "silent"}, kName, unknown, kNameBound},
      {"name_negative_answer", {"ns", "negative"}, kName, unknown, kNameBound},
      {"name_garbage", {"ns", "garbage"}, kName, unknown, kNameBound},
      {"name_wrong_transaction", {"ns", "wrong-id"}, kName, unknown, kNameBound},
      {"name_no_addresses", {"ns", "zero-addresses"}, kName, unknown, kNameBound},
      {"name_rdlength_overrun", {"ns", "rdlength-overrun"}, kName, unknown, kNameBound},
      {"name_truncated_header", {"ns", "truncated", "8"}, kName, unknown, kNameBound},
      {"name_truncated_name", {"ns", "truncated", "30"}, kName, unknown, kNameBound},
      {"name_truncated_rr", {"ns", "truncated", "52"}, kName, unknown, kNameBound},
      {"name_truncated_address", {"ns", "truncated", "60"}, kName, unknown, kNameBound},
      {"name_flood_of_bad_answers", {"ns", "flood"}, kName, unknown, kNameBound},
      {"name_flood_of_good_answers", {"ns", "flood-valid"}, kName, {kSent}, kHostBound},
      {"name_address_zero", {"ns", "bad-address", "0.0.0.0"}, kName, unknown, kNameBound},
      {"name_address_broadcast", {"ns", "bad-address", "255.255.255.255"}, kName, unknown, kNameBound},
      {"name_address_subnet_broadcast", {"ns", "bad-address", "10.78.0.255"}, kName, failed, kHostBound},
      {"name_address_multicast", {"ns", "bad-address", "224.0.0.1"}, kName, unknown, kNameBound},
      {"name_address_nobody", {"ns", "bad-address", "10.78.0.200"}, kName, failed, kHostBound},
  });
  // Node status answers for a send to an address. The status only names the
  // receiver: without a usable one the send calls *SMBSERVER, which this
  // receiver takes, so the message still arrives.
  const std::set<std::int32_t> delivered = {kSent};
  for (const char* a : {"silent", "garbage", "wrong-id", "huge-count", "empty-table", "rdlength-overrun", "flood"})
    c.push_back({std::string("status_") + a, {"nbstat", a}, kIp, delivered, kHostBound});
  for (const char* n : {"8", "50", "57", "70"})
    c.push_back({std::string("status_truncated_") + n, {"nbstat", "truncated", n}, kIp, delivered, kHostBound});
  return c;
}

// Names the case in messages (gtest would otherwise dump its bytes).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostileReceiver : public ::testing::TestWithParam<Case> {};

TEST_P(HostileReceiver, EndsWithStatusInBoundedTimeAndLeaksNothing) {
  if (!Root()) {
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
      FAIL() << "hostile receivers need root, and CI=true never skips them";
    GTEST_SKIP() << "hostile receivers need root (a network namespace of their own); skipped";
  }
  const Case& c = GetParam();
  Peer peer(c.peer);
  ASSERT_TRUE(peer.ready()) << "hostile_peer did not start";

  const int fdsBefore = OpenDescriptors();
  const auto start = std::chrono::steady_clock::now();
  const std::int32_t status = SendNetMessage(c.recipient, c.message);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_TRUE(c.statuses.count(status)) << "status " << status;
  EXPECT_LE(took, c.seconds) << "the send took " << took << " s";
  EXPECT_EQ(OpenDescriptors(), fdsBefore) << "the send left descriptors open";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileReceiver, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           std::string n = info.param.name;  // test names allow only [A-Za-z0-9_]
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new Namespace);
  return RUN_ALL_TESTS();
}
