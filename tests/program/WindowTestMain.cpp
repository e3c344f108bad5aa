/*
 * Runs the window tests under one forms::TApplication, offscreen unless QT_QPA_PLATFORM already
 * names a platform.
 */
#include <gtest/gtest.h>

#include <QtGlobal>

#include "forms/Application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  forms::TApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
