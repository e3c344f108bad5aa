/*
 * Draws a skinned frame and caption on a top-level window and handles the mouse on them in place
 * of the system's frame. A provider is a hidden child widget that finds its window through its
 * parent and watches it with an event filter. Update decides whether the frame is drawn and makes
 * room for it in the window's contents margins; painting and hit testing then share the same
 * rectangle methods, so what is seen and what reacts stay together. When a provider moves to
 * another window, Detach first puts back the old one's margins and mouse tracking.
 */
#include "skin/sSkinProvider.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWindow>

#include "skin/SkinStyle.h"

namespace {

// The list is created on first use, so it does not depend on the order in which static objects are
// set up. Constructor and destructor keep it up to date.
QList<QPointer<TsSkinProvider>>& Providers() {
  static QList<QPointer<TsSkinProvider>> providers;
  return providers;
}

constexpr int kIconSide = 16;
// How far along the border, in pixels from a corner, a resize still takes both directions.
constexpr int kCorner = 10;

}  // namespace

TsSkinProvider::TsSkinProvider(QWidget* parent) : QWidget(parent) {
  QWidget::hide();
  Providers().append(this);
  Attach();
}

TsSkinProvider::~TsSkinProvider() {
  // Mostly destroyed with its window, which is half gone by now: the window
  // is left as it is.
  Providers().removeAll(this);
  if (window_) window_->removeEventFilter(this);
}

// Margins and mouse tracking are saved only when drawing starts, so they are put back only while
// drawing_ is set. Clearing window_ lets a following Attach start afresh.
void TsSkinProvider::Detach() {
  if (!window_) return;
  window_->removeEventFilter(this);
  if (drawing_) {
    window_->setContentsMargins(savedMargins_);
    window_->setMouseTracking(savedMouseTracking_);
    delete altF4_;
    altF4_ = nullptr;
  }
  drawing_ = false;
  window_ = nullptr;
}

void TsSkinProvider::setSkinSection(const QString& section) {
  skinSection_ = section;
  Update();
  if (window_) window_->update();
}

// On other platforms Update sees false here and the window keeps its native frame. The prefix test
// also accepts names such as wayland-egl.
bool TsSkinProvider::ClientSideFramesAllowed() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")) ||
         platform == QLatin1String("offscreen");
}

void TsSkinProvider::SkinChanged() {
  for (const auto& provider : Providers())
    if (provider) provider->Update();
}

// Being given a new parent can mean a new window, so the provider looks for it again.
bool TsSkinProvider::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) Attach();
  return QWidget::event(event);
}

void TsSkinProvider::AttachAutomatic(QWidget* window) {
  for (const auto& provider : Providers())
    if (provider && provider->window_ == window) return;
  // Made without a parent so that the constructor finds no window yet. automatic_ has to be set
  // before Attach meets the window, or this provider would count as the window's own and push out
  // automatic ones. The change of parent already runs Attach through event; the call after it then
  // finds the window unchanged and returns.
  auto* provider = new TsSkinProvider;
  provider->automatic_ = true;
  provider->setParent(window);
  provider->Attach();
}

void TsSkinProvider::Attach() {
  QWidget* w = parentWidget() ? parentWidget()->window() : nullptr;
  // Attach is reached from several places for the same window; stopping here keeps the filter and
  // the saved state as they are.
  if (w == window_) return;
  Detach();
  if (w && !automatic_) {
    // The window's own provider takes over from one given automatically.
    for (const auto& other : QList(Providers())) {
      // The loop runs over a copy because the destructor removes the provider from the list.
      // Detach must come before the delete, since the destructor does not restore the margins;
      // otherwise this provider would save margins that already include a frame and add its own on
      // top.
      if (other && other != this && other->automatic_ && other->window_ == w) {
        other->Detach();
        delete other.data();
      }
    }
  }
  window_ = w;
  if (window_) window_->installEventFilter(this);
  Update();
}

int TsSkinProvider::BorderWidth() const {
  const auto skin = skin::ActiveSkin();
  return skin ? skin->Number(skinSection_.toLatin1().constData(), "BorderWidth", 4) : 0;
}

int TsSkinProvider::CaptionHeight() const {
  const auto skin = skin::ActiveSkin();
  return skin ? skin->Number(skinSection_.toLatin1().constData(), "CaptionHeight", 22) : 0;
}

// Brings the window in line with the active skin. It can be called at any time: the switch between
// framed and unframed happens only when the answer changes, while the margins are set afresh on
// each call because another skin or section may have other widths.
void TsSkinProvider::Update() {
  // A window definition builds its parts before it puts them together: the
  // provider may have been made inside a part that was a window of its own.
  if (window_ != (parentWidget() ? parentWidget()->window() : nullptr)) return Attach();
  if (!window_) return;
  const auto skin = skin::ActiveSkin();
  const bool draw = skin && skin->HasSection(skinSection_.toLatin1().constData()) && ClientSideFramesAllowed();
  if (draw != drawing_) {
    // Changing a window flag hides a window, so its visibility is noted first and show is called
    // afterwards.
    const bool wasVisible = window_->isVisible();
    if (draw) {
      savedMargins_ = window_->contentsMargins();
      savedMouseTracking_ = window_->hasMouseTracking();
      // Without tracking, moves arrive only while a button is held, and neither hot buttons nor
      // resize cursors would work.
      window_->setMouseTracking(true);
      if (!altF4_) {
        // The window manager's Alt+F4 does not reach a window that draws
        // its own frame everywhere; close it here too.
        altF4_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), window_.data());
        connect(altF4_, &QShortcut::activated, window_.data(), &QWidget::close);
        altF4_->setContext(Qt::WindowShortcut);
      }
    } else {
      window_->setContentsMargins(savedMargins_);
      window_->setMouseTracking(savedMouseTracking_);
      delete altF4_;
      altF4_ = nullptr;
    }
    window_->setWindowFlag(Qt::FramelessWindowHint, draw);
    drawing_ = draw;
    if (wasVisible) window_->show();
  }
  if (drawing_) {
    const int b = BorderWidth(), c = CaptionHeight();
    // Built on the saved margins, not the current ones, so repeated calls do not add up. With a
    // border of 4, a caption of 22 and no margins of its own, the window gets 4, 26, 4, 4.
    window_->setContentsMargins(savedMargins_ + QMargins(b, b + c, b, b));
    window_->update();
  }
}

// Empty while no frame is drawn; ButtonRect and CaptionTextRect pass that emptiness on, so their
// callers need no check of their own.
QRect TsSkinProvider::CaptionRect() const {
  if (!drawing_ || !window_) return {};
  const int b = BorderWidth();
  return {b, b, window_->width() - 2 * b, CaptionHeight()};
}

bool TsSkinProvider::HasButton(Part button) const {
  if (!window_) return false;
  const Qt::WindowFlags flags = window_->windowFlags();
  if (button == Part::Close) return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
  if (button == Part::Icon) return window_->windowType() != Qt::Dialog;
  if (button != Part::Minimise && button != Part::Maximise) return false;
  const Qt::WindowType hint = button == Part::Minimise ? Qt::WindowMinimizeButtonHint : Qt::WindowMaximizeButtonHint;
  // Without hints of its own a window has every box, a dialog only close.
  if (flags & Qt::CustomizeWindowHint || window_->windowType() == Qt::Dialog) return flags & hint;
  // If none of the three button hints is set, both boxes are there; once one is set, each box
  // needs its own. With only the minimise hint, Minimise is true and Maximise false.
  return !(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)) || (flags & hint);
}

bool TsSkinProvider::Resizable() const {
  // A window of fixed size has equal minimum and maximum sizes.
  return window_ && window_->minimumSize() != window_->maximumSize() && !window_->isMaximized() &&
         !window_->isFullScreen();
}

QRect TsSkinProvider::ButtonRect(Part button) const {
  const QRect caption = CaptionRect();
  if (caption.isEmpty() || !HasButton(button)) return {};
  const int h = caption.height() - 4, w = h + 4;
  int index = 0;
  for (Part right : {Part::Close, Part::Maximise, Part::Minimise}) {
    if (right == button) break;
    if (HasButton(right)) ++index;
  }
  // Buttons are counted from the right, skipping those the window lacks, with a gap of 2 between
  // the first and the rest. In a window 400 wide with border 4 and caption 22, the caption's right
  // is 395 and a button is 22 by 18, so Close starts at 372, Maximise at 348 and Minimise at 326.
  return {caption.right() - 1 - (index + 1) * w - (index > 0 ? 2 : 0), caption.top() + 2, w, h};
}

QRect TsSkinProvider::CaptionTextRect() const {
  const QRect caption = CaptionRect();
  if (caption.isEmpty()) return {};
  const int textLeft = caption.left() + (HasButton(Part::Icon) ? 2 + kIconSide + 4 : 4);
  // The text ends 4 pixels before the leftmost button. With the icon and the three buttons of a
  // 400 wide window, border 4 and caption 22, it runs from 26 to 322, a width of 296.
  int textRight = caption.right() - 2;
  for (Part button : {Part::Minimise, Part::Maximise, Part::Close})
    if (HasButton(button)) textRight = qMin(textRight, ButtonRect(button).left() - 4);
  return {textLeft, caption.top(), textRight - textLeft, caption.height()};
}

QFont TsSkinProvider::CaptionFont() const {
  const auto skin = skin::ActiveSkin();
  if (!skin || !window_) return font();
  return skin->Font(skinSection_.toLatin1().constData(), "CaptionFont", window_->font());
}

Qt::Edges TsSkinProvider::EdgesAt(const QPoint& pos) const {
  Qt::Edges edges;
  if (!drawing_ || !Resizable()) return edges;
  // A thin or absent border can still be grabbed, as at least 3 pixels count.
  const int b = qMax(BorderWidth(), 3);
  const QRect r = window_->rect();
  const bool left = pos.x() < b, right = pos.x() >= r.width() - b;
  const bool top = pos.y() < b, bottom = pos.y() >= r.height() - b;
  // Near a corner, the border a little way along it resizes both ways.
  const bool nearLeft = pos.x() < kCorner, nearRight = pos.x() >= r.width() - kCorner;
  const bool nearTop = pos.y() < kCorner, nearBottom = pos.y() >= r.height() - kCorner;
  // The corner reach counts only on the border itself. With a border of 4, the point (7, 2) gives
  // left and top, while (7, 7) gives no edge at all.
  if (left || ((top || bottom) && nearLeft)) edges |= Qt::LeftEdge;
  if (right || ((top || bottom) && nearRight)) edges |= Qt::RightEdge;
  if (top || ((left || right) && nearTop)) edges |= Qt::TopEdge;
  if (bottom || ((left || right) && nearBottom)) edges |= Qt::BottomEdge;
  return edges;
}

TsSkinProvider::Part TsSkinProvider::PartAt(const QPoint& pos) const {
  if (!drawing_ || !window_) return Part::Client;
  // Edges are asked first, because with a border under 3 pixels the grab zone reaches into the
  // caption and would otherwise be lost to it.
  if (EdgesAt(pos)) return Part::Border;
  for (Part button : {Part::Close, Part::Maximise, Part::Minimise})
    if (HasButton(button) && ButtonRect(button).contains(pos)) return button;
  const QRect caption = CaptionRect();
  if (caption.contains(pos)) {
    const QRect icon(caption.left() + 2, caption.top(), kIconSide + 2, caption.height());
    return HasButton(Part::Icon) && icon.contains(pos) ? Part::Icon : Part::Caption;
  }
  // The frame of a window that cannot be resized is still Border here, though EdgesAt gives no
  // edges for it.
  return window_->contentsRect().contains(pos) ? Part::Client : Part::Border;
}

void TsSkinProvider::PaintButton(QPainter& p, Part button, bool active) const {
  const auto skin = skin::ActiveSkin();
  const QByteArray s = skinSection_.toLatin1();
  const QRect r = ButtonRect(button);
  const bool isClose = button == Part::Close;
  QColor glyph = skin->Color(s, active ? "CaptionFontColor" : "InactiveCaptionFontColor",
                             skin->Color(s, "CaptionFontColor", palette().color(QPalette::WindowText)));
  QColor ground;
  // Both must match, so a held button loses its pressed look when the pointer leaves it and
  // regains it on return, just as letting go outside does nothing.
  if (pressed_ == button && hot_ == button) {
    ground = skin->Color(s, isClose ? "CloseHotColor" : "TitleButtonPressedColor");
    if (isClose) ground = ground.darker(115);
  } else if (hot_ == button) {
    ground = skin->Color(s, isClose ? "CloseHotColor" : "TitleButtonHotColor");
  }
  if (ground.isValid()) {
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    if (isClose) glyph = skin->Color(s, "CloseHotFontColor", glyph);
  }
  p.setPen(QPen(glyph, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF c = QRectF(r).center();
  // The glyph reaches a fifth of the shorter side each way from the centre: 3.6 pixels for a
  // button of 22 by 18.
  const qreal k = qMin(r.width(), r.height()) * 0.2;
  switch (button) {
    case Part::Close:
      p.drawLine(c + QPointF(-k, -k), c + QPointF(k, k));
      p.drawLine(c + QPointF(-k, k), c + QPointF(k, -k));
      break;
    case Part::Maximise:
      if (window_->isMaximized()) {
        // A maximised window shows two overlapping boxes, the rear one drawn only where the front
        // one leaves it visible.
        p.drawRect(QRectF(c.x() - k, c.y() - k + 2, 2 * k - 2, 2 * k - 2));
        p.drawPolyline(QPolygonF{QPointF(c.x() - k + 2, c.y() - k + 2), QPointF(c.x() - k + 2, c.y() - k),
                                 QPointF(c.x() + k, c.y() - k), QPointF(c.x() + k, c.y() + k - 2),
                                 QPointF(c.x() + k - 2, c.y() + k - 2)});
      } else {
        p.drawRect(QRectF(c.x() - k, c.y() - k, 2 * k, 2 * k));
        p.drawLine(QPointF(c.x() - k, c.y() - k + 1), QPointF(c.x() + k, c.y() - k + 1));
      }
      break;
    case Part::Minimise:
      p.drawLine(QPointF(c.x() - k, c.y() + k), QPointF(c.x() + k, c.y() + k));
      break;
    default:
      break;
  }
}

void TsSkinProvider::Paint() {
  const auto skin = skin::ActiveSkin();
  if (!skin || !window_) return;
  const QByteArray s = skinSection_.toLatin1();
  const bool active = window_->isActiveWindow();
  QPainter p(window_);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect all = window_->rect();
  const QRect client = window_->contentsRect();
  const int b = BorderWidth();
  const QRect bar(0, 0, all.width(), b + CaptionHeight());

  const QColor top = skin->Color(s, active ? "CaptionColor" : "InactiveCaptionColor", skin->Color(s, "CaptionColor", palette().color(QPalette::Window)));
  // A skin without a second colour gets the first one again, which makes the gradient flat.
  const QColor bottom = skin->Color(s, active ? "CaptionColor2" : "InactiveCaptionColor2", top);
  // The frame: the caption's lower colour around the sides, the gradient
  // across the caption bar.
  QRegion frame(all);
  // Only the frame is filled; the client area keeps the ground the window has already painted.
  frame -= client;
  p.setClipRegion(frame);
  p.fillRect(all, bottom);
  QLinearGradient g(bar.topLeft(), bar.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(bar, g);
  p.setClipping(false);
  const QColor edge = skin->Color(s, "BorderColor", palette().color(QPalette::Dark));
  const QColor inner = skin->Color(s, "BorderInnerColor");
  p.setBrush(Qt::NoBrush);
  if (inner.isValid()) {
    p.setPen(inner);
    p.drawRect(QRectF(all).adjusted(1.5, 1.5, -1.5, -1.5));
  }
  p.setPen(edge);
  // The half pixel puts the one pixel wide line in the middle of the outermost pixels, so
  // antialiasing does not smear it over two. The line around the client area is moved outwards by
  // the same amount and stays on the frame.
  p.drawRect(QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5));
  QColor line = edge;
  line.setAlpha(110);
  p.setPen(line);
  p.drawRect(QRectF(client).adjusted(-0.5, -0.5, 0.5, 0.5));

  if (HasButton(Part::Icon)) {
    const QRect caption = CaptionRect();
    const int iconTop = caption.top() + (caption.height() - kIconSide) / 2;
    window_->windowIcon().paint(&p, QRect(caption.left() + 2, iconTop, kIconSide, kIconSide));
  }
  const QRect textRect = CaptionTextRect();
  p.setFont(CaptionFont());
  p.setPen(skin->Color(s, active ? "CaptionFontColor" : "InactiveCaptionFontColor",
                       skin->Color(s, "CaptionFontColor", palette().color(QPalette::WindowText))));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             p.fontMetrics().elidedText(window_->windowTitle(), Qt::ElideRight, textRect.width()));
  for (Part button : {Part::Minimise, Part::Maximise, Part::Close})
    if (HasButton(button)) PaintButton(p, button, active);
}

void TsSkinProvider::ShowSystemMenu(const QPoint& globalPos) {
  QMenu menu(window_);
  const bool maximised = window_->isMaximized();
  if (HasButton(Part::Maximise) || HasButton(Part::Minimise)) {
    menu.addAction(tr("&Restore"), window_.data(), &QWidget::showNormal)->setEnabled(maximised);
    menu.addAction(tr("Mi&nimize"), window_.data(), &QWidget::showMinimized)->setEnabled(HasButton(Part::Minimise));
    menu.addAction(tr("Ma&ximize"), window_.data(), &QWidget::showMaximized)
        ->setEnabled(!maximised && HasButton(Part::Maximise));
    menu.addSeparator();
  }
  // The text after the tab is only shown in the shortcut column; the key itself is handled by
  // altF4_.
  menu.addAction(tr("&Close") + QStringLiteral("\tAlt+F4"), window_.data(), &QWidget::close);
  menu.exec(globalPos);
}

// Returning true keeps the event from the window; false lets the window handle it as usual. Client
// positions mostly pass through, unless a drag or a pressed button is still being followed.
bool TsSkinProvider::MouseEvent(QEvent* event) {
  auto* e = static_cast<QMouseEvent*>(event);
  const QPoint pos = e->position().toPoint();
  const Part part = PartAt(pos);
  const bool button = part == Part::Minimise || part == Part::Maximise || part == Part::Close;
  switch (event->type()) {
    case QEvent::MouseMove: {
      if (dragging_) {
        // Global positions are used because local ones shift as the window moves. Each step starts
        // from the geometry at the press, so nothing accumulates.
        const QPoint delta = e->globalPosition().toPoint() - dragStart_;
        QRect g = dragGeometry_;
        if (!dragEdges_) {
          g.moveTopLeft(g.topLeft() + delta);
        } else {
          // The moving edge stops 40 short of the opposite one, which stays put. With left 100 and
          // right 499, a drag of 500 to the right stops at 459.
          if (dragEdges_ & Qt::LeftEdge) g.setLeft(qMin(g.left() + delta.x(), g.right() - 40));
          if (dragEdges_ & Qt::RightEdge) g.setRight(qMax(g.right() + delta.x(), g.left() + 40));
          if (dragEdges_ & Qt::TopEdge) g.setTop(qMin(g.top() + delta.y(), g.bottom() - 40));
          if (dragEdges_ & Qt::BottomEdge) g.setBottom(qMax(g.bottom() + delta.y(), g.top() + 40));
        }
        window_->setGeometry(g);
        return true;
      }
      const Part hot = button ? part : Part::None;
      if (hot != hot_) {
        hot_ = hot;
        window_->update(CaptionRect());
      }
      const Qt::Edges edges = EdgesAt(pos);
      if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        window_->setCursor(Qt::SizeFDiagCursor);
      else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        window_->setCursor(Qt::SizeBDiagCursor);
      else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        window_->setCursor(Qt::SizeHorCursor);
      else if (edges)
        window_->setCursor(Qt::SizeVerCursor);
      else
        window_->unsetCursor();
      return part != Part::Client;
    }
    case QEvent::MouseButtonPress:
      if (e->button() == Qt::RightButton && (part == Part::Caption || part == Part::Icon)) {
        ShowSystemMenu(e->globalPosition().toPoint());
        return true;
      }
      if (e->button() != Qt::LeftButton || part == Part::Client) return false;
      if (part == Part::Icon) {
        ShowSystemMenu(window_->mapToGlobal(QPoint(CaptionRect().left(), CaptionRect().bottom() + 1)));
        return true;
      }
      if (button) {
        // Setting hot_ too shows the pressed look at once, even if no move came before the press.
        pressed_ = hot_ = part;
        window_->update(CaptionRect());
        return true;
      }
      if (part == Part::Border || part == Part::Caption || part == Part::Icon) {
        QWindow* handle = window_->windowHandle();
        const Qt::Edges edges = EdgesAt(pos);
        // The window system is asked to do the move or resize first. Only if it declines does
        // MouseMove carry it out, and without edges that is a move of the whole window.
        const bool system = handle && (part == Part::Border ? handle->startSystemResize(edges) : handle->startSystemMove());
        if (!system && !window_->isMaximized()) {
          dragging_ = true;
          dragEdges_ = part == Part::Border ? edges : Qt::Edges();
          dragStart_ = e->globalPosition().toPoint();
          dragGeometry_ = window_->geometry();
        }
      }
      return true;
    case QEvent::MouseButtonRelease:
      if (e->button() != Qt::LeftButton) return part != Part::Client;
      dragging_ = false;
      if (pressed_ != Part::None) {
        const Part was = pressed_;
        pressed_ = Part::None;
        window_->update(CaptionRect());
        // Only a release on the button that was pressed acts. pressed_ holds nothing but the three
        // buttons, so the last branch is Maximise.
        if (was == part) {
          if (was == Part::Close) window_->close();
          else if (was == Part::Minimise) window_->showMinimized();
          else window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
        }
        return true;
      }
      return part != Part::Client;
    // The second press of a double click arrives here instead of as a press, so on a caption
    // button it leaves pressed_ alone and the button acts once, on the first release.
    case QEvent::MouseButtonDblClick:
      if (e->button() == Qt::LeftButton && part == Part::Caption && HasButton(Part::Maximise)) {
        window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
        return true;
      }
      return part != Part::Client;
    default:
      return false;
  }
}

bool TsSkinProvider::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::ParentChange && !window_->isWindow()) {
    // The window has become a part of another window.
    if (automatic_) {
      // Detach stops the watching at once, but the object itself must outlive this call, as its
      // own filter is still running.
      Detach();
      deleteLater();
    } else {
      Attach();
    }
    return false;
  }
  if (watched != window_ || !drawing_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint:
      // The window's ground is already painted; the frame goes on top of it,
      // and the window's own painting follows.
      Paint();
      break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return MouseEvent(event);
    case QEvent::Leave:
      // No move follows once the pointer has left the window, so the hot button is cleared here.
      if (hot_ != Part::None) {
        hot_ = Part::None;
        window_->update(CaptionRect());
      }
      break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
      // Title, icon, active colours and the maximise glyph are all part of the painted frame, so
      // it has to be drawn again.
      window_->update();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
