// How fast the contacts file is read: LoadContacts (open, one read, split)
// and the split alone, on files of short contacts such as "host-000123".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Contacts.h"

namespace {

std::string ContactsText(long count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 13);
  char line[32];
  for (long i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "host-%06ld\r\n", i % 1000000);
    text += line;
  }
  return text;
}

// Runs in a temporary folder holding a contacts file of `count` entries.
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

 private:
  std::string dir_;
  int oldCwd_ = -1;
};

void BM_LoadContacts(benchmark::State& state) {
  const ContactsFolder folder(state.range(0));
  for (auto _ : state) {
    ContactList list = LoadContacts();
    if (static_cast<long>(list.size()) != state.range(0)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadContacts)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SplitContactLines(benchmark::State& state) {
  const std::string text = ContactsText(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(SplitContactLines(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitContactLines)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
