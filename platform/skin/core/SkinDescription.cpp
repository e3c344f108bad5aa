/*
 * Turns the text of Options.dat into sections of key and value strings and answers typed questions
 * about them. Parse goes through the text line by line and checks each value against the kind that
 * the ending of its key implies, throwing SkinError with the line number at the first bad line.
 * Values are stored as text; Color, Number and Font look them up through Text and parse them again
 * with the same functions that Parse used for checking. A lookup gives nullopt both for a missing
 * setting and for one that does not have the requested form.
 */
#include "skin/SkinDescription.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace skin {
namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Only the characters of `s` are folded, so `end` must be given in lower case: ".PNG" matches
// ".png", but an `end` of ".PNG" would never match a letter.
bool EndsWithCaseless(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), s.end() - end.size(),
                    [](char lower, char c) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower; });
}

bool IsSectionChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool IsKeyChar(char c) { return IsSectionChar(c) || (c >= 'a' && c <= 'z'); }

enum class Kind { Text, Color, Number, Image, Font };

// The ending alone decides, and case counts: "TitleFontSize" is a Number, "TitleFont" a Font, and
// "width" plain Text. A new key with one of these endings is checked by Parse without further
// code; any other key takes any value.
Kind KindOf(std::string_view key) {
  if (EndsWith(key, "Color") || EndsWith(key, "Color2")) return Kind::Color;
  for (std::string_view end : {"Width", "Height", "Margin", "Offset", "Blur", "Size"})
    if (EndsWith(key, end)) return Kind::Number;
  if (EndsWith(key, "Image")) return Kind::Image;
  if (EndsWith(key, "Font")) return Kind::Font;
  return Kind::Text;
}

bool ValueFits(Kind kind, std::string_view value) {
  switch (kind) {
    case Kind::Color: return ParseColor(value).has_value();
    case Kind::Number: return ParseNumber(value).has_value();
    case Kind::Image: return IsImageName(value);
    case Kind::Font: return ParseFont(value).has_value();
    case Kind::Text: return true;
  }
  return false;
}

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
  throw SkinError("Options.dat, line " + std::to_string(line) + ": " + what);
}

}  // namespace

std::optional<std::uint32_t> ParseColor(std::string_view value) {
  if (value.size() != 7 && value.size() != 9) return std::nullopt;
  if (value[0] != '#') return std::nullopt;
  std::uint32_t v = 0;
  for (char c : value.substr(1)) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  // Six digits carry no alpha, so the colour is made opaque: "#102030" becomes 0xFF102030. With
  // eight digits the first two are the alpha, and "#80102030" becomes 0x80102030.
  if (value.size() == 7) v |= 0xFF000000u;
  return v;
}

std::optional<int> ParseNumber(std::string_view value) {
  if (value.empty() || value.size() > 3) return std::nullopt;
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // The end pointer must reach the end of the text, so "12x" fails, and from_chars takes neither
  // spaces nor a plus sign. "-5" is parsed but fails the range of 0 to 512.
  if (ec != std::errc() || end != value.data() + value.size() || n < 0 || n > 512) return std::nullopt;
  return n;
}

std::optional<FontSpec> ParseFont(std::string_view value) {
  FontSpec font;
  std::vector<std::string_view> parts;
  while (true) {
    const auto comma = value.find(',');
    // The family comes first, then the points, then optionally "bold": "Sans, 12, bold" gives
    // three trimmed parts. A trailing comma adds an empty third part, which is refused below
    // because it is not "bold".
    parts.push_back(Trim(value.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty()) return std::nullopt;
  const auto points = ParseNumber(parts[1]);
  if (!points || *points < 1 || *points > 72) return std::nullopt;
  if (parts.size() == 3 && parts[2] != "bold") return std::nullopt;
  font.family = std::string(parts[0]);
  font.points = *points;
  font.bold = parts.size() == 3;
  return font;
}

bool IsImageName(std::string_view value) {
  if (value.empty() || value.size() > 64) return false;
  // Together with the character check, which lets no slash, backslash or space through, this keeps
  // the value a bare file name. It also refuses a name that is only an extension, such as ".png".
  if (value.front() == '.') return false;
  for (char c : value)
    if (!(IsKeyChar(c) || c == '.' || c == '-')) return false;
  return EndsWithCaseless(value, ".png") || EndsWithCaseless(value, ".jpg") ||
         EndsWithCaseless(value, ".jpeg");
}

SkinDescription SkinDescription::Parse(std::string_view text) {
  if (text.size() > kMaxSize) throw SkinError("Options.dat is larger than 64 KiB");
  // A UTF-8 byte order mark would otherwise stand before the first "[" and hide the heading.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  SkinDescription d;
  Section* current = nullptr;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The last line may lack a newline; the rest of the text is then taken whole, so the loop
    // ends.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.size() < 3 || line.back() != ']') Fail(lineNo, "a section heading needs its closing \"]\"");
      const std::string_view name = line.substr(1, line.size() - 2);
      if (!std::all_of(name.begin(), name.end(), IsSectionChar))
        Fail(lineNo, "a section name is upper-case letters, digits and \"_\"");
      auto [it, fresh] = d.sections_.try_emplace(std::string(name));
      if (!fresh) Fail(lineNo, "section " + std::string(name) + " is given twice");
      // Points into sections_ and is used only until the next heading, which sets it anew right
      // after its own insertion.
      current = &it->second;
      continue;
    }
    // Splits at the first "=", so a value may contain more of them.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) Fail(lineNo, "expected \"[SECTION]\" or \"Key = value\"");
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (key.empty() || !std::all_of(key.begin(), key.end(), IsKeyChar))
      Fail(lineNo, "a key is letters, digits and \"_\"");
    if (!current) Fail(lineNo, "a setting before the first section");
    if (!ValueFits(KindOf(key), value)) Fail(lineNo, "the value of " + std::string(key) + " does not fit its kind");
    // try_emplace leaves an existing entry alone and reports it, so a repeated key is an error and
    // does not replace the first value.
    if (!current->try_emplace(std::string(key), std::string(value)).second)
      Fail(lineNo, std::string(key) + " is given twice");
  }
  const auto skin = d.sections_.find("SKIN");
  if (skin == d.sections_.end()) throw SkinError("Options.dat has no [SKIN] section");
  const auto version = skin->second.find("Version");
  if (version == skin->second.end() || version->second.empty())
    throw SkinError("Options.dat names no skin Version");
  return d;
}

// at() relies on Parse, which returns no description without [SKIN] and a non-empty Version.
const std::string& SkinDescription::Version() const { return sections_.at("SKIN").at("Version"); }

bool SkinDescription::HasSection(const std::string& section) const { return sections_.count(section) != 0; }

std::optional<std::string> SkinDescription::Text(const std::string& section, const std::string& key) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return std::nullopt;
  const auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::optional<std::uint32_t> SkinDescription::Color(const std::string& section, const std::string& key) const {
  const auto t = Text(section, key);
  return t ? ParseColor(*t) : std::nullopt;
}

std::optional<int> SkinDescription::Number(const std::string& section, const std::string& key) const {
  const auto t = Text(section, key);
  return t ? ParseNumber(*t) : std::nullopt;
}

std::optional<FontSpec> SkinDescription::Font(const std::string& section, const std::string& key) const {
  const auto t = Text(section, key);
  return t ? ParseFont(*t) : std::nullopt;
}

std::vector<std::string> SkinDescription::ImageNames() const {
  // The set drops names used by several settings and puts the result in sorted order.
  std::set<std::string> names;
  for (const auto& [section, settings] : sections_)
    for (const auto& [key, value] : settings)
      if (KindOf(key) == Kind::Image) names.insert(value);
  return {names.begin(), names.end()};
}

}  // namespace skin
