// Benchmarks of the send against a real receiver (smbd in the namespace of
// tests/lan/netns-run.sh): one message by this program's send, in process and
// as a process of its own, against `smbclient -M` with the same message and
// receiver in the same run, taken in turns; then the time from an unknown name
// to its status. Prints medians; not a test, nothing is asserted but the
// statuses.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "NetMessage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char kMessage[] = "Benchmark message: the same text for both senders.";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) {
    std::fprintf(stderr, "bench_send: %s is not set; run it through tests/lan/netns-run.sh\n", name);
    std::exit(2);
  }
  return v;
}

// Runs argv with `input` on its standard input and its output discarded;
// returns its exit status.
int Run(const std::vector<std::string>& args, const std::string& input) {
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  if (rc != 0) {
    ::close(in[1]);
    return -1;
  }
  if (!input.empty()) [[maybe_unused]] auto n = ::write(in[1], input.data(), input.size());
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Millis(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  const int unknownRuns = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string ip = Env("TV_LAN_IP"), name = Env("TV_LAN_NAME"), conf = Env("TV_LAN_SMB_CONF");
  const std::string once = std::string(SEND_ONCE_PATH);

  std::vector<double> inProcess, ownProcess, smbclient;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    inProcess.push_back(Millis([&] { failures += SendNetMessage(ip, kMessage) != 0; }));
    ownProcess.push_back(Millis([&] { failures += Run({once, ip, kMessage}, "") != 0; }));
    smbclient.push_back(Millis([&] {
      failures += Run({"smbclient", "-s", conf, "-N", "-U", "BENCH", "-I", ip, "-M", name}, kMessage) != 0;
    }));
  }
  std::vector<double> unknown;
  for (int i = 0; i < unknownRuns; ++i)
    unknown.push_back(Millis([&] { failures += SendNetMessage("NOSUCHNAME", kMessage) != 2273; }));

  const double a = Median(inProcess), b = Median(ownProcess), c = Median(smbclient);
  std::printf("one message to smbd at %s, %d runs each, medians:\n", ip.c_str(), runs);
  std::printf("  SendNetMessage in process     %8.2f ms\n", a);
  std::printf("  send as its own process       %8.2f ms\n", b);
  std::printf("  smbclient -M                  %8.2f ms\n", c);
  std::printf("  ratio own process / smbclient %8.2f\n", b / c);
  std::printf("  ratio in process / smbclient  %8.2f\n", a / c);
  std::printf("unknown name to its status (2273), %d runs, median %8.1f ms\n", unknownRuns, Median(unknown));
  if (failures) std::printf("%d sends did not end as expected\n", failures);
  return failures ? 1 : 0;
}
