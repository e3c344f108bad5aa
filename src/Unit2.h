#pragma once
#include "forms/Application.h"
#include "ui_Unit2.h"

// The contacts window: the quick contacts as free text, one per line.
class TForm2 : public forms::TForm, public Ui::TForm2 {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* Owner);

  void FormShow(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);

 protected:
  void DoShow() override { FormShow(this); }
};

extern TForm2* Form2;
