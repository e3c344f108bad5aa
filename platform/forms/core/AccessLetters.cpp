/*
 * Finds the "&" marks in captions and hands out the letters of one menu level in two passes. The
 * first lets entries claim the letters they already name; the second gives those left without one
 * a free character of their own caption. Both share one set of taken letters in upper case, so a
 * letter written in a caption wins over an automatic one even when its entry comes later.
 */
#include "forms/AccessLetters.h"

#include <optional>
#include <set>

namespace forms {
namespace {

// Index of the "&" that introduces the access letter, if there is one.
std::optional<std::size_t> LetterMark(std::u16string_view caption) {
  // Stopping one short keeps caption[i + 1] in range, also for an empty caption.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return i;
    ++i;  // "&&" stands for "&"
  }
  return std::nullopt;
}

}  // namespace

char16_t AccessLetter(std::u16string_view caption) {
  const auto mark = LetterMark(caption);
  return mark ? caption[*mark + 1] : u'\0';
}

char16_t HotkeyUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsMenuHotkey(char16_t c) {
  c = HotkeyUpper(c);
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

std::vector<std::u16string> AutoHotkeys(const std::vector<MenuEntry>& level) {
  std::vector<std::u16string> captions;
  captions.reserve(level.size());
  for (const auto& entry : level) captions.push_back(entry.caption);

  const auto takesPart = [&](std::size_t i) {
    return level[i].visible && !level[i].separator && !level[i].caption.empty();
  };
  std::set<char16_t> taken;
  std::vector<bool> needsLetter(level.size(), false);

  for (std::size_t i = 0; i < level.size(); ++i) {
    if (!takesPart(i)) continue;
    auto& caption = captions[i];
    const auto mark = LetterMark(caption);
    if (!mark) {
      needsLetter[i] = true;
      continue;
    }
    const char16_t letter = HotkeyUpper(caption[*mark + 1]);
    if (!IsMenuHotkey(letter)) continue;  // keeps its caption as stored
    if (taken.insert(letter).second) continue;
    // With X taken, "E&xit" becomes "Exit" here, and the second pass turns it into "&Exit" if E is
    // free.
    caption.erase(*mark, 1);
    needsLetter[i] = true;
  }

  for (std::size_t i = 0; i < level.size(); ++i) {
    if (!needsLetter[i]) continue;
    auto& caption = captions[i];
    for (std::size_t k = 0; k < caption.size(); ++k) {
      const char16_t c = HotkeyUpper(caption[k]);
      // The insert both tests and claims the letter; when no candidate is free, the caption stays
      // without a mark.
      if (IsMenuHotkey(c) && taken.insert(c).second) {
        caption.insert(k, 1, u'&');
        break;
      }
    }
  }
  return captions;
}

}  // namespace forms
