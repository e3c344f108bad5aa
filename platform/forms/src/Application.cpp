#include "forms/Application.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcutEvent>
#include <QShowEvent>
#include <exception>

#include "forms/Actions.h"
#include "forms/AnsiString.h"
#include "forms/AppRules.h"
#include "forms/Dialogs.h"
#include "forms/Menus.h"

namespace forms {

TApplication* Application = nullptr;

void Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Application = this;
  const QByteArray path = QFile::encodeName(applicationFilePath());
  title_ = QString::fromStdU16String(AnsiToUnicode(ApplicationTitleFromPath(path.toStdString())));
  // The program's icon, when the program carries one.
  if (QFile::exists(QStringLiteral(":/MAINICON"))) setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
  // Only the main window's close ends the program.
  setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  DestroyForms();
  if (Application == this) Application = nullptr;
}

void TApplication::Adopt(TForm* form) {
  forms_.push_back(form);
  // An error in the create handler leaves the window created.
  Guarded([form] { form->DoCreate(); });
}

void TApplication::Run() {
  if (TForm* main = MainForm()) main->show();
  running_ = true;
  exec();
  running_ = false;
  DestroyForms();
}

void TApplication::DestroyForms() {
  for (TForm* form : forms_) form->hide();
  while (!forms_.empty()) {
    delete forms_.back();
    forms_.pop_back();
  }
}

// Ends the message loop; outside it (windows driven by a test) there is no
// loop to end.
void TApplication::Terminate() {
  if (running_) quit();
}

TForm::TForm(QWidget* parent) : QMainWindow(parent) {}

void TForm::Loaded() {
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->property("AutoSize").toBool()) label->resize(label->sizeHint());
  }
  BindActions(this);
  // menuBar() would make a bar for a window that has none.
  if (auto* bar = qobject_cast<QMenuBar*>(menuWidget())) SetupMainMenu(bar);
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  // Alt with a button's access letter clicks the button there and then, and
  // leaves the focus where it is.
  if (event->type() == QEvent::Shortcut) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
      button->click();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;
  if (!shown_) {
    shown_ = true;
    if (property("Position").toString() == QLatin1String("poDesktopCenter")) {
      // The desktop spans all monitors; each quotient truncates toward zero.
      const QRect desktop = screen()->virtualGeometry();
      move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }
    if (!focusWidget()) {
      for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
          w->setFocus(Qt::TabFocusReason);
          break;
        }
      }
    }
  }
  Guarded([this] { DoShow(); });
}

void TForm::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // A letter typed while a button has the focus works as Alt with that
  // letter: the button whose access letter it is gets clicked.
  const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (modifiers == Qt::NoModifier && qobject_cast<QAbstractButton*>(focusWidget()) && !event->text().isEmpty()) {
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
      if (button->window() == this && button->isVisible() && button->isEnabled() &&
          QKeySequence::mnemonic(button->text()) == wanted) {
        button->click();
        return;
      }
    }
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace forms
