#include <cstdio>
#include <exception>

#include "Unit1.h"
#include "Unit2.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "skin/SkinStartup.h"

int main(int argc, char* argv[]) {
  forms::TApplication application(argc, argv);
  skin::StartSkinLayer(application.arguments(), [](const QString& text) { forms::ShowMessage(text); });
  try {
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    forms::Application->CreateForm(Form2);
    forms::Application->Run();
  } catch (const std::exception& error) {
    // A window definition that cannot be built: the program ends before its
    // message loop.
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
