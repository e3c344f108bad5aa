// The program's windows drawn in the built-in skin: the main window with its
// frame, menu and controls, the contacts window, the outcome box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "SkinTestHelpers.h"
#include "Unit1.h"
#include "Unit2.h"
#include "forms/Dialogs.h"
#include "skin/SkinStyle.h"
#include "skin/sSkinProvider.h"

namespace {

// Each test gets both forms built anew. A failed ASSERT in SetUp skips the test body, but TearDown
// still runs.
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
    // The globals are cleared once the forms are destroyed, so nothing can reach a dead window
    // through them.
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
  // Windows without a provider are given an automatic one, so a count of one shows that the form
  // kept its own and got no second.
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

TEST_F(SkinnedProgram, ContactsWindowAndOutcomeBoxAreDrawnInTheSkin) {
  Form1->Button2->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2, 5000));
  const auto* frame = Form2->findChild<TsSkinProvider*>();
  ASSERT_TRUE(frame && frame->DrawsFrame());
  EXPECT_EQ(Form2->size(), QSize(282, 364));
  EXPECT_EQ(Form2->Button1->geometry(), QRect(104, 288, 73, 33)) << "the controls keep their client places";
  bool seen = false;
  // The observer has to be set before ShowMessage and presses the box's first button itself, since
  // no user is there to end the box.
  forms::SetBoxObserver([&](QMessageBox& box) {
    const auto* boxFrame = box.findChild<TsSkinProvider*>();
    seen = boxFrame && boxFrame->DrawsFrame();
    EXPECT_EQ(box.palette().color(QPalette::WindowText), skin::ActiveSkin()->Color("DIALOG", "FontColor"));
    box.buttons().value(0)->click();
  });
  forms::ShowMessage(QStringLiteral("Message sent!"));
  // The lambda refers to the local `seen`, so it is removed before the test returns.
  forms::SetBoxObserver(nullptr);
  EXPECT_TRUE(seen);
}

TEST_F(SkinnedProgram, TheIconOpensTheWindowMenu) {
  auto* provider = Form1->findChild<TsSkinProvider*>("sSkinProvider1");
  QStringList entries;
  // The entries are compared straight after the click, which must therefore block while the menu
  // is open. The reading is queued beforehand and runs 100 ms into that wait; closing the menu
  // lets the click return.
  QTimer::singleShot(100, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (!menu || !menu->isVisible()) continue;
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << a->text();
      menu->close();
    }
  });
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
  });
  // If the menu is still open after 3 seconds it is closed here, so the test fails on its entries
  // instead of hanging.
  guard.start(3000);
  const QRect caption = provider->CaptionRect();
  QTest::mouseClick(Form1, Qt::LeftButton, {}, QPoint(caption.left() + 8, caption.center().y()));
  EXPECT_EQ(entries, (QStringList{"&Restore", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"}));
  EXPECT_TRUE(Form1->isVisible());
}

// There is no SetUp, because the skin file must be in the folder before the first form is created.
class DroppedSkin : public testing::Test {
 protected:
  void TearDown() override {
    // The folder is shared by all tests of this process; a file left behind could be picked up by
    // the next form created.
    QFile::remove(Packed());
    forms::Application->DestroyForms();
    Form1 = nullptr;
    Form2 = nullptr;
    QApplication::processEvents();
  }
  static QString Packed() { return qEnvironmentVariable("XDG_DATA_HOME") + "/skins/Acryl (internal).asz"; }
};

TEST_F(DroppedSkin, TheProgramTakesASkinFromTheUsersSkinFolder) {
  skintest::WriteFile(Packed(), skintest::MakeZip(skintest::SkinEntries("9.9", "#884422")));
  forms::Application->CreateForm(Form1);
  forms::Application->CreateForm(Form2);
  Form1->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1, 5000));
  EXPECT_EQ(Form1->sSkinManager1->SkinInfo(), "9.9");
  EXPECT_EQ(Form1->sSkinManager1->LoadedFrom(), skin::SkinSource::Packed);
  const QImage shot = Form1->grab().toImage();
  // The point lies 20 pixels left of Button1 and 10 below its top, on bare ground. The tolerance
  // allows for JPEG loss: red 0x88 is 136, so 124 to 148 passes.
  const QColor ground = shot.pixelColor(Form1->Button1->mapTo(Form1, QPoint(-20, 10)));
  EXPECT_NEAR(ground.red(), 0x88, 12);
  EXPECT_NEAR(ground.green(), 0x44, 12);
  EXPECT_NEAR(ground.blue(), 0x22, 12);
}

}  // namespace
