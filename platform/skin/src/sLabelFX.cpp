/*
 * Shows a label in the skin's text colour with a drop shadow, and turns a left press and release
 * on it into clicked. ApplySkin may be called repeatedly with different skins; null takes the
 * skin's look off again.
 */
#include "skin/sLabelFX.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>

#include "skin/Skin.h"

TsLabelFX::TsLabelFX(QWidget* parent) : QLabel(parent) {}

void TsLabelFX::ApplySkin(const skin::Skin* skin) {
  if (!skin) {
    // A label that was never skinned keeps whatever palette and effect it has.
    if (skinned_) {
      setGraphicsEffect(nullptr);
      setPalette(QPalette());
      skinned_ = false;
    }
    return;
  }
  QPalette p = palette();
  const QColor text = skin->Color("LABEL", "FXFontColor", skin->Color("LABEL", "FontColor"));
  if (text.isValid()) {
    p.setColor(QPalette::Active, QPalette::WindowText, text);
    p.setColor(QPalette::Inactive, QPalette::WindowText, text);
  }
  setPalette(p);
  // Applying a skin again leaves one shadow, because setGraphicsEffect deletes the effect it
  // replaces.
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(skin->Color("LABEL", "ShadowColor", QColor(0, 0, 0, 90)));
  const int offset = skin->Number("LABEL", "ShadowOffset", 1);
  shadow->setOffset(offset, offset);
  shadow->setBlurRadius(skin->Number("LABEL", "ShadowBlur", 2));
  setGraphicsEffect(shadow);
  skinned_ = true;
}

void TsLabelFX::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void TsLabelFX::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the label before letting go cancels the click.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}
