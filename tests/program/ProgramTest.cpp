// The main window: start-up, the send command and its outcome box, the
// keyboard, the recipient field, and the default error box.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>

#include "Unit1.h"
#include "Unit2.h"
#include "WindowTest.h"
#include "forms/AppRules.h"
#include "forms/Controls.h"
#include "forms/Dialogs.h"
#include "forms/Exceptions.h"

// ---- the shared fixture ----

void WindowTest::SetUp() {
  // mkdtemp() replaces the six X in place, so the string has to be writable and holds the real
  // folder name afterwards. It returns null on failure, and a fatal failure in SetUp() keeps the
  // test body from running.
  std::string pattern = (std::filesystem::temp_directory_path() / "tv-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  // The old folder is noted before the switch because TearDown() has to return to it. A new folder
  // for each test keeps one test's contacts file away from the next.
  oldDir_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  // Answers the program's message boxes: it copies what the tests need into a BoxSeen and then
  // closes the box, which would otherwise wait for a user. The lambda holds "this", so TearDown()
  // removes it before the fixture goes away.
  forms::SetBoxObserver([this](QMessageBox& box) {
    BoxSeen seen;
    seen.caption = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    for (QAbstractButton* b : box.buttons()) seen.buttons << b->text();
    // value(0) gives null for a box without buttons, where at(0) would fail; the "ok" tests below
    // rely on that.
    QAbstractButton* ok = box.buttons().value(0);
    seen.okIsDefault = ok && box.defaultButton() == ok;
    seen.okIsEscape = ok && box.escapeButton() == ok;
    seen.modal = box.isModal() && box.windowModality() == Qt::ApplicationModal;
    // The label is found by the object name that Qt gives the text of a message box. Its height in
    // whole lines follows by integer division: 34 pixels with a font height of 17 make 2, and 16
    // pixels make 0.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      seen.textLines = label->height() / label->fontMetrics().height();
    seen.centre = box.frameGeometry().center();
    seen.screenCentre = box.screen()->availableGeometry().center();
    // The button sits in a nested widget, so its centre is mapped to the box first. The result is
    // the horizontal distance between the two centres, positive when the button is to the right.
    if (ok) seen.buttonOffset = ok->mapTo(&box, ok->rect().center()).x() - box.rect().center().x();
    // Stored before the click, because the click closes the box and lets the program go on.
    boxes_.push_back(seen);
    if (ok) ok->click();
    else box.done(0);
  });
}

// The order matters. The windows are destroyed while the observer and the folder are still in
// place, and the current folder is changed back before the temporary one is deleted.
void WindowTest::TearDown() {
  forms::Application->DestroyForms();
  Form1 = nullptr;
  Form2 = nullptr;
  forms::SetBoxObserver(nullptr);
  std::filesystem::current_path(oldDir_);
  // With an error code remove_all() reports a failure through it and does not throw, so leftover
  // files cannot fail a test.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// The window created first becomes the application's main form, so Form1 has to precede Form2.
// Only Form1 is shown, and no message loop is started. A test that needs contacts at start-up has
// to write the file before calling this.
void WindowTest::Start() {
  forms::Application->CreateForm(Form1);
  forms::Application->CreateForm(Form2);
  Form1->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1, 5000));
}

void WindowTest::WriteContacts(const std::string& bytes) {
  // Binary mode keeps the line breaks exactly as given, and truncation drops earlier content. The
  // stream closes on return, so the program then finds the complete file.
  std::ofstream out(ContactsPath(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string WindowTest::ReadContacts() const {
  std::ifstream in(ContactsPath(), std::ios::binary);
  // If the file cannot be opened the stream yields nothing, so the result is an empty string, the
  // same as for an empty file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The items are turned back into bytes, so contacts that are not valid UTF-8 can be compared with
// what the file held.
std::vector<std::string> WindowTest::RecipientItems() const {
  std::vector<std::string> items;
  for (int i = 0; i < Form1->ComboBox1->count(); ++i)
    items.push_back(forms::FromQString(Form1->ComboBox1->itemText(i)));
  return items;
}

namespace {

std::u16string Converted(const std::string& bytes) {
  // Offers one unit per byte and one more, then cuts the string to the count that the conversion
  // returns. For the three bytes "Zo\xEB" that is a buffer of four units.
  std::u16string units(bytes.size() + 1, u'\0');
  units.resize(static_cast<std::size_t>(
      forms::MultiByteToWideChar(bytes, units.data(), static_cast<int>(units.size()))));
  return units;
}

void TypeInto(QWidget* widget, const QString& text) { QTest::keyClicks(widget, text); }

// ---- the outcome table ----

struct Outcome {
  // Signed so that the table can hold -1; the test converts it for the library.
  std::int32_t status;
  const char* text;
};

// The cases have no names of their own, so the printed status is what identifies a failing row.
void PrintTo(const Outcome& o, std::ostream* os) { *os << o.status; }

class SendOutcome : public WindowTest, public testing::WithParamInterface<Outcome> {};

TEST_P(SendOutcome, ShowsTheTextOfTheStatusInThePlainOutcomeBox) {
  Start();
  // The conversion wraps a negative status: -1 becomes 4294967295, which has to lead to the empty
  // text like other values outside the table.
  log_.SetStatus(static_cast<std::uint32_t>(GetParam().status));
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);

  ASSERT_EQ(log_.Sends().size(), 1u);
  ASSERT_EQ(boxes_.size(), 1u);
  const BoxSeen& box = boxes_[0];
  EXPECT_EQ(box.text, QString::fromUtf8(GetParam().text));
  EXPECT_EQ(box.caption, forms::Application->Title());
  // A plain box even when the status is a failure; the critical icon belongs to the error box.
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
  // Together with the next check this means that both Enter and Escape close the box.
  EXPECT_TRUE(box.okIsDefault);
  EXPECT_TRUE(box.okIsEscape);
  EXPECT_TRUE(box.modal);
  // Adds the horizontal and the vertical distance and leaves room for rounding when odd sizes are
  // halved. An offset of (1, 1) makes 2 and passes; (2, 1) makes 3 and fails.
  EXPECT_LE((box.centre - box.screenCentre).manhattanLength(), 2);
  EXPECT_LE(std::abs(box.buttonOffset), 2) << "the button stands centred below the text";
  // Even the empty text leaves a line above the button.
  EXPECT_GE(box.textLines, 1);
}

// The first six rows have a text; the last four give an empty one. Among those, 2274 lies directly
// beside an entry of the table, so a comparison by range would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Table, SendOutcome,
    testing::Values(Outcome{0, "Message sent!"},
                    Outcome{5, "user does not have access to the requested information."},
                    Outcome{50, "This network request is not supported."},
                    Outcome{87, "The specified parameter is invalid."},
                    Outcome{2136, "A general failure occurred in the network hardware."},
                    Outcome{2273, "The user name could not be found or the Tolvane Service is Stopped"},
                    // Outside the table, the status itself is never shown.
                    Outcome{2, ""}, Outcome{53, ""}, Outcome{-1, ""}, Outcome{2274, ""}));

// ---- what reaches the library ----

using SendCommand = WindowTest;

TEST_F(SendCommand, UntouchedFieldsSendTheStartingTextWithItsLineEnd) {
  Start();
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  const auto sends = log_.Sends();
  ASSERT_EQ(sends.size(), 1u);
  // The server is absent, which is not the same as an empty string; the recipient below is passed,
  // though empty.
  EXPECT_FALSE(sends[0].server.has_value());
  EXPECT_EQ(sends[0].recipient, std::u16string());
  EXPECT_EQ(sends[0].Text(), u"Enter message here...\r\n");
  EXPECT_EQ(forms::MemoText(*Form1->Memo1), "Enter message here...\r\n");
}

TEST_F(SendCommand, TypedLinesGoOutJoinedByCrLfWithBlanksKept) {
  Start();
  Form1->Memo1->clear();
  TypeInto(Form1->Memo1, QStringLiteral("first line"));
  QTest::keyClick(Form1->Memo1, Qt::Key_Return);
  TypeInto(Form1->Memo1, QStringLiteral("  second  "));
  QTest::keyClick(Form1->Memo1, Qt::Key_Return);
  // Wraps in a field 209 pixels wide. The expected text still has just the two breaks made with
  // Enter.
  TypeInto(Form1->Memo1, QStringLiteral("third, a line long enough for the field to wrap it on screen"));
  TypeInto(Form1->ComboBox1->lineEdit(), QStringLiteral(" bob "));

  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  const auto sends = log_.Sends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].recipient, u" bob ");
  EXPECT_EQ(sends[0].Text(),
            u"first line\r\n  second  \r\nthird, a line long enough for the field to wrap it on screen");

  // Nothing is cleared or remembered after the send.
  EXPECT_EQ(forms::ComboText(*Form1->ComboBox1), " bob ");
  EXPECT_EQ(forms::MemoText(*Form1->Memo1),
            "first line\r\n  second  \r\nthird, a line long enough for the field to wrap it on screen");
  // The typed recipient was sent but not added to the list.
  EXPECT_EQ(Form1->ComboBox1->count(), 0);

  // A second click sends the same again.
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  const auto again = log_.Sends();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].recipient, again[0].recipient);
  EXPECT_EQ(again[1].Text(), again[0].Text());
}

TEST_F(SendCommand, ShiftEnterBreaksTheLineWithCrLfToo) {
  Start();
  Form1->Memo1->clear();
  TypeInto(Form1->Memo1, QStringLiteral("up"));
  // In a Qt text field Shift+Enter inserts a line separator character and not a new paragraph, so
  // it needs its own conversion to CR LF.
  QTest::keyClick(Form1->Memo1, Qt::Key_Return, Qt::ShiftModifier);
  TypeInto(Form1->Memo1, QStringLiteral("down"));
  QTest::keyClick(Form1->Memo1, Qt::Key_Return);
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  const auto sends = log_.Sends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].Text(), u"up\r\ndown\r\n");
}

TEST_F(SendCommand, EmptiedMessageAndNoBreakSpacesGoOutUnchanged) {
  Start();
  Form1->Memo1->clear();
  TypeInto(Form1->ComboBox1->lineEdit(), QStringLiteral("alice"));
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  // Qt's toPlainText() replaces no-break spaces by ordinary ones, so a message read that way would
  // arrive changed.
  TypeInto(Form1->Memo1, QString::fromUtf16(u"a\u00A0b"));
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  const auto sends = log_.Sends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].Text(), u"");
  EXPECT_EQ(sends[1].Text(), u"a\u00A0b");
}

TEST_F(SendCommand, RecipientFromAWindows1252FileIsSentAsItsBytes) {
  WriteContacts("Zo\xEB\r\nAndr\xE9\r\n");
  Start();
  // Start-up puts the first contact into the field, so the click below sends it without any
  // typing.
  ASSERT_EQ(forms::ComboText(*Form1->ComboBox1), "Zo\xEB");
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  const auto sends = log_.Sends();
  ASSERT_EQ(sends.size(), 1u);
  // The lone byte EB is not valid UTF-8. The expected value comes from the same conversion
  // function, applied to the bytes of the file.
  EXPECT_EQ(sends[0].recipient, Converted("Zo\xEB"));
}

// ---- start-up and FormCreate ----

using StartUp = WindowTest;

TEST_F(StartUp, WithoutAContactsFileTheFieldIsEmptyAndNothingIsShown) {
  Start();
  EXPECT_EQ(Form1->ComboBox1->count(), 0);
  EXPECT_EQ(Form1->ComboBox1->currentText(), QString());
  EXPECT_TRUE(boxes_.empty());
  // Form2 exists from start-up on but stays hidden until it is asked for.
  EXPECT_FALSE(Form2->isVisible());
}

TEST_F(StartUp, ThreeLinesKeepTheirOrderAndTheFirstIsInTheField) {
  WriteContacts("charlie\r\nalice\r\nbob");
  Start();
  EXPECT_EQ(RecipientItems(), (std::vector<std::string>{"charlie", "alice", "bob"}));
  EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("charlie"));
  // The text equals the first item, yet no item is selected: start-up fills the edit field without
  // choosing from the list.
  EXPECT_EQ(Form1->ComboBox1->currentIndex(), -1);
}

TEST_F(StartUp, AnEmptyFirstLineLeavesTheFieldEmpty) {
  WriteContacts("\r\nalice\r\n");
  Start();
  EXPECT_EQ(RecipientItems(), (std::vector<std::string>{"", "alice"}));
  // The empty line counts as the first contact, so the field does not move on to "alice".
  EXPECT_EQ(Form1->ComboBox1->currentText(), QString());
}

TEST_F(StartUp, FormsAreSetBeforeTheirCreateHandlerAndTheFirstIsTheMainWindow) {
  Start();
  // CreateForm() was called for Form1 first, and that alone makes it the main form.
  EXPECT_EQ(forms::Application->MainForm(), Form1);
  EXPECT_NE(Form2, nullptr);
}

TEST_F(StartUp, TheMainWindowIsLaidOutAsItsDefinitionSays) {
  Start();
  EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Zorbin Tolvane Vantrel"));
  EXPECT_EQ(Form1->size(), QSize(254, 295));
  const QRect desktop = Form1->screen()->virtualGeometry();
  // Odd differences are rounded down: with a desktop height of 1080, (1080 - 295) / 2 is 392.
  EXPECT_EQ(Form1->pos(), QPoint(desktop.x() + (desktop.width() - 254) / 2, desktop.y() + (desktop.height() - 295) / 2));
  EXPECT_EQ(Form1->Button1->geometry(), QRect(144, 200, 89, 33));
  EXPECT_EQ(Form1->Memo1->geometry(), QRect(24, 88, 209, 105));
  EXPECT_EQ(Form1->ComboBox1->geometry(), QRect(24, 40, 129, 21));
  EXPECT_EQ(Form1->Button2->geometry(), QRect(160, 40, 73, 22));
  EXPECT_EQ(Form1->Button3->geometry(), QRect(48, 200, 89, 33));
  EXPECT_EQ(Form1->Label1->text(), QStringLiteral("User Name / Computer Name / IP:"));
  EXPECT_EQ(Form1->Label2->text(), QStringLiteral("Message"));
  EXPECT_EQ(Form1->Button1->text(), QStringLiteral("&Send..."));
  EXPECT_EQ(Form1->Button2->text(), QStringLiteral("Edit contacts"));
  EXPECT_EQ(Form1->Button3->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(Form1->Button4->isVisible());
}

TEST_F(StartUp, NoCaptionIsCutOff) {
  Start();
  for (QWidget* form : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      // isVisibleTo() asks whether the button would show if its form did. isVisible() would skip
      // the whole contacts window, which is not shown here.
      if (!button->isVisibleTo(form) || button->text().isEmpty()) continue;
      const QFontMetrics fm(button->font());
      // The "&" is not drawn, so it is taken out before measuring. The 8 pixels leave room for the
      // frame: a button 89 pixels wide may hold a caption of up to 81.
      EXPECT_LE(fm.horizontalAdvance(QString(button->text()).remove(u'&')) + 8, button->width())
          << button->objectName().toStdString();
      EXPECT_LE(fm.height(), button->height()) << button->objectName().toStdString();
    }
    for (QLabel* label : form->findChildren<QLabel*>()) {
      const QFontMetrics fm(label->font());
      EXPECT_LE(fm.horizontalAdvance(label->text()), label->width()) << label->objectName().toStdString();
      EXPECT_LE(fm.height(), label->height()) << label->objectName().toStdString();
    }
  }
}

TEST_F(StartUp, ResizingMovesNothingAndASmallWindowScrolls) {
  Start();
  const QRect send = Form1->Button1->geometry();
  const QRect memo = Form1->Memo1->geometry();
  auto* area = Form1->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);

  Form1->resize(600, 500);
  // Gives the events of the resize time to be handled before positions and scroll bars are read.
  QTest::qWait(20);
  EXPECT_EQ(Form1->Button1->geometry(), send);
  EXPECT_EQ(Form1->Memo1->geometry(), memo);
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());

  // Too small both ways: the send button reaches to 144 + 89 = 233 across and 200 + 33 = 233 down.
  Form1->resize(120, 120);
  QTest::qWait(20);
  EXPECT_EQ(Form1->Button1->geometry(), send);
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
}

TEST_F(StartUp, TheTitleComesFromTheExecutablesFileName) {
  const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
  EXPECT_EQ(forms::Application->Title(),
            forms::ToQString(forms::ApplicationTitleFromPath(path.toStdString())));
  // Fixes the result as well as the rule, so renaming the test executable means changing this
  // line.
  EXPECT_EQ(forms::Application->Title(), QStringLiteral("program_window_test"));
}

// ---- keyboard ----

using Keyboard = WindowTest;

TEST_F(Keyboard, FocusStartsOnSendAndEnterThereSends) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  // A fatal check, because the next line sends a key to the focused widget and needs one.
  ASSERT_EQ(QApplication::focusWidget(), Form1->Button1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(log_.Sends().size(), 1u);
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(Keyboard, TabGoesRoundInTheTabOrderPastTheHiddenButton) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  // Begins after the send button, which has the focus at start-up, and ends with it, so one pass
  // goes full circle. Button4 is left out because it is hidden.
  const std::vector<QWidget*> order{Form1->Memo1, Form1->ComboBox1, Form1->Button2, Form1->Button3,
                                    Form1->Button1};
  for (QWidget* expected : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
  }
  // The focus is on the last entry now, so the way back starts one before it, at Button3, and ends
  // at Memo1 after four steps.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->objectName().toStdString();
  }
}

TEST_F(Keyboard, EnterAndEscapeInTheFieldsClickNoButton) {
  WriteContacts("alice\r\n");
  Start();
  Form1->ComboBox1->setFocus();
  QTest::keyClick(Form1->ComboBox1, Qt::Key_Return);
  QTest::keyClick(Form1->ComboBox1, Qt::Key_Escape);
  Form1->Memo1->setFocus();
  QTest::keyClick(Form1->Memo1, Qt::Key_Escape);
  // A click that came late would show up during this wait.
  QTest::qWait(150);
  EXPECT_TRUE(log_.Sends().empty());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Form1->isVisible());
  // Enter in the recipient field adds nothing to the list.
  EXPECT_EQ(RecipientItems(), std::vector<std::string>{"alice"});
}

TEST_F(Keyboard, AltWithAnAccessLetterClicksItsButtonFromAField) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  Form1->Memo1->setFocus();
  QTest::keyClick(Form1->Memo1, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(log_.Sends().size(), 1u);
  // The letter itself did not go into the field.
  EXPECT_EQ(forms::MemoText(*Form1->Memo1), "Enter message here...\r\n");

  // The focus stayed in the field.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1);

  // The hidden button's letter clicks nothing.
  Form1->Button4->setText(QStringLiteral("&Browse URL"));
  // Counts clicks on the button itself, independently of what a click would do.
  QSignalSpy hiddenClicks(Form1->Button4, &QAbstractButton::clicked);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
  QTest::qWait(150);
  EXPECT_EQ(hiddenClicks.count(), 0);

  // The main window is active again once the box is closed.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  Form1->Memo1->setFocus();
  // Comes last in the test because it closes the main window.
  QTest::keyClick(Form1->Memo1, Qt::Key_C, Qt::AltModifier);
  EXPECT_FALSE(Form1->isVisible());
}

TEST_F(Keyboard, TheLetterAloneWorksWhileAButtonHasTheFocus) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  Form1->Button2->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
  EXPECT_EQ(log_.Sends().size(), 1u);
  EXPECT_EQ(boxes_.size(), 1u);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  EXPECT_EQ(QApplication::focusWidget(), Form1->Button2);

  // In a field the letter is text.
  Form1->ComboBox1->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
  EXPECT_TRUE(Form1->isVisible());
  // The list is empty here, so nothing is completed and the field holds just the typed letter.
  EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("c"));

  Form1->Button1->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
  EXPECT_FALSE(Form1->isVisible());
}

TEST_F(Keyboard, TypingCompletesFromTheFirstMatchIgnoringCase) {
  WriteContacts("charlie\r\nalice\r\nAlan\r\n");
  Start();
  QLineEdit* edit = Form1->ComboBox1->lineEdit();
  // Start-up put "charlie" into the field; it has to go before the typing is checked.
  edit->clear();
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("AL"));
  // "charlie" does not begin with the typed letters, and "alice" comes before "Alan". The typed
  // part keeps its capitals and the rest, "ice", is taken from the item and selected.
  EXPECT_EQ(edit->text(), QStringLiteral("ALice"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("ice"));
  // The next character replaces the completed part.
  QTest::keyClicks(edit, QStringLiteral("a"));
  // "ALa" no longer fits "alice", so the search moves on to "Alan" and adds its last letter.
  EXPECT_EQ(edit->text(), QStringLiteral("ALan"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("n"));
  // No match: the character is simply entered.
  QTest::keyClicks(edit, QStringLiteral("x"));
  EXPECT_EQ(edit->text(), QStringLiteral("ALax"));
  EXPECT_EQ(edit->selectedText(), QString());
}

// ---- the end of the program ----

TEST_F(StartUp, CloseHidesTheMainWindowEvenWithTheContactsWindowOpen) {
  WriteContacts("alice\r\n");
  Start();
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  ASSERT_TRUE(Form2->isVisible());
  forms::SetMemoText(*Form2->Memo1, "edited\r\n");
  QTest::mouseClick(Form1->Button3, Qt::LeftButton);
  EXPECT_FALSE(Form1->isVisible());
  // Closing the main window discards the edits in the open contacts window without saving them or
  // asking.
  EXPECT_EQ(ReadContacts(), "alice\r\n");
  EXPECT_TRUE(boxes_.empty());
}

// ---- the default error box ----

using DefaultErrorBox = WindowTest;

TEST_F(DefaultErrorBox, ShowsTheErrorSkipsTheRestAndGoesOn) {
  int before = 0, after = 0;
  // Guarded() catches what the function throws and shows it, so the exception does not reach the
  // test. The counters show how far the function got.
  forms::Guarded([&] {
    ++before;
    throw forms::Exception("Something failed");
    ++after;
  });
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  // A full stop is added to a text that lacks one. "Done!" below already ends with a mark and
  // stays as it is, and an empty text stays empty.
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Something failed."));
  EXPECT_EQ(boxes_[0].caption, forms::Application->Title());
  EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes_[0].buttons, QStringList{QStringLiteral("OK")});
  EXPECT_TRUE(boxes_[0].modal);

  forms::Guarded([] { throw forms::Exception("Done!"); });
  forms::Guarded([] { throw std::bad_alloc(); });
  forms::Guarded([] { throw forms::Exception(""); });
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[1].text, QStringLiteral("Done!"));
  // std::bad_alloc gets a fixed text of its own; what() is not shown.
  EXPECT_EQ(boxes_[2].text, QStringLiteral("Out of memory."));
  EXPECT_EQ(boxes_[3].text, QString());
  EXPECT_EQ(boxes_[3].icon, QMessageBox::Critical);
}

TEST_F(DefaultErrorBox, AnErrorTextThatIsNotUtf8KeepsItsBytes) {
  // No window has been created here, so the error box works without a main form too.
  forms::Guarded([] { throw forms::Exception("Cannot create file \"/tmp/Zo\xEB/Contacts.txt\". Denied"); });
  ASSERT_EQ(boxes_.size(), 1u);
  // Compared as bytes: EB before "/" is not valid UTF-8 and has to survive the way into the box's
  // text and back. The full stop is added here as well.
  EXPECT_EQ(forms::FromQString(boxes_[0].text), "Cannot create file \"/tmp/Zo\xEB/Contacts.txt\". Denied.");
}

}  // namespace

namespace {

// Windows that show how start-up builds a window.
class Probe;
// Declared before the class is complete because the constructor compares this variable with its
// own address.
Probe* probe = nullptr;
bool probeSawItself = false;

class Probe : public forms::TForm {
 public:
  // True only if CreateForm() stores the address before the constructor runs. A window's code can
  // then use its global variable while it is still being built.
  explicit Probe(QWidget* owner) : forms::TForm(owner) { probeSawItself = probe == this; }
};

// Fails inside the constructor, so no usable window ever exists, unlike FailingCreate, which fails
// after it has been built.
class FailingDefinition : public forms::TForm {
 public:
  explicit FailingDefinition(QWidget* owner) : forms::TForm(owner) {
    throw forms::Exception("Resource TFAILINGDEFINITION not found");
  }
};
FailingDefinition* failing = nullptr;

class FailingCreate : public forms::TForm {
 public:
  explicit FailingCreate(QWidget* owner) : forms::TForm(owner) {}
  bool created = false;

 protected:
  void DoCreate() override {
    // Set before the throw, so the test can tell a handler that ran and failed from one that was
    // not called.
    created = true;
    throw forms::EStringListError();
  }
};
FailingCreate* failingCreate = nullptr;

using CreateForm = WindowTest;

TEST_F(CreateForm, TheVariableRefersToTheWindowWhileItIsBuilt) {
  forms::Application->CreateForm(probe);
  EXPECT_TRUE(probeSawItself);
  EXPECT_EQ(forms::Application->MainForm(), probe);
  // TearDown() clears Form1 and Form2 but not this variable, so the test destroys the window and
  // resets the pointer itself.
  forms::Application->DestroyForms();
  probe = nullptr;
}

TEST_F(CreateForm, AFailedDefinitionEmptiesTheVariableAndEndsStartUp) {
  // This error goes on to the caller and is not shown in a box. The variable is emptied again, and
  // the failed window does not become the main form.
  EXPECT_THROW(forms::Application->CreateForm(failing), forms::Exception);
  EXPECT_EQ(failing, nullptr);
  EXPECT_EQ(forms::Application->MainForm(), nullptr);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(CreateForm, AnErrorInTheCreateHandlerIsShownAndTheWindowStillMade) {
  // Here the error ends in a box and CreateForm() returns normally, so the window stays usable and
  // becomes the main form.
  forms::Application->CreateForm(failingCreate);
  ASSERT_NE(failingCreate, nullptr);
  EXPECT_TRUE(failingCreate->created);
  EXPECT_EQ(forms::Application->MainForm(), failingCreate);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Unable to insert a line."));
  EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
  forms::Application->DestroyForms();
  failingCreate = nullptr;
}

}  // namespace
