/*
 * Assigns access letters to menu entries one level at a time and keeps them current. SetupMainMenu
 * hooks the existing drop-downs, installs a watcher on the bar and runs the bar's letters once.
 * After that, a change to the bar reruns its own level, and a drop-down is redone whenever it is
 * about to open.
 */
#include "forms/Menus.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <vector>

#include "forms/AccessLetters.h"
#include "forms/Actions.h"

namespace forms {
namespace {

void RethinkLevel(const QList<QAction*>& entries) {
  std::vector<MenuEntry> level;
  level.reserve(entries.size());
  for (const QAction* entry : entries) {
    level.push_back({entry->text().toStdU16String(), entry->isVisible(), entry->isSeparator()});
  }
  // Captions are matched to entries by index, so AutoHotkeys must return one for each entry in the
  // same order.
  const auto captions = AutoHotkeys(level);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString caption = QString::fromStdU16String(captions[static_cast<std::size_t>(i)]);
    if (caption != entries[i]->text()) entries[i]->setText(caption);
  }
}

// Re-runs the bar's letters when its entries change; the run itself changes
// captions, which comes back here once and then finds nothing to change.
class BarWatcher : public QObject {
 public:
  explicit BarWatcher(QMenuBar* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == bar_ && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)) {
      if (event->type() == QEvent::ActionAdded) WatchDropDowns(bar_->actions());
      RethinkHotkeys(bar_);
    }
    // False lets the bar still handle the event itself.
    return false;
  }

  static void WatchDropDowns(const QList<QAction*>& entries) {
    for (QAction* entry : entries) {
      QMenu* menu = entry->menu();
      // This runs again whenever an entry is added, so the mark prevents a second connection.
      if (!menu || menu->property("forms_watched").toBool()) continue;
      menu->setProperty("forms_watched", true);
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* item : menu->actions()) {
          // Updates come before the letters, which then see the new captions and visibility.
          if (TBrowseURL* action = BoundAction(item)) action->Update();
        }
        RethinkHotkeys(menu);
      });
      WatchDropDowns(menu->actions());
    }
  }

 private:
  QMenuBar* bar_;
};

}  // namespace

void RethinkHotkeys(QMenuBar* bar) { RethinkLevel(bar->actions()); }
void RethinkHotkeys(QMenu* menu) { RethinkLevel(menu->actions()); }

void SetupMainMenu(QMenuBar* bar) {
  BarWatcher::WatchDropDowns(bar->actions());
  // The bar is the watcher's parent and deletes it.
  new BarWatcher(bar);
  RethinkHotkeys(bar);
}

}  // namespace forms
