/*
 * Draws the application's widgets in the colours and images of one Skin, on top of Qt's Fusion
 * style. The constructor derives the general palette and the button strip from the skin; polish
 * then gives windows, labels, edit fields and menus their own colours, and unpolish takes them
 * back. At paint time the draw methods look up further settings by section and key, and an element
 * without a skinned form goes on to QProxyStyle. Sizing and drawing of menu entries share
 * IcoLineWidth and fixed paddings, so the two must be changed together.
 */
#include "skin/SkinStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include "skin/sLabelFX.h"

namespace skin {
namespace {

// The base style under the skin: the same on every desktop.
QStyle* BaseStyle() { return QStyleFactory::create(QStringLiteral("Fusion")); }

// A top-level window drawn as a dialog: the library's own dialogs (message
// boxes and the like); the program's windows are forms.
bool IsStandardDialog(const QWidget* w) {
  // Tells Qt's own classes by the first letter of the class name: "QMessageBox" counts, a program
  // class "OptionsDialog" does not. A dialog subclass without Q_OBJECT reports the name of its Qt
  // base and so counts as well. A null widget gives false.
  return qobject_cast<const QDialog*>(w) && w->metaObject()->className()[0] == 'Q';
}

// Picks the skin section by the kind of widget. The line edit of an editable combo box has the
// combo box as its parent and so gets "COMBOBOX"; any other widget, null included, falls to
// "EDIT".
const char* EditSectionOf(const QWidget* w) {
  if (qobject_cast<const QAbstractScrollArea*>(w)) return "MEMO";
  if (qobject_cast<const QComboBox*>(w) || (w && qobject_cast<const QComboBox*>(w->parentWidget())))
    return "COMBOBOX";
  return "EDIT";
}

// Marks the widgets whose palette polish has set, so that unpolish resets those and leaves the
// rest alone.
constexpr char kPolishedPalette[] = "_skin_palette";

}  // namespace

// The proxy style takes ownership of the base style. The icon column's section name is kept as
// Latin-1 bytes because the skin's getters take plain C strings.
SkinStyle::SkinStyle(std::shared_ptr<const Skin> skin, bool skinButtons, QString icoLineSection)
    : QProxyStyle(BaseStyle()), skin_(std::move(skin)), skinButtons_(skinButtons),
      icoLine_(icoLineSection.trimmed().toLatin1()) {
  // Reads the member, since the parameter has been moved from. The skin must not be null: it is
  // used here and in the draw methods without a check.
  const Skin& s = *skin_;
  QPalette p = baseStyle()->standardPalette();
  // An absent setting gives an invalid colour, and the role then keeps the Fusion value.
  const auto set = [&p](QPalette::ColorRole role, const QColor& c) {
    if (c.isValid()) p.setColor(role, c);
  };
  set(QPalette::Window, s.Color("FORM", "Color"));
  set(QPalette::WindowText, s.Color("FORM", "FontColor"));
  set(QPalette::Base, s.Color("EDIT", "Color"));
  set(QPalette::AlternateBase, s.Color("EDIT", "Color"));
  set(QPalette::Text, s.Color("EDIT", "FontColor"));
  set(QPalette::Highlight, s.Color("EDIT", "SelectionColor"));
  set(QPalette::HighlightedText, s.Color("EDIT", "SelectionFontColor"));
  set(QPalette::Button, s.Color("FORM", "Color"));
  set(QPalette::ButtonText, s.Color("BUTTON", "FontColor"));
  set(QPalette::ToolTipBase, s.Color("MENU", "Color"));
  set(QPalette::ToolTipText, s.Color("MENU", "FontColor"));
  // setColor without a group writes the active, inactive and disabled colours alike, so the
  // disabled ones must come after the calls above or they would be overwritten.
  const QColor disabled = s.Color("BUTTON", "DisabledFontColor");
  if (disabled.isValid()) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(QPalette::Disabled, role, disabled);
  }
  palette_ = p;

  const QImage states = s.Image("BUTTON", "Image");
  // The strip holds its button states side by side, each StateWidth wide: 120 pixels at 30 make
  // four. Without the setting the whole image is one state. A width of 0 leaves buttonStates_
  // null, which keeps DrawButtonPanel from dividing by zero.
  buttonStateWidth_ = s.Number("BUTTON", "StateWidth", states.width());
  if (!states.isNull() && buttonStateWidth_ > 0) buttonStates_ = QPixmap::fromImage(states);
}

QPalette SkinStyle::WindowPalette(const char* section) const {
  QPalette p = palette_;
  const QColor ground = skin_->Color(section, "Color");
  const QColor text = skin_->Color(section, "FontColor");
  if (ground.isValid()) p.setColor(QPalette::Window, ground);
  // Only the active and inactive groups change, so disabled text keeps the colour from palette_.
  if (text.isValid()) p.setColor(QPalette::Active, QPalette::WindowText, text);
  if (text.isValid()) p.setColor(QPalette::Inactive, QPalette::WindowText, text);
  const QImage image = skin_->Image(section, "Image");
  if (!image.isNull()) {
    // A ground image replaces the plain colour in each group; as a brush it is tiled over a window
    // larger than itself.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setBrush(group, QPalette::Window, QBrush(image));
  }
  return p;
}

void SkinStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  std::optional<QPalette> palette;
  // The first matching branch decides. Menus and the drop-down of a combo box are top-level
  // windows too, but must not get a form's ground; the drop-down's class is private to Qt, so it
  // is known only by name. TsLabelFX has to come before QLabel, from which it derives.
  if (widget->isWindow() && !qobject_cast<QMenu*>(widget) && !widget->inherits("QComboBoxPrivateContainer")) {
    palette = WindowPalette(IsStandardDialog(widget) ? "DIALOG" : "FORM");
  } else if (auto* fx = qobject_cast<TsLabelFX*>(widget)) {
    fx->ApplySkin(skin_.get());
  } else if (qobject_cast<QLabel*>(widget)) {
    const QColor text = skin_->Color("LABEL", "FontColor");
    if (text.isValid()) {
      palette = widget->palette();
      palette->setColor(QPalette::Active, QPalette::WindowText, text);
      palette->setColor(QPalette::Inactive, QPalette::WindowText, text);
    }
  } else if (qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QComboBox*>(widget)) {
    const char* section = EditSectionOf(widget);
    palette = widget->palette();
    const QColor ground = skin_->Color(section, "Color");
    const QColor text = skin_->Color(section, "FontColor");
    if (ground.isValid()) palette->setColor(QPalette::Base, ground);
    if (text.isValid()) palette->setColor(QPalette::Text, text);
  } else if (qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) {
    palette = widget->palette();
    const QColor text = skin_->Color("MENU", "FontColor");
    const QColor off = skin_->Color("MENU", "DisabledFontColor");
    if (text.isValid()) {
      palette->setColor(QPalette::Active, QPalette::ButtonText, text);
      palette->setColor(QPalette::Inactive, QPalette::ButtonText, text);
      palette->setColor(QPalette::Active, QPalette::WindowText, text);
      palette->setColor(QPalette::Inactive, QPalette::WindowText, text);
    }
    if (off.isValid()) {
      palette->setColor(QPalette::Disabled, QPalette::ButtonText, off);
      palette->setColor(QPalette::Disabled, QPalette::WindowText, off);
    }
  }
  if (palette) {
    // Starting from the widget's present palette, or from WindowPalette for a window, keeps the
    // roles that the skin does not name.
    widget->setPalette(*palette);
    widget->setProperty(kPolishedPalette, true);
  }
  // Has Qt repaint the button when the pointer enters or leaves, which the hot state in
  // DrawButtonPanel depends on.
  if (qobject_cast<QPushButton*>(widget)) widget->setAttribute(Qt::WA_Hover);
}

void SkinStyle::unpolish(QWidget* widget) {
  if (auto* fx = qobject_cast<TsLabelFX*>(widget)) fx->ApplySkin(nullptr);
  if (widget->property(kPolishedPalette).toBool()) {
    widget->setProperty(kPolishedPalette, QVariant());
    // An empty palette removes the widget's own colours, so it inherits from its parent or the
    // application again.
    widget->setPalette(QPalette());
  }
  QProxyStyle::unpolish(widget);
}

// A null widget gives false, so painting without one goes to the base style. True also means that
// buttonStates_ is present and its state width above 0, as DrawButtonPanel requires.
bool SkinStyle::SkinsButton(const QWidget* widget) const {
  return skinButtons_ && !buttonStates_.isNull() && qobject_cast<const QPushButton*>(widget);
}

void SkinStyle::DrawButtonPanel(const QStyleOption* option, QPainter* painter) const {
  const bool enabled = option->state & State_Enabled;
  const bool down = option->state & (State_Sunken | State_On);
  const bool hot = option->state & State_MouseOver;
  const int frames = buttonStates_.width() / buttonStateWidth_;
  // States stand in the order normal, hot, down, disabled; disabled wins over down, and down over
  // hot. A shorter strip falls back to the normal state: 90 pixels at 30 give three frames, so a
  // disabled button asks for 3 and gets 0, while a pressed one uses 2 and starts at x = 60.
  int index = !enabled ? 3 : down ? 2 : hot ? 1 : 0;
  if (index >= frames) index = 0;
  const int m = skin_->Number("BUTTON", "SliceMargin", 4);
  const QRect source(index * buttonStateWidth_, 0, buttonStateWidth_, buttonStates_.height());
  const QMargins margins(m, m, m, m);
  // Cuts the state into nine pieces: corners of m by m pixels keep their size, edges and middle
  // are stretched. With a margin of 4, a 30-pixel state has 22 pixels that stretch across.
  qDrawBorderPixmap(painter, option->rect, margins, buttonStates_, source, margins,
                    QTileRules(Qt::StretchTile, Qt::StretchTile));
  if (option->state & State_HasFocus) {
    const QColor focus = skin_->Color("BUTTON", "FocusColor", option->palette.color(QPalette::Highlight));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(focus, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // Half-pixel offsets put the one-pixel pen on whole pixels in spite of antialiasing: on an
    // 80-pixel button the ring runs from 3.5 to 76.5, three pixels inside each edge.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(3.5, 3.5, -3.5, -3.5), 2, 2);
    painter->restore();
  }
}

void SkinStyle::DrawEditFrame(const char* section, const QRect& rect, bool focused, QPainter* painter) const {
  // The focus colour falls back to the ordinary border colour; if the skin has neither, no frame
  // is drawn.
  const QColor border = skin_->Color(section, focused ? "FocusBorderColor" : "BorderColor",
                                     skin_->Color(section, "BorderColor"));
  if (!border.isValid()) return;
  painter->save();
  painter->setPen(border);
  painter->setBrush(Qt::NoBrush);
  // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
  // rectangle is shrunk to stay inside.
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

// Gives 0 when no section is set or the skin lacks it, and 22 when the section names no width. At
// 0 DrawMenuItem paints neither icons nor ticks, since both live in the column.
int SkinStyle::IcoLineWidth() const {
  return icoLine_.isEmpty() || !skin_->HasSection(icoLine_.constData()) ? 0
                                                                         : skin_->Number(icoLine_.constData(), "Width", 22);
}

void SkinStyle::DrawMenuBarArea(const QRect& rect, QPainter* painter) const {
  const QColor top = skin_->Color("MENU", "BarColor");
  if (!top.isValid()) return;
  QLinearGradient g(rect.topLeft(), rect.bottomLeft());
  g.setColorAt(0, top);
  // Without a second colour both ends are equal and the bar is plain. The gradient spans the
  // rectangle passed in, so a caller painting part of the bar must still pass its full height.
  g.setColorAt(1, skin_->Color("MENU", "BarColor2", top));
  painter->fillRect(rect, g);
}

// Paints from back to front: ground, icon column, highlight, icon or tick, then text and arrow.
// The highlight runs across the column, so it must come before the icon or tick. A separator
// returns early, after the column, so that the column runs through the menu unbroken.
void SkinStyle::DrawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const {
  const QRect r = item->rect;
  const QColor ground = skin_->Color("MENU", "Color", item->palette.color(QPalette::Window));
  painter->fillRect(r, ground);
  const int column = IcoLineWidth();
  if (column > 0) {
    const char* s = icoLine_.constData();
    const QRect line(r.left(), r.top(), column, r.height());
    QLinearGradient g(line.topLeft(), line.topRight());
    const QColor c = skin_->Color(s, "Color", ground);
    g.setColorAt(0, c);
    g.setColorAt(1, skin_->Color(s, "Color2", c));
    painter->fillRect(line, g);
    const QColor edge = skin_->Color(s, "BorderColor");
    if (edge.isValid()) painter->fillRect(QRect(line.right(), r.top(), 1, r.height()), edge);
  }
  const int textLeft = r.left() + column + 8;
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    const QColor edge = skin_->Color("MENU", "BorderColor", item->palette.color(QPalette::Mid));
    painter->fillRect(QRect(textLeft - 2, r.center().y(), r.right() - textLeft - 2, 1), edge);
    return;
  }
  const bool enabled = item->state & State_Enabled;
  const bool selected = enabled && (item->state & State_Selected);
  if (selected) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(skin_->Color("MENU", "HotBorderColor", item->palette.color(QPalette::Highlight)));
    painter->setBrush(skin_->Color("MENU", "HotColor", item->palette.color(QPalette::Highlight)));
    painter->drawRoundedRect(QRectF(r).adjusted(2.5, 1.5, -2.5, -1.5), 3, 3);
    painter->restore();
  }
  const QColor text = !enabled ? skin_->Color("MENU", "DisabledFontColor", item->palette.color(QPalette::Disabled, QPalette::WindowText))
                      : selected ? skin_->Color("MENU", "HotFontColor", item->palette.color(QPalette::WindowText))
                                 : skin_->Color("MENU", "FontColor", item->palette.color(QPalette::WindowText));
  if (column > 0) {
    const QRect mark(r.left(), r.top(), column, r.height());
    // An icon wins over the tick: a checked entry with an icon shows the icon alone.
    if (!item->icon.isNull()) {
      const int side = pixelMetric(PM_SmallIconSize, item, widget);
      // QRect::center rounds down, and the added 1 makes up for it: in a column of 22 the centre
      // is 10, so a 16-pixel icon starts at 10 - 8 + 1 = 3 and leaves three pixels on either side.
      item->icon.paint(painter, QRect(mark.center().x() - side / 2 + 1, mark.center().y() - side / 2 + 1, side, side));
    } else if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(text, 1.6));
      const QPointF c = QRectF(mark).center();
      painter->drawPolyline(QPolygonF{c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)});
      painter->restore();
    }
  }
  painter->save();
  painter->setPen(text);
  painter->setFont(item->font);
  QString label = item->text;
  QString shortcut;
  // Qt puts the shortcut behind a tab in the entry's text: "Open\tCtrl+O" becomes the label "Open"
  // and the shortcut "Ctrl+O". The shortcut is later drawn at the right without mnemonic handling,
  // so an "&" in it stays visible.
  if (const int tab = label.indexOf(QLatin1Char('\t')); tab >= 0) {
    shortcut = label.mid(tab + 1);
    label.truncate(tab);
  }
  const QRect textRect(textLeft, r.top(), r.right() - textLeft - 16, r.height());
  painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextSingleLine, label);
  if (!shortcut.isEmpty())
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shortcut);
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    // The arrow lies between 11 and 7 pixels from the right edge, clear of the text, which ends 17
    // pixels from it.
    const int cx = r.right() - 9, cy = r.center().y();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(text);
    painter->setPen(Qt::NoPen);
    painter->drawPolygon(QPolygonF{QPointF(cx - 2, cy - 4), QPointF(cx + 2, cy), QPointF(cx - 2, cy + 4)});
  }
  painter->restore();
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  // A skinned element returns from its case; a break hands the element to the base style below.
  switch (element) {
    case PE_PanelButtonCommand:
      if (SkinsButton(widget)) return DrawButtonPanel(option, painter);
      break;
    case PE_FrameFocusRect:
      if (SkinsButton(widget)) return;  // the panel draws the focus itself
      break;
    case PE_PanelLineEdit:
      // An edit without a frame has a line width of 0 and goes to the base style. So does the line
      // edit inside a combo box, since the frame belongs to the combo box as a whole.
      if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0 &&
                                                                                 !qobject_cast<const QComboBox*>(widget ? widget->parentWidget() : nullptr)) {
        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
        return DrawEditFrame(EditSectionOf(widget), option->rect, option->state & State_HasFocus, painter);
      }
      break;
    case PE_FrameLineEdit:
      return DrawEditFrame(EditSectionOf(widget), option->rect, option->state & State_HasFocus, painter);
    case PE_PanelMenuBar:
      return DrawMenuBarArea(option->rect, painter);
    case PE_PanelMenu:
      painter->fillRect(option->rect, skin_->Color("MENU", "Color", option->palette.color(QPalette::Window)));
      return;
    case PE_FrameMenu: {
      const QColor edge = skin_->Color("MENU", "BorderColor");
      if (!edge.isValid()) break;
      painter->save();
      painter->setPen(edge);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
      return;
    }
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  switch (element) {
    case CE_PushButtonLabel:
      if (SkinsButton(widget)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
          // The option is const, so the hot text colour goes into a copy, from which the base
          // style draws text and icon.
          QStyleOptionButton copy(*button);
          const QColor hot = skin_->Color("BUTTON", "HotFontColor");
          if ((option->state & State_MouseOver) && (option->state & State_Enabled) && hot.isValid())
            copy.palette.setColor(QPalette::ButtonText, hot);
          return QProxyStyle::drawControl(element, &copy, painter, widget);
        }
      }
      break;
    case CE_ShapedFrame:
      if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
          frame && qobject_cast<const QAbstractScrollArea*>(widget) && frame->frameShape == QFrame::StyledPanel) {
        // The widget is not null here, because the cast in the condition has succeeded.
        return DrawEditFrame("MEMO", option->rect, widget->hasFocus(), painter);
      }
      break;
    case CE_MenuBarEmptyArea:
      return DrawMenuBarArea(option->rect, painter);
    case CE_MenuBarItem:
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        const QRect bar = widget ? widget->rect() : option->rect;
        painter->save();
        painter->setClipRect(option->rect);
        // Repaints the entry's strip of the bar with the gradient over the whole bar height, so
        // that it joins the empty area without a step: for an entry of 17 pixels in a bar of 19
        // the gradient still spans 19. The clip keeps the fill inside the entry.
        DrawMenuBarArea(QRect(option->rect.left(), bar.top(), option->rect.width(), bar.height()), painter);
        painter->restore();
        const bool hot = (item->state & State_Enabled) && (item->state & (State_Selected | State_Sunken));
        if (hot) {
          painter->save();
          painter->setRenderHint(QPainter::Antialiasing);
          painter->setPen(skin_->Color("MENU", "HotBorderColor", item->palette.color(QPalette::Highlight)));
          painter->setBrush(skin_->Color("MENU", "HotColor", item->palette.color(QPalette::Highlight)));
          painter->drawRoundedRect(QRectF(item->rect).adjusted(0.5, 1.5, -0.5, -1.5), 3, 3);
          painter->restore();
        }
        const QColor text = !(item->state & State_Enabled)
                                ? skin_->Color("MENU", "DisabledFontColor", item->palette.color(QPalette::Disabled, QPalette::WindowText))
                            : hot ? skin_->Color("MENU", "HotFontColor", item->palette.color(QPalette::WindowText))
                                  : skin_->Color("MENU", "FontColor", item->palette.color(QPalette::WindowText));
        painter->save();
        painter->setPen(text);
        painter->drawText(item->rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
        painter->restore();
        return;
      }
      break;
    case CE_MenuItem:
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
        return DrawMenuItem(item, painter, widget);
      break;
    case CE_MenuEmptyArea:
      painter->fillRect(option->rect, skin_->Color("MENU", "Color", option->palette.color(QPalette::Window)));
      return;
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  // This path depends on the button strip alone, not on skinButtons_, so combo boxes get a skinned
  // arrow even when push buttons are left to the base style.
  if (control != CC_ComboBox || !combo || !combo->frame || buttonStates_.isNull())
    return QProxyStyle::drawComplexControl(control, option, painter, widget);
  // An edit frame with a skinned button for the drop-down arrow.
  const bool focused = option->state & State_HasFocus;
  painter->fillRect(option->rect.adjusted(1, 1, -1, -1), option->palette.brush(QPalette::Base));
  DrawEditFrame("COMBOBOX", option->rect, focused, painter);
  const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
  QStyleOption button(*option);
  button.rect = arrow.adjusted(0, 1, -1, -1);
  // The edit frame already shows the focus; left in, this flag would add the dotted ring around
  // the arrow.
  button.state &= ~State_HasFocus;
  // The arrow looks pressed only while it is the active part, not when another part of the combo
  // box is.
  if (!(combo->activeSubControls & SC_ComboBoxArrow)) button.state &= ~State_Sunken;
  DrawButtonPanel(&button, painter);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(skin_->Color("BUTTON", "FontColor", option->palette.color(QPalette::ButtonText)));
  const QPointF c = QRectF(button.rect).center();
  painter->drawPolygon(QPolygonF{c + QPointF(-3.5, -1.5), c + QPointF(3.5, -1.5), c + QPointF(0, 2.5)});
  painter->restore();
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
  if (type == CT_MenuItem) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
      if (item->menuItemType == QStyleOptionMenuItem::Separator) return {size.width(), 7};
      const int tab = item->text.contains(QLatin1Char('\t')) ? item->reservedShortcutWidth + 20 : 0;
      // Mirrors the layout of DrawMenuItem. With a column of 22 and a text of 100, no shortcut,
      // the width is 22 + 8 + 100 + 28 = 158; drawing then has 157 - 30 - 16 = 111 pixels for the
      // text. A text height of 16 gives 24.
      return {IcoLineWidth() + 8 + size.width() + tab + 28, qMax(22, size.height() + 8)};
    }
  }
  // A bar entry as on the classic desktop: the bar with its margins is 19
  // pixels high at the window font's 8 points.
  if (type == CT_MenuBarItem) return {size.width() + 12, qMax(size.height() + 4, 17)};
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

// The menu's panel width of 1 leaves room for the outline drawn for PE_FrameMenu. The bar's
// vertical margin of 1 adds a pixel above and below the 17 that sizeFromContents gives an entry at
// least.
int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin: return 1;
    case PM_MenuVMargin: return 2;
    case PM_MenuBarPanelWidth: return 0;
    case PM_MenuBarVMargin: return 1;
    case PM_MenuBarHMargin: return 0;
    case PM_MenuBarItemSpacing: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
  // Access letters are always shown underlined in skinned menus and buttons.
  if (hint == SH_UnderlineShortcut) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// Works only while SkinStyle itself is the application's style; any other style gives null. The
// shared pointer keeps the skin alive for the caller even if the style is replaced meanwhile.
std::shared_ptr<const Skin> ActiveSkin() {
  const auto* style = qobject_cast<const SkinStyle*>(QApplication::style());
  return style ? style->SkinData() : nullptr;
}

}  // namespace skin
