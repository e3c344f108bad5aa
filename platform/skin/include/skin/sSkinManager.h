#pragma once
// The skin manager: a component without a face of its own that sits on the
// main window, holds the skin settings of the window definition and skins
// the program's windows, dialogs and menus.
#include <QString>
#include <QWidget>

class TsSkinManager : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString SkinName READ SkinName WRITE setSkinName)
  Q_PROPERTY(QString SkinDirectory READ SkinDirectory WRITE setSkinDirectory)
  Q_PROPERTY(QString SkinInfo READ SkinInfo WRITE setSkinInfo)
  Q_PROPERTY(QString ThirdButtons READ ThirdButtons WRITE setThirdButtons)
  Q_PROPERTY(QString IcoLineSkin READ IcoLineSkin WRITE setIcoLineSkin)

 public:
  explicit TsSkinManager(QWidget* parent = nullptr);

  QString SkinName() const { return skinName_; }
  void setSkinName(const QString& name) { skinName_ = name; }
  QString SkinDirectory() const { return skinDirectory_; }
  void setSkinDirectory(const QString& dir) { skinDirectory_ = dir; }
  // The version of the loaded skin, "N/A" when none is active; a stored
  // value is not applied.
  QString SkinInfo() const;
  void setSkinInfo(const QString&) {}
  QString ThirdButtons() const { return thirdButtons_; }
  void setThirdButtons(const QString& classes) { thirdButtons_ = classes; }
  QString IcoLineSkin() const { return icoLineSkin_; }
  void setIcoLineSkin(const QString& section) { icoLineSkin_ = section; }

 private:
  QString skinName_;
  QString skinDirectory_;
  QString thirdButtons_;
  QString icoLineSkin_;
};
