/*
 * Builds the contacts file and moves the process into its folder, because LoadContacts opens a
 * relative name. The destructor returns through a descriptor of the former directory before
 * deleting the folder. The working directory is shared by the whole process, so nested objects
 * must end in reverse order.
 */
#pragma once
// A contacts file of many short entries ("host-000123"), in a temporary
// folder that is the working directory while the object lives.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string ContactsText(long count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 13);
  char line[32];
  for (long i = 0; i < count; ++i) {
    // The remainder keeps six digits, so each line is 5 + 6 + 2 = 13 bytes, as reserved.
    std::snprintf(line, sizeof line, "host-%06ld\r\n", i % 1000000);
    text += line;
  }
  return text;
}

class ContactsFolder {
 public:
  explicit ContactsFolder(long count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    oldCwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (oldCwd_ < 0 || chdir(dir_.c_str()) != 0) std::abort();
    std::ofstream("Contacts.txt", std::ios::binary) << ContactsText(count);
  }
  ~ContactsFolder() {
    if (fchdir(oldCwd_) != 0) std::abort();
    close(oldCwd_);
    std::filesystem::remove_all(dir_);
  }
  ContactsFolder(const ContactsFolder&) = delete;
  ContactsFolder& operator=(const ContactsFolder&) = delete;

 private:
  std::string dir_;
  int oldCwd_ = -1;
};
