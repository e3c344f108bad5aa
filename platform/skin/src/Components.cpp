/*
 * Hides the manager and provider components on construction and turns a left press and release
 * inside the effects label into one click signal.
 */
#include <QMouseEvent>

#include "skin/sLabelFX.h"
#include "skin/sSkinManager.h"
#include "skin/sSkinProvider.h"

TsSkinManager::TsSkinManager(QWidget* parent) : QWidget(parent) { hide(); }

QString TsSkinManager::SkinInfo() const { return QStringLiteral("N/A"); }

TsSkinProvider::TsSkinProvider(QWidget* parent) : QWidget(parent) { hide(); }

TsLabelFX::TsLabelFX(QWidget* parent) : QLabel(parent) {}

void TsLabelFX::mousePressEvent(QMouseEvent* event) {
  // QWidget sends a double click here as well; the type check keeps its second press from arming
  // another click.
  if (event->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void TsLabelFX::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}
