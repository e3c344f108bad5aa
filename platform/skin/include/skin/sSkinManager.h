#pragma once
// The skin manager: a component without a face of its own that sits on the
// main window, holds the skin settings of the window definition and skins
// the program's windows, dialogs and menus.
//
// Setting SkinName (or SkinDirectory) looks the skin up at once. The first
// manager created is the program's default one: while it lives, its skin is
// the application-wide style, so every window, dialog and menu of the program
// is drawn in it, those created later included.
#include <QString>
#include <QWidget>
#include <memory>

#include "skin/Skin.h"

class TsSkinManager : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString SkinName READ SkinName WRITE setSkinName)
  Q_PROPERTY(QString SkinDirectory READ SkinDirectory WRITE setSkinDirectory)
  Q_PROPERTY(QString SkinInfo READ SkinInfo WRITE setSkinInfo)
  Q_PROPERTY(QString ThirdButtons READ ThirdButtons WRITE setThirdButtons)
  Q_PROPERTY(QString IcoLineSkin READ IcoLineSkin WRITE setIcoLineSkin)

 public:
  explicit TsSkinManager(QWidget* parent = nullptr);
  ~TsSkinManager() override;

  QString SkinName() const { return skinName_; }
  void setSkinName(const QString& name);
  // The stored folder; on Linux a Windows path stands for the user's skin
  // folder (skin::SkinFolderFor).
  QString SkinDirectory() const { return skinDirectory_; }
  void setSkinDirectory(const QString& dir);
  // The version of the loaded skin, "N/A" when none is active; a stored
  // value is not applied.
  QString SkinInfo() const;
  void setSkinInfo(const QString&) {}
  // Control classes drawn in the skin ("TButton": the push buttons), one or
  // more names separated by blanks, commas or line ends.
  QString ThirdButtons() const { return thirdButtons_; }
  void setThirdButtons(const QString& classes);
  // The skin section of the menus' icon column.
  QString IcoLineSkin() const { return icoLineSkin_; }
  void setIcoLineSkin(const QString& section);

  const std::shared_ptr<const skin::Skin>& LoadedSkin() const { return found_.skin; }
  skin::SkinSource LoadedFrom() const { return found_.source; }

  // The program's default manager, or null.
  static TsSkinManager* DefaultManager();

 protected:
  // Takes over every new window and dialog of the program: each gets a skin
  // provider of its own, unless its definition brings one.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Reload();
  void Install();

  QString skinName_;
  QString skinDirectory_;
  QString thirdButtons_;
  QString icoLineSkin_;
  skin::FoundSkin found_;
};
