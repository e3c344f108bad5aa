// A name service answer to a node status query sent to an address.
#include <cstdint>

#include "FuzzCheck.h"
#include "netapi/proto.h"

using namespace netapi::proto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto r = decodeNodeStatusResponse(data, size);
  if (r) {
    FUZZ_CHECK(r->names.size() * 18 <= size);
    for (const auto& n : r->names) FUZZ_CHECK(n.name.size() <= 15);
    const std::string m = messengerName(*r);
    FUZZ_CHECK(m.size() <= 15);
  }
  return 0;
}
