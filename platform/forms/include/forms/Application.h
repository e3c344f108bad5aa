#pragma once
// The application object and the window base class: start-up, the message
// loop, the end of the program, and the default error box around every
// event handler.
#include <QApplication>
#include <QMainWindow>
#include <QObject>
#include <QString>
#include <functional>
#include <new>
#include <vector>

namespace forms {

// Runs one event handler; an error that escapes it goes to the default error
// box, the rest of the handler is skipped and the program goes on.
void Guarded(const std::function<void()>& handler);

// Binds `signal` of `sender` to the form's handler `Form::handler(Sender)`,
// run through Guarded.
template <class Sender, class Signal, class Form>
void OnEvent(Sender* sender, Signal signal, Form* form, void (Form::*handler)(QObject*)) {
  QObject::connect(sender, signal, form, [sender, form, handler] { Guarded([&] { (form->*handler)(sender); }); });
}

// A window of the program. Its definition (a Qt Designer file) holds its
// settings; the derived class handles its events.
class TForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);

 protected:
  // The create handler: run once, after the whole definition is loaded.
  virtual void DoCreate() {}
  // The show handler: run each time the window goes from hidden to shown,
  // before it becomes visible.
  virtual void DoShow() {}

  // Call at the end of the constructor, once the definition is loaded and
  // the handlers are bound: sizes the labels that the definition marks
  // "AutoSize" to their text, binds the controls to the actions that they
  // name, gives the main menu its automatic access letters, and makes the
  // buttons' access letters click at once.
  void Loaded();

  bool eventFilter(QObject* watched, QEvent* event) override;

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class TApplication;
  bool shown_ = false;
};

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Derived once from the executable's file name; the caption of every box.
  QString Title() const { return title_; }

  void Initialize() {}

  // Creates a window of class T, storing it in `ref` before its construction
  // begins (and emptying `ref` again if construction fails), then runs its
  // create handler. The first window created becomes the main window.
  template <class T>
  void CreateForm(T*& ref) {
    void* memory = ::operator new(sizeof(T));
    ref = static_cast<T*>(memory);
    try {
      new (memory) T(nullptr);
    } catch (...) {
      ref = nullptr;
      ::operator delete(memory);
      throw;
    }
    Adopt(ref);
  }

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }

  // Shows the main window centred on the desktop, runs the message loop
  // until the main window is closed, then destroys the windows, the last
  // created first.
  void Run();
  void Terminate();
  // Hides and destroys every window, the last created first.
  void DestroyForms();

 private:
  void Adopt(TForm* form);

  QString title_;
  std::vector<TForm*> forms_;
  bool running_ = false;
};

extern TApplication* Application;

}  // namespace forms
