#pragma once
// The skin provider: draws its window's caption bar and frame from the skin
// section SkinSection ("FORM") as client-side decorations: the program icon,
// the caption, the minimise, maximise and close boxes, a border that resizes
// the window. The window's outer size stays as it is; its contents move
// inside the frame. Where the platform keeps window frames to itself, or no
// skin is active, the window keeps the system frame.
#include <QPointer>
#include <QString>
#include <QWidget>

class QShortcut;

class TsSkinProvider : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString SkinSection READ SkinSection WRITE setSkinSection)

 public:
  explicit TsSkinProvider(QWidget* parent = nullptr);
  ~TsSkinProvider() override;

  QString SkinSection() const { return skinSection_; }
  void setSkinSection(const QString& section);

  // True while the provider draws the window's frame itself.
  bool DrawsFrame() const { return drawing_; }
  // The parts of the frame, in window coordinates (for tests and hit tests).
  enum class Part { None, Client, Caption, Icon, Minimise, Maximise, Close, Border };
  Part PartAt(const QPoint& pos) const;
  QRect CaptionRect() const;
  QRect ButtonRect(Part button) const;
  // Where the caption's text goes, and its font; a longer caption is cut
  // with an ellipsis.
  QRect CaptionTextRect() const;
  QFont CaptionFont() const;
  // Which boxes the caption shows (Icon: the program icon), from the
  // window's kind and flags: a window has them all, a dialog only close.
  bool HasButton(Part button) const;

  // Gives a window without a provider of its own one that yields to a
  // provider that the window's definition brings later.
  static void AttachAutomatic(QWidget* window);
  bool IsAutomatic() const { return automatic_; }

  // Brings every provider up to date with the active skin.
  static void SkinChanged();
  // Whether the platform lets a window draw its own frame.
  static bool ClientSideFramesAllowed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Attach();
  void Detach();
  void Update();
  int BorderWidth() const;
  bool Resizable() const;
  int CaptionHeight() const;
  Qt::Edges EdgesAt(const QPoint& pos) const;
  void Paint();
  void PaintButton(QPainter& p, Part button, bool active) const;
  bool MouseEvent(QEvent* event);
  // The window menu of the icon: restore, minimise, maximise, close.
  void ShowSystemMenu(const QPoint& globalPos);

  QString skinSection_ = QStringLiteral("FORM");
  bool automatic_ = false;
  QPointer<QWidget> window_;
  bool drawing_ = false;
  QMargins savedMargins_;
  bool savedMouseTracking_ = false;
  QShortcut* altF4_ = nullptr;
  Part hot_ = Part::None;
  Part pressed_ = Part::None;
  // Moving and resizing by hand where the window system does not do it.
  Qt::Edges dragEdges_;
  bool dragging_ = false;
  QPoint dragStart_;
  QRect dragGeometry_;
};
