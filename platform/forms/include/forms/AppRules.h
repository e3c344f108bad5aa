#pragma once
// Pure rules of the application object, kept apart from Qt so that they can
// be checked byte for byte.
#include <string_view>

#include "forms/AnsiString.h"

namespace forms {

// The application title: the executable's file name without its folder, cut
// at its first ".", every letter after the first in lower case. `path` is the
// executable's full path as the system reports it.
AnsiString ApplicationTitleFromPath(std::string_view path);

// The text that the default error box shows for an error message: one "."
// appended when the last character sorts after "." (a byte of a multi-byte
// character always does), the text unchanged otherwise.
AnsiString ErrorBoxText(std::string_view message);

}  // namespace forms
