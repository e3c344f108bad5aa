// Screenshots of the program's windows on an X server (Xvfb): what the X
// server shows of the main window, the contacts window, the outcome box and
// an open menu, kept in the build folder and checked for the skin's colours
// and for captions that fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "Unit1.h"
#include "Unit2.h"
#include "forms/Dialogs.h"
#include "skin/SkinStyle.h"
#include "skin/sSkinProvider.h"

namespace {

// Takes `area` in screen coordinates; the returned image has its origin at the area's top left
// corner, so callers must convert positions to that origin.
QImage Shoot(const QRect& area, const char* name) {
  QApplication::processEvents();
  QTest::qWait(150);  // let the X server take the last paint
  // Window id 0 stands for the whole screen, so the picture holds what is displayed there, not a
  // fresh rendering of one widget.
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  QDir().mkpath(SKIN_ARTIFACTS);
  shot.save(QStringLiteral(SKIN_ARTIFACTS "/xvfb-%1.png").arg(name));
  return shot;
}

// The window draws its own frame, and its caption fits beside the boxes.
void ExpectSkinnedCaption(QWidget* window) {
  // A window may carry several providers, and the one that draws the frame is wanted. The cast
  // gives both returns the same type, which the lambda's deduced return type requires.
  const auto* provider = [window] {
    for (auto* p : window->findChildren<TsSkinProvider*>())
      if (p->DrawsFrame()) return p;
    return static_cast<TsSkinProvider*>(nullptr);
  }();
  // A failure here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(provider) << window->windowTitle().toStdString();
  const QFontMetrics fm(provider->CaptionFont());
  EXPECT_LE(fm.horizontalAdvance(window->windowTitle()), provider->CaptionTextRect().width())
      << "caption cut off: " << window->windowTitle().toStdString();
}

::testing::AssertionResult Near(const QColor& seen, const QColor& want, int tolerance) {
  // The largest difference of the three channels decides: (100, 50, 20) against (104, 50, 10)
  // gives 10, which passes a tolerance of 12 and fails one of 3.
  const int d = std::max({std::abs(seen.red() - want.red()), std::abs(seen.green() - want.green()),
                          std::abs(seen.blue() - want.blue())});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << seen.name().toStdString() << " is not near " << want.name().toStdString();
}

class Screenshots : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under run-under-xvfb.sh";
    forms::Application->CreateForm(Form1);
    forms::Application->CreateForm(Form2);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1, 5000));
  }
  void TearDown() override {
    // Done here and not in the test, so that an observer holding references to a test's locals is
    // gone even when an ASSERT ends that test early.
    forms::SetBoxObserver(nullptr);
    forms::Application->DestroyForms();
    Form1 = nullptr;
    Form2 = nullptr;
    QApplication::processEvents();
  }
};

TEST_F(Screenshots, MainWindow) {
  Form1->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  const QImage shot = Shoot(Form1->frameGeometry(), "main");
  ASSERT_FALSE(shot.isNull());
  // A frame added by the window manager would make frameGeometry larger than the window's own 254
  // x 295.
  EXPECT_EQ(shot.size(), QSize(254, 295)) << "the frame is the window's own";
  ExpectSkinnedCaption(Form1);
  EXPECT_FALSE(Form1->windowIcon().isNull()) << "the caption shows the program icon";
  const auto skin = skin::ActiveSkin();
  EXPECT_TRUE(Near(shot.pixelColor(0, 150), skin->Color("FORM", "BorderColor"), 3));
  EXPECT_TRUE(Near(shot.pixelColor(170, 12), skin->Color("FORM", "CaptionColor2"), 40));
  // Point (44, 25) of the 89 x 33 button is halfway across and about three quarters down. Its
  // counterpart in the skin image is x 12, the middle of the first state, which is 24 pixels wide.
  EXPECT_TRUE(Near(shot.pixelColor(Form1->Button1->mapTo(Form1, QPoint(44, 25))),
                   skin->Image("BUTTON", "Image").pixelColor(12, 18), 16));
}

TEST_F(Screenshots, ContactsWindow) {
  Form1->Button2->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2, 5000));
  const QImage shot = Shoot(Form2->frameGeometry(), "contacts");
  EXPECT_EQ(shot.size(), QSize(282, 364));
  ExpectSkinnedCaption(Form2);
  EXPECT_TRUE(Near(shot.pixelColor(0, 150), skin::ActiveSkin()->Color("FORM", "BorderColor"), 3));
}

TEST_F(Screenshots, OutcomeBox) {
  bool seen = false;
  forms::SetBoxObserver([&](QMessageBox& box) {
    seen = true;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, 5000));
    const QImage shot = Shoot(box.frameGeometry(), "outcome");
    ExpectSkinnedCaption(&box);
    EXPECT_TRUE(Near(shot.pixelColor(0, shot.height() / 2), skin::ActiveSkin()->Color("FORM", "BorderColor"), 3));
    box.buttons().value(0)->click();
  });
  forms::ShowMessage(QStringLiteral("Message sent!"));
  // Without this check a box that never reached the observer would skip the expectations above
  // unnoticed.
  EXPECT_TRUE(seen);
}

TEST_F(Screenshots, OpenMenu) {
  auto* bar = Form1->findChild<QMenuBar*>();
  ASSERT_TRUE(bar) << "the main window has its menu";
  QAction* file = bar->actions().value(0);
  ASSERT_TRUE(file && file->menu());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
  QMenu* menu = file->menu();
  // The menu opens in its own window, so the test waits first for it to be visible and then for
  // the X server to expose it.
  ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 5000));
  menu->setActiveAction(menu->actions().value(0));
  // The menu may reach beyond the form, so the shot covers the smallest rectangle holding both.
  const QImage shot = Shoot(Form1->frameGeometry().united(menu->geometry()), "menu");
  // Turns the menu's screen position into one inside the shot. With the form at (100, 100) and the
  // menu at (104, 142), the union starts at (100, 100) and the result is (4, 42).
  const QPoint inMenu = menu->geometry().topLeft() - Form1->frameGeometry().united(menu->geometry()).topLeft();
  // Near the bottom left corner the icon column is clear of the first entry, which was made active
  // above.
  EXPECT_TRUE(Near(shot.pixelColor(inMenu + QPoint(4, menu->height() - 4)), skin::ActiveSkin()->Color("ICOLINE", "Color"), 12));
  QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace
