#pragma once
// Reader for the log of the stand-in messaging library (libnetapi32.so built
// from standin.c), which sends nothing and records what it was given.
//
// Environment, read by the stand-in at every call, so a test may change it
// between sends with setenv():
//   TV_STANDIN_LOG     file to append one line per call to; unset or empty:
//                      nothing is recorded.
//   TV_STANDIN_STATUS  status every call answers (decimal, or 0x.. hex);
//                      unset or empty: 0.
//
// CMake (from tests/standin): TV_STANDIN_DIR holds the stand-in,
// TV_STANDIN_NOENTRY_DIR a libnetapi32.so without NetMessageBufferSend and
// TV_STANDIN_MISSING_DIR no library at all; put one of them in a test's
// LD_LIBRARY_PATH, and give the test no RUNPATH (SKIP_BUILD_RPATH) so that
// the program's own library beside it is not found instead. Include this
// header with target_include_directories(... ${TV_STANDIN_INCLUDE_DIR}), and
// add_dependencies(... tv_standin_all).
//
// Line format, one per call, fields separated by one blank:
//   send SERVER RECIPIENT SENDER BUFFER BUFLEN
// SERVER, RECIPIENT, SENDER: "null" for a null pointer, otherwise "u:"
// followed by the UTF-16 units before the terminator, four hex digits each
// ("u:" alone is an empty string). BUFFER: "null", or "b:" followed by the
// buflen bytes of the buffer, two hex digits each. BUFLEN: decimal.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

inline constexpr const char* kLogVariable = "TV_STANDIN_LOG";
inline constexpr const char* kStatusVariable = "TV_STANDIN_STATUS";

// The five values of one call; std::nullopt stands for a null pointer.
struct Send {
  std::optional<std::u16string> server;
  std::optional<std::u16string> recipient;
  std::optional<std::u16string> sender;
  std::optional<std::vector<std::uint8_t>> buffer;  // exactly buflen bytes
  std::uint32_t buflen = 0;

  // The buffer read as little-endian UTF-16 units up to the first zero unit
  // (or its end): the message text as the service sees it.
  std::u16string Text() const {
    std::u16string units;
    if (!buffer) return units;
    for (std::size_t i = 0; i + 1 < buffer->size(); i += 2) {
      const auto unit = static_cast<char16_t>((*buffer)[i] | ((*buffer)[i + 1] << 8));
      if (unit == 0) break;
      units.push_back(unit);
    }
    return units;
  }
};

namespace detail {

inline unsigned HexValue(std::string_view digits) {
  unsigned v = 0;
  for (char c : digits) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else throw std::runtime_error("stand-in log: bad hex digit");
  }
  return v;
}

inline std::optional<std::u16string> ParseString(const std::string& field) {
  if (field == "null") return std::nullopt;
  if (field.rfind("u:", 0) != 0 || (field.size() - 2) % 4 != 0)
    throw std::runtime_error("stand-in log: bad string field: " + field);
  std::u16string units;
  for (std::size_t i = 2; i < field.size(); i += 4)
    units.push_back(static_cast<char16_t>(HexValue(std::string_view(field).substr(i, 4))));
  return units;
}

inline std::optional<std::vector<std::uint8_t>> ParseBytes(const std::string& field) {
  if (field == "null") return std::nullopt;
  if (field.rfind("b:", 0) != 0 || field.size() % 2 != 0)
    throw std::runtime_error("stand-in log: bad buffer field");
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 2; i < field.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(HexValue(std::string_view(field).substr(i, 2))));
  return bytes;
}

}  // namespace detail

// Every call recorded in the log at `path`, oldest first; a missing file
// gives none. A malformed line throws std::runtime_error.
inline std::vector<Send> ReadLog(const std::string& path) {
  std::vector<Send> sends;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag, server, recipient, sender, buffer, buflen, extra;
    if (!(fields >> tag >> server >> recipient >> sender >> buffer >> buflen) || tag != "send" ||
        (fields >> extra))
      throw std::runtime_error("stand-in log: bad line: " + line);
    Send s;
    s.server = detail::ParseString(server);
    s.recipient = detail::ParseString(recipient);
    s.sender = detail::ParseString(sender);
    s.buffer = detail::ParseBytes(buffer);
    s.buflen = static_cast<std::uint32_t>(std::stoul(buflen));
    if (s.buffer && s.buffer->size() != s.buflen)
      throw std::runtime_error("stand-in log: buffer length mismatch: " + line);
    sends.push_back(std::move(s));
  }
  return sends;
}

// A fresh log in a temporary folder, named in TV_STANDIN_LOG (and a status in
// TV_STANDIN_STATUS) for as long as this object lives; the variables' former
// values come back and the folder goes away when it ends.
class ScopedLog {
 public:
  explicit ScopedLog(std::uint32_t status = 0)
      : oldLog_(Get(kLogVariable)), oldStatus_(Get(kStatusVariable)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-standin-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("stand-in log: mkdtemp failed");
    dir_ = pattern;
    path_ = dir_ + "/sends.log";
    setenv(kLogVariable, path_.c_str(), 1);
    SetStatus(status);
  }
  ~ScopedLog() {
    Restore(kLogVariable, oldLog_);
    Restore(kStatusVariable, oldStatus_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScopedLog(const ScopedLog&) = delete;
  ScopedLog& operator=(const ScopedLog&) = delete;

  const std::string& Path() const { return path_; }
  std::vector<Send> Sends() const { return ReadLog(path_); }
  void SetStatus(std::uint32_t status) {
    setenv(kStatusVariable, std::to_string(status).c_str(), 1);
  }
  // Forgets the calls recorded so far.
  void Clear() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  std::optional<std::string> oldLog_, oldStatus_;
  std::string dir_, path_;
};

}  // namespace standin
