// The contacts file as any user or program may have left it.
#include <cstdint>
#include <string>
#include <string_view>

#include "Contacts.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ContactList list = SplitContactLines(bytes);
  std::size_t total = 0;
  for (const auto& entry : list) {
    FUZZ_CHECK(entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    total += entry.size();
  }
  FUZZ_CHECK(total <= size && list.size() <= size);
  // What the contacts window writes back after showing the list unedited
  // (every entry followed by CR LF) reads as the same list.
  std::string written;
  for (const auto& entry : list) written += entry + "\r\n";
  FUZZ_CHECK(SplitContactLines(written) == list);
  return 0;
}
