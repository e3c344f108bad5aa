// The skin's description and the package reader, over bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "ZipMaker.h"
#include "skin/SkinDescription.h"
#include "skin/SkinPackage.h"

using skin::SkinDescription;
using skin::SkinError;
using skintest::MakeZip;

namespace {

// The least that parses: a [SKIN] section with a Version that is not empty, as the NoVersion and
// EmptyVersion cases below show.
constexpr char kMinimal[] = "[SKIN]\nVersion = 2.5\n";

// --- The description -------------------------------------------------------

TEST(SkinDescription, ReadsSectionsKeysAndTypedValues) {
  // The text mixes what the parser has to put up with: a UTF-8 byte order mark, CRLF and LF line
  // ends, a comment, a blank line and spaces round a heading.
  const auto d = SkinDescription::Parse(
      "\xEF\xBB\xBF; comment line\r\n"
      "[SKIN]\r\n"
      "Version = 1.0 beta\r\n"
      "\r\n"
      "  [FORM]  \n"
      "Color=#102030\n"
      "ShadowColor = #80102030\n"
      "BorderWidth = 4\n"
      "CaptionFont = DejaVu Sans, 8, bold\n"
      "Image = form.jpg\n"
      "[BUTTON]\n"
      "Image = Button.PNG\n"
      "Note = anything = goes ; here\n");
  EXPECT_EQ(d.Version(), "1.0 beta");
  EXPECT_TRUE(d.HasSection("FORM"));
  EXPECT_FALSE(d.HasSection("MENU"));
  // Six digits get full alpha, so #102030 gives 0xFF102030; eight digits bring their own alpha in
  // front.
  EXPECT_EQ(d.Color("FORM", "Color"), 0xFF102030u);
  EXPECT_EQ(d.Color("FORM", "ShadowColor"), 0x80102030u);
  EXPECT_EQ(d.Number("FORM", "BorderWidth"), 4);
  EXPECT_EQ(d.Font("FORM", "CaptionFont"), (skin::FontSpec{"DejaVu Sans", 8, true}));
  // Only the first equals sign splits key from value, and a semicolon inside a value starts no
  // comment.
  EXPECT_EQ(d.Text("BUTTON", "Note"), "anything = goes ; here");
  EXPECT_EQ(d.Color("FORM", "Missing"), std::nullopt);
  EXPECT_EQ(d.Number("NOSUCH", "BorderWidth"), std::nullopt);
  // The names come back in name order, though form.jpg is first in the text, and keep their letter
  // case.
  EXPECT_EQ(d.ImageNames(), (std::vector<std::string>{"Button.PNG", "form.jpg"}));
}

struct Malformed {
  const char* name;
  const char* text;
  const char* fault;  // a part of the error text
};

class MalformedDescription : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedDescription, IsRefusedWithTheLine) {
  // Caught by hand, because EXPECT_THROW would not let the message be checked. An exception of
  // another type escapes and fails the test.
  try {
    SkinDescription::Parse(GetParam().text);
    FAIL() << "parsed";
  } catch (const SkinError& e) {
    EXPECT_NE(std::strstr(e.what(), GetParam().fault), nullptr) << e.what();
  }
}

// The faults quote only part of the message, with line numbers counted from 1. The 513 case sits
// just above the greatest number, 512, and Color2 = red shows that a key need not be exactly Color
// to be held to a colour value. The first field becomes the test's name, so it must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedDescription,
    testing::Values(
        Malformed{"Empty", "", "no [SKIN]"},
        Malformed{"NoVersion", "[SKIN]\nName = x\n", "no skin Version"},
        Malformed{"EmptyVersion", "[SKIN]\nVersion =\n", "no skin Version"},
        Malformed{"SettingBeforeSection", "Version = 1\n[SKIN]\n", "line 1: a setting before"},
        Malformed{"UnclosedSection", "[SKIN\nVersion = 1\n", "line 1: a section heading"},
        Malformed{"LowerCaseSection", "[Skin]\nVersion = 1\n", "line 1: a section name"},
        Malformed{"NoEquals", "[SKIN]\nVersion 1\n", "line 2: expected"},
        Malformed{"BadKey", "[SKIN]\nVer sion = 1\n", "line 2: a key"},
        Malformed{"DuplicateSection", "[SKIN]\nVersion = 1\n[SKIN]\n", "line 3: section SKIN is given twice"},
        Malformed{"DuplicateKey", "[SKIN]\nVersion = 1\nVersion = 2\n", "line 3: Version is given twice"},
        Malformed{"ColourShort", "[SKIN]\nVersion = 1\n[FORM]\nColor = #12345\n", "line 4: the value of Color"},
        Malformed{"ColourNotHex", "[SKIN]\nVersion = 1\n[FORM]\nColor = #12345G\n", "line 4"},
        Malformed{"ColourName", "[SKIN]\nVersion = 1\n[FORM]\nColor2 = red\n", "line 4"},
        Malformed{"NumberTooLarge", "[SKIN]\nVersion = 1\n[FORM]\nBorderWidth = 513\n", "line 4"},
        Malformed{"NumberNegative", "[SKIN]\nVersion = 1\n[FORM]\nBorderWidth = -1\n", "line 4"},
        Malformed{"NumberWords", "[SKIN]\nVersion = 1\n[FORM]\nCaptionHeight = 2x\n", "line 4"},
        Malformed{"ImageWithFolder", "[SKIN]\nVersion = 1\n[FORM]\nImage = ../etc/x.png\n", "line 4"},
        Malformed{"ImageAbsolute", "[SKIN]\nVersion = 1\n[FORM]\nImage = /tmp/x.png\n", "line 4"},
        Malformed{"ImageNotAnImage", "[SKIN]\nVersion = 1\n[FORM]\nImage = x.bmp\n", "line 4"},
        Malformed{"FontNoSize", "[SKIN]\nVersion = 1\n[FORM]\nCaptionFont = Arial\n", "line 4"},
        Malformed{"FontZeroPoints", "[SKIN]\nVersion = 1\n[FORM]\nCaptionFont = Arial, 0\n", "line 4"},
        Malformed{"FontBadStyle", "[SKIN]\nVersion = 1\n[FORM]\nCaptionFont = Arial, 8, wide\n", "line 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkinDescription, RefusesATextOver64KiB) {
  std::string text = kMinimal;
  // The padding is one long comment line, fine in itself, so it is the length that is refused: the
  // 21 bytes of kMinimal come on top of kMaxSize.
  text.append(SkinDescription::kMaxSize, ';');
  EXPECT_THROW(SkinDescription::Parse(text), SkinError);
}

TEST(SkinDescription, ValueReadersTable) {
  EXPECT_EQ(skin::ParseColor("#ffFFff"), 0xFFFFFFFFu);
  EXPECT_EQ(skin::ParseColor("#00000000"), 0u);
  EXPECT_EQ(skin::ParseColor("123456"), std::nullopt);
  EXPECT_EQ(skin::ParseNumber("0"), 0);
  EXPECT_EQ(skin::ParseNumber("512"), 512);
  // A leading zero is refused, although 512 itself is the greatest value allowed.
  EXPECT_EQ(skin::ParseNumber("0512"), std::nullopt);
  EXPECT_EQ(skin::ParseNumber(""), std::nullopt);
  EXPECT_EQ(skin::ParseFont(" Liberation Sans ,9"), (skin::FontSpec{"Liberation Sans", 9, false}));
  EXPECT_EQ(skin::ParseFont(", 9"), std::nullopt);
  EXPECT_TRUE(skin::IsImageName("a-b_c.JPEG"));
  EXPECT_FALSE(skin::IsImageName(".png"));
  EXPECT_FALSE(skin::IsImageName("a\\b.png"));
  EXPECT_FALSE(skin::IsImageName("a b.png"));
}

// --- The package reader ----------------------------------------------------

TEST(SkinPackage, ReadsEntriesByNameInAnyLetterCase) {
  const auto files = skin::ReadSkinPackage(
      MakeZip({{"Options.dat", kMinimal}, {"form.jpg", "JPEG bytes", true}, {"sub/other.png", "x"}, {"dir/", ""}}));
  // Four entries go in and two come out: the file in a subfolder and the folder entry are passed
  // over, not refused.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("OPTIONS.DAT"), kMinimal);
  EXPECT_EQ(files.at("Form.JPG"), "JPEG bytes");
}

// Writes value, low byte first as zip stores numbers, at offset bytes from every occurrence of the
// four-byte signature; 10 becomes 0A 00 00 00. Zip keeps the unpacked size at 24 in a PK 01 02
// header and at 22 in a PK 03 04 header. All entries are patched, not just one, and the four bytes
// written must lie inside the archive.
std::string Patch32(std::string zip, const char* signature, std::size_t offset, std::uint32_t value) {
  for (std::size_t at = zip.find(signature, 0, 4); at != std::string::npos; at = zip.find(signature, at + 4, 4))
    for (int i = 0; i < 4; ++i) zip[at + offset + i] = static_cast<char>(value >> (8 * i));
  return zip;
}

struct Broken {
  const char* name;
  std::string archive;
  skin::PackageLimits limits;
};

std::vector<Broken> BrokenPackages() {
  std::vector<Broken> cases;
  const std::string good = MakeZip({{"Options.dat", kMinimal}, {"a.png", std::string(5000, 'a')}});
  cases.push_back({"Empty", "", {}});
  cases.push_back({"NotAZip", "this is not an archive at all, only some text", {}});
  cases.push_back({"Truncated", good.substr(0, good.size() / 2), {}});
  cases.push_back({"TailCut", good.substr(0, good.size() - 5), {}});
  std::string flipped = good;
  // A local header takes 30 bytes and the name Options.dat 11, so without extra fields the data
  // starts at 41 and 48 is its eighth byte. Renaming the first entry moves this.
  flipped[48] ^= 0x55;  // inside the compressed data of the first entry
  cases.push_back({"DamagedData", flipped, {}});
  // Sizes that lie: both headers claim 10 bytes for an entry of 5000.
  cases.push_back({"SizeUnderstated", Patch32(Patch32(good, "PK\x01\x02", 24, 10), "PK\x03\x04", 22, 10), {}});
  std::vector<skintest::Entry> many;
  // The names differ and each file holds one byte, so it is the count that is refused, not a size
  // or a duplicate.
  for (int i = 0; i < 65; ++i) many.push_back({"f" + std::to_string(i) + ".png", "x"});
  cases.push_back({"TooManyEntries", MakeZip(many), {}});
  // 40 MiB of zeros pack into a few dozen KiB.
  cases.push_back({"Bomb", MakeZip({{"Options.dat", kMinimal}, {"big.png", std::string(40u << 20, '\0')}}), {}});
  skin::PackageLimits small;
  // Each file of 4000 bytes would fit alone; the sum of 8000 does not.
  small.maxTotalSize = 6000;
  cases.push_back({"OverTotal", MakeZip({{"a.png", std::string(4000, 'a')}, {"b.png", std::string(4000, 'b')}}), small});
  skin::PackageLimits tiny;
  tiny.maxArchiveSize = 100;
  cases.push_back({"ArchiveTooLarge", good, tiny});
  // Names are matched in any letter case, so these two would be the same file.
  cases.push_back({"DuplicateNames", MakeZip({{"Options.dat", kMinimal}, {"OPTIONS.DAT", kMinimal}}), {}});
  return cases;
}

class BrokenPackage : public testing::TestWithParam<Broken> {};

TEST_P(BrokenPackage, IsRefused) {
  EXPECT_THROW(skin::ReadSkinPackage(GetParam().archive, GetParam().limits), SkinError);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenPackage, testing::ValuesIn(BrokenPackages()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
