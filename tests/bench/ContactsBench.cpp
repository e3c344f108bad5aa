// How fast the contacts file is read: LoadContacts (open, one read, split)
// and the split alone, on files of short contacts such as "host-000123".
#include <benchmark/benchmark.h>

#include <string>

#include "Contacts.h"
#include "ContactsFolder.h"

namespace {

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
