#include "skin/sSkinManager.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QStyleFactory>

#include "skin/SkinStyle.h"
#include "skin/sSkinProvider.h"

namespace {

QPointer<TsSkinManager> defaultManager;
bool anyManager = false;

// What the program looked like before the skin took over, put back when the
// default manager goes.
struct Unskinned {
  QString styleName;
  QPalette palette;
};
std::optional<Unskinned> unskinned;

void Uninstall() {
  if (!unskinned || !qApp) return;
  QApplication::setStyle(QStyleFactory::create(unskinned->styleName));
  QApplication::setPalette(unskinned->palette);
  unskinned.reset();
  TsSkinProvider::SkinChanged();
}

}  // namespace

TsSkinManager::TsSkinManager(QWidget* parent) : QWidget(parent) {
  hide();
  if (!anyManager) {
    anyManager = true;
    defaultManager = this;
  }
}

TsSkinManager::~TsSkinManager() {
  if (defaultManager != this) return;
  anyManager = false;
  if (!qApp) return;
  qApp->removeEventFilter(this);
  // The manager usually goes with its window, which is half destroyed by
  // now; the style changes for every widget, so the system look comes back
  // once that is over, unless a new default manager has come meanwhile.
  QMetaObject::invokeMethod(
      qApp, [] {
        if (!defaultManager) Uninstall();
      },
      Qt::QueuedConnection);
}

TsSkinManager* TsSkinManager::DefaultManager() { return defaultManager; }

void TsSkinManager::setSkinName(const QString& name) {
  skinName_ = name;
  Reload();
}

void TsSkinManager::setSkinDirectory(const QString& dir) {
  skinDirectory_ = dir;
  if (!skinName_.isEmpty()) Reload();
}

void TsSkinManager::setThirdButtons(const QString& classes) {
  thirdButtons_ = classes;
  Install();
}

void TsSkinManager::setIcoLineSkin(const QString& section) {
  icoLineSkin_ = section;
  Install();
}

QString TsSkinManager::SkinInfo() const {
  return found_.skin ? found_.skin->Version() : QStringLiteral("N/A");
}

void TsSkinManager::Reload() {
  found_ = skinName_.isEmpty() ? skin::FoundSkin{}
                               : skin::LookUpSkin(skin::SkinFolderFor(skinDirectory_), skinName_);
  Install();
}

void TsSkinManager::Install() {
  if (defaultManager != this || !qApp) return;
  if (!found_.skin) {
    qApp->removeEventFilter(this);
    return Uninstall();
  }
  const QStringList classes =
      thirdButtons_.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
  const bool buttons = classes.contains(QStringLiteral("TButton"), Qt::CaseInsensitive);
  if (!unskinned) {
    unskinned = Unskinned{QApplication::style()->name(), QApplication::palette()};
    if (qobject_cast<skin::SkinStyle*>(QApplication::style())) unskinned->styleName = QStringLiteral("Fusion");
  }
  auto* style = new skin::SkinStyle(found_.skin, buttons, icoLineSkin_);
  QApplication::setStyle(style);
  QApplication::setPalette(style->standardPalette());
  // Message boxes widen themselves to fit their caption in this font.
  QApplication::setFont(found_.skin->Font("FORM", "CaptionFont", QApplication::font()), "QMdiSubWindowTitleBar");
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
  TsSkinProvider::SkinChanged();
}

bool TsSkinManager::eventFilter(QObject* watched, QEvent* event) {
  // A form or dialog is taken over while it is being built, before its
  // window exists; any other window when it is first shown (Polish), by
  // when a widget made without a parent and put into a window later is no
  // window any more.
  const bool building = event->type() == QEvent::ChildAdded && watched->isWidgetType() &&
                        (qobject_cast<QMainWindow*>(watched) || qobject_cast<QDialog*>(watched));
  if ((building || event->type() == QEvent::Polish) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) &&
        !(w->windowFlags() & Qt::FramelessWindowHint) && !w->property("_skin_taken").toBool() &&
        !qobject_cast<TsSkinProvider*>(w)) {
      w->setProperty("_skin_taken", true);
      TsSkinProvider::AttachAutomatic(w);
    }
  }
  return QWidget::eventFilter(watched, event);
}
