#pragma once
// The application-wide style that draws in a skin: colours for every window,
// the window grounds, push buttons (when the skin manager's button classes
// list "TButton"), edit frames, the menu bar and drop-down menus with their
// icon column. Everything else is drawn by the base style in the skin's
// colours.
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <memory>

#include "skin/Skin.h"

namespace skin {

class SkinStyle : public QProxyStyle {
  Q_OBJECT

 public:
  SkinStyle(std::shared_ptr<const Skin> skin, bool skinButtons, QString icoLineSection);

  const std::shared_ptr<const Skin>& SkinData() const { return skin_; }
  // The palette of windows of the given kind: "FORM" or "DIALOG".
  QPalette WindowPalette(const char* section) const;

  QPalette standardPalette() const override { return palette_; }
  void polish(QPalette& palette) override { palette = palette_; }
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

 private:
  bool SkinsButton(const QWidget* widget) const;
  void DrawButtonPanel(const QStyleOption* option, QPainter* painter) const;
  void DrawEditFrame(const char* section, const QRect& rect, bool focused, QPainter* painter) const;
  void DrawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const;
  void DrawMenuBarArea(const QRect& rect, QPainter* painter) const;
  int IcoLineWidth() const;

  std::shared_ptr<const Skin> skin_;
  bool skinButtons_;
  QByteArray icoLine_;
  QPalette palette_;
  QPixmap buttonStates_;
  int buttonStateWidth_ = 0;
};

// The skin of the application-wide skin style, or null when none is installed.
std::shared_ptr<const Skin> ActiveSkin();

}  // namespace skin
