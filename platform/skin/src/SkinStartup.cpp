/*
 * Gives the application its icon and, on request, shows the components' version text.
 * StartSkinLayer sets the icon first, so that a version box opened afterwards can already carry
 * it.
 */
#include "skin/SkinStartup.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace skin {

QString ComponentsVersionText() { return QStringLiteral("Tolvane skin components, version 1.0"); }

bool AsksForComponentsVersion(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (arguments[i].compare(QLatin1String("/acver"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Without the main resource the smaller sizes are not looked for, and the icon stays null.
  if (!QFile::exists(QStringLiteral(":/MAINICON"))) return icon;
  for (int side : {16, 24, 32, 48, 64}) {
    const QString file = QStringLiteral(":/MAINICON-%1").arg(side);
    if (QFile::exists(file)) icon.addFile(file, QSize(side, side));
  }
  icon.addFile(QStringLiteral(":/MAINICON"));
  return icon;
}

void StartSkinLayer(const QStringList& arguments, const std::function<void(const QString&)>& showMessage) {
  // A null icon is not set, so an application icon given earlier stays in place.
  if (const QIcon icon = ProgramIcon(); !icon.isNull()) QApplication::setWindowIcon(icon);
  if (!AsksForComponentsVersion(arguments)) return;
  if (showMessage) return showMessage(ComponentsVersionText());
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), ComponentsVersionText(),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace skin
