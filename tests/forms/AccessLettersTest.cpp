/*
 * Menu captions mark their access letter with "&", and two tables check the functions that handle
 * this. AutoHotkeys takes a whole menu level and returns one caption per entry in the same order;
 * AccessLetter reads the marked character out of a single caption. The level table feeds two
 * tests: one compares the result with the expected captions, the other puts the result back in and
 * expects it unchanged.
 */
#include "forms/AccessLetters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using forms::AccessLetter;
using forms::AutoHotkeys;
using forms::MenuEntry;

namespace {

// The flags are given by position here and in Separator(), so both helpers depend on the order of
// MenuEntry's members.
MenuEntry Hidden(std::u16string caption) { return {std::move(caption), false, false}; }
MenuEntry Separator() { return {u"-", true, true}; }

struct LevelCase {
  const char* name;
  std::vector<MenuEntry> level;
  // One for each entry of `level`, in the same order; hidden entries, separators and empty
  // captions keep their place.
  std::vector<std::u16string> captions;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class AutoHotkeysTable : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AutoHotkeysTable, GivesEachEntryItsLetter) {
  const auto& c = GetParam();
  EXPECT_EQ(AutoHotkeys(c.level), c.captions);
}

TEST_P(AutoHotkeysTable, RunningAgainChangesNothing) {
  // The drop-downs run it each time they open, on their own last result.
  const auto& c = GetParam();
  std::vector<MenuEntry> again = c.level;
  const auto first = AutoHotkeys(c.level);
  // Only the caption is replaced, so hidden entries and separators keep their flags on the second
  // run.
  for (std::size_t i = 0; i < again.size(); ++i) again[i].caption = first[i];
  EXPECT_EQ(AutoHotkeys(again), first);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores. In "taken_stored_letter_removed", "&Save" claims S, so "&Send" loses its mark and
// gets the next free character, E: "S&end".
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoHotkeysTable,
    ::testing::Values(
        // The program's own main menu.
        LevelCase{"main_bar", {{u"File"}, {u"Help"}}, {u"&File", u"&Help"}},
        LevelCase{"file_dropdown", {{u"&Send"}, {u"&Close"}}, {u"&Send", u"&Close"}},
        LevelCase{"help_dropdown", {{u"About"}, {u"&Help"}}, {u"&About", u"&Help"}},
        // Stored letters are claimed before any is handed out, whatever the order.
        LevelCase{"stored_letter_wins_over_earlier_entry", {{u"Help"}, {u"&Help"}}, {u"H&elp", u"&Help"}},
        LevelCase{"next_free_character", {{u"File"}, {u"Format"}, {u"Fo"}}, {u"&File", u"F&ormat", u"Fo"}},
        LevelCase{"taken_stored_letter_removed", {{u"&Save"}, {u"&Send"}}, {u"&Save", u"S&end"}},
        LevelCase{"compared_in_upper_case", {{u"&save"}, {u"&Send"}, {u"s"}}, {u"&save", u"S&end", u"s"}},
        LevelCase{"digits", {{u"1st"}, {u"2nd"}, {u"1a"}}, {u"&1st", u"&2nd", u"1&a"}},
        LevelCase{"other_character_kept_as_stored", {{u"&!Bang"}, {u"&!Bang"}, {u"Bang"}},
                  {u"&!Bang", u"&!Bang", u"&Bang"}},
        LevelCase{"hidden_separator_empty_left_out",
                  {Hidden(u"&Alpha"), Separator(), {u""}, {u"Alpha"}},
                  {u"&Alpha", u"-", u"", u"&Alpha"}},
        LevelCase{"literal_ampersand_is_no_letter", {{u"&&Go"}, {u"Save && Exit"}}, {u"&&&Go", u"&Save && Exit"}},
        LevelCase{"trailing_ampersand_is_no_letter", {{u"Go&"}}, {u"&Go&"}},
        LevelCase{"non_ascii_letters_not_handed_out", {{u"\u00DCber"}, {u"\u00E9t\u00E9"}},
                  {u"\u00DC&ber", u"\u00E9&t\u00E9"}},
        LevelCase{"nothing_free_left_without_letter", {{u"A"}, {u"a"}, {u"-!"}}, {u"&A", u"a", u"-!"}},
        LevelCase{"empty_level", {}, {}}),
    [](const auto& info) { return info.param.name; });

struct LetterCase {
  const char* name;
  std::u16string caption;
  char16_t letter;
};
void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class AccessLetterOf : public ::testing::TestWithParam<LetterCase> {};

TEST_P(AccessLetterOf, FindsTheMarkedCharacter) {
  EXPECT_EQ(AccessLetter(GetParam().caption), GetParam().letter);
}

// In "&&&Go" the first two ampersands are an escaped one and the third marks G. In "Go&" nothing
// follows the mark, so the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessLetterOf,
    ::testing::Values(LetterCase{"plain", u"&Close", u'C'}, LetterCase{"inside", u"F&ile", u'i'},
                      LetterCase{"none", u"Edit contacts", 0}, LetterCase{"escaped_only", u"A && B", 0},
                      LetterCase{"after_escape", u"&&&Go", u'G'}, LetterCase{"trailing", u"Go&", 0},
                      LetterCase{"first_mark_counts", u"&Send &Close", u'S'}),
    [](const auto& info) { return info.param.name; });

}  // namespace
