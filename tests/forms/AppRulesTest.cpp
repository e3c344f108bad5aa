/*
 * Two text rules are checked on plain byte strings: the application title made from the program's
 * path, and the period added to an error message. Both tables share one input/output pair type,
 * which is printed with its unprintable bytes escaped.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/AppRules.h"

namespace {

struct Case {
  std::string in;
  std::string out;
};

// Test names stay printable: bytes outside ASCII and control bytes as \xHH.
std::string Printable(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would index in front of `hex`. Byte 0xEB gives digits 14 and
  // 11, printed as \xEB.
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << Printable(c.in) << "\" -> \"" << Printable(c.out) << '"'; }

class ApplicationTitle : public testing::TestWithParam<Case> {};

TEST_P(ApplicationTitle, FollowsTheFileName) {
  EXPECT_EQ(forms::ApplicationTitleFromPath(GetParam().in), GetParam().out);
}

// The name runs from the last "/" to the first "." after it: "Pop.Up.exe" gives "Pop", and
// ".hidden" gives nothing. The first character stays as it is and later ASCII letters become lower
// case.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitle,
    testing::Values(Case{"/work/build/bin/tolvane-vantrel", "tolvane-vantrel"},
                    Case{"/opt/tools/DUDIVOR.EXE", "Dudivor"},
                    // A "." in a folder name does not count.
                    Case{"/opt/Net.Tools/Pop.Up.exe", "Pop"},
                    Case{"dudivor", "dudivor"},
                    Case{"/usr/bin/MiXeD-NAME", "Mixed-name"},
                    Case{"/usr/bin/.hidden", ""},
                    Case{"", ""},
                    // Bytes of other characters keep their case.
                    Case{"/usr/bin/\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
                    Case{"/usr/bin/Zo\xEB.exe", "Zo\xEB"}));

class ErrorBoxText : public testing::TestWithParam<Case> {};

TEST_P(ErrorBoxText, AddsAPeriodOnlyAfterCharactersAboveIt) {
  EXPECT_EQ(forms::ErrorBoxText(GetParam().in), GetParam().out);
}

// The last byte decides, compared with "." (0x2E). "/" is 0x2F and gets a period; "-" is 0x2D and
// gets none. Bytes from 0x80 up count as above it, so the comparison must be unsigned. Empty text
// stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxText,
    testing::Values(Case{"Stream write error", "Stream write error."},
                    Case{"Error 5", "Error 5."},
                    Case{"Already ended.", "Already ended."},
                    Case{"Really!", "Really!"},
                    Case{"(quoted)", "(quoted)"},
                    Case{"Why?", "Why?."},
                    Case{"a, b,", "a, b,"},
                    Case{"x-", "x-"},
                    Case{"it's'", "it's'"},
                    Case{"trailing ", "trailing "},
                    Case{"line\r\n", "line\r\n"},
                    Case{"slash/", "slash/."},
                    Case{"caf\xC3\xA9", "caf\xC3\xA9."},
                    Case{"\xEB", "\xEB."},
                    Case{"", ""}));

}  // namespace
