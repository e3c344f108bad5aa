// The main menu, the window commands that it shares with the buttons, and
// the two web links, with the browser replaced by a catcher of addresses.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "UrlCatcher.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowTest.h"
#include "forms/Controls.h"

namespace {

// The address is joined from adjacent string literals, so TV_SITE_HOST has to be a macro that
// expands to a literal; a variable would not compile.
const QString kHome = QStringLiteral("http://" TV_SITE_HOST);
const QString kHelp = QStringLiteral("http://" TV_SITE_HOST "/tolvane_vantrel/help.htm");

// Keeps the order of opening and any repeats, so comparing with a list also checks how often a
// link was opened.
QStringList Addresses(const UrlCatcher& catcher) {
  QStringList addresses;
  for (const QUrl& url : catcher.opened) addresses << url.toString();
  return addresses;
}

QStringList Captions(const QList<QAction*>& entries) {
  QStringList captions;
  // text() keeps the "&" before the access letter, so the expected captions contain it too.
  for (const QAction* entry : entries) captions << entry->text();
  return captions;
}

// Adds an active main window and a catcher of addresses to the shared fixture. GoogleTest builds a
// new fixture object for each test, so addresses caught in one test do not reach the next. The
// helpers send keys and mouse events as a user would and wait for the menus to follow.
class MainWindowTest : public WindowTest {
 protected:
  // Starts the program and waits until the main window takes the keyboard.
  void StartActive() {
    Start();
    // A fatal check inside a helper leaves the helper alone; the test body goes on and its own
    // checks follow.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  }

  // The credit label's centre in the main window's coordinates.
  QPoint LabelCentre() const { return Form1->sLabelFX1->mapTo(Form1, Form1->sLabelFX1->rect().center()); }

  // Opens a drop-down from the keyboard (Alt with its letter) as the user does.
  void OpenWithAlt(Qt::Key letter, QMenu* menu) {
    QTest::keyClick(Form1, letter, Qt::AltModifier);
    // The drop-down may appear a little after the key, so the helper waits up to two seconds for
    // it before a test sends the next letter.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
  }

  // Needs a menu that is already open, from OpenWithAlt(). It returns once the menu has closed
  // again, so the checks that follow see what the entry did.
  void Choose(QMenu* menu, Qt::Key letter) {
    QTest::keyClick(menu, letter);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
  }

  UrlCatcher catcher_;
};

// ---- the web links ----

using Links = MainWindowTest;

TEST_F(Links, ClickOnTheCreditLabelOpensTheHomePageAndChangesNothingElse) {
  StartActive();
  EXPECT_EQ(Form1->sLabelFX1->text(), QString::fromUtf8("\xC2\xA9 Zorbin Entertainment"));
  const QRect before = Form1->geometry();
  // The click goes to the native window and not to the label, so Qt has to find the widget under
  // the point. A control lying over the label would take the click, and the test would fail.
  QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, LabelCentre());
  EXPECT_EQ(Addresses(catcher_), QStringList{kHome});
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(Form1->geometry(), before);
  EXPECT_FALSE(Form1->Button4->isVisible());
  EXPECT_TRUE(boxes_.empty());
  // The label must not start a send either, so the library's log has to stay empty.
  EXPECT_TRUE(log_.Sends().empty());
}

TEST_F(Links, DoubleClickOpensOnceAndReleaseOutsideOpensNothing) {
  StartActive();
  // A double click brings a second press and release on the label, but the page may open just
  // once.
  QTest::mouseDClick(Form1->windowHandle(), Qt::LeftButton, {}, LabelCentre());
  EXPECT_EQ(Addresses(catcher_), QStringList{kHome});

  catcher_.opened.clear();
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // the next press is no double click
  const QPoint outside = Form1->Memo1->mapTo(Form1, Form1->Memo1->rect().center());
  // Press, move and release are sent separately so that the button goes down on the label and
  // comes up over the message field.
  QTest::mousePress(Form1->windowHandle(), Qt::LeftButton, {}, LabelCentre());
  QTest::mouseMove(Form1->windowHandle(), outside);
  QTest::mouseRelease(Form1->windowHandle(), Qt::LeftButton, {}, outside);
  EXPECT_TRUE(catcher_.opened.isEmpty());
}

TEST_F(Links, TheCreditLabelIsInsideTheWindowClearOfTheOtherControls) {
  StartActive();
  // The position is mapped to the main window because the controls may sit inside nested widgets,
  // where geometry() is relative to the parent.
  const QRect label(Form1->sLabelFX1->mapTo(Form1, QPoint(0, 0)), Form1->sLabelFX1->size());
  EXPECT_TRUE(Form1->rect().contains(label)) << "label at " << label.x() << "," << label.y();
  for (QWidget* other : std::initializer_list<QWidget*>{Form1->Label1, Form1->Label2, Form1->Button1,
                                                        Form1->Memo1, Form1->ComboBox1, Form1->Button2,
                                                        Form1->Button3}) {
    const QRect r(other->mapTo(Form1, QPoint(0, 0)), other->size());
    // intersects() is true as soon as one pixel is shared, so controls that merely touch the
    // label's edge pass.
    EXPECT_FALSE(r.intersects(label)) << other->objectName().toStdString();
  }
}

TEST_F(Links, HelpEntryReadsHelpAndOpensTheHelpPage) {
  StartActive();
  EXPECT_EQ(Form1->Help1->text(), QStringLiteral("&Help"));
  EXPECT_EQ(Form1->Help1->statusTip(), QStringLiteral("Browse URL"));
  // The letter H does two jobs: with Alt it opens the menu About1, and pressed inside that menu it
  // picks the entry Help1.
  OpenWithAlt(Qt::Key_H, Form1->About1);
  EXPECT_TRUE(Form1->Help1->isEnabled());
  Choose(Form1->About1, Qt::Key_H);
  EXPECT_EQ(Addresses(catcher_), QStringList{kHelp});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Links, HiddenButtonCarriesTheHomePageActionAndTakesNoKeys) {
  StartActive();
  EXPECT_EQ(Form1->Button4->text(), QStringLiteral("&Browse URL"));
  EXPECT_EQ(Form1->Button4->toolTip(), QStringLiteral("Browse URL"));
  // isHidden() is the button's own state. isVisible() would also be false for a button that was
  // merely inside a hidden parent.
  EXPECT_TRUE(Form1->Button4->isHidden());
  EXPECT_EQ(Form1->BrowseURL1->URL(), kHome);
  EXPECT_EQ(Form1->BrowseURL2->URL(), kHelp);
  EXPECT_EQ(Form1->BrowseURL1->Category(), QStringLiteral("Internet"));
  // Tries both ways in which a letter clicks a visible button: Alt with the letter from a text
  // field, and the letter alone while another button has the focus. The hidden button's "&B" must
  // answer to neither.
  QTest::keyClick(Form1->Memo1, Qt::Key_B, Qt::AltModifier);
  Form1->Button1->setFocus();
  QTest::keyClick(Form1->Button1, Qt::Key_B);
  QTest::qWait(200);  // room for a late click
  EXPECT_TRUE(catcher_.opened.isEmpty());
}

TEST_F(Links, AnEmptyAddressDisablesItsLinkAndGreysTheEntryOnceTheMenuOpens) {
  StartActive();
  // An empty address stands for a link with nowhere to go; both links get one before the label is
  // clicked and the menu opened.
  Form1->BrowseURL1->setURL(QString());
  Form1->BrowseURL2->setURL(QString());
  QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, LabelCentre());
  EXPECT_TRUE(catcher_.opened.isEmpty());

  EXPECT_TRUE(Form1->Help1->isEnabled());  // not updated before the menu opens
  OpenWithAlt(Qt::Key_H, Form1->About1);
  EXPECT_FALSE(Form1->Help1->isEnabled());
  // The letter must not trigger the disabled entry. Escape then closes the menu if it is still
  // open.
  QTest::keyClick(Form1->About1, Qt::Key_H);
  QTest::keyClick(Form1->About1, Qt::Key_Escape);
  EXPECT_TRUE(catcher_.opened.isEmpty());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Form1->isVisible());
}

TEST_F(Links, BothWorkWhileTheContactsWindowIsOpen) {
  StartActive();
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  ASSERT_TRUE(Form2->isVisible());
  QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, LabelCentre());
  // trigger() runs the entry's action without opening the menu, so the main window need not be
  // active while the contacts window is in front.
  Form1->Help1->trigger();
  // The inner parentheses keep the preprocessor from reading the comma between the two addresses
  // as a separator of macro arguments.
  EXPECT_EQ(Addresses(catcher_), (QStringList{kHome, kHelp}));
  EXPECT_TRUE(Form2->isVisible());
}

// ---- the menu ----

using MainMenu = MainWindowTest;

TEST_F(MainMenu, EntriesCaptionsAndLettersAreThoseOfTheDefinition) {
  StartActive();
  EXPECT_EQ(Form1->menuBar(), Form1->MainMenu1);
  const QList<QAction*> bar = Form1->MainMenu1->actions();
  ASSERT_EQ(bar.size(), 2);
  // A menu stands in the bar as its menuAction(), so comparing those actions checks that these
  // very menus are there, in this order.
  EXPECT_EQ(bar[0], Form1->File1->menuAction());
  EXPECT_EQ(bar[1], Form1->About1->menuAction());
  EXPECT_EQ(Captions(bar), (QStringList{"&File", "&Help"}));
  EXPECT_EQ(Form1->File1->actions(), (QList<QAction*>{Form1->Send1, Form1->Close1}));
  EXPECT_EQ(Form1->About1->actions(), (QList<QAction*>{Form1->About2, Form1->Help1}));

  OpenWithAlt(Qt::Key_F, Form1->File1);
  // The captions are read again with the menu open, because opening a menu updates its entries and
  // could change them.
  EXPECT_EQ(Captions(Form1->File1->actions()), (QStringList{"&Send", "&Close"}));
  // Closes this drop-down first, so that the next Alt key goes to the bar and not to an open menu.
  QTest::keyClick(Form1->File1, Qt::Key_Escape);
  OpenWithAlt(Qt::Key_H, Form1->About1);
  EXPECT_EQ(Captions(Form1->About1->actions()), (QStringList{"&About", "&Help"}));
  QTest::keyClick(Form1->About1, Qt::Key_Escape);

  for (QAction* entry : {Form1->Send1, Form1->Close1, Form1->About2, Form1->Help1}) {
    // The "&" letters are not shortcuts: an entry answers to its letter while its menu is open,
    // and shortcut() stays empty.
    EXPECT_TRUE(entry->shortcut().isEmpty()) << entry->objectName().toStdString();
    EXPECT_FALSE(entry->isCheckable());
    EXPECT_TRUE(entry->icon().isNull());
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(entry->isEnabled());
  }
}

TEST_F(MainMenu, AboutShowsTheProgramsNameAndChangesNothing) {
  StartActive();
  OpenWithAlt(Qt::Key_H, Form1->About1);
  Choose(Form1->About1, Qt::Key_A);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Zorbin Tolvane Vantrel"));
  EXPECT_EQ(boxes_[0].buttons, QStringList{"OK"});
  EXPECT_TRUE(catcher_.opened.isEmpty());
  // The outcome of a send is shown in a box with an "OK" button as well, so the log confirms that
  // nothing was sent.
  EXPECT_TRUE(log_.Sends().empty());
  EXPECT_TRUE(Form1->isVisible());
}

// "File" > "&Send" is a click of the send button: the library receives the
// same five values, byte for byte, and the same outcome box follows.
struct Fields {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  const char* message;    // nullptr: the field as the definition leaves it
  const char* recipient;
};

// GoogleTest finds this overload by the argument's namespace, so it has to stay next to the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Fields& f, std::ostream* os) { *os << f.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test,
// as the fixture already derives from one.
class MenuSend : public MainWindowTest, public testing::WithParamInterface<Fields> {};

TEST_P(MenuSend, GivesExactlyWhatTheButtonGives) {
  StartActive();
  // Tests the pointer and not the text: "untouched" skips the call and keeps the starting message,
  // while "empty" makes it and clears the field.
  if (GetParam().message) forms::SetMemoText(*Form1->Memo1, GetParam().message);
  Form1->ComboBox1->setEditText(QString::fromUtf8(GetParam().recipient));
  // This status has a text of its own in the outcome table. With one outside the table both boxes
  // would be empty and comparing them would show little.
  log_.SetStatus(2273);

  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  // The outcome box of the first send took the activation; Alt+F needs the main window active
  // again.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  OpenWithAlt(Qt::Key_F, Form1->File1);
  Choose(Form1->File1, Qt::Key_S);

  const auto sends = log_.Sends();
  // Stops the test unless there are exactly two sends, since the lines below index both. The first
  // came from the button, the second from the menu.
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[1].server, sends[0].server);
  EXPECT_EQ(sends[1].recipient, sends[0].recipient);
  EXPECT_EQ(sends[1].sender, sends[0].sender);
  EXPECT_EQ(sends[1].buffer, sends[0].buffer);
  EXPECT_EQ(sends[1].buflen, sends[0].buflen);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, boxes_[0].text);
  EXPECT_EQ(boxes_[1].caption, boxes_[0].caption);
}

INSTANTIATE_TEST_SUITE_P(Fields, MenuSend,
                         testing::Values(Fields{"untouched", nullptr, ""},
                                         Fields{"typed", "two\r\nlines \xC3\xA9", " bob "},
                                         Fields{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, EditContactsBringsTheShownWindowToTheFrontWithItsEdits) {
  WriteContacts("alice\r\n");
  StartActive();
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form2, 5000));
  forms::SetMemoText(*Form2->Memo1, "edited\r\n");
  WriteContacts("changed meanwhile\r\n");

  // The contacts window behind the main window: the same one comes back.
  Form1->activateWindow();
  // Puts the contacts window in the background first; otherwise the second click would have
  // nothing to bring forward.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1, 5000));
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form2, 5000));
  EXPECT_EQ(forms::MemoText(*Form2->Memo1), "edited\r\n");
  int contactsWindows = 0;
  // Each comparison adds 0 or 1, so the sum counts the contacts windows. A click that built a
  // second one would give 2.
  for (QWidget* w : QApplication::topLevelWidgets()) contactsWindows += qobject_cast<TForm2*>(w) != nullptr;
  EXPECT_EQ(contactsWindows, 1);
  EXPECT_TRUE(Form1->isEnabled());
}

// ---- every close ends the program ----

struct ClosePath {
  const char* name;
  // Runs inside the message loop, with the main window active and the contacts window open behind
  // it.
  std::function<void()> close;
};

void PrintTo(const ClosePath& p, std::ostream* os) { *os << p.name; }

class CloseEndsTheProgram : public MainWindowTest, public testing::WithParamInterface<ClosePath> {};

// The message loop runs as start-up runs it; the path closes the main window
// while the contacts window is open with unsaved edits.
TEST_P(CloseEndsTheProgram, AtOnceWithoutAQuestionAndTheEditsAreLost) {
  WriteContacts("alice\r\n");
  // Start() is not used, because it shows the main window itself; here nothing shows it before
  // Run().
  forms::Application->CreateForm(Form1);
  forms::Application->CreateForm(Form2);
  bool timedOut = false;
  bool closing = false;
  // The timer fires once Run() handles events, so the whole scenario takes place inside the loop.
  // Capturing by reference works because Run() returns before these locals go out of scope.
  QTimer::singleShot(0, [&] {
    // Leaving early keeps "closing" false. The loop then goes on until the watchdog ends it, and
    // the checks after it report that the windows did not come up.
    if (!QTest::qWaitForWindowActive(Form1, 5000)) return;
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    if (!QTest::qWaitForWindowActive(Form2, 5000)) return;
    forms::SetMemoText(*Form2->Memo1, "unsaved\r\n");
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1, 5000)) return;
    // Set before the close, so that a failure in opening the windows can be told from a close that
    // does not end the loop.
    closing = true;
    GetParam().close();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timedOut = true;
    QApplication::quit();
  });
  // Started before Run(), which would otherwise block the test for good if the close did not end
  // the loop.
  watchdog.start(15000);
  forms::Application->Run();
  watchdog.stop();
  // Nothing after the loop may go through pointers to the closed windows, so both are cleared here
  // already and not first in TearDown().
  Form1 = nullptr;
  Form2 = nullptr;

  EXPECT_TRUE(closing) << "the windows did not come up";
  EXPECT_FALSE(timedOut) << "the program went on after the close";
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
              std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                           [](QWidget* w) { return w->isVisible(); }));
  EXPECT_EQ(ReadContacts(), "alice\r\n");
  EXPECT_TRUE(boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CloseEndsTheProgram,
    testing::Values(
        ClosePath{"close_button", [] { QTest::mouseClick(Form1->Button3, Qt::LeftButton); }},
        ClosePath{"file_close",
                  [] {
                    // The first key opens the drop-down from the main window; the second goes to
                    // the open menu and picks its "&Close" entry.
                    QTest::keyClick(Form1, Qt::Key_F, Qt::AltModifier);
                    QTest::keyClick(Form1->File1, Qt::Key_C);
                  }},
        ClosePath{"file_close_by_mouse",
                  [] {
                    // actionGeometry() gives an entry's rectangle in the coordinates of its own
                    // menu, so the first click aims within the bar and the second within the
                    // drop-down.
                    QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                                      Form1->MainMenu1->actionGeometry(Form1->File1->menuAction()).center());
                    QTest::mouseClick(Form1->File1, Qt::LeftButton, {},
                                      Form1->File1->actionGeometry(Form1->Close1).center());
                  }},
        ClosePath{"alt_c_from_the_message_field",
                  [] {
                    Form1->Memo1->setFocus();
                    // No menu is open here, so Alt+C belongs to the "&Close" button even while the
                    // message field has the focus.
                    QTest::keyClick(Form1->Memo1, Qt::Key_C, Qt::AltModifier);
                  }},
        ClosePath{"c_on_a_focused_button",
                  [] {
                    Form1->Button2->setFocus();
                    // With the focus on a button, the letter works without Alt, although it is a
                    // different button's letter.
                    QTest::keyClick(Form1->Button2, Qt::Key_C);
                  }},
        ClosePath{"title_bar_close_box",
                  [] {
                    // The close event goes to the native window, which is where the window system
                    // delivers it when the close box is clicked.
                    QCloseEvent close;
                    QApplication::sendEvent(Form1->windowHandle(), &close);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
