// A skin's description (Options.dat) as a skin file from anywhere holds it.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "skin/SkinDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto d = skin::SkinDescription::Parse(text);
    FUZZ_CHECK(!d.Version().empty());
    // A loaded description holds only values that the skin can use.
    for (const auto& name : d.ImageNames()) FUZZ_CHECK(skin::IsImageName(name));
    for (const auto& [section, settings] : d.Sections()) {
      for (const auto& [key, value] : settings) {
        FUZZ_CHECK(d.Text(section, key) == value);
        const std::string_view k(key);
        if (k.ends_with("Color") || k.ends_with("Color2")) FUZZ_CHECK(d.Color(section, key).has_value());
        if (k.ends_with("Font")) FUZZ_CHECK(d.Font(section, key).has_value());
      }
    }
  } catch (const skin::SkinError&) {
    // Refused with a reason: the look-up goes on to the next skin.
  }
  return 0;
}
