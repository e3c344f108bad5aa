#pragma once
#include "forms/Application.h"
#include "configured/ui_Unit1.h"  // Unit1.ui with the site host put in

// The main window: recipient, message, send, close and contacts commands.
class TForm1 : public forms::TForm, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* Owner);

  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void FormCreate(QObject* Sender);
  void Button3Click(QObject* Sender);
  void sLabelFX1Click(QObject* Sender);
  void Send1Click(QObject* Sender);
  void Close1Click(QObject* Sender);
  void About2Click(QObject* Sender);

 protected:
  void DoCreate() override { FormCreate(this); }
};

extern TForm1* Form1;
