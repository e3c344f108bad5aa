#pragma once
#include "forms/Application.h"
#include "ui_Unit1.h"

// The main window: recipient, message, send, close and contacts commands.
class TForm1 : public forms::TForm, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* Owner);

  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void FormCreate(QObject* Sender);
  void Button3Click(QObject* Sender);

 protected:
  void DoCreate() override { FormCreate(this); }
};

extern TForm1* Form1;
