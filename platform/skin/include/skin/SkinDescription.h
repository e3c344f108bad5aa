#pragma once
// A skin's description, "Options.dat": plain text of sections and settings.
//
//   ; a comment
//   [FORM]
//   Color = #E8EEF6
//   Image = form.jpg
//
// Section names are upper-case letters, digits and "_"; keys are letters,
// digits and "_". A key's ending tells its kind, and every value is checked
// against it while parsing, so a loaded description never holds a value that
// the skin cannot use:
//   ...Color, ...Color2   "#RRGGBB" or "#AARRGGBB"
//   ...Width, ...Height, ...Margin, ...Offset, ...Blur, ...Size
//                         a whole number 0 to 512
//   ...Image              a file name of the skin: no folder part, ".png",
//                         ".jpg" or ".jpeg"
//   ...Font               "Family, points[, bold]"
// The section SKIN with a non-empty Version is required.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skin {

// A skin that cannot be used: a broken package, a malformed description, a
// missing or bad image. The skin look-up takes it as "try the next place".
class SkinError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FontSpec {
  std::string family;
  int points = 0;
  bool bold = false;
  bool operator==(const FontSpec&) const = default;
};

class SkinDescription {
 public:
  using Section = std::map<std::string, std::string>;

  // Throws SkinError naming the line of the first fault.
  static SkinDescription Parse(std::string_view text);

  static constexpr std::size_t kMaxSize = 64 * 1024;

  const std::string& Version() const;
  bool HasSection(const std::string& section) const;
  const std::map<std::string, Section>& Sections() const { return sections_; }

  std::optional<std::string> Text(const std::string& section, const std::string& key) const;
  // The typed readers give nothing for a setting that is absent; the values
  // were checked by Parse.
  std::optional<std::uint32_t> Color(const std::string& section, const std::string& key) const;  // 0xAARRGGBB
  std::optional<int> Number(const std::string& section, const std::string& key) const;
  std::optional<FontSpec> Font(const std::string& section, const std::string& key) const;
  // Every image file name that the description uses, each once.
  std::vector<std::string> ImageNames() const;

 private:
  std::map<std::string, Section> sections_;
};

// The parts of a setting's value, exposed for the tests' tables.
std::optional<std::uint32_t> ParseColor(std::string_view value);
std::optional<int> ParseNumber(std::string_view value);
std::optional<FontSpec> ParseFont(std::string_view value);
bool IsImageName(std::string_view value);

}  // namespace skin
