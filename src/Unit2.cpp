/*
 * Edits the contacts file as free text: showing the window reloads it, and saving writes it and
 * refills the main window's recipient list.
 */
#include "Unit2.h"

#include "Contacts.h"
#include "Unit1.h"
#include "forms/Controls.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* Owner) : forms::TForm(Owner) {
  setupUi(this);
  Loaded();
  forms::OnEvent(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  forms::OnEvent(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
}

void TForm2::FormShow(QObject*) {
  forms::AnsiString text;
  for (const forms::AnsiString& contact : LoadContacts()) {
    text += contact;
    text += "\r\n";
  }
  forms::SetMemoText(*Memo1, text);
}

void TForm2::Button1Click(QObject*) {
  const forms::AnsiString text = forms::MemoText(*Memo1);
  // Throws when the save fails, so the list stays unchanged and the window stays open.
  SaveContacts(text);
  forms::SetComboItems(*Form1->ComboBox1, SplitContactLines(text));
  hide();
}

void TForm2::Button2Click(QObject*) { hide(); }
