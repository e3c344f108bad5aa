#pragma once
// The class library's errors. An error that escapes an event handler is
// shown by the default error box with its Message.
#include <stdexcept>
#include <string>

namespace forms {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// A file stream that cannot be created.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
};

// A string list or list control that cannot take another line.
class EStringListError : public Exception {
 public:
  EStringListError() : Exception("Unable to insert a line") {}
};

}  // namespace forms
