// How fast the main window takes a large contacts file: building the window
// (its definition, then FormCreate) and FormCreate alone on a window that
// stands, each with a contacts file of N entries, under Qt's offscreen
// platform.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "ContactsFolder.h"
#include "Unit1.h"
#include "forms/Application.h"

namespace {

void BM_CreateMainWindow(benchmark::State& state) {
  const ContactsFolder folder(state.range(0));
  for (auto _ : state) {
    forms::Application->CreateForm(Form1);
    if (Form1->ComboBox1->count() != state.range(0)) state.SkipWithError("wrong count");
    state.PauseTiming();
    forms::Application->DestroyForms();
    Form1 = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateMainWindow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FormCreate(benchmark::State& state) {
  const ContactsFolder folder(state.range(0));
  forms::Application->CreateForm(Form1);
  for (auto _ : state) Form1->FormCreate(Form1);
  if (Form1->ComboBox1->count() != state.range(0)) state.SkipWithError("wrong count");
  forms::Application->DestroyForms();
  Form1 = nullptr;
}
BENCHMARK(BM_FormCreate)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  forms::TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
