// The program's windows drawn in the built-in skin: the main window with its
// frame, menu and controls, the contacts window, the outcome box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "Unit1.h"
#include "Unit2.h"
#include "skin/SkinStyle.h"
#include "skin/sSkinProvider.h"

namespace {

class SkinnedProgram : public testing::Test {
 protected:
  void SetUp() override {
    forms::Application->CreateForm(Form1);
    forms::Application->CreateForm(Form2);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1, 5000));
  }
  void TearDown() override {
    forms::Application->DestroyForms();
    Form1 = nullptr;
    Form2 = nullptr;
    QApplication::processEvents();
  }
};

TEST_F(SkinnedProgram, MainWindowDrawsItsFrameAndKeepsItsPlaces) {
  ASSERT_TRUE(skin::ActiveSkin());
  auto* provider = Form1->findChild<TsSkinProvider*>("sSkinProvider1");
  ASSERT_TRUE(provider);
  EXPECT_TRUE(provider->DrawsFrame());
  EXPECT_EQ(Form1->findChildren<TsSkinProvider*>().size(), 1);
  EXPECT_EQ(Form1->size(), QSize(254, 295));
  auto* bar = Form1->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->height(), 19);
  auto* area = Form1->findChild<QScrollArea*>("ClientArea");
  ASSERT_TRUE(area);
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_EQ(Form1->Button1->geometry(), QRect(144, 200, 89, 33));
}

}  // namespace
