#pragma once
// The effects label: text with a shadow in the skin's colours. A press and a
// release inside the label make one click.
#include <QLabel>

namespace skin {
class Skin;
}

class TsLabelFX : public QLabel {
  Q_OBJECT

 public:
  explicit TsLabelFX(QWidget* parent = nullptr);

  // Takes the text and shadow colours of the skin's LABEL section; without a
  // skin the label is drawn plain, in the window's text colour.
  void ApplySkin(const skin::Skin* skin);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
  bool skinned_ = false;
};
