#pragma once
// The action list and its browse actions. Both are components without a face
// that sit in a window definition (hidden widgets, so that Qt Designer can
// hold their settings); buttons and menu items are bound to an action by
// naming it in their dynamic property "Action".
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QAction;

namespace forms {

// Holds the window's actions (its child widgets). It has no handlers of its
// own, and its actions always run.
class TActionList : public QWidget {
  Q_OBJECT

 public:
  explicit TActionList(QWidget* parent = nullptr);
};

// Opens its address in the desktop's default web browser.
class TBrowseURL : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString URL READ URL WRITE setURL)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE setHint)
  Q_PROPERTY(QString Category READ Category WRITE setCategory)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledFlag)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisibleFlag)

 public:
  explicit TBrowseURL(QWidget* parent = nullptr);

  QString URL() const { return url_; }
  void setURL(const QString& url) { url_ = url; }
  // Lent to the bound controls when they are bound (see BindAction).
  QString Caption() const { return caption_; }
  void setCaption(const QString& caption) { caption_ = caption; }
  QString Hint() const { return hint_; }
  void setHint(const QString& hint) { hint_ = hint; }
  // A grouping text, shown nowhere.
  QString Category() const { return category_; }
  void setCategory(const QString& category) { category_ = category; }
  // The action's own flags (not the hidden widget's); bound controls follow.
  // A window definition that stores them marks them stdset="0": uic would
  // otherwise call the widget's own setEnabled and setVisible.
  bool Enabled() const { return enabled_; }
  void setEnabledFlag(bool enabled);
  bool Visible() const { return visible_; }
  void setVisibleFlag(bool visible);

  // Called with the action as sender just before and just after the address
  // is handed to the browser.
  std::function<void(QObject* sender)> BeforeBrowse;
  std::function<void(QObject* sender)> AfterBrowse;

  // Enables the action exactly while its address is not empty.
  void Update();
  // Updates, and when enabled hands the address to the desktop's default
  // browser (whether a browser took it is not examined). Returns whether the
  // action ran.
  bool Execute();

 signals:
  // The enabled or visible flag changed.
  void changed();

 private:
  QString url_, caption_, hint_, category_;
  bool enabled_ = true;
  bool visible_ = true;
};

// Binds a control to an action as the window definition is loaded: the
// action lends only what the control leaves at its default (its caption
// into an empty caption, its hint into an empty hint, its enabled and
// visible flags into an enabled or visible control), and a click of the
// control runs the action. A bound control takes no click handler of its
// own. The control's enabled and visible states follow the action's flags
// from then on.
void BindAction(QAbstractButton* button, TBrowseURL* action);
void BindAction(QAction* item, TBrowseURL* action);

// Binds every button and menu item of `form` whose property "Action" names
// an action of the form. A name that is no action of the form throws
// forms::Exception.
void BindActions(QWidget* form);

// The action that `item` is bound to, if any.
TBrowseURL* BoundAction(const QObject* item);

}  // namespace forms
