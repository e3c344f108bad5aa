// Real delivery through libnetapi32.so to Samba's smbd and nmbd, run by
// netns-run.sh inside a network namespace of its own. Each delivery is checked
// in the file that smbd's message command wrote.
#include "LanReceiver.h"
#include "netapi/netapi32.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the library's send entry point as a calling program would and judges each call by its
// status, the time it took and the message file that turned up or did not. Every test goes through
// send(), which loads the library afresh, makes one call and unloads it again. The LanDelivery
// fixture resets the environment variables and empties the message directory first, so a file
// found afterwards belongs to the running test. Two parameter tables cover ordinary deliveries and
// failures; the single tests cover server names, WINS and a comparison with smbclient.
constexpr std::uint32_t kSent = 0;
constexpr std::uint32_t kNotSupported = 50;
constexpr std::uint32_t kNameNotFound = 2273;
// SetUp gives this name to the library, and the tests then expect it as the sender whenever a call
// names none, so both uses must stay the same.
constexpr const char* kOwnName = "TVSENDER";

using lan::Env;

// Widens char by char, which is right for ASCII only; texts with other letters are written as u""
// literals instead.
std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// What the program hands over: the units, a zero unit, the rest zeroed, and
// a length of twice the 8-bit length plus one.
struct Call {
    // An empty server becomes a null pointer in send(). The sender is optional because null and a
    // pointer to an empty string are different calls, and both are tested.
    std::u16string server;  // empty: none
    std::u16string recipient;
    std::optional<std::u16string> sender;
    std::u16string text;
};

// The iterator's own descriptor is counted too. It is there in each count, so only the difference
// between two counts means anything.
int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Loads, calls and unloads the library as the program does, and checks that
// the send left neither the library nor a descriptor behind.
std::uint32_t send(const Call& c) {
    // Counted before the library is loaded and again after it is unloaded, so whatever loading
    // opens must be closed as well.
    int descriptors = openDescriptors();
    void* lib = dlopen(NETAPI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        ADD_FAILURE() << dlerror();
        // No test expects this value, so the caller's status check fails too.
        return ~0u;
    }
    auto fn = reinterpret_cast<NetMessageBufferSendFn>(dlsym(lib, NETAPI32_SEND_ENTRY));
    std::u16string buffer = c.text;
    // For "lost", 4 units grow to 9, and the length passed is also 9: the 8 bytes of the text plus
    // the first byte of the zero unit. The buffer really holds 18 bytes, so the announced length
    // stays inside it. An empty text gives one zero unit and the length 1.
    buffer.resize(2 * c.text.size() + 1, u'\0');
    std::uint32_t status =
        fn(c.server.empty() ? nullptr : c.server.c_str(), c.recipient.c_str(), c.sender ? c.sender->c_str() : nullptr,
           reinterpret_cast<const std::uint8_t*>(buffer.data()), std::uint32_t(2 * c.text.size() + 1));
    dlclose(lib);
    // RTLD_NOLOAD loads nothing: it returns a handle only if the library is still resident, so
    // null shows that dlclose really unloaded it.
    EXPECT_EQ(dlopen(NETAPI_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
    EXPECT_EQ(openDescriptors(), descriptors) << "a descriptor was left open";
    return status;
}


class LanDelivery : public ::testing::Test {
protected:
    // A skip or failure here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        if (Env("TV_LAN_MESSAGES").empty()) {
            if (Env("CI") == "true") FAIL() << "not run by tests/lan/netns-run.sh";
            GTEST_SKIP() << "needs the receivers of tests/lan/netns-run.sh";
        }
        messages_ = Env("TV_LAN_MESSAGES");
        // Nothing of the host's settings: no WINS, the default code page, a
        // fixed name for this computer.
        unsetenv("NETAPI_WINS_SERVER");
        unsetenv("NETAPI_DOS_CHARSET");
        // The environment belongs to the whole process and the WINS tests change it, so it is set
        // anew before each test.
        setenv("NETAPI_NETBIOS_NAME", kOwnName, 1);
        clearMessages();
    }
    void TearDown() override {
        if (!messages_.empty()) clearMessages();
    }

    void clearMessages() {
        for (const auto& e : fs::directory_iterator(messages_)) fs::remove(e.path());
    }

    // The text of the one message that arrives from `sender`, waiting at most 5 s.
    std::optional<std::string> received(const std::string& sender) {
        return lan::WaitForMessage(messages_, "msg." + sender + ".", std::chrono::seconds(5));
    }
    // Counts what is there now, without waiting for a message still on its way.
    int messageCount() {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(messages_)) ++n;
        return n;
    }

    // Stays empty when SetUp stops early, which tells TearDown that there is no directory to
    // clear.
    fs::path messages_;
};

// ---- deliveries ------------------------------------------------------------------

struct Delivery {
    const char* what;
    // Takes precedence when set; one of the two must be non-null, since the test builds a string
    // from it.
    const char* recipientEnv;  // a harness variable, or null for `recipient`
    const char* recipient;
    std::u16string text;
    std::optional<std::u16string> sender;
    std::string expectedSender;
    std::string expectedText;  // UTF-8, as smbd writes it
};

// WithParamInterface adds only the parameter, because LanDelivery already brings the
// ::testing::Test base.
class Deliveries : public LanDelivery, public ::testing::WithParamInterface<Delivery> {};

TEST_P(Deliveries, ArriveAsSent) {
    const Delivery& d = GetParam();
    std::string recipient = d.recipientEnv ? Env(d.recipientEnv) : d.recipient;
    auto t0 = Clock::now();
    EXPECT_EQ(send({u"", u16(recipient), d.sender, d.text}), kSent) << d.what;
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
    auto text = received(d.expectedSender);
    ASSERT_TRUE(text.has_value()) << d.what << ": nothing arrived";
    EXPECT_EQ(*text, d.expectedText) << d.what;
}

// 400 letters running through the alphabet, ending in 'j' (399 % 26 = 9). A lost or repeated block
// changes the length. longTextUtf8 must build the same sequence.
std::u16string longText() {
    std::u16string s;
    for (int i = 0; i < 400; ++i) s += char16_t(u'a' + i % 26);
    return s;
}
std::string longTextUtf8() {
    std::string s;
    for (int i = 0; i < 400; ++i) s += char('a' + i % 26);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Lan, Deliveries,
    ::testing::Values(
        Delivery{"NetBIOS name by broadcast", "TV_LAN_NAME", nullptr, u"Hello by name", {}, kOwnName, "Hello by name"},
        Delivery{"lower-case name", nullptr, "tvreceiver", u"lower", {}, kOwnName, "lower"},
        Delivery{"IPv4 address", "TV_LAN_IP", nullptr, u"Hello by address", {}, kOwnName, "Hello by address"},
        Delivery{"dotted host name", "TV_LAN_HOST", nullptr, u"Hello by host", {}, kOwnName, "Hello by host"},
        Delivery{"several blocks", "TV_LAN_NAME", nullptr, longText(), {}, kOwnName, longTextUtf8()},
        Delivery{"accented letter", "TV_LAN_NAME", nullptr, u"caf\u00e9 \u00e9", {}, kOwnName, "caf\xc3\xa9 \xc3\xa9"},
        Delivery{"letter missing from CP850", "TV_LAN_NAME", nullptr, u"5 \u20ac", {}, kOwnName, "5 ?"},
        Delivery{"empty message", "TV_LAN_NAME", nullptr, u"", {}, kOwnName, ""},
        Delivery{"sender name", "TV_LAN_NAME", nullptr, u"from alice", u"alice", "ALICE", "from alice"},
        Delivery{"empty sender name", "TV_LAN_NAME", nullptr, u"no name", u"", kOwnName, "no name"},
        Delivery{"CR LF", "TV_LAN_NAME", nullptr, u"one\r\ntwo\r\n", {}, kOwnName, "one\ntwo\n"}),
    [](const ::testing::TestParamInfo<Delivery>& i) {
        // Test names allow only letters, digits and underscores: "CR LF" becomes "CR_LF".
        // Descriptions must still differ after this, as gtest rejects duplicate names.
        std::string n;
        for (char c : std::string(i.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST_F(LanDelivery, ThisComputerAsServerNameSends) {
    EXPECT_EQ(send({u"\\\\" + u16(kOwnName), u16(Env("TV_LAN_NAME")), {}, u"via own server"}), kSent);
    auto text = received(kOwnName);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "via own server");
}

TEST_F(LanDelivery, AnotherServerNameIsNotSupportedAndSendsNothing) {
    EXPECT_EQ(send({u"\\\\OTHERHOST", u16(Env("TV_LAN_NAME")), {}, u"nothing"}), kNotSupported);
    // smbd writes the file in its own time, so a message sent by mistake gets a moment to appear
    // before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(messageCount(), 0);
}

// nmbd is a WINS server too: it answers unicast queries, negatively for
// names it does not know.
TEST_F(LanDelivery, WinsServerAnswers) {
    setenv("NETAPI_WINS_SERVER", Env("TV_LAN_IP").c_str(), 1);
    EXPECT_EQ(send({u"", u16(Env("TV_LAN_NAME")), {}, u"by wins"}), kSent);
    auto text = received(kOwnName);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "by wins");
    auto t0 = Clock::now();
    EXPECT_EQ(send({u"", u"NOSUCHRECEIVER", {}, u"lost"}), kNameNotFound);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
}

TEST_F(LanDelivery, AnUnreachableWinsServerFallsBackToBroadcast) {
    setenv("NETAPI_WINS_SERVER", Env("TV_LAN_SILENT_IP").c_str(), 1);
    auto t0 = Clock::now();
    EXPECT_EQ(send({u"", u16(Env("TV_LAN_NAME")), {}, u"after wins"}), kSent);
    // The bound covers both the wait for the silent WINS server and the broadcast that follows.
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
    auto text = received(kOwnName);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "after wins");
}

// Same text, same receiver: what arrives from smbclient -M and from the library.
// smbclient reads UTF-8 and turns each LF into CR LF on the wire, as the
// program's text already has it.
TEST_F(LanDelivery, MatchesSmbclientAsReferenceSender) {
    if (system("command -v smbclient >/dev/null 2>&1") != 0) GTEST_SKIP() << "smbclient is not installed";
    const std::string text = "Reference caf\xc3\xa9\nline two";
    std::string cmd = "smbclient -s '" + Env("TV_LAN_SMB_CONF") + "' -N -p 139 -I " + Env("TV_LAN_IP") + " -U REFERENCE -M " +
                      Env("TV_LAN_NAME") + " >/dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_NE(p, nullptr);
    fwrite(text.data(), 1, text.size(), p);
    // pclose ends smbclient's input, which completes the message, and waits for it to exit; the
    // result is its exit status.
    ASSERT_EQ(pclose(p), 0);
    auto reference = received("REFERENCE");
    ASSERT_TRUE(reference.has_value());

    // The sender differs from REFERENCE so that received() can tell the two messages apart.
    EXPECT_EQ(send({u"", u16(Env("TV_LAN_NAME")), u"OURS", u"Reference caf\u00e9\r\nline two"}), kSent);
    auto ours = received("OURS");
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(*ours, *reference);
}

// ---- failures, each within its bound ----------------------------------------------

struct Failure {
    const char* what;
    const char* recipientEnv;
    const char* recipient;
    std::uint32_t status;
    // Limits the whole of send(), including loading and unloading the library.
    int withinMs;
};

class Failures : public LanDelivery, public ::testing::WithParamInterface<Failure> {};

TEST_P(Failures, AnswerInTime) {
    const Failure& f = GetParam();
    std::string recipient = f.recipientEnv ? Env(f.recipientEnv) : f.recipient;
    auto t0 = Clock::now();
    EXPECT_EQ(send({u"", u16(recipient), {}, u"lost"}), f.status) << f.what;
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(f.withinMs)) << f.what;
    EXPECT_EQ(messageCount(), 0);
}

// A refused connection and a silent host also count as name not found. These two have an address
// to try and get 5 s; the others must fail within 2 s.
INSTANTIATE_TEST_SUITE_P(
    Lan, Failures,
    ::testing::Values(Failure{"unknown NetBIOS name", nullptr, "NOSUCHRECEIVER", kNameNotFound, 2000},
                      Failure{"unknown host name", nullptr, "nobody.tv.test", kNameNotFound, 2000},
                      Failure{"nothing on port 139", "TV_LAN_REFUSE_IP", nullptr, kNameNotFound, 5000},
                      Failure{"host that never answers", "TV_LAN_SILENT_IP", nullptr, kNameNotFound, 5000},
                      Failure{"address of no host", nullptr, "0.0.0.0", kNameNotFound, 2000}),
    [](const ::testing::TestParamInfo<Failure>& i) {
        std::string n;
        for (char c : std::string(i.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

}  // namespace
