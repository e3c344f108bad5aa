/*
 * Connects the main window's controls to their handlers and turns a press of the send button into
 * one blocking send, whose status picks the text of a message box. Recipient and message are read
 * from the controls at each press, so no copy is kept between sends. The recipient list comes from
 * the contacts file at creation, and TForm2 refills it after a save.
 */
#include "Unit1.h"

#include <cstdint>

#include "Contacts.h"
#include "NetMessage.h"
#include "Unit2.h"
#include "forms/Controls.h"
#include "forms/Dialogs.h"

// TForm2::Button1Click uses this pointer without a null test, so it must be set before contacts
// can be saved.
TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* Owner) : forms::TForm(Owner) {
  setupUi(this);
  forms::OnEvent(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  forms::OnEvent(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  forms::OnEvent(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  forms::OnEvent(sLabelFX1, &TsLabelFX::clicked, this, &TForm1::sLabelFX1Click);
  forms::OnEvent(Send1, &QAction::triggered, this, &TForm1::Send1Click);
  forms::OnEvent(Close1, &QAction::triggered, this, &TForm1::Close1Click);
  forms::OnEvent(About2, &QAction::triggered, this, &TForm1::About2Click);
  Loaded();
}

void TForm1::Button1Click(QObject*) {
  const forms::AnsiString text = forms::MemoText(*Memo1);
  const forms::AnsiString recipient = forms::ComboText(*ComboBox1);
  const std::int32_t status = SendNetMessage(recipient, text);
  QString outcome;
  switch (status) {
    case 0:
      outcome = QStringLiteral("Message sent!");
      break;
    case 5:
      outcome = QStringLiteral("user does not have access to the requested information.");
      break;
    case 50:
      outcome = QStringLiteral("This network request is not supported.");
      break;
    case 87:
      outcome = QStringLiteral("The specified parameter is invalid.");
      break;
    case 2136:
      outcome = QStringLiteral("A general failure occurred in the network hardware.");
      break;
    case 2273:
      outcome = QStringLiteral("The user name could not be found or the Tolvane Service is Stopped");
      break;
    // A status without a case, such as 126 when the library cannot be loaded, leaves the text
    // empty.
    default:
      break;
  }
  forms::ShowMessage(outcome);
}

// show() does nothing for a window already open, so the other two calls bring a covered one
// forward.
void TForm1::Button2Click(QObject*) {
  Form2->show();
  Form2->raise();
  Form2->activateWindow();
}

void TForm1::FormCreate(QObject*) {
  forms::SetComboItems(*ComboBox1, LoadContacts());
  // An empty or unreadable contacts file gives no items, so the edit text becomes empty.
  const QString first = ComboBox1->count() > 0 ? ComboBox1->itemText(0) : QString();
  if (first != ComboBox1->currentText()) ComboBox1->setEditText(first);
}

void TForm1::Button3Click(QObject*) { close(); }

// The credit label opens the home page through the hidden button that
// carries the home-page action.
void TForm1::sLabelFX1Click(QObject*) { Button4->click(); }

// The menu's send is the button's: one send command for both routes.
void TForm1::Send1Click(QObject*) { Button1->click(); }

void TForm1::Close1Click(QObject*) { close(); }

void TForm1::About2Click(QObject*) { forms::ShowMessage(windowTitle()); }
