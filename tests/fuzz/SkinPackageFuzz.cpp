// A packed skin file (.asz) dropped into the skin folder: the archive, then
// the description inside it.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "skin/SkinDescription.h"
#include "skin/SkinPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Smaller limits than the program's keep each run fast; the checks are the same.
  skin::PackageLimits limits;
  limits.maxArchiveSize = 1u << 20;
  limits.maxEntries = 16;
  limits.maxEntrySize = 256u << 10;
  limits.maxTotalSize = 512u << 10;
  try {
    const auto files = skin::ReadSkinPackage(std::string_view(reinterpret_cast<const char*>(data), size), limits);
    FUZZ_CHECK(files.size() <= limits.maxEntries);
    std::size_t total = 0;
    for (const auto& [name, contents] : files) {
      FUZZ_CHECK(!name.empty() && name.find('/') == std::string::npos);
      FUZZ_CHECK(contents.size() <= limits.maxEntrySize);
      total += contents.size();
    }
    FUZZ_CHECK(total <= limits.maxTotalSize);
    if (const auto it = files.find("options.dat"); it != files.end()) skin::SkinDescription::Parse(it->second);
  } catch (const skin::SkinError&) {
    // Refused with a reason: the look-up goes on to the next skin.
  }
  return 0;
}
