#pragma once
#include <string_view>
#include <vector>

#include "forms/AnsiString.h"

// The quick contacts, one recipient per line of "Contacts.txt" in the current
// working directory.
using ContactList = std::vector<forms::AnsiString>;

// Splits text into lines at CR LF, CR or LF, ending at the first zero byte.
// A line break at the very end adds no empty entry.
ContactList SplitContactLines(std::string_view bytes);

// Reads the contacts file; any failure gives an empty list and no error.
ContactList LoadContacts();

// Writes `text` as the whole file, byte for byte. Raises forms::EFCreateError
// ("Cannot create file \"<path>\". <reason>") or forms::EWriteError; a failed
// save leaves the old file as it was.
void SaveContacts(const forms::AnsiString& text);
