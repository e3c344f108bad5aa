#include "forms/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <new>

#include "forms/AnsiString.h"
#include "forms/AppRules.h"
#include "forms/Application.h"
#include "forms/Exceptions.h"

namespace forms {
namespace {

BoxObserver& Observer() {
  static BoxObserver observer;
  return observer;
}

class Box : public QMessageBox {
 public:
  Box(const QString& text, BoxKind kind) {
    setWindowTitle(Application ? Application->Title() : QString());
    setText(text);
    setTextFormat(Qt::PlainText);
    setIcon(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
    setWindowModality(Qt::ApplicationModal);
    // The active window is known only now, before the box itself is shown.
    QWidget* active = QApplication::activeWindow();
    screen_ = kind == BoxKind::Error && active ? active->screen() : QGuiApplication::primaryScreen();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    // The button stands centred below the text, whatever the style prefers;
    // set here because a style change resets it.
    if (auto* buttons = findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    if (screen_) {
      const QRect area = screen_->availableGeometry();
      move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    if (Observer()) {
      QTimer::singleShot(0, this, [this] {
        if (Observer()) Observer()(*this);
      });
    }
  }

 private:
  QScreen* screen_ = nullptr;
};

}  // namespace

void MessageDlg(const QString& text, BoxKind kind) {
  // Once the box is closed, the window that was active before is active
  // again, with the focus where it was.
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  {
    Box box(text, kind);
    box.exec();
  }
  if (active) {
    active->activateWindow();
    if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void ShowMessage(const QString& text) { MessageDlg(text, BoxKind::Outcome); }

void ShowException(const std::exception& error) {
  AnsiString message = error.what();
  if (dynamic_cast<const std::bad_alloc*>(&error)) message = EOutOfMemory().Message();
  MessageDlg(QString::fromStdU16String(AnsiToUnicode(ErrorBoxText(message))), BoxKind::Error);
}

void SetBoxObserver(BoxObserver observer) { Observer() = std::move(observer); }

}  // namespace forms
