#include "NetMessage.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>

#include "NetMessageTesting.h"
#include "forms/Exceptions.h"
#include "netapi/netapi32.h"

namespace {

// What the platform reports for a library it cannot load and for an entry
// point that a library lacks (ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND).
constexpr std::int32_t kLibraryNotFound = 126;
constexpr std::int32_t kEntryNotFound = 127;

// A terminated name gets 40 units of text and the terminator.
constexpr int kNameCapacity = 41;

int failAllocationAt = -1;
int liveBuffers = 0;

// One buffer of UTF-16 units, taken for one send.
class UnitBuffer {
 public:
  explicit UnitBuffer(int capacity) : capacity_(capacity) {
    if (failAllocationAt >= 0 && failAllocationAt-- == 0) throw forms::EOutOfMemory();
    units_.reset(new (std::nothrow) char16_t[static_cast<std::size_t>(capacity)]);
    if (!units_) throw forms::EOutOfMemory();
    ++liveBuffers;
  }
  ~UnitBuffer() { --liveBuffers; }
  UnitBuffer(const UnitBuffer&) = delete;
  UnitBuffer& operator=(const UnitBuffer&) = delete;

  // Converts `text` with room for capacity-1 units and terminates it right
  // after the units written: at position 0 when it is empty or does not fit.
  // Every unit behind the text becomes zero: the service is given 2n+1 bytes
  // of the message buffer, more than the text fills when it holds multi-byte
  // characters, and none of those bytes may carry old heap contents onto the
  // network.
  void Convert(const forms::AnsiString& text) {
    const int written = forms::MultiByteToWideChar(text, units_.get(), capacity_ - 1);
    std::fill(units_.get() + written, units_.get() + capacity_, u'\0');
  }

  const char16_t* Units() const { return units_.get(); }

 private:
  int capacity_;
  std::unique_ptr<char16_t[]> units_;
};

// The library for the length of one send.
class Library {
 public:
  Library() : handle_(dlopen(NETAPI32_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  NetMessageBufferSendFn Entry() const {
    return reinterpret_cast<NetMessageBufferSendFn>(dlsym(handle_, NETAPI32_SEND_ENTRY));
  }

 private:
  void* handle_;
};

}  // namespace

namespace netmessage_testing {
void FailBufferAllocation(int index) { failAllocationAt = index; }
int LiveBuffers() { return liveBuffers; }
}  // namespace netmessage_testing

std::int32_t SendNetMessageFrom(const forms::AnsiString& recipient, const forms::AnsiString& sender,
                                const forms::AnsiString& text) {
  const Library library;
  if (!library.Loaded()) return kLibraryNotFound;
  const NetMessageBufferSendFn send = library.Entry();
  if (!send) return kEntryNotFound;

  // The message gets 2n units of room and the length 2n+1 bytes, which must
  // fit the converter's int and the service's 32-bit count; a longer text
  // cannot have its buffer.
  if (text.size() > static_cast<std::size_t>(INT_MAX / 2 - 1)) throw forms::EOutOfMemory();
  const int n = static_cast<int>(text.size());
  const int messageCapacity = 2 * n + 1;
  const auto length = static_cast<std::uint32_t>(messageCapacity);

  UnitBuffer message(messageCapacity);
  UnitBuffer to(kNameCapacity);
  message.Convert(text);
  to.Convert(recipient);

  if (sender.empty()) {
    return static_cast<std::int32_t>(send(nullptr, to.Units(), nullptr,
                                          reinterpret_cast<const std::uint8_t*>(message.Units()),
                                          length));
  }
  std::uint32_t status;
  {
    UnitBuffer from(kNameCapacity);
    from.Convert(sender);
    status = send(nullptr, to.Units(), from.Units(),
                  reinterpret_cast<const std::uint8_t*>(message.Units()), length);
  }
  return static_cast<std::int32_t>(status);
}

std::int32_t SendNetMessage(const forms::AnsiString& recipient, const forms::AnsiString& text) {
  return SendNetMessageFrom(recipient, forms::AnsiString(), text);
}
