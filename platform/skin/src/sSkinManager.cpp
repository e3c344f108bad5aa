#include "skin/sSkinManager.h"

#include <QApplication>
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
  if (defaultManager == this) {
    Uninstall();
    // A later manager may be the default one again once this one is gone.
    anyManager = false;
  }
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
  if (!found_.skin) return Uninstall();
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
  TsSkinProvider::SkinChanged();
}
