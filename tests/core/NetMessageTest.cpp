/*
 * Tests how a message is handed to the network service, using a library that records each call in
 * a log. The tests send, then compare the recorded strings, buffer and length with expected
 * values, or the returned status with the one set in the log. A hook can make a chosen buffer
 * allocation fail, and the fixture checks after each test that no buffer is still live and the
 * library is no longer mapped. The last two tests do without the fixture and need a run of their
 * own with a different library path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "NetMessage.h"
#include "NetMessageTesting.h"
#include "StandinLog.h"
#include "forms/Exceptions.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Zero times gives "", which the first round of the many-sends test relies on.
std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

std::u16string RepeatUnits(const std::u16string& piece, int times) {
  std::u16string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// The message buffer as the service must see it: the units as little-endian
// bytes, then zeros up to 2n+1 bytes.
Bytes MessageBytes(const std::u16string& units, std::size_t n) {
  // n is the length of the UTF-8 text in bytes, not in units. "hi" gives 2 * 2 + 1 = 5 bytes: 68
  // 00 69 00 00. There must be no more units than n, which holds for text converted from UTF-8.
  Bytes bytes(2 * n + 1, 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  return bytes;
}

// Looks through the process's own memory map, where a loaded library is listed by path, so a
// missing release shows without help from the code under test.
bool NetapiLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libnetapi32.so") != std::string::npos) return true;
  return false;
}

class Send : public ::testing::Test {
 protected:
  void TearDown() override {
    // Switches the allocation failure off, so that a setting the test did not use up cannot reach
    // the next one.
    netmessage_testing::FailBufferAllocation(-1);
    EXPECT_EQ(netmessage_testing::LiveBuffers(), 0);
    EXPECT_FALSE(NetapiLoaded());
  }

  // Sends once and returns what the stand-in was given.
  standin::Send SendOnce(const std::string& recipient, const std::string& sender,
                         const std::string& text) {
    // Clears earlier calls so that the count of one below refers to this send alone.
    log_.Clear();
    EXPECT_EQ(SendNetMessageFrom(recipient, sender, text), 0);
    const auto sends = log_.Sends();
    EXPECT_EQ(sends.size(), 1u);
    // The function returns a value, so it can use only EXPECT, which does not stop. The blank
    // result avoids calling front() on an empty list.
    return sends.empty() ? standin::Send{} : sends.front();
  }

  standin::ScopedLog log_;
};

// wantSender tells two cases apart: nullopt means that no sender was passed, u"" that an empty one
// was. The name ends up in the test's name.
struct Case {
  const char* name;
  std::string recipient, sender, text;
  std::u16string wantRecipient;
  std::optional<std::u16string> wantSender;
  std::u16string wantText;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SendCase : public Send, public ::testing::WithParamInterface<Case> {};

TEST_P(SendCase, GivesTheServiceTheseFiveValues) {
  const Case& c = GetParam();
  const standin::Send s = SendOnce(c.recipient, c.sender, c.text);
  EXPECT_EQ(s.server, std::nullopt);
  EXPECT_EQ(s.recipient, c.wantRecipient);
  EXPECT_EQ(s.sender, c.wantSender);
  // The length counts from the bytes of the text, even if it has fewer units. The mixed message
  // has 13 bytes but 8 units: the length is 27, of which 16 bytes are text and 11 are zero.
  EXPECT_EQ(s.buflen, 2 * c.text.size() + 1);
  EXPECT_EQ(s.buffer, MessageBytes(c.wantText, c.text.size()));
}

const std::string e = "\xC3\xA9";          // é: 2 bytes, 1 unit
const std::string euro = "\xE2\x82\xAC";   // €: 3 bytes, 1 unit
const std::string face = "\xF0\x9F\x98\x80";  // U+1F600: 4 bytes, 2 units
const std::u16string faceUnits = u"\U0001F600";

// Names may have up to 40 UTF-16 units, and a longer one becomes empty instead of being cut. 20
// surrogate pairs make 40 units and pass, 21 make 42 and give u"". An empty sender is passed as
// none, but a sender that is too long as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Texts, SendCase,
    ::testing::Values(
        Case{"Ascii", "BOB", "", "Hello", u"BOB", std::nullopt, u"Hello"},
        Case{"EmptyMessageIsALoneTerminatorOfLengthOne", "BOB", "", "", u"BOB", std::nullopt, u""},
        Case{"EmptyRecipientIsAnEmptyString", "", "", "hi", u"", std::nullopt, u"hi"},
        Case{"SenderGiven", "BOB", "ALICE", "hi", u"BOB", u"ALICE", u"hi"},
        Case{"SenderOf41UnitsIsEmptyNotNone", "BOB", Repeat("s", 41), "hi", u"BOB", u"", u"hi"},
        Case{"SenderOf40Units", "BOB", Repeat("s", 40), "hi", u"BOB",
             RepeatUnits(u"s", 40), u"hi"},
        Case{"RecipientOf40Units", Repeat("r", 40), "", "x", RepeatUnits(u"r", 40),
             std::nullopt, u"x"},
        Case{"RecipientOf41UnitsIsEmpty", Repeat("r", 41), "", "x", u"", std::nullopt, u"x"},
        // The limit counts UTF-16 units, not bytes.
        Case{"RecipientOf40TwoByteLetters", Repeat(e, 40), "", "x", RepeatUnits(u"\u00e9", 40),
             std::nullopt, u"x"},
        Case{"RecipientOf41TwoByteLetters", Repeat(e, 41), "", "x", u"", std::nullopt, u"x"},
        Case{"RecipientOf40ThreeByteLetters", Repeat(euro, 40), "", "x",
             RepeatUnits(u"\u20ac", 40), std::nullopt, u"x"},
        Case{"RecipientOf20SurrogatePairs", Repeat(face, 20), "", "x", RepeatUnits(faceUnits, 20),
             std::nullopt, u"x"},
        Case{"RecipientOf21SurrogatePairsIsEmpty", Repeat(face, 21), "", "x", u"", std::nullopt,
             u"x"},
        Case{"SenderOf41TwoByteLettersIsEmpty", "BOB", Repeat(e, 41), "x", u"BOB", u"", u"x"},
        // Fewer units than bytes: the length still counts from the bytes and
        // everything behind the terminator is zero.
        Case{"MultiByteMessage", "BOB", "", "caf" + e + " " + euro + face,
             u"BOB", std::nullopt, u"caf\u00e9 \u20ac" + faceUnits},
        Case{"InvalidUtf8GivesOneReplacementEach", "BOB", "", "a\xFF\xFE" "b", u"BOB",
             std::nullopt, u"a\uFFFD\uFFFDb"},
        Case{"LineBreaksPassUnchanged", "BOB", "", "a\r\nb", u"BOB", std::nullopt, u"a\r\nb"},
        Case{"LongMessage", "BOB", "", Repeat("0123456789", 1000), u"BOB", std::nullopt,
             std::u16string(RepeatUnits(u"0123456789", 1000))}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(Send, UnitsBehindTheTerminatorAreZeroEvenOnADirtyHeap) {
  // Leave freed chunks of the message buffer's size full of 0xAA, so a
  // buffer that is not cleared would show them.
  const std::string text = Repeat(e, 30);  // 60 bytes, 30 units
  // For 60 bytes of text this is (2 * 60 + 1) * 2 = 242 bytes. The size has to match the real
  // buffer, or the allocator would hand out other chunks than the dirty ones.
  const std::size_t bytes = (2 * text.size() + 1) * sizeof(char16_t);
  for (int round = 0; round < 8; ++round) {
    std::vector<std::unique_ptr<char[]>> dirty;
    for (int i = 0; i < 4; ++i) {
      dirty.emplace_back(new char[bytes]);
      std::memset(dirty.back().get(), 0xAA, bytes);
    }
    // Frees the filled chunks right before the send, so that its buffer is likely to land on one
    // of them.
    dirty.clear();
    const standin::Send s = SendOnce("BOB", "", text);
    ASSERT_EQ(s.buffer, MessageBytes(RepeatUnits(u"\u00e9", 30), text.size()));
  }
}

TEST_F(Send, PassesTheServicesStatusOnUnchanged) {
  for (std::uint32_t status : {0u, 5u, 50u, 87u, 2136u, 2273u, 0xFFFFFFFFu}) {
    log_.SetStatus(status);
    // No status is treated specially: 0xFFFFFFFF comes back as -1 with the same bits.
    EXPECT_EQ(SendNetMessageFrom("BOB", "", "hi"), static_cast<std::int32_t>(status));
    EXPECT_EQ(SendNetMessageFrom("BOB", "ALICE", "hi"), static_cast<std::int32_t>(status));
  }
  // Seven statuses with two sends each make 14 calls, so a failed send is neither repeated nor
  // left out.
  EXPECT_EQ(log_.Sends().size(), 14u);
}

TEST_F(Send, SendNetMessageIsTheSendWithAnEmptySender) {
  for (const std::string& text : {std::string(), std::string("hi"), "x" + face + e}) {
    log_.Clear();
    log_.SetStatus(2273);
    // C++ does not fix which of the two arguments is evaluated first, so either call may be logged
    // first. The checks below treat both entries alike.
    EXPECT_EQ(SendNetMessage("BOB", text), SendNetMessageFrom("BOB", "", text));
    const auto sends = log_.Sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].server, sends[1].server);
    EXPECT_EQ(sends[0].recipient, sends[1].recipient);
    EXPECT_EQ(sends[0].sender, std::nullopt);
    EXPECT_EQ(sends[1].sender, std::nullopt);
    EXPECT_EQ(sends[0].buffer, sends[1].buffer);
    EXPECT_EQ(sends[0].buflen, sends[1].buflen);
  }
}

// Buffers in the order a send takes them: message, recipient, sender.
class OutOfMemory : public Send, public ::testing::WithParamInterface<int> {};

// The parameter is the zero-based number of the buffer that fails: 0 message, 1 recipient, 2
// sender. A sender must be given, or the third buffer would never be asked for.
TEST_P(OutOfMemory, RaisesAfterReleasingWhatWasTaken) {
  netmessage_testing::FailBufferAllocation(GetParam());
  try {
    SendNetMessageFrom("BOB", "ALICE", "hi");
    FAIL() << "no error raised";
  } catch (const forms::EOutOfMemory& error) {
    EXPECT_EQ(error.Message(), "Out of memory");
  }
  EXPECT_TRUE(log_.Sends().empty()) << "the service was called";
  // TearDown checks that no buffer and no library is left.
}

INSTANTIATE_TEST_SUITE_P(EachBuffer, OutOfMemory, ::testing::Values(0, 1, 2));

TEST_F(Send, NoSenderBufferIsTakenForAnEmptySender) {
  // Arms the third allocation. With an empty sender only message and recipient take a buffer, so
  // the send succeeds.
  netmessage_testing::FailBufferAllocation(2);
  EXPECT_EQ(SendNetMessageFrom("BOB", "", "hi"), 0);
  EXPECT_EQ(log_.Sends().size(), 1u);
}

TEST_F(Send, NothingStaysLoadedAfterManySends) {
  for (int i = 0; i < 300; ++i) {
    log_.SetStatus(i % 3 == 0 ? 0 : 2273);
    const std::string sender = i % 2 ? "ALICE" : "";
    if (i % 10 == 9) {
      // Rounds 9, 19 and 29 fail at buffer 0, 1 and 2, and so on in turn. Nothing resets the hook
      // before the next round, so the test relies on one setting failing one buffer only.
      netmessage_testing::FailBufferAllocation(i % 3);
      EXPECT_THROW(SendNetMessageFrom("BOB", "ALICE", "hi"), forms::EOutOfMemory);
    } else {
      SendNetMessageFrom("BOB", sender, Repeat(e, i));
    }
    // Checked in each round, so a leak is reported with the send that caused it and not just at
    // the end.
    ASSERT_FALSE(NetapiLoaded()) << "after send " << i;
    ASSERT_EQ(netmessage_testing::LiveBuffers(), 0) << "after send " << i;
  }
}

// Run with LD_LIBRARY_PATH naming a folder without the library.
TEST(MissingLibrary, Gives126WithoutTakingABuffer) {
  netmessage_testing::FailBufferAllocation(0);  // a buffer taken would raise
  // The missing library is reported as a status, not as an exception, and before memory is taken.
  EXPECT_EQ(SendNetMessageFrom("BOB", "ALICE", "hi"), 126);
  EXPECT_EQ(SendNetMessage("BOB", "hi"), 126);
  // Reset by hand, since this test has no fixture to do it.
  netmessage_testing::FailBufferAllocation(-1);
  EXPECT_FALSE(NetapiLoaded());
}

// Run with LD_LIBRARY_PATH naming the stand-in without its entry point.
TEST(MissingEntry, Gives127WithoutTakingABufferAndReleasesTheLibrary) {
  netmessage_testing::FailBufferAllocation(0);
  // The hook stays armed through all rounds because no buffer is taken. Checking the memory map
  // after each one shows that the library is released even though its entry point was not found.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(SendNetMessageFrom("BOB", "ALICE", "hi"), 127);
    EXPECT_EQ(SendNetMessage("BOB", "hi"), 127);
    ASSERT_FALSE(NetapiLoaded());
  }
  netmessage_testing::FailBufferAllocation(-1);
}

}  // namespace
