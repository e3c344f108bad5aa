/*
 * Binds buttons and menu items to browse actions and runs those actions. BindActions resolves each
 * "Action" property to an action of the form, and BindAction lends the settings, leaves an
 * ActionLink on the control and connects both ways: a click runs Execute, and the changed signal
 * copies the action's flags to the control. Execute refreshes the enabled flag from the address
 * first, so bound controls follow before the browser is asked.
 */
#include "forms/Actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QUrl>

#include "forms/Exceptions.h"

namespace forms {
namespace {

constexpr char kLinkName[] = "forms_ActionLink";

// Ties a control to its action; a child of the control, so it goes with it.
class ActionLink : public QObject {
 public:
  ActionLink(QObject* client, TBrowseURL* action) : QObject(client), action_(action) {
    setObjectName(QLatin1String(kLinkName));
  }
  TBrowseURL* action() const { return action_; }

 private:
  // Turns null when the action is destroyed before the control.
  QPointer<TBrowseURL> action_;
};

// A widget that the definition (or code) has hidden on purpose; widgets not
// shown yet only because their window is not shown count as visible.
bool ExplicitlyHidden(const QWidget* widget) {
  // Qt also marks widgets hidden that were merely never shown, so the explicit flag has to be set
  // as well.
  return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

}  // namespace

TActionList::TActionList(QWidget* parent) : QWidget(parent) { hide(); }

TBrowseURL::TBrowseURL(QWidget* parent) : QWidget(parent) { hide(); }

void TBrowseURL::setEnabledFlag(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit changed();
}

void TBrowseURL::setVisibleFlag(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  emit changed();
}

void TBrowseURL::Update() { setEnabledFlag(!url_.isEmpty()); }

bool TBrowseURL::Execute() {
  Update();
  if (!enabled_) return false;
  if (BeforeBrowse) BeforeBrowse(this);
  // The address is read after BeforeBrowse returns, so one set in that handler is the one opened.
  QDesktopServices::openUrl(QUrl(url_));  // the result is not examined
  if (AfterBrowse) AfterBrowse(this);
  return true;
}

void BindAction(QAbstractButton* button, TBrowseURL* action) {
  if (button->text().isEmpty()) button->setText(action->Caption());
  if (button->toolTip().isEmpty()) button->setToolTip(action->Hint());
  if (button->isEnabled()) button->setEnabled(action->Enabled());
  // Taken before the hide below; afterwards a button hidden for its action's sake would look
  // hidden on purpose and would not reappear with the action.
  const bool followsVisible = !ExplicitlyHidden(button);
  if (followsVisible && !action->Visible()) button->hide();
  new ActionLink(button, action);
  QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->Execute(); });
  QObject::connect(action, &TBrowseURL::changed, button, [button, action, followsVisible] {
    button->setEnabled(action->Enabled());
    if (followsVisible) button->setVisible(action->Visible());
  });
}

void BindAction(QAction* item, TBrowseURL* action) {
  // A menu item's hint is its status tip (its tool tip falls back on its text).
  if (item->text().isEmpty()) item->setText(action->Caption());
  if (item->statusTip().isEmpty()) item->setStatusTip(action->Hint());
  if (item->isEnabled()) item->setEnabled(action->Enabled());
  if (item->isVisible()) item->setVisible(action->Visible());
  new ActionLink(item, action);
  QObject::connect(item, &QAction::triggered, action, [action] { action->Execute(); });
  QObject::connect(action, &TBrowseURL::changed, item, [item, action] {
    item->setEnabled(action->Enabled());
    item->setVisible(action->Visible());
  });
}

void BindActions(QWidget* form) {
  // The list is complete before the loop starts, so links added while binding are not visited.
  // Call this once per form: a second call would connect each control again, and one click would
  // then run its action twice.
  for (QObject* client : form->findChildren<QObject*>()) {
    const QString name = client->property("Action").toString();
    if (name.isEmpty()) continue;
    auto* action = form->findChild<TBrowseURL*>(name);
    if (!action) throw Exception("Invalid property value: Action " + name.toStdString());
    if (auto* button = qobject_cast<QAbstractButton*>(client)) {
      BindAction(button, action);
    } else if (auto* item = qobject_cast<QAction*>(client)) {
      BindAction(item, action);
    } else {
      throw Exception("Invalid property value: Action " + name.toStdString());
    }
  }
}

TBrowseURL* BoundAction(const QObject* item) {
  // ActionLink has no Q_OBJECT, so it is found by name, and the cast relies on no other direct
  // child bearing that name.
  const auto* link = item->findChild<QObject*>(QLatin1String(kLinkName), Qt::FindDirectChildrenOnly);
  return link ? static_cast<const ActionLink*>(link)->action() : nullptr;
}

}  // namespace forms
