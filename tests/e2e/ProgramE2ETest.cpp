// The real program, started as a user starts it, in a private X server:
// type a recipient and a message, press "&Send...", and find the message at
// the real receiver and the outcome box on the screen. Runs inside
// netns-run.sh, which provides the receiver (TV_LAN_NAME, TV_LAN_MESSAGES).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LanReceiver.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using lan::Env;

// Polls `done` every 100 ms until it holds or `limit` has passed.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// A child process with an argument vector and extra environment, ended with
// SIGTERM (then SIGKILL) unless it has ended by itself.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& dir = {},
        int outFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (outFd >= 0) {
        dup2(outFd, 3);
      }
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(5));
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  // Waits at most `limit` for the child to end; its exit status in Status().
  bool Wait(std::chrono::milliseconds limit) {
    return WaitFor(
        [this] {
          if (exited_) return true;
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
          }
          return exited_;
        },
        limit);
  }
  bool Exited() {
    Wait(std::chrono::milliseconds(0));
    return exited_;
  }
  int Status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

// Runs a command to its end (bounded by `timeout` in front of it) and gives
// its standard output.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class ProgramOnALan : public testing::Test {
 protected:
  void SetUp() override {
    receiver_ = Env("TV_LAN_NAME");
    messages_ = Env("TV_LAN_MESSAGES");
    if (receiver_.empty() || messages_.empty()) GTEST_FAIL() << "run me through tests/lan/netns-run.sh";
    work_ = fs::path(Env("TV_LAN_WORKDIR").empty() ? fs::temp_directory_path().string() : Env("TV_LAN_WORKDIR")) /
            "e2e-program";
    fs::create_directories(work_);

    // A private X server; it tells its display number on a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, fs::path{}, fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    const auto end = Clock::now() + std::chrono::seconds(15);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (Clock::now() < end) {
      const ssize_t n = read(fds[0], &c, 1);
      if (n == 1) {
        if (c == '\n') break;
        number += c;
      } else if (n == 0) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }

  std::string X(const std::string& args) { return Output("env DISPLAY=" + display_ + " " + args); }

  // The first window whose name matches `pattern` exactly, within `limit`.
  std::string FindWindow(const std::string& pattern, std::chrono::milliseconds limit) {
    std::string id;
    WaitFor(
        [&] {
          id = X("xdotool search --onlyvisible --name '^" + pattern + "$'");
          if (auto nl = id.find('\n'); nl != std::string::npos) id.resize(nl);
          return !id.empty();
        },
        limit);
    return id;
  }

  std::string receiver_;
  fs::path messages_;
  fs::path work_;
  std::string display_;
  std::unique_ptr<Child> xvfb_;
};

TEST_F(ProgramOnALan, ATypedMessageReachesTheReceiverAndTheOutcomeBoxShows) {
  Child program({TV_PROGRAM_PATH}, {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"}, work_);
  ASSERT_TRUE(program.Started());
  const std::string main = FindWindow("Zorbin Tolvane Vantrel", std::chrono::seconds(20));
  ASSERT_FALSE(main.empty()) << "the main window did not appear";
  X("xdotool windowactivate --sync " + main);
  X("xdotool windowfocus --sync " + main);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // The focus starts on "&Send..."; Tab leads to the message, then to the
  // recipient.
  X("xdotool key --delay 50 Tab ctrl+a");
  X("xdotool type --delay 20 'Hello from the window'");
  X("xdotool key --delay 50 Tab");
  X("xdotool type --delay 20 '" + receiver_ + "'");
  X("import -window " + main + " " + (fs::path(TV_ARTIFACT_DIR) / "main-window.png").string());
  X("xdotool key alt+s");

  // The receiver writes each message to a file of its own.
  const auto received = lan::WaitForMessage(messages_, "msg.", std::chrono::seconds(30));
  ASSERT_TRUE(received.has_value()) << "no message reached the receiver";
  EXPECT_EQ(*received, "Hello from the window");

  // The outcome box is captioned with the program's title.
  const std::string box = FindWindow("tolvane-vantrel", std::chrono::seconds(15));
  ASSERT_FALSE(box.empty()) << "no outcome box on the screen";
  X("import -window root " + (fs::path(TV_ARTIFACT_DIR) / "outcome-box.png").string());
  X("xdotool windowactivate --sync " + box);
  X("xdotool windowfocus --sync " + box);
  X("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return X("xdotool search --onlyvisible --name '^tolvane-vantrel$'").empty(); },
                      std::chrono::seconds(10)))
      << "Enter did not close the outcome box";

  // "&Close" ends the program with exit code 0.
  X("xdotool windowactivate --sync " + main);
  X("xdotool windowfocus --sync " + main);
  X("xdotool key alt+c");
  ASSERT_TRUE(program.Wait(std::chrono::seconds(15))) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(program.Status()));
  EXPECT_EQ(WEXITSTATUS(program.Status()), 0);
}

}  // namespace
