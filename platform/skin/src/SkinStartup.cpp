#include "skin/SkinStartup.h"

#include <QApplication>
#include <QMessageBox>

#include "SkinResources.h"

namespace skin {

QString ComponentsVersionText() { return QStringLiteral("Tolvane skin components, version 1.0"); }

bool AsksForComponentsVersion(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (arguments[i].compare(QLatin1String("/acver"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QIcon ProgramIcon() {
  InitSkinResources();
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 256})
    icon.addFile(QStringLiteral(":/icons/MAINICON-%1.png").arg(side), QSize(side, side));
  return icon;
}

void StartSkinLayer(const QStringList& arguments) {
  QApplication::setWindowIcon(ProgramIcon());
  if (!AsksForComponentsVersion(arguments)) return;
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), ComponentsVersionText(),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace skin
