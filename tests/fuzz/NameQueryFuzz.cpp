// A name service answer to a name query (by broadcast or from a WINS server).
#include <cstdint>

#include "FuzzCheck.h"
#include "netapi/proto.h"

using namespace netapi::proto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto r = decodeNameQueryResponse(data, size);
  if (r) {
    // Six bytes of the packet for each address: never more addresses than that.
    FUZZ_CHECK(r->addresses.size() * 6 <= size);
    FUZZ_CHECK(!r->positive() || r->rcode == 0);
  }
  const auto n = decodeName(data, size);
  if (n) FUZZ_CHECK(n->consumed <= size && n->name().size() <= 15);
  return 0;
}
