#pragma once
// The network messaging library: a shared library, found by its file name,
// that exports NetMessageBufferSend with C linkage.
#include <cstdint>

// File name the program loads, without a folder.
#define NETAPI32_LIBRARY_NAME "libnetapi32.so"
#define NETAPI32_SEND_ENTRY "NetMessageBufferSend"

extern "C" {
// servername: terminated UTF-16, or null for this computer.
// msgname: terminated UTF-16 recipient (user, computer or IPv4 address).
// fromname: terminated UTF-16 sender, or null for none.
// buf: the message as UTF-16 units; buflen: its length in bytes.
// Returns 0 when the message was delivered, otherwise an error code.
std::uint32_t NetMessageBufferSend(const char16_t* servername, const char16_t* msgname,
                                   const char16_t* fromname, const std::uint8_t* buf,
                                   std::uint32_t buflen);
}

using NetMessageBufferSendFn = std::uint32_t (*)(const char16_t*, const char16_t*, const char16_t*,
                                                 const std::uint8_t*, std::uint32_t);
