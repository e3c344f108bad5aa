// Skin images, the look-up order, the skin folder, SkinInfo and "/acver".
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "SkinTestHelpers.h"
#include "skin/Skin.h"
#include "skin/SkinStartup.h"
#include "skin/sSkinManager.h"

using skin::SkinSource;
using namespace skintest;

namespace {

constexpr char kAcryl[] = "Acryl (internal)";

TEST(SkinImages, DecodesPngAndJpeg) {
  const QImage png = skin::DecodeSkinImage(Encode(Filled(7, 5, QColor(10, 200, 30)), "PNG"), "a.png");
  EXPECT_EQ(png.size(), QSize(7, 5));
  EXPECT_EQ(png.pixelColor(3, 2), QColor(10, 200, 30));
  const QImage jpeg = skin::DecodeSkinImage(Encode(Filled(9, 4, QColor(200, 100, 50)), "JPEG"), "B.JPEG");
  EXPECT_EQ(jpeg.size(), QSize(9, 4));
  // JPEG is lossy, so a channel may be off by up to 6; the PNG above must match exactly.
  EXPECT_NEAR(jpeg.pixelColor(4, 2).red(), 200, 6);
  EXPECT_NEAR(jpeg.pixelColor(4, 2).blue(), 50, 6);
}

TEST(SkinImages, RefusesBadImages) {
  const std::string png = Encode(Filled(4, 4, Qt::red), "PNG");
  EXPECT_THROW(skin::DecodeSkinImage("not an image", "a.png"), skin::SkinError);
  EXPECT_THROW(skin::DecodeSkinImage("", "a.jpg"), skin::SkinError);
  EXPECT_THROW(skin::DecodeSkinImage(png.substr(0, png.size() / 2), "a.png"), skin::SkinError);
  EXPECT_THROW(skin::DecodeSkinImage(png, "a.jpg"), skin::SkinError) << "the name says JPEG";
  // Only one pixel high, so it is the length of a side that is refused, not the area.
  EXPECT_THROW(skin::DecodeSkinImage(Encode(Filled(4097, 1, Qt::red), "PNG"), "wide.png"), skin::SkinError);
}

TEST(BuiltInSkin, AcrylHoldsAPngAndAJpegAndAVersion) {
  EXPECT_EQ(skin::BuiltInSkinNames(), QStringList{kAcryl});
  const auto found = skin::LookUpSkin(QString(), kAcryl);
  ASSERT_TRUE(found.skin);
  EXPECT_EQ(found.source, SkinSource::BuiltIn);
  EXPECT_EQ(found.skin->Version(), "1.0");
  const auto names = found.skin->Description().ImageNames();
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](auto& n) { return n.ends_with(".png"); }));
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](auto& n) { return n.ends_with(".jpg"); }));
  for (const char* section : {"FORM", "BUTTON"}) EXPECT_FALSE(found.skin->Image(section, "Image").isNull()) << section;
  for (const char* section : {"FORM", "DIALOG", "BUTTON", "EDIT", "MEMO", "COMBOBOX", "LABEL", "MENU", "ICOLINE"})
    EXPECT_TRUE(found.skin->HasSection(section)) << section;
}

// Damaged copies of the built-in package, each byte flip or cut somewhere
// else: loading either works or refuses the skin, and never crashes.
TEST(BuiltInSkin, DamagedCopiesAreRefusedOrLoaded) {
  // Making the QFile needs no resource yet, but open() does, so it has to come after the look-up.
  QFile file(":/skin/Acryl.asz");
  skin::LookUpSkin(QString(), kAcryl);  // registers the resources
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string good = file.readAll().toStdString();
  // The fixed seed and plain modulo repeat the same damage on every run, as the standard fixes the
  // output of mt19937 but not that of the distributions.
  std::mt19937 random(1234);
  int loaded = 0, refused = 0;
  // The image readers complain about every damaged image on the error
  // stream, libpng straight to it; that is expected and kept out of the log.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  std::fflush(stderr);
  // Keeps the real error stream under another descriptor, so that it can be put back on 2 below.
  // Once dup2 has copied devNull onto 2, devNull itself can be closed.
  const int savedStderr = dup(2);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 2);
  close(devNull);
  for (int i = 0; i < 1500; ++i) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(random() % 6);
    // The mask is 1 to 255 and not 0, so each flip changes the byte it hits.
    for (int f = 0; f < flips; ++f) bad[random() % bad.size()] ^= static_cast<char>(1 + random() % 255);
    if (i % 5 == 0) bad.resize(random() % bad.size());
    try {
      // Only SkinError counts as a refusal. Any other exception leaves the loop and fails the
      // test.
      skin::Skin::FromFiles(skin::ReadSkinPackage(bad));
      ++loaded;
    } catch (const skin::SkinError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(loaded + refused, 1500);
  // The same for damaged files inside a sound archive: the description and
  // the PNG and JPEG decoders get to see the damage.
  const skin::SkinFiles files = skin::ReadSkinPackage(good);
  loaded = refused = 0;
  for (int i = 0; i < 1500; ++i) {
    skin::SkinFiles bad = files;
    // One file of the set is damaged, chosen by stepping a random distance from the start. It must
    // not be empty, since its size is the divisor below.
    auto it = bad.begin();
    std::advance(it, random() % bad.size());
    std::string& data = it->second;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) data[random() % data.size()] ^= static_cast<char>(1 + random() % 255);
    if (i % 7 == 0) data.resize(random() % data.size());
    try {
      skin::Skin::FromFiles(bad);
      ++loaded;
    } catch (const skin::SkinError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  // Flushed before the switch back, so that nothing buffered from the decoders turns up in the
  // log.
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  qInstallMessageHandler(previous);
  EXPECT_GT(loaded, 0) << "some damage is harmless (a JPEG's pixels, a comment)";
}

// --- Look-up order ---------------------------------------------------------

class LookUp : public testing::Test {
 protected:
  // A skin may lie in the skin folder in two forms: as "Acryl (internal).asz", or as a folder with
  // the bare name.
  QString Packed() const { return dir_.filePath(QString(kAcryl) + ".asz"); }
  QString Folder() const { return dir_.filePath(kAcryl); }
  // The two skins differ in version and colour, and the built-in one has version 1.0, so a test
  // can tell which was loaded.
  void GoodPacked() const { WriteFile(Packed(), MakeZip(SkinEntries("packed", "#102030"))); }
  void GoodFolder() const { WriteFolder(Folder(), SkinEntries("folder", "#405060")); }
  skin::FoundSkin Find() const { return skin::LookUpSkin(dir_.path(), kAcryl); }
  // GoogleTest makes a new fixture object for each test, so each starts with an empty folder,
  // removed afterwards.
  QTemporaryDir dir_;
};

TEST_F(LookUp, PackedFileComesBeforeFolder) {
  GoodPacked();
  GoodFolder();
  const auto found = Find();
  ASSERT_TRUE(found.skin);
  EXPECT_EQ(found.source, SkinSource::Packed);
  EXPECT_EQ(found.skin->Version(), "packed");
  EXPECT_EQ(found.skin->Color("FORM", "Color"), QColor("#102030"));
}

TEST_F(LookUp, FolderComesBeforeBuiltIn) {
  GoodFolder();
  const auto found = Find();
  ASSERT_TRUE(found.skin);
  EXPECT_EQ(found.source, SkinSource::Folder);
  EXPECT_EQ(found.skin->Version(), "folder");
}

TEST_F(LookUp, EmptyOrMissingFolderGivesTheBuiltIn) {
  EXPECT_EQ(Find().source, SkinSource::BuiltIn);
  EXPECT_EQ(skin::LookUpSkin(dir_.filePath("no/such/folder"), kAcryl).source, SkinSource::BuiltIn);
  // A folder of that name without Options.dat is no skin.
  QDir().mkpath(Folder());
  WriteFile(Folder() + "/readme.txt", "hello");
  EXPECT_EQ(Find().source, SkinSource::BuiltIn);
}

TEST_F(LookUp, UnknownNameGivesNoSkin) {
  const auto found = skin::LookUpSkin(dir_.path(), "Nowhere");
  EXPECT_FALSE(found.skin);
  EXPECT_EQ(found.source, SkinSource::None);
}

TEST_F(LookUp, NameWithAFolderPartStaysInTheSkinFolder) {
  // "../x" would name a skin outside the skin folder.
  QTemporaryDir outside;
  WriteFile(outside.filePath("x.asz"), MakeZip(SkinEntries("outside", "#101010")));
  // Both temporary folders have the same parent, so this path does lead to a well-formed x.asz.
  // Finding nothing therefore means that the name was turned down, not that the file was missing.
  const QString name = "../" + QFileInfo(outside.path()).fileName() + "/x";
  EXPECT_FALSE(skin::LookUpSkin(dir_.path(), name).skin);
}

struct BrokenForm {
  const char* name;
  std::vector<Entry> entries;
};

// Each case is the full set of files with one of them missing or bad, so a refusal has a single
// cause. The list is built while InitGoogleTest registers the tests, which QtTestMain.cpp does
// before it makes the QApplication, so nothing here may rely on one.
std::vector<BrokenForm> BrokenForms() {
  auto without = [](const char* file) {
    auto entries = SkinEntries("broken", "#FF0000");
    std::erase_if(entries, [&](const Entry& e) { return e.name == file; });
    return entries;
  };
  // The file name must match one from SkinEntries exactly, letter case included; otherwise the set
  // stays whole and the skin would load.
  auto replaced = [](const char* file, std::string data) {
    auto entries = SkinEntries("broken", "#FF0000");
    for (Entry& e : entries)
      if (e.name == file) e.data = std::move(data);
    return entries;
  };
  return {
      {"NoOptions", without("Options.dat")},
      {"MalformedOptions", replaced("Options.dat", "[SKIN]\nVersion = 1\n[FORM]\nColor = blue\n")},
      {"OptionsWithoutVersion", replaced("Options.dat", "[FORM]\nColor = #000000\n")},
      {"MissingImage", without("button.png")},
      {"BadPng", replaced("button.png", "\x89PNG\r\n\x1a\n but then nothing")},
      {"BadJpeg", replaced("ground.jpg", "\xFF\xD8\xFF\xE0 truncated")},
      {"PngNamedJpeg", replaced("ground.jpg", Encode(Filled(4, 4, Qt::red), "PNG"))},
      {"HugeImage", replaced("ground.jpg", Encode(Filled(5000, 2, Qt::red), "JPEG"))},
  };
}

// LookUp is already a testing::Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class BrokenSkin : public LookUp, public testing::WithParamInterface<BrokenForm> {};

TEST_P(BrokenSkin, PackedFallsThroughToFolder) {
  WriteFile(Packed(), MakeZip(GetParam().entries));
  GoodFolder();
  EXPECT_EQ(Find().source, SkinSource::Folder);
}

TEST_P(BrokenSkin, FolderFallsThroughToBuiltIn) {
  WriteFolder(Folder(), GetParam().entries);
  const auto found = Find();
  EXPECT_EQ(found.source, SkinSource::BuiltIn);
  EXPECT_EQ(found.skin->Version(), "1.0");
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenSkin, testing::ValuesIn(BrokenForms()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookUp, BrokenArchivesFallThrough) {
  GoodFolder();
  const std::string good = MakeZip(SkinEntries("packed", "#102030"));
  // In turn: an empty file, a signature without an archive, an archive with its last 30 bytes
  // gone, zip's 22-byte end record among them, and 64 MiB of zeros that pack small. Each
  // overwrites the one before, while the good folder stays.
  for (const std::string& bad : {std::string(), std::string("PK\x03\x04 garbage"), good.substr(0, good.size() - 30),
                                 MakeZip({{"Options.dat", Options("bomb", "#000000")},
                                          {"ground.jpg", std::string(64u << 20, '\0')},
                                          {"button.png", "x"}})}) {
    WriteFile(Packed(), bad);
    EXPECT_EQ(Find().source, SkinSource::Folder) << bad.size();
  }
}

TEST_F(LookUp, FolderSkinWithTooManyFilesFallsThrough) {
  auto entries = SkinEntries("folder", "#405060");
  // The extra files are not part of the skin, so it is their number that counts against it: a
  // folder is held to a limit on files, as an archive is.
  for (int i = 0; i < 70; ++i) entries.push_back({"extra" + std::to_string(i) + ".txt", "x"});
  WriteFolder(Folder(), entries);
  EXPECT_EQ(Find().source, SkinSource::BuiltIn);
}

// --- The skin folder -------------------------------------------------------

class SkinFolder : public testing::Test {
 protected:
  // The variable belongs to the whole process, so it is put back for the tests that follow.
  void SetUp() override { saved_ = qgetenv("XDG_DATA_HOME"); }
  void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }
  QByteArray saved_;
};

TEST_F(SkinFolder, WindowsPathsMeanTheUsersSkinFolder) {
  qputenv("XDG_DATA_HOME", "/data/home");
  // A drive letter or a leading double backslash marks a Windows path. The rest of it is dropped,
  // so all three give the same folder; a Unix path is used as it stands.
  EXPECT_EQ(skin::SkinFolderFor("c:\\Skins"), "/data/home/skins");
  EXPECT_EQ(skin::SkinFolderFor("D:Skins"), "/data/home/skins");
  EXPECT_EQ(skin::SkinFolderFor("\\\\server\\skins"), "/data/home/skins");
  EXPECT_EQ(skin::SkinFolderFor("/opt/skins"), "/opt/skins");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(skin::SkinFolderFor("c:\\Skins"), QDir::homePath() + "/.local/share/skins");
  // The XDG rules accept only an absolute path here, so a relative one counts as unset.
  qputenv("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(skin::SkinFolderFor("c:\\Skins"), QDir::homePath() + "/.local/share/skins");
}

TEST_F(SkinFolder, ManagerTakesASkinDroppedIntoTheUsersSkinFolder) {
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  {
    TsSkinManager manager;
    manager.setSkinDirectory("c:\\Skins");
    manager.setSkinName(kAcryl);
    EXPECT_EQ(manager.LoadedFrom(), SkinSource::BuiltIn);
    EXPECT_EQ(manager.SkinInfo(), "1.0");
  }
  WriteFile(data.filePath(QString("skins/") + kAcryl + ".asz"), MakeZip(SkinEntries("7.1", "#123456")));
  // When the name is set, no directory is known yet, so setting the directory has to lead to a
  // look-up there; otherwise the packed file would be missed.
  TsSkinManager manager;
  manager.setSkinName(kAcryl);  // the stored order may name the skin first
  manager.setSkinDirectory("c:\\Skins");
  EXPECT_EQ(manager.LoadedFrom(), SkinSource::Packed);
  EXPECT_EQ(manager.SkinInfo(), "7.1");
}

TEST(SkinInfo, IsTheLoadedVersionOrNA) {
  TsSkinManager manager;
  EXPECT_EQ(manager.SkinInfo(), "N/A");
  manager.setSkinInfo("6.4");  // a stored value is not applied
  EXPECT_EQ(manager.SkinInfo(), "N/A");
  manager.setSkinName(kAcryl);
  EXPECT_EQ(manager.SkinInfo(), "1.0");
  // A name that is not found unloads the skin before it, so version 1.0 does not linger.
  manager.setSkinName("No such skin");
  EXPECT_EQ(manager.SkinInfo(), "N/A");
  EXPECT_FALSE(manager.LoadedSkin());
}

// --- "/acver" --------------------------------------------------------------

TEST(AcVer, MatchesTheArgumentInAnyLetterCase) {
  // The whole argument has to match, so a suffix or a trailing space fails. The first entry is the
  // program's own name and is skipped, which is why a lone /acver does not ask.
  const struct {
    QStringList args;
    bool asks;
  } cases[] = {
      {{"prog", "/acver"}, true},     {{"prog", "/ACVER"}, true},   {{"prog", "x", "/AcVeR"}, true},
      {{"prog"}, false},              {{"prog", "acver"}, false},   {{"prog", "/acver2"}, false},
      {{"prog", "-acver"}, false},    {{"prog", "/acver "}, false}, {{"/acver"}, false},
      {{"prog", "/ac ver"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(skin::AsksForComponentsVersion(c.args), c.asks) << c.args.join(' ').toStdString();
}

// Closes the next message box from a timer and records what it showed.
struct BoxSeen {
  bool shown = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// To be called before the box opens: a message box runs its own event loop, in which the timer
// fires. While no visible box is found it sets itself again every 50 ms, so seen must live until
// one has been closed.
void CloseNextBox(BoxSeen* seen) {
  QTimer::singleShot(50, [seen] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      seen->shown = true;
      seen->title = box->windowTitle();
      seen->text = box->text();
      seen->icon = box->icon();
      // Clicked last, as this ends the box, and what it shows has been read by then. The box must
      // have an Ok button.
      box->button(QMessageBox::Ok)->click();
      return;
    }
    CloseNextBox(seen);
  });
}

TEST(AcVer, ShowsTheVersionTextThenGoesOn) {
  // Cleared, so that the icon check at the end shows that StartSkinLayer set it.
  QApplication::setWindowIcon(QIcon());
  BoxSeen seen;
  CloseNextBox(&seen);
  // Should CloseNextBox miss the box, closing all windows after 10 seconds ends it, and the test
  // fails instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::closeAllWindows(); });
  guard.start(10000);
  skin::StartSkinLayer({"tolvane-vantrel", "/AcVer"});
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, skin::ComponentsVersionText());
  EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName());
  EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the program icon is set";
  EXPECT_EQ(QApplication::windowIcon().availableSizes().size(), 6);
}

TEST(AcVer, GoesThroughTheProgramsMessageBox) {
  QStringList shown;
  // With a function given, the text goes to it instead of a message box; a box would block here,
  // as nothing is set to close it.
  skin::StartSkinLayer({"tolvane-vantrel", "/ACVER"}, [&](const QString& text) { shown << text; });
  EXPECT_EQ(shown, QStringList{skin::ComponentsVersionText()});
  skin::StartSkinLayer({"tolvane-vantrel"}, [&](const QString& text) { shown << text; });
  EXPECT_EQ(shown.size(), 1);
}

TEST(AcVer, NoBoxWithoutTheArgument) {
  QApplication::setWindowIcon(QIcon());
  skin::StartSkinLayer({"tolvane-vantrel", "/acverx"});  // would block if a box opened
  // The icon is set whether or not the version is asked for.
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
