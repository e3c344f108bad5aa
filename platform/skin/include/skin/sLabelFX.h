#pragma once
// The effects label: text with a shadow in the skin's colours. A press and a
// release inside the label make one click.
#include <QLabel>

class TsLabelFX : public QLabel {
  Q_OBJECT

 public:
  explicit TsLabelFX(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};
