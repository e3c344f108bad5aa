/*
 * Builds a minimal skin in memory from an options text and solid-colour images, then leaves its
 * storage to the caller. The image names in the options must match the entry names, so both change
 * together. The entries can go to MakeZip for a packed skin or to WriteFolder for an unpacked one.
 */
#pragma once
// Skin files for the tests: a small valid skin, its images, and folders.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <string>

#include "ZipMaker.h"

namespace skintest {

inline std::string Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

inline QImage Filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(c);
  return image;
}

// A skin whose FORM colour tells it apart from others.
inline std::string Options(const std::string& version, const std::string& formColor) {
  return "[SKIN]\nVersion = " + version + "\n[FORM]\nColor = " + formColor +
         "\nImage = ground.jpg\n[BUTTON]\nImage = button.png\nStateWidth = 8\n";
}

// `formColor` must be a form QColor can parse, such as "#884422", as it also fills the ground
// image. The 32 pixel wide button image holds four states of StateWidth 8.
inline std::vector<Entry> SkinEntries(const std::string& version, const std::string& formColor) {
  return {{"Options.dat", Options(version, formColor)},
          {"ground.jpg", Encode(Filled(16, 16, QColor(formColor.c_str())), "JPEG")},
          {"button.png", Encode(Filled(32, 8, Qt::white), "PNG")}};
}

inline void WriteFile(const QString& path, const std::string& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(data.data(), static_cast<qint64>(data.size()));
}

inline void WriteFolder(const QString& folder, const std::vector<Entry>& entries) {
  QDir().mkpath(folder);
  // An entry name with a slash gets its subfolder from WriteFile.
  for (const Entry& e : entries) WriteFile(folder + "/" + QString::fromStdString(e.name), e.data);
}

}  // namespace skintest
