#pragma once
// A skin ready for drawing: its description with the images decoded, and the
// look-up that finds a skin by name in the skin folder or among the built-in
// skins.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "skin/SkinDescription.h"
#include "skin/SkinPackage.h"

namespace skin {

class Skin {
 public:
  // Throws SkinError when "Options.dat" is missing or malformed, or when an
  // image that it names is missing or cannot be decoded.
  static std::shared_ptr<const Skin> FromFiles(const SkinFiles& files);

  const SkinDescription& Description() const { return description_; }
  QString Version() const { return QString::fromStdString(description_.Version()); }
  bool HasSection(const char* section) const { return description_.HasSection(section); }

  QColor Color(const char* section, const char* key, const QColor& fallback = {}) const;
  int Number(const char* section, const char* key, int fallback) const;
  QFont Font(const char* section, const char* key, const QFont& fallback) const;
  // The decoded image of a setting; a null image when the setting is absent.
  QImage Image(const char* section, const char* key) const;

 private:
  SkinDescription description_;
  std::map<std::string, QImage, Caseless> images_;
};

// Decodes a skin image by its name's extension (PNG or JPEG) through Qt's
// image readers; throws SkinError for bad data or an image over 4096 pixels
// a side.
QImage DecodeSkinImage(std::string_view bytes, const std::string& name);

// Reads the files of an unpacked skin (the files of the folder itself, not of
// sub-folders) within the same limits as a package; throws SkinError.
SkinFiles ReadSkinFolder(const QString& folder, const PackageLimits& limits = {});

enum class SkinSource { None, Packed, Folder, BuiltIn };

struct FoundSkin {
  std::shared_ptr<const Skin> skin;  // null when no step found a usable skin
  SkinSource source = SkinSource::None;
};

// In the skin folder "<name>.asz", then "<name>/Options.dat", then the
// built-in skin of that name. A skin that cannot be used at one step is passed
// over for the next; nothing is reported.
FoundSkin LookUpSkin(const QString& folder, const QString& name);

// The names of the skins compiled into the program.
QStringList BuiltInSkinNames();

// The folder for a stored SkinDirectory: a Windows path (a drive letter or a
// back-slash) stands for the user's skin folder, "skins" in the user's data
// folder ($XDG_DATA_HOME, by default ~/.local/share); any other value is a
// folder of its own.
QString SkinFolderFor(const QString& stored);

}  // namespace skin
