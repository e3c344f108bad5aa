/*
 * Finds a skin by name, unpacks it and turns it into a Skin with its images decoded. LookUpSkin
 * tries the packed file, the folder and the built-in list in turn; each step yields a SkinFiles
 * map, which Skin::FromFiles parses and decodes. A fault travels as a SkinError and ends in
 * LookUpSkin, which moves on to the next place. The getters read only what was loaded then, so
 * drawing needs no file access.
 */
#include "skin/Skin.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "SkinResources.h"

namespace skin {
namespace {

constexpr int kMaxImageSide = 4096;

QByteArray ReadBounded(const QString& path, std::size_t limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SkinError("cannot read " + path.toStdString());
  // Reads one byte past the limit, so an oversized file shows itself without being read whole:
  // with a limit of 10, a file of 500 bytes yields 11 and throws, one of 10 passes.
  QByteArray data = file.read(static_cast<qint64>(limit) + 1);
  if (static_cast<std::size_t>(data.size()) > limit) throw SkinError(path.toStdString() + " is too large");
  return data;
}

struct BuiltIn {
  const char* name;
  const char* resource;
};
constexpr BuiltIn kBuiltIns[] = {{"Acryl (internal)", ":/skin/Acryl.asz"}};

}  // namespace

std::shared_ptr<const Skin> Skin::FromFiles(const SkinFiles& files) {
  const auto options = files.find("Options.dat");
  if (options == files.end()) throw SkinError("the skin has no Options.dat");
  auto skin = std::make_shared<Skin>();
  skin->description_ = SkinDescription::Parse(options->second);
  for (const std::string& name : skin->description_.ImageNames()) {
    const auto file = files.find(name);
    if (file == files.end()) throw SkinError("the skin lacks its image " + name);
    // The map ignores letter case, so a later spelling such as "Form.PNG" meets the entry of
    // "form.png" and emplace keeps the first.
    skin->images_.emplace(name, DecodeSkinImage(file->second, name));
  }
  return skin;
}

QColor Skin::Color(const char* section, const char* key, const QColor& fallback) const {
  const auto c = description_.Color(section, key);
  // fromRgba keeps the alpha byte: 0x80FF0000 becomes a half-transparent red, where QColor's
  // constructor from a QRgb would make it opaque.
  return c ? QColor::fromRgba(*c) : fallback;
}

int Skin::Number(const char* section, const char* key, int fallback) const {
  return description_.Number(section, key).value_or(fallback);
}

QFont Skin::Font(const char* section, const char* key, const QFont& fallback) const {
  const auto spec = description_.Font(section, key);
  if (!spec) return fallback;
  QFont font(QString::fromStdString(spec->family), spec->points);
  font.setBold(spec->bold);
  return font;
}

QImage Skin::Image(const char* section, const char* key) const {
  const auto name = description_.Text(section, key);
  if (!name) return {};
  const auto it = images_.find(*name);
  return it == images_.end() ? QImage() : it->second;
}

QImage DecodeSkinImage(std::string_view bytes, const std::string& name) {
  const QString lower = QString::fromStdString(name).toLower();
  const QByteArray format = lower.endsWith(".png") ? "png" : "jpeg";
  // Wraps the caller's bytes without copying them, so they must stay alive until the reader is
  // done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  // The size is asked for before the pixels are decoded, so an image 5000 pixels wide is turned
  // down early; 4096 still passes.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
    throw SkinError("the skin image " + name + " is not a usable " + format.toStdString() + " image");
  QImage image = reader.read();
  if (image.isNull()) throw SkinError("the skin image " + name + " cannot be decoded");
  return image;
}

SkinFiles ReadSkinFolder(const QString& folder, const PackageLimits& limits) {
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  if (static_cast<std::size_t>(entries.size()) > limits.maxEntries)
    throw SkinError("the skin folder holds too many files");
  SkinFiles files;
  std::size_t total = 0;
  for (const QFileInfo& entry : entries) {
    const QByteArray data = ReadBounded(entry.filePath(), limits.maxEntrySize);
    total += static_cast<std::size_t>(data.size());
    if (total > limits.maxTotalSize) throw SkinError("the skin folder is too large");
    // Linux can hold "Form.jpg" beside "form.jpg", but the map treats both as one key, so one of
    // them would be dropped silently.
    if (!files.emplace(entry.fileName().toStdString(), data.toStdString()).second)
      throw SkinError("the skin folder holds " + entry.fileName().toStdString() + " twice");
  }
  return files;
}

FoundSkin LookUpSkin(const QString& folder, const QString& name) {
  // A name with a folder part would reach outside the skin folder.
  const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..") &&
                         name != QLatin1String(".");
  if (plainName && !folder.isEmpty()) {
    const QDir dir(folder);
    const QString packed = dir.filePath(name + QStringLiteral(".asz"));
    if (QFileInfo(packed).isFile()) {
      try {
        const PackageLimits limits;
        // A return ends the search; a SkinError from reading, unpacking or decoding drops through
        // to the folder of the same name.
        return {Skin::FromFiles(ReadSkinPackage(ReadBounded(packed, limits.maxArchiveSize).toStdString(), limits)),
                SkinSource::Packed};
      } catch (const SkinError&) {
      }
    }
    const QString unpacked = dir.filePath(name);
    if (QFileInfo(QDir(unpacked).filePath(QStringLiteral("Options.dat"))).isFile()) {
      try {
        return {Skin::FromFiles(ReadSkinFolder(unpacked)), SkinSource::Folder};
      } catch (const SkinError&) {
      }
    }
  }
  // The ":/" paths below can be opened only once the resource data is registered.
  InitSkinResources();
  for (const BuiltIn& builtIn : kBuiltIns) {
    if (name != QLatin1String(builtIn.name)) continue;
    try {
      // Here the archive itself may take 16 MiB (1u << 24), while its contents keep the default
      // limits.
      return {Skin::FromFiles(ReadSkinPackage(ReadBounded(builtIn.resource, 1u << 24).toStdString())),
              SkinSource::BuiltIn};
    } catch (const SkinError&) {
    }
  }
  return {};
}

QStringList BuiltInSkinNames() {
  QStringList names;
  for (const BuiltIn& builtIn : kBuiltIns) names << QLatin1String(builtIn.name);
  return names;
}

// An empty value comes back as it is, and LookUpSkin then skips the folder steps. "C:\Skins" and
// "art\skins" both map to the user's folder; "art/skins" stays.
QString SkinFolderFor(const QString& stored) {
  const bool windowsPath = stored.contains(QLatin1Char('\\')) ||
                           (stored.size() >= 2 && stored[1] == QLatin1Char(':') && stored[0].isLetter());
  if (!windowsPath) return stored;
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // XDG base directories: a relative value is to be ignored.
  if (data.isEmpty() || !QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir(data).filePath(QStringLiteral("skins"));
}

}  // namespace skin
