#pragma once
// Access letters of captions: "&" makes the character after it the letter
// (shown underlined, chosen with Alt or, in an open menu, alone); "&&" is a
// literal "&".
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// The character that the caption's "&" names, or 0 when it names none (no
// "&", only "&&", or a "&" at the very end).
char16_t AccessLetter(std::u16string_view caption);

// Whether `c` in upper case is a digit or a letter A to Z: the characters a
// menu hands out as access letters.
bool IsMenuHotkey(char16_t c);

// Upper case as access letters compare (ASCII letters only; no other
// character upper-cases into the hotkey range).
char16_t HotkeyUpper(char16_t c);

// One entry of one menu level, as the automatic access letters see it.
struct MenuEntry {
  std::u16string caption;
  bool visible = true;
  bool separator = false;
};

// The menu's automatic access letters over one level, in the level's order.
// Hidden entries, separators and empty captions are left out. An entry whose
// "&" names a digit or letter keeps it while it is free at this level,
// otherwise loses the "&"; one whose "&" names another character keeps its
// caption. Each entry left without a letter takes the first free digit or
// letter of its caption, with "&" put in front of it. Returns every entry's
// caption, changed or not.
std::vector<std::u16string> AutoHotkeys(const std::vector<MenuEntry>& level);

}  // namespace forms
