// libnetapi32.so itself, for what needs no network: its one export, the
// answers to calls it refuses before sending anything, and that it unloads.
#include "netapi/netapi32.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr std::uint32_t kNotSupported = 50;
constexpr std::uint32_t kInvalidParameter = 87;

class Library : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("NETAPI_WINS_SERVER");
        unsetenv("NETAPI_DOS_CHARSET");
        setenv("NETAPI_NETBIOS_NAME", "TVSENDER", 1);
    }
    // Loads, calls and unloads, as the program does for each send.
    std::uint32_t call(const char16_t* server, const char16_t* to, const char16_t* from, const std::uint8_t* buf,
                       std::uint32_t len) {
        void* lib = dlopen(NETAPI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(lib, nullptr) << dlerror();
        if (!lib) return ~0u;
        auto fn = reinterpret_cast<NetMessageBufferSendFn>(dlsym(lib, NETAPI32_SEND_ENTRY));
        EXPECT_NE(fn, nullptr);
        std::uint32_t st = fn ? fn(server, to, from, buf, len) : ~0u;
        dlclose(lib);
        return st;
    }
    const std::uint8_t* text() { return reinterpret_cast<const std::uint8_t*>(u"hi"); }
};

// Each of these is answered before any name is looked up or any packet sent.
TEST_F(Library, RefusedCalls) {
    EXPECT_EQ(call(nullptr, nullptr, nullptr, text(), 5), kInvalidParameter);
    EXPECT_EQ(call(nullptr, u"", nullptr, text(), 5), kInvalidParameter);
    EXPECT_EQ(call(nullptr, u"RECEIVER", nullptr, nullptr, 5), kInvalidParameter);
    EXPECT_EQ(call(u"\\\\OTHERHOST", u"RECEIVER", nullptr, text(), 5), kNotSupported);
    EXPECT_EQ(call(u"otherhost", u"RECEIVER", nullptr, text(), 5), kNotSupported);
    setenv("NETAPI_DOS_CHARSET", "NO-SUCH-CODEPAGE", 1);
    EXPECT_EQ(call(nullptr, u"RECEIVER", nullptr, text(), 5), kInvalidParameter);
    unsetenv("NETAPI_DOS_CHARSET");
    setenv("NETAPI_WINS_SERVER", "not-an-address", 1);
    EXPECT_EQ(call(nullptr, u"RECEIVER", nullptr, text(), 5), kInvalidParameter);
}

TEST_F(Library, UnterminatedRecipientIsRefused) {
    std::u16string name(300, u'A');  // no terminator within what is read
    name.push_back(u'\0');
    EXPECT_EQ(call(nullptr, name.c_str(), nullptr, text(), 5), kInvalidParameter);
}

TEST_F(Library, ExportsOnlyTheEntryPoint) {
    std::string cmd = "nm -D --defined-only '" NETAPI_LIBRARY_PATH "' | awk '{print $3}' | grep -vx NetMessageBufferSend";
    EXPECT_NE(std::system(cmd.c_str()), 0) << "other symbols are exported";
}

TEST_F(Library, UnloadsAfterEverySend) {
    for (int i = 0; i < 50; ++i) {
        call(u"\\\\OTHERHOST", u"RECEIVER", u"ME", text(), 5);
        EXPECT_EQ(dlopen(NETAPI_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded after send " << i;
    }
}

}  // namespace
