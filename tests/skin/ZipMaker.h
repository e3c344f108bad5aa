#pragma once
// Builds zip archives in memory for the package tests.
#include <string>
#include <utility>
#include <vector>

namespace skintest {

struct Entry {
  std::string name;
  std::string data;
  bool stored = false;  // no compression
};

std::string MakeZip(const std::vector<Entry>& entries);

}  // namespace skintest
