/*
 * Two ways of turning bytes into UTF-16 are checked. AnsiToUnicode and UnicodeToAnsi form a pair
 * that loses no byte: valid UTF-8 is decoded, and a byte that does not fit becomes a unit of its
 * own that maps back to it. MultiByteToWideChar writes into a caller's buffer of limited room and
 * puts U+FFFD in place of bad input, which cannot be undone.
 */
#include "forms/AnsiString.h"

#include <gtest/gtest.h>

#include <string>

using forms::AnsiToUnicode;
using forms::MultiByteToWideChar;
using forms::UnicodeToAnsi;

namespace {

struct MappingCase {
  const char* name;
  std::string bytes;
  std::u16string units;
};

class AnsiMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(AnsiMapping, MapsBytesToUnitsAndBack) {
  const auto& c = GetParam();
  EXPECT_EQ(AnsiToUnicode(c.bytes), c.units);
  EXPECT_EQ(UnicodeToAnsi(c.units), c.bytes);
}

// A byte that is not valid UTF-8 becomes 0xF700 plus its value, so 0xE9 gives U+F7E9.
// "escape_range" is valid UTF-8 for U+F7A0, but decoding it so would turn it back into the single
// byte 0xA0; its three bytes are therefore escaped one by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiMapping,
    ::testing::Values(
        MappingCase{"ascii", "Bob\r\n", u"Bob\r\n"},
        MappingCase{"utf8", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        MappingCase{"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
        MappingCase{"cp1252", "caf\xE9", u"caf\uF7E9"},
        MappingCase{"truncated", "\xE2\x82", u"\uF7E2\uF782"},
        MappingCase{"surrogate_bytes", "\xED\xA0\x80", u"\uF7ED\uF7A0\uF780"},
        MappingCase{"escape_range", "\xEF\x9E\xA0", u"\uF7EF\uF79E\uF7A0"},
        MappingCase{"nul_kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

TEST(AnsiMapping, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (int b = 0x80; b < 256; ++b) {  // also each high byte before every other
    for (int c = 0x80; c < 256; ++c) {
      all.push_back(static_cast<char>(b));
      all.push_back(static_cast<char>(c));
    }
  }
  EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(all)), all);
}

TEST(AnsiMapping, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(UnicodeToAnsi(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

struct WideCase {
  const char* name;
  std::string bytes;
  // Counted in UTF-16 units, not bytes: one astral character needs 2.
  int room;
  std::u16string expected;  // empty: the call returns 0
};

class WideConversion : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideConversion, ConvertsOrReportsNoRoom) {
  const auto& c = GetParam();
  // The filler shows stray writes. When "abcd" does not fit a room of 3, the result is 0 and
  // buf[0] must still be '#'. The buffer must stay longer than the largest result, as buf[n] is
  // read.
  std::u16string buf(64, u'#');
  const int n = MultiByteToWideChar(c.bytes, buf.data(), c.room);
  ASSERT_EQ(n, static_cast<int>(c.expected.size()));
  EXPECT_EQ(buf.substr(0, n), c.expected);
  EXPECT_EQ(buf[n], u'#') << "writes nothing past what it returns";
}

// Literals such as "a\xFF" "b" are split because a hex escape would take the following b as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideConversion,
    ::testing::Values(WideCase{"empty", "", 10, u""},
                      WideCase{"fits_exactly", "abc", 3, u"abc"},
                      WideCase{"one_too_many", "abcd", 3, u""},
                      WideCase{"multibyte_counts_units", "\xC3\xA9\xC3\xA9", 2, u"\u00E9\u00E9"},
                      WideCase{"astral_is_two_units", "\xF0\x9F\x98\x80", 2, u"\U0001F600"},
                      WideCase{"astral_no_room", "\xF0\x9F\x98\x80", 1, u""},
                      WideCase{"invalid_byte", "a\xFF" "b", 5, u"a\uFFFDb"},
                      WideCase{"truncated_sequence_is_one", "\xE2\x82" "a", 5, u"\uFFFDa"},
                      WideCase{"two_bad_bytes", "\xC0\xAF", 5, u"\uFFFD\uFFFD"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
