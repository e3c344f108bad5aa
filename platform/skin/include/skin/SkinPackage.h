#pragma once
// A packed skin file (".asz"): a zip archive with "Options.dat" and the
// images that it names. Reading is bounded, so that a hostile archive cannot
// make the program unpack gigabytes or thousands of entries.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace skin {

struct PackageLimits {
  std::size_t maxArchiveSize = 32u << 20;
  std::size_t maxEntries = 64;
  std::size_t maxEntrySize = 8u << 20;
  std::size_t maxTotalSize = 32u << 20;
};

// File name -> contents. Names are compared without regard to letter case
// (skins come from Windows); folder entries and files in sub-folders are not
// part of a skin and are left out.
struct Caseless {
  bool operator()(const std::string& a, const std::string& b) const;
};
using SkinFiles = std::map<std::string, std::string, Caseless>;

// Throws SkinError for anything that is not a sound archive within the limits
// (and for duplicate names, encrypted entries, entries larger than stated).
SkinFiles ReadSkinPackage(std::string_view archive, const PackageLimits& limits = {});

}  // namespace skin
