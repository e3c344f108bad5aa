#pragma once
// 8-bit text as the program's own code keeps it: the bytes of the contacts
// file and of a send, UTF-8 on this platform but never required to be valid.
#include <string>
#include <string_view>

namespace forms {

using AnsiString = std::string;

// Windows hold UTF-16. These two map 8-bit text to UTF-16 and back so that
// every byte string survives the round trip: valid UTF-8 becomes its
// characters, and each byte that is not part of valid UTF-8 becomes the
// private-use character U+F700 + byte. Valid UTF-8 for U+F780..U+F7FF is
// itself escaped byte by byte, which keeps the mapping reversible.
std::u16string AnsiToUnicode(std::string_view bytes);
AnsiString UnicodeToAnsi(std::u16string_view units);

// The platform's converter for the text of a send (the counterpart of
// MultiByteToWideChar with the ANSI code page and no flags): converts all of
// `bytes` as UTF-8, each invalid sequence giving one U+FFFD. Writes at most
// `room` units to `out` and returns the number written; returns 0, and
// writes nothing that counts, when `bytes` is empty or does not fit.
int MultiByteToWideChar(std::string_view bytes, char16_t* out, int room);

}  // namespace forms
