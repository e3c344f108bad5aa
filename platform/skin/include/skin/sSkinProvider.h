#pragma once
// The skin provider: draws its window's caption bar and frame in the skin.
#include <QString>
#include <QWidget>

class TsSkinProvider : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString SkinSection READ SkinSection WRITE setSkinSection)

 public:
  explicit TsSkinProvider(QWidget* parent = nullptr);
  QString SkinSection() const { return skinSection_; }
  void setSkinSection(const QString& section) { skinSection_ = section; }

 private:
  QString skinSection_ = QStringLiteral("FORM");
};
