#include "forms/AppRules.h"

namespace forms {

AnsiString ApplicationTitleFromPath(std::string_view path) {
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (const auto dot = path.find('.'); dot != std::string_view::npos) path = path.substr(0, dot);
  AnsiString title(path);
  // Only ASCII letters have a case that a byte-wise rule can change; the
  // bytes of other characters pass through unchanged.
  for (std::size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

AnsiString ErrorBoxText(std::string_view message) {
  AnsiString text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

}  // namespace forms
