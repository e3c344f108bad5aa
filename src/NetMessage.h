#pragma once
#include <cstdint>

#include "forms/AnsiString.h"

// Sends `text` to `recipient` through the network messaging library and
// returns the service's status, 0 when the message was sent. A library or
// entry point that cannot be found gives 126 or 127. An empty sender name
// sends no sender name at all. Raises forms::EOutOfMemory, and nothing else,
// when a buffer cannot be taken.
std::int32_t SendNetMessageFrom(const forms::AnsiString& recipient, const forms::AnsiString& sender,
                                const forms::AnsiString& text);
std::int32_t SendNetMessage(const forms::AnsiString& recipient, const forms::AnsiString& text);
