#pragma once
// What a test run by netns-run.sh needs of the receivers: the harness's
// variables and the messages that smbd's message command keeps.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace lan {

// A harness variable (TV_LAN_...), or "" when it is not set.
inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of the first message in `folder` whose file name begins with
// `prefix` ("msg." for any, "msg.SENDER." for one sender), waiting at most
// `limit` for it to arrive.
inline std::optional<std::string> WaitForMessage(const std::filesystem::path& folder, const std::string& prefix,
                                                 std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      if (e.path().filename().string().rfind(prefix, 0) == 0) return ReadFile(e.path());
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace lan
