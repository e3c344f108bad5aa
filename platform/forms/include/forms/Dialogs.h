#pragma once
// The class library's message boxes. Every box of the program goes through
// MessageDlg, so that tests can watch (and close) each one.
#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

namespace forms {

enum class BoxKind {
  Outcome,  // no icon, centred on the screen
  Error,    // the error icon, centred on the monitor of the active window
};

// Shows a modal box with the application title as its caption, `text`, and
// one "OK" button that is both the default and the escape button; returns
// when the user has closed it.
void MessageDlg(const QString& text, BoxKind kind);

// ShowMessage of the outcome box.
void ShowMessage(const QString& text);

// The default error box for an error that escaped an event handler.
void ShowException(const std::exception& error);

// Called once for every box, inside the box's own event loop right after it
// has been shown. A test records the box and closes it from here.
using BoxObserver = std::function<void(QMessageBox& box)>;
void SetBoxObserver(BoxObserver observer);

}  // namespace forms
