// The session service's answer to a session request, as a receiver sends it.
#include <cstdint>

#include "FuzzCheck.h"
#include "netapi/proto.h"

using namespace netapi::proto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto header = decodeSessionHeader(data, size);
  if (header) FUZZ_CHECK(header->length <= kMaxSessionLength && header->type == data[0]);
  const auto r = decodeSessionResponse(data, size);
  if (r) {
    // The length leaves out the four header bytes, and a reply must fill the packet exactly. A
    // negative answer has length 1: size is 5, and data[4] is the error code.
    FUZZ_CHECK(header && size == 4 + header->length);
    if (r->kind == SessionResponse::Kind::Negative) FUZZ_CHECK(size == 5 && r->errorCode == data[4]);
    if (r->kind == SessionResponse::Kind::Negative) (void)statusForSessionRefusal(r->errorCode);
  }
  return 0;
}
