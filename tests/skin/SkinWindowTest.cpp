// Skinned windows offscreen: a window carrying the skin components, the
// frame drawn by the provider and its behaviour, other windows, boxes and
// menus taken over by the default manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "skin/SkinStyle.h"
#include "skin/sLabelFX.h"
#include "skin/sSkinManager.h"
#include "skin/sSkinProvider.h"

namespace {

using Part = TsSkinProvider::Part;

// Colours close enough for a grab of a gradient or a grained ground.
::testing::AssertionResult Near(const QColor& seen, const QColor& want, int tolerance) {
  const int d = std::max({std::abs(seen.red() - want.red()), std::abs(seen.green() - want.green()),
                          std::abs(seen.blue() - want.blue())});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << seen.name().toStdString() << " is not near " << want.name().toStdString();
}

// A window like the program's main window: the skin components, a menu,
// labels, a button and edit fields, 254 x 295 outside.
class TestForm : public QMainWindow {
 public:
  TestForm() {
    setWindowTitle("Zorbin Tolvane Vantrel");
    setFont(QFont("Liberation Sans", 8));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    manager = new TsSkinManager(central);
    manager->setSkinName("Acryl (internal)");
    manager->setSkinDirectory("c:\\Skins");
    manager->setThirdButtons("TButton");
    manager->setIcoLineSkin("ICOLINE");
    provider = new TsSkinProvider(central);
    label = new QLabel("User Name / Computer Name / IP:", central);
    label->setGeometry(16, 24, 164, 13);
    button = new QPushButton("&Send...", central);
    button->setGeometry(144, 200, 89, 33);
    edit = new QLineEdit(central);
    edit->setGeometry(24, 40, 129, 21);
    memo = new QPlainTextEdit("Enter message here...", central);
    memo->setGeometry(24, 88, 109, 105);
    credit = new TsLabelFX(central);
    credit->setText("Credits");
    credit->setGeometry(150, 70, 80, 14);
    file = menuBar()->addMenu("File");
    file->addAction("&Send");
    file->addAction("&Close");
    menuBar()->addMenu("Help")->addAction("About");
    resize(254, 295);
  }
  TsSkinManager* manager;
  TsSkinProvider* provider;
  QLabel* label;
  QPushButton* button;
  QLineEdit* edit;
  QPlainTextEdit* memo;
  TsLabelFX* credit;
  QMenu* file;
};

const skin::Skin& Acryl() { return *skin::ActiveSkin(); }

// Keeps a grab beside the build's other test artifacts, for a look by eye.
void Keep(const QImage& image, const char* name) {
  QDir().mkpath(SKIN_ARTIFACTS);
  image.save(QStringLiteral(SKIN_ARTIFACTS "/offscreen-%1.png").arg(name));
}

TEST(SkinnedWindow, ProviderDrawsTheFrameAndKeepsTheOuterSize) {
  TestForm form;
  ASSERT_TRUE(skin::ActiveSkin());
  ASSERT_TRUE(form.provider->DrawsFrame());
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.size(), QSize(254, 295));
  const int b = Acryl().Number("FORM", "BorderWidth", -1), c = Acryl().Number("FORM", "CaptionHeight", -1);
  EXPECT_EQ(form.contentsMargins(), QMargins(b, b + c, b, b));
  // The menu bar and the controls keep their places inside the frame.
  EXPECT_EQ(form.menuBar()->geometry().topLeft(), QPoint(b, b + c));
  EXPECT_EQ(form.button->geometry(), QRect(144, 200, 89, 33));
  EXPECT_EQ(form.centralWidget()->geometry().left(), b);
  // Frame, caption bar and menu bar take what they take on the classic
  // desktop, so the client area is as large as the window's layout expects.
  EXPECT_EQ(form.menuBar()->height(), 19);
  EXPECT_EQ(form.centralWidget()->size(), QSize(246, 249));

  const QImage shot = form.grab().toImage();
  Keep(shot, "main");
  // Caption bar: the FORM caption gradient, between its two colours.
  const QColor top = Acryl().Color("FORM", "CaptionColor"), bottom = Acryl().Color("FORM", "CaptionColor2");
  const QColor middle((top.red() + bottom.red()) / 2, (top.green() + bottom.green()) / 2, (top.blue() + bottom.blue()) / 2);
  EXPECT_TRUE(Near(shot.pixelColor(200, (b + c) / 2), middle, 14));
  EXPECT_TRUE(Near(shot.pixelColor(0, 150), Acryl().Color("FORM", "BorderColor"), 2));
  // The client ground: the grained FORM image.
  const QPoint ground = form.centralWidget()->mapTo(&form, QPoint(100, 240));
  EXPECT_TRUE(Near(shot.pixelColor(ground), Acryl().Color("FORM", "Color"), 12));
  // The menu bar in the MENU bar colours.
  const QPoint bar = form.menuBar()->mapTo(&form, QPoint(form.menuBar()->width() - 10, 2));
  EXPECT_TRUE(Near(shot.pixelColor(bar), Acryl().Color("MENU", "BarColor"), 12));
}

TEST(SkinnedWindow, ButtonLabelsEditsAndCreditTakeTheSkin) {
  TestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QImage button = form.button->grab().toImage();
  const QImage states = Acryl().Image("BUTTON", "Image");
  // The normal state's lower half is the image's lower half, stretched.
  EXPECT_TRUE(Near(button.pixelColor(button.width() / 2, button.height() * 3 / 4),
                   states.pixelColor(12, 18), 10));
  EXPECT_TRUE(Near(button.pixelColor(button.width() / 2, 0), states.pixelColor(12, 0), 24));
  EXPECT_EQ(form.label->palette().color(QPalette::WindowText), Acryl().Color("LABEL", "FontColor"));
  EXPECT_FALSE(form.label->autoFillBackground());
  EXPECT_EQ(form.edit->palette().color(QPalette::Base), Acryl().Color("EDIT", "Color"));
  EXPECT_EQ(form.memo->palette().color(QPalette::Text), Acryl().Color("MEMO", "FontColor"));
  EXPECT_EQ(form.credit->palette().color(QPalette::WindowText), Acryl().Color("LABEL", "FXFontColor"));
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(form.credit->graphicsEffect());
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->color(), Acryl().Color("LABEL", "ShadowColor"));
  // Only the listed button classes: without "TButton" the base style draws it.
  form.manager->setThirdButtons(" ");
  const QImage plain = form.button->grab().toImage();
  EXPECT_NE(plain, button);
}

TEST(SkinnedWindow, OtherWindowsAndMessageBoxesAreTakenOver) {
  TestForm form;
  // A window made later, with no skin component of its own.
  QMainWindow contacts;
  contacts.setWindowTitle("Edit ");
  contacts.setCentralWidget(new QWidget);
  auto* ok = new QPushButton("OK", contacts.centralWidget());
  ok->setGeometry(10, 10, 75, 25);
  contacts.resize(200, 120);
  contacts.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&contacts));
  const auto* frame = contacts.findChild<TsSkinProvider*>();
  ASSERT_TRUE(frame && frame->DrawsFrame() && frame->IsAutomatic());
  EXPECT_TRUE(frame->HasButton(Part::Minimise) && frame->HasButton(Part::Maximise) && frame->HasButton(Part::Icon));
  EXPECT_EQ(contacts.size(), QSize(200, 120));
  const QImage shot = contacts.grab().toImage();
  EXPECT_TRUE(Near(shot.pixelColor(150, 100), Acryl().Color("FORM", "Color"), 12));
  EXPECT_TRUE(Near(shot.pixelColor(150, frame->CaptionRect().center().y()), Acryl().Color("FORM", "CaptionColor2"), 20));
  const QColor normal = Acryl().Image("BUTTON", "Image").pixelColor(12, 18);
  const QColor hot = Acryl().Image("BUTTON", "Image").pixelColor(24 + 12, 18);
  const QColor seen = ok->grab().toImage().pixelColor(37, 20);
  EXPECT_TRUE(Near(seen, normal, 10) || Near(seen, hot, 10)) << seen.name().toStdString();

  QMessageBox box(QMessageBox::NoIcon, "Project1", "Message sent!", QMessageBox::Ok);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QImage boxShot = box.grab().toImage();
  Keep(boxShot, "box");
  Keep(shot, "contacts");
  EXPECT_EQ(box.palette().color(QPalette::WindowText), Acryl().Color("DIALOG", "FontColor"));
  EXPECT_TRUE(Near(boxShot.pixelColor(box.contentsRect().topLeft() + QPoint(2, 2)), Acryl().Color("DIALOG", "Color"), 14));
  // A dialog's caption has the close box only, and no icon.
  const auto* boxFrame = box.findChild<TsSkinProvider*>();
  ASSERT_TRUE(boxFrame && boxFrame->DrawsFrame());
  EXPECT_TRUE(boxFrame->HasButton(Part::Close));
  EXPECT_FALSE(boxFrame->HasButton(Part::Minimise) || boxFrame->HasButton(Part::Maximise) || boxFrame->HasButton(Part::Icon));
  EXPECT_EQ(boxFrame->PartAt(QPoint(0, box.height() / 2)), Part::Border);  // a fixed size: no resizing
  EXPECT_NE(boxFrame->PartAt(QPoint(1, box.height() / 2)), Part::Client);
  QAbstractButton* boxOk = box.button(QMessageBox::Ok);
  EXPECT_TRUE(Near(boxOk->grab().toImage().pixelColor(boxOk->width() / 2, boxOk->height() * 3 / 4),
                   Acryl().Image("BUTTON", "Image").pixelColor(12, 18), 10));
}

TEST(SkinnedWindow, MenusHaveTheIconColumn) {
  TestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.file->popup(form.mapToGlobal(QPoint(10, 50)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.file));
  const QImage menu = form.file->grab().toImage();
  const int column = Acryl().Number("ICOLINE", "Width", -1);
  EXPECT_TRUE(Near(menu.pixelColor(3, menu.height() / 2), Acryl().Color("ICOLINE", "Color"), 10));
  EXPECT_TRUE(Near(menu.pixelColor(column + 1, menu.height() - 3), Acryl().Color("MENU", "Color"), 4));
  EXPECT_TRUE(Near(menu.pixelColor(0, 0), Acryl().Color("MENU", "BorderColor"), 4));
  // An entry under the mouse is drawn hot.
  form.file->setActiveAction(form.file->actions().first());
  const QImage hot = form.file->grab().toImage();
  Keep(hot, "menu");
  const QRect first = form.file->actionGeometry(form.file->actions().first());
  EXPECT_TRUE(Near(hot.pixelColor(first.right() - 8, first.center().y()), Acryl().Color("MENU", "HotColor"), 4));
  form.file->hide();
}

TEST(SkinnedWindow, FrameButtonsCaptionAndBorderWork) {
  TestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TsSkinProvider* p = form.provider;
  const QRect caption = p->CaptionRect();
  EXPECT_EQ(p->PartAt(QPoint(caption.center().x(), caption.center().y())), Part::Caption);
  EXPECT_EQ(p->PartAt(p->ButtonRect(Part::Close).center()), Part::Close);
  EXPECT_EQ(p->PartAt(QPoint(0, 150)), Part::Border);
  EXPECT_EQ(p->PartAt(QPoint(253, 294)), Part::Border);
  EXPECT_EQ(p->PartAt(QPoint(100, 150)), Part::Client);
  EXPECT_LT(p->ButtonRect(Part::Minimise).right(), p->ButtonRect(Part::Maximise).left());
  EXPECT_LT(p->ButtonRect(Part::Maximise).right(), p->ButtonRect(Part::Close).left());

  // Double-click on the caption maximises and restores.
  QTest::mouseDClick(&form, Qt::LeftButton, {}, caption.center());
  EXPECT_TRUE(form.isMaximized());
  QTest::mouseDClick(&form, Qt::LeftButton, {}, p->CaptionRect().center());
  EXPECT_FALSE(form.isMaximized());
  // The maximise box, then the minimise box.
  QTest::mouseClick(&form, Qt::LeftButton, {}, p->ButtonRect(Part::Maximise).center());
  EXPECT_TRUE(form.isMaximized());
  QTest::mouseClick(&form, Qt::LeftButton, {}, p->ButtonRect(Part::Maximise).center());
  EXPECT_FALSE(form.isMaximized());
  // Pressing the close box and releasing elsewhere closes nothing.
  QTest::mousePress(&form, Qt::LeftButton, {}, p->ButtonRect(Part::Close).center());
  QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(100, 150));
  EXPECT_TRUE(form.isVisible());
  QTest::mouseClick(&form, Qt::LeftButton, {}, p->ButtonRect(Part::Close).center());
  EXPECT_FALSE(form.isVisible());
}

TEST(SkinnedWindow, AltF4Closes) {
  TestForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(form.isVisible());
}

TEST(SkinnedWindow, CaptionMovesAndBorderResizesTheWindow) {
  TestForm form;
  form.move(100, 100);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QPoint start = form.pos();
  const QPoint grip = form.provider->CaptionRect().center() - QPoint(40, 0);
  QTest::mousePress(&form, Qt::LeftButton, {}, grip);
  QTest::mouseMove(&form, grip + QPoint(30, 20));
  QTest::mouseRelease(&form, Qt::LeftButton, {}, grip + QPoint(30, 20));
  EXPECT_EQ(form.pos(), start + QPoint(30, 20));
  const QPoint edge(form.width() - 1, 150);
  QTest::mousePress(&form, Qt::LeftButton, {}, edge);
  QTest::mouseMove(&form, edge + QPoint(25, 0));
  QTest::mouseRelease(&form, Qt::LeftButton, {}, edge + QPoint(25, 0));
  EXPECT_EQ(form.size(), QSize(254 + 25, 295));
  EXPECT_EQ(form.button->geometry(), QRect(144, 200, 89, 33)) << "resizing moves no control";
}

TEST(SkinnedWindow, GoneManagerLeavesTheSystemLook) {
  {
    TestForm form;
    EXPECT_TRUE(skin::ActiveSkin());
  }
  QApplication::processEvents();
  EXPECT_FALSE(skin::ActiveSkin());
  QMainWindow plain;
  auto* provider = new TsSkinProvider(&plain);
  EXPECT_FALSE(provider->DrawsFrame());
  EXPECT_FALSE(plain.windowFlags() & Qt::FramelessWindowHint);
  // A new main window makes its manager the default one again.
  TestForm again;
  EXPECT_TRUE(skin::ActiveSkin());
  EXPECT_TRUE(again.provider->DrawsFrame());
}

}  // namespace
