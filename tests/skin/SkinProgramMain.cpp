// The program's own windows in the skin: the application object of the
// program, offscreen unless a platform is given, and a user data folder of
// the test's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "forms/Application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  forms::TApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
