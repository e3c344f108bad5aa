// The contacts window: reload on each show from hidden, "OK", "Cancel", the
// close box and a failed save.
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "Unit1.h"
#include "Unit2.h"
#include "WindowTest.h"
#include "forms/AppRules.h"
#include "forms/Controls.h"

namespace {

// Drives the contacts window by clicking the buttons of both forms, so a test has to call Start()
// first, which creates Form1 and Form2. EditContacts() clicks in the main window and brings up
// Form2; Ok() or Cancel() then clicks inside it. Field() reads the memo as bytes with CR LF
// breaks, the same form that the tests compare with the file.
class ContactsWindow : public WindowTest {
 protected:
  void EditContacts() { QTest::mouseClick(Form1->Button2, Qt::LeftButton); }
  void Ok() { QTest::mouseClick(Form2->Button1, Qt::LeftButton); }
  void Cancel() { QTest::mouseClick(Form2->Button2, Qt::LeftButton); }
  forms::AnsiString Field() const { return forms::MemoText(*Form2->Memo1); }
};

TEST_F(ContactsWindow, ShowsTheFileOneContactPerLineCentredOnTheDesktop) {
  WriteContacts("alice\nbob");
  Start();
  EditContacts();
  ASSERT_TRUE(Form2->isVisible());
  // The blank after "Edit" belongs to the caption, so a trimmed title fails here.
  EXPECT_EQ(Form2->windowTitle(), QStringLiteral("Edit "));
  EXPECT_EQ(Form2->size(), QSize(282, 364));
  EXPECT_EQ(Form2->Label1->text(), QStringLiteral("Edit quick contacts:"));
  // The lone LF in the file counts as a line break, and "bob" gets a CR LF although the file ends
  // without one.
  EXPECT_EQ(Field(), "alice\r\nbob\r\n");
  const QRect desktop = Form2->screen()->virtualGeometry();
  // The centre is that of the whole virtual desktop, which can span several screens. On one screen
  // of 1920 by 1080 at the origin this gives x = (1920 - 282) / 2 = 819 and y = (1080 - 364) / 2 =
  // 358.
  EXPECT_EQ(Form2->pos(), QPoint(desktop.x() + (desktop.width() - 282) / 2, desktop.y() + (desktop.height() - 364) / 2));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ContactsWindow, WithoutAFileTheFieldIsEmptyAndOkCreatesAnEmptyFile) {
  Start();
  EditContacts();
  EXPECT_EQ(Field(), "");
  Ok();
  EXPECT_FALSE(Form2->isVisible());
  // ReadContacts() returns an empty string for an absent file too, so without this check the next
  // one would pass even if "OK" had written nothing.
  ASSERT_TRUE(std::filesystem::exists(ContactsPath()));
  EXPECT_EQ(ReadContacts(), "");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ContactsWindow, ShowingItAgainWhileShownKeepsTheEdits) {
  WriteContacts("alice\r\n");
  Start();
  EditContacts();
  forms::SetMemoText(*Form2->Memo1, "edited\r\n");
  // A reload on the second click would put this text into the field in place of the edit.
  WriteContacts("changed meanwhile\r\n");
  EditContacts();
  EXPECT_TRUE(Form2->isVisible());
  EXPECT_EQ(Field(), "edited\r\n");
}

TEST_F(ContactsWindow, CancelHidesAndTheNextShowReloadsWithoutCentringAgain) {
  WriteContacts("alice\r\n");
  Start();
  EditContacts();
  // Moves the window off the centre, so that centring it again on the next show would change the
  // position compared below.
  Form2->move(Form2->pos() + QPoint(17, 11));
  const QPoint moved = Form2->pos();
  forms::SetMemoText(*Form2->Memo1, "edited\r\n");
  Cancel();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(ReadContacts(), "alice\r\n");
  EXPECT_EQ(RecipientItems(), std::vector<std::string>{"alice"});

  WriteContacts("alice\r\nbob\r\n");  // changed by another program
  EditContacts();
  EXPECT_EQ(Field(), "alice\r\nbob\r\n");
  EXPECT_EQ(Form2->pos(), moved);

  // The close box only hides it too.
  forms::SetMemoText(*Form2->Memo1, "edited\r\n");
  Form2->close();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(ReadContacts(), "alice\r\nbob\r\n");
}

TEST_F(ContactsWindow, OkWritesTheTextAndReplacesTheListKeepingTheFieldsText) {
  WriteContacts("alice\r\n");
  Start();
  // This text matches no contact, so it can survive "OK" only if replacing the list leaves the
  // edit field alone.
  Form1->ComboBox1->setEditText(QStringLiteral("typed name"));
  EditContacts();
  // Five lines: the last CR LF ends the fifth, empty one and does not open a sixth. Blanks, empty
  // lines and the repeated "erin" have to reach both the file and the list.
  forms::SetMemoText(*Form2->Memo1, " dave \r\n\r\nerin\r\nerin\r\n\r\n");
  Ok();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(ReadContacts(), " dave \r\n\r\nerin\r\nerin\r\n\r\n");
  EXPECT_EQ(RecipientItems(), (std::vector<std::string>{" dave ", "", "erin", "erin", ""}));
  EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("typed name"));
  EXPECT_EQ(Form1->ComboBox1->currentIndex(), -1);
}

TEST_F(ContactsWindow, OkWithTypedLinesTakesTheLinesBetweenBreaksNotTheWrappedOnes) {
  Start();
  EditContacts();
  Form2->Memo1->setFocus();
  // The line is wider than the 241 pixels of the memo, so it wraps on screen; a save that took the
  // displayed rows would add breaks here.
  QTest::keyClicks(Form2->Memo1, QStringLiteral("a very long contact line that the field has to wrap on screen"));
  QTest::keyClick(Form2->Memo1, Qt::Key_Return);
  QTest::keyClicks(Form2->Memo1, QStringLiteral("last"));
  Ok();
  // Nothing was typed after "last", so the file ends without a break, yet the list still gets
  // "last" as an entry.
  EXPECT_EQ(ReadContacts(), "a very long contact line that the field has to wrap on screen\r\nlast");
  EXPECT_EQ(RecipientItems(),
            (std::vector<std::string>{"a very long contact line that the field has to wrap on screen", "last"}));
}

TEST_F(ContactsWindow, AnUneditedFileComesBackWithItsBytesAndCrLfAfterEachLine) {
  // Windows-1252 bytes, a UTF-8 no-break space, blanks, an empty entry, a
  // lone LF and no final break.
  WriteContacts("Zo\xEB\r\n\xC2\xA0pad \r\n\r\nAndr\xE9\nlast");
  Start();
  EditContacts();
  Ok();
  // Two things differ from the file written above: the lone LF has become CR LF, and "last" has
  // gained one. The bytes EB and E9 are not valid UTF-8 where they stand, so a plain UTF-8
  // decoding would have lost them.
  EXPECT_EQ(ReadContacts(), "Zo\xEB\r\n\xC2\xA0pad \r\n\r\nAndr\xE9\r\nlast\r\n");
  EXPECT_EQ(RecipientItems(), (std::vector<std::string>{"Zo\xEB", "\xC2\xA0pad ", "", "Andr\xE9", "last"}));
}

TEST_F(ContactsWindow, AnEmptiedFieldEmptiesFileAndList) {
  WriteContacts("alice\r\nbob\r\n");
  Start();
  EditContacts();
  Form2->Memo1->clear();
  Ok();
  EXPECT_EQ(ReadContacts(), "");
  EXPECT_EQ(Form1->ComboBox1->count(), 0);
  // Start-up put "alice" into the edit field; emptying the list does not take it out.
  EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("alice"));
}

TEST_F(ContactsWindow, AFailedSaveShowsTheErrorAndLeavesTheWindowOpen) {
  WriteContacts("alice\r\n");
  Start();
  EditContacts();
  forms::SetMemoText(*Form2->Memo1, "bob\r\n");
  // A folder in the file's place cannot be created as a file.
  std::filesystem::remove(ContactsPath());
  std::filesystem::create_directory(ContactsPath());
  Ok();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes_[0].caption, forms::Application->Title());
  EXPECT_EQ(boxes_[0].buttons, QStringList{QStringLiteral("OK")});
  // The path and the system's reason in the middle depend on the machine, so just the start and
  // the final full stop are compared.
  EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral("Cannot create file \"")));
  EXPECT_TRUE(boxes_[0].text.endsWith(u'.'));
  EXPECT_TRUE(Form2->isVisible());
  EXPECT_EQ(Field(), "bob\r\n");
  // The list still holds the old contact: the failed save ends the "OK" command before the list is
  // replaced.
  EXPECT_EQ(RecipientItems(), std::vector<std::string>{"alice"});

  // Once the file can be written, "OK" works.
  std::filesystem::remove(ContactsPath());
  Ok();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(ReadContacts(), "bob\r\n");
  EXPECT_EQ(RecipientItems(), std::vector<std::string>{"bob"});
}

TEST_F(ContactsWindow, ItsButtonsAreInTheirPlacesAndTabOrder) {
  Start();
  EditContacts();
  // Qt reports a focus widget only while one of the program's windows is active, so the focus
  // checks below depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form2, 5000));
  EXPECT_EQ(Form2->Memo1->geometry(), QRect(16, 24, 241, 257));
  EXPECT_EQ(Form2->Button1->geometry(), QRect(104, 288, 73, 33));
  EXPECT_EQ(Form2->Button2->geometry(), QRect(186, 288, 73, 33));
  EXPECT_EQ(Form2->Button1->text(), QStringLiteral("OK"));
  EXPECT_EQ(Form2->Button2->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(QApplication::focusWidget(), Form2->Memo1);
  QTest::keyClick(Form2->Memo1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form2->Button1);
  QTest::keyClick(Form2->Button1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form2->Button2);
  // Enter clicks the focused button; neither is the default.
  QTest::keyClick(Form2->Button2, Qt::Key_Return);
  EXPECT_FALSE(Form2->isVisible());
  // "OK" would have created an empty file here, so its absence shows that Enter clicked "Cancel".
  EXPECT_FALSE(std::filesystem::exists(ContactsPath()));
}

}  // namespace
