// A receiver's reply to one of the message commands. The first byte picks
// the command the reply must answer; the rest is the SMB message.
#include <cstdint>

#include "FuzzCheck.h"
#include "netapi/proto.h"

using namespace netapi::proto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr std::uint8_t kCommands[] = {kSmbSendStart, kSmbSendText, kSmbSendEnd};
  const std::uint8_t command = kCommands[data[0] % 3];
  const auto r = decodeSmbReply(data + 1, size - 1, command);
  if (r) {
    FUZZ_CHECK(r->command == command);
    FUZZ_CHECK(r->command != kSmbSendStart ? r->groupId == 0 : true);
    const auto status = statusForSmbReply(*r);
    FUZZ_CHECK((status == kStatusOk) == r->success());
  }
  return 0;
}
