// The preferences' "File Association" page over a desktop of its own: a MIME database with a few
// picture types, a system program that opens BMP and JPEG files, and the user's mimeapps.list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/format_table.h"
#include "common/sandbox.h"
#include "common/test_util.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "preferences/file_association.h"
#include "preferences/pref_form.h"
#include "shared/controls/header_control.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using testing_tools::TScopedEnv;

std::string AssocReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The desktop: globs for BMP, JPEG (three spellings), TIFF (two), PNG and text; "oldview"
// installed in the system folder and the user's default for BMP and JPEG; PNG has no opener.
struct AssociationDesktop : ::testing::Test {
  test::TTempDir dir;
  std::string root = dir.Path();
  TScopedEnv data{"XDG_DATA_HOME", root + "/data"};
  TScopedEnv config{"XDG_CONFIG_HOME", root + "/config"};
  TScopedEnv dataDirs{"XDG_DATA_DIRS", root + "/sys"};
  TScopedEnv configDirs{"XDG_CONFIG_DIRS", root + "/sysconf"};
  TScopedEnv desktop{"XDG_CURRENT_DESKTOP", std::nullopt};
  TScopedEnv session{"DESKTOP_SESSION", std::nullopt};
  TScopedEnv kde{"KDE_FULL_SESSION", std::nullopt};
  TScopedEnv gnome{"GNOME_DESKTOP_SESSION_ID", std::nullopt};
  TPromptRecorder prompts;
  std::unique_ptr<TPrefForm> form;
  // Both programs exist: the desktop skips an opener whose program is missing.
  std::string program = root + "/bin/brightmere";
  std::string oldview = root + "/bin/oldview";
  std::string oldCommand = oldview + " --view \"%1\"";

  void SetUp() override {
    for (const char* sub : {"data/applications", "config", "sys/mime", "sys/applications", "sysconf", "bin"})
      fs::create_directories(root + "/" + sub);
    for (const std::string& p : {program, oldview}) {
      test::WriteFile(p, "#!/bin/sh\nexit 0\n");
      fs::permissions(p, fs::perms::owner_all);
    }
    TRegistryStore::Instance().SetLocation(root + "/registry");
    test::WriteFile(root + "/sys/mime/globs2",
                    "# generated\n50:image/bmp:*.bmp\n50:image/jpeg:*.jpe\n50:image/jpeg:*.jpeg\n"
                    "50:image/jpeg:*.jpg\n50:image/tiff:*.tiff\n50:image/tiff:*.tif\n50:image/png:*.png\n"
                    "50:text/plain:*.txt\n50:image/bmp:*.BMP\n");
    test::WriteFile(root + "/sys/applications/oldview.desktop",
                    "[Desktop Entry]\nType=Application\nName=Old View\nExec=" + oldview +
                        " --view %f\nMimeType=image/bmp;image/jpeg;\n");
    test::WriteFile(root + "/config/mimeapps.list",
                    "[Default Applications]\nimage/bmp=oldview.desktop;\nimage/jpeg=oldview.desktop;\n");
    form = std::make_unique<TPrefForm>(nullptr, TPrefServices{});
    form->ProgramPath = program;
    form->FillAssociationList();
  }
  void TearDown() override {
    form.reset();
    TRegistryStore::Instance().SetLocation(TRegistryStore::DefaultLocation());
  }

  // The list's items by extension: class and command.
  std::map<std::string, TAssociationItem> Items() const {
    std::map<std::string, TAssociationItem> out;
    for (int i = 0; i < form->Applist->count(); ++i) {
      const TAssociationItem a = SplitAssociationItemText(form->Applist->item(i)->text().toStdString());
      out[a.Ext] = a;
    }
    return out;
  }
  void Select(const std::string& ext) {
    for (int i = 0; i < form->Applist->count(); ++i)
      if (form->Applist->item(i)->text().startsWith(QString::fromStdString(ext + "|"))) form->Applist->setCurrentRow(i);
  }
  static std::string Saved(const std::string& ext) {
    TSettingsSection section(HKEY_CURRENT_USER, "Software\\Morrowvane\\Brightmere", false);
    return section.ReadString(ext, "");
  }
  // What xdg-mime names as the user's default for a type.
  static std::string XdgDefault(const std::string& type) {
    QProcess p;
    p.start("xdg-mime", {"query", "default", QString::fromStdString(type)});
    if (!p.waitForFinished(20000)) return "(timeout)";
    return p.readAllStandardOutput().trimmed().toStdString();
  }
};

// An item's fields are separated by runs of "|" (no empty field comes back); the command, the
// third field, is the rest of the item, bars and all.
TEST(AssociationItemFields, RunsOfBarsSeparateAndTheCommandKeepsItsOwn) {
  struct Row {
    std::string Text, Ext, Class, Command;
  };
  const std::vector<Row> rows = {
      {".BMP|image/bmp||oldview --view \"%1\"", ".BMP", "image/bmp", "oldview --view \"%1\""},
      {".BMP|image/bmp||a|b", ".BMP", "image/bmp", "a|b"},
      {".BMP|image/bmp||a||b|", ".BMP", "image/bmp", "a||b|"},
      {"|.PNG|||image/png|||x", ".PNG", "image/png", "x"},
      {".TIF|image/tiff", ".TIF", "image/tiff", ""},
      {".TIF|image/tiff||", ".TIF", "image/tiff", ""},
      {".JPG", ".JPG", "", ""},
      {"", "", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    const TAssociationItem a = SplitAssociationItemText(r.Text);
    EXPECT_EQ(a.Ext, r.Ext);
    EXPECT_EQ(a.Class, r.Class);
    EXPECT_EQ(a.Command, r.Command);
  }
  const TAssociationItem item{".GIF", "image/gif", "viewer \"%1\" | tee"};
  EXPECT_EQ(AssociationItemText(item), ".GIF|image/gif||viewer \"%1\" | tee");
  const TAssociationItem back = SplitAssociationItemText(AssociationItemText(item));
  EXPECT_EQ(back.Ext, item.Ext);
  EXPECT_EQ(back.Class, item.Class);
  EXPECT_EQ(back.Command, item.Command);
}

TEST_F(AssociationDesktop, ListsThePictureTypesWithTheirOpeners) {
  const auto items = Items();
  for (const char* ext : {".BMP", ".JPEG", ".JPG", ".TIF", ".PNG"}) EXPECT_TRUE(items.count(ext)) << ext;
  // ".JPE" hides inside ".JPEG" but is never listed; the four-letter TIFF is in no list.
  for (const char* ext : {".JPE", ".TIFF", ".TXT"}) EXPECT_FALSE(items.count(ext)) << ext;
  EXPECT_EQ(form->Applist->count(), 5);  // the upper-case BMP glob is the same extension
  EXPECT_EQ(items.at(".BMP").Class, "image/bmp");
  EXPECT_EQ(items.at(".BMP").Command, oldCommand);
  EXPECT_EQ(form->Applist->item(0)->text().toStdString(), ".BMP|image/bmp||" + oldCommand);
  // A type without an opener shows the editor's own path.
  EXPECT_EQ(items.at(".PNG").Command, program);
}

TEST_F(AssociationDesktop, MakeKeepsTheFirstOpenerAndRestoreBringsItBack) {
  ASSERT_EQ(XdgDefault("image/bmp"), "oldview.desktop");
  Select(".BMP");
  form->SpeedButton5->click();
  EXPECT_EQ(Items().at(".BMP").Command, "\"" + program + "\" \"%1\"");
  EXPECT_EQ(Saved(".BMP"), "oldview.desktop");
  const std::string entry = root + "/data/applications/brightmere-bmp.desktop";
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_EQ(XdgDefault("image/bmp"), "brightmere-bmp.desktop")
      << AssocReadAll(root + "/config/mimeapps.list") << AssocReadAll(entry);
  int status = 0;
  QProcess validate;
  validate.start("desktop-file-validate", {QString::fromStdString(entry)});
  if (validate.waitForFinished(20000)) {
    status = validate.exitCode();
    EXPECT_EQ(status, 0) << validate.readAllStandardOutput().toStdString();
  }

  // Made the opener a second time: the opener saved the first time stays.
  Select(".BMP");
  form->SpeedButton5->click();
  EXPECT_EQ(Saved(".BMP"), "oldview.desktop");

  Select(".BMP");
  form->SpeedButton6->click();
  EXPECT_EQ(XdgDefault("image/bmp"), "oldview.desktop");
  EXPECT_EQ(Items().at(".BMP").Command, oldCommand);
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(AssociationDesktop, RestoreWithNothingSavedAndATypeWithoutOpenerWriteNothing) {
  const std::string list = root + "/config/mimeapps.list";
  const std::string before = AssocReadAll(list);
  Select(".JPG");
  form->SpeedButton6->click();
  EXPECT_EQ(AssocReadAll(list), before);

  Select(".PNG");
  form->SpeedButton5->click();
  EXPECT_EQ(AssocReadAll(list), before);
  EXPECT_FALSE(fs::exists(root + "/data/applications/brightmere-png.desktop"));
  EXPECT_EQ(Saved(".PNG"), "");
  EXPECT_EQ(Items().at(".PNG").Command, program);
}

TEST_F(AssociationDesktop, ACommandWithTheFieldIsStoredUnchangedAnotherGetsItAppended) {
  struct {
    std::string given, shown;
  } cases[] = {
      {"/usr/bin/viewer --x \"%1\"", "/usr/bin/viewer --x \"%1\""},
      {"/usr/bin/viewer", "/usr/bin/viewer \"%1\""},
      {"\"/opt/my viewer/run\" -a \"%1\"", "\"/opt/my viewer/run\" -a \"%1\""},
  };
  for (const auto& c : cases) {
    form->SetAssociation(".JPG", c.given);
    EXPECT_EQ(Items().at(".JPG").Command, c.shown) << c.given;
    // The JPEG type is one: its other extension follows.
    EXPECT_EQ(Items().at(".JPEG").Command, c.shown) << c.given;
  }
}

// A database with only the older glob list ("type:pattern", no weight) is read as well.
TEST_F(AssociationDesktop, TheOlderGlobListWithoutWeightsIsRead) {
  fs::remove(root + "/sys/mime/globs2");
  test::WriteFile(root + "/sys/mime/globs", "# generated\nimage/bmp:*.bmp\nimage/png:*.png\ntext/plain:*.txt\n");
  const std::vector<TMimeGlob> globs = MimeGlobExtensions();
  ASSERT_EQ(globs.size(), 3u);
  EXPECT_EQ(globs[0].Ext, ".BMP");
  EXPECT_EQ(globs[0].Type, "image/bmp");
  EXPECT_EQ(globs[1].Ext, ".PNG");
  EXPECT_EQ(globs[1].Type, "image/png");
  // The preferences list shows the picture types with the user's opener.
  form->FillAssociationList();
  const auto items = Items();
  ASSERT_TRUE(items.count(".BMP"));
  EXPECT_EQ(items.at(".BMP").Class, "image/bmp");
  EXPECT_EQ(items.at(".BMP").Command, oldCommand);
  ASSERT_TRUE(items.count(".PNG"));
  EXPECT_EQ(items.at(".PNG").Command, program);
}

// The MIME database is read up to its first 2000 entries, for the list and for a new opener alike:
// a picture type listed later is neither shown nor given an opener.
TEST_F(AssociationDesktop, OnlyTheFirstTwoThousandEntriesOfTheDatabaseCount) {
  std::string globs = "# generated\n";
  for (int i = 0; i < 1998; ++i)
    globs += "50:application/x-other" + std::to_string(i) + ":*.o" + std::to_string(i) + "\n";
  globs += "50:image/jpeg:*.jpg\n50:image/bmp:*.bmp\n50:image/gif:*.gif\n";  // the 1999th to 2001st
  test::WriteFile(root + "/sys/mime/globs2", globs);
  test::WriteFile(root + "/sys/applications/oldview.desktop",
                  "[Desktop Entry]\nType=Application\nName=Old View\nExec=" + oldview +
                      " --view %f\nMimeType=image/bmp;image/jpeg;image/gif;\n");
  const std::string list = root + "/config/mimeapps.list";
  test::WriteFile(list,
                  "[Default Applications]\nimage/bmp=oldview.desktop;\nimage/jpeg=oldview.desktop;\n"
                  "image/gif=oldview.desktop;\n");
  form->FillAssociationList();
  const auto items = Items();
  EXPECT_EQ(items.size(), 2u);
  EXPECT_TRUE(items.count(".JPG"));
  EXPECT_TRUE(items.count(".BMP"));
  EXPECT_FALSE(items.count(".GIF"));

  const std::string before = AssocReadAll(list);
  form->SetAssociation(".GIF", "/usr/bin/viewer");
  EXPECT_EQ(AssocReadAll(list), before);
  form->SetAssociation(".BMP", "/usr/bin/viewer");
  EXPECT_NE(AssocReadAll(list), before);
  EXPECT_EQ(Items().at(".BMP").Command, "/usr/bin/viewer \"%1\"");
}

TEST_F(AssociationDesktop, ItemsAreDrawnWithTheCommandsEndVisible) {
  const QFont font = form->Applist->font();
  const QFontMetrics metrics(font);
  const std::string longCommand = "/a/very/long/folder/name/that/goes/on/and/on/viewer";
  const QString shown = TPrefForm::ShownCommand(longCommand, metrics, 119);
  EXPECT_LE(metrics.horizontalAdvance(shown), 99);
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_TRUE(QString::fromStdString(longCommand).endsWith(shown));
  EXPECT_LT(shown.size(), qsizetype(longCommand.size()));
  // A quoted program keeps only its quoted path; a short command is shown whole.
  EXPECT_EQ(TPrefForm::ShownCommand("\"/p/prog\" \"%1\"", metrics, 400).toStdString(), "\"/p/prog\"");
  EXPECT_EQ(TPrefForm::ShownCommand("/p/prog", metrics, 400).toStdString(), "/p/prog");

  // The list draws its items through the page: the command column of a narrow header shows the
  // end of the command, not its beginning. The extension column is 60 pixels wide once the form
  // is made.
  EXPECT_EQ(form->Header->sectionSize(0), 60);
  form->Header->resizeSection(1, 119);
  const QRgb untouched = qRgb(1, 2, 3);
  QImage canvas(400, 24, QImage::Format_RGB32);
  canvas.fill(untouched);
  QPainter painter(&canvas);
  form->ApplistDrawItem(painter, 0, QRect(0, 0, 400, 18), false);
  painter.end();
  // The rectangle reaches 2 pixels below the item, no further.
  EXPECT_NE(canvas.pixel(1, 19), untouched);
  EXPECT_EQ(canvas.pixel(1, 21), untouched);
  // The column line one pixel left of the first section's edge.
  const int edge = form->Header->sectionSize(0) - 1;
  EXPECT_NE(canvas.pixel(edge, 10), canvas.pixel(edge + 5, 19));
}

TEST(AssociationItems, SplitAndQualify) {
  struct {
    const char* text;
    TAssociationItem want;
  } cases[] = {
      {".BMP|image/bmp||/usr/bin/x \"%1\"", {".BMP", "image/bmp", "/usr/bin/x \"%1\""}},
      {"||.GIF|||image/gif||cmd", {".GIF", "image/gif", "cmd"}},
      {".PNG|image/png", {".PNG", "image/png", ""}},
  };
  for (const auto& c : cases) {
    std::string ext, cls, command;
    TPrefForm::SplitAssociationItem(c.text, ext, cls, command);
    EXPECT_EQ(ext, c.want.Ext) << c.text;
    EXPECT_EQ(cls, c.want.Class) << c.text;
    EXPECT_EQ(command, c.want.Command) << c.text;
  }
  EXPECT_TRUE(AssociationExtension(".JPEG", false));
  EXPECT_FALSE(AssociationExtension(".JPE", false));
  EXPECT_TRUE(AssociationExtension(".JPE", true));
  EXPECT_TRUE(AssociationExtension(".FLI", true));
  EXPECT_FALSE(AssociationExtension(".FLI", false));
  EXPECT_FALSE(AssociationExtension(".TIFF", true));
  EXPECT_FALSE(AssociationExtension(".JP", false));
}

TEST(AssociationItems, ExecLinesAndCommandsConvertBothWays) {
  EXPECT_EQ(ExecFromCommand("\"/p/prog\" \"%1\""), "\"/p/prog\" %f");
  EXPECT_EQ(ExecFromCommand("/p/prog --rate 50% %1"), "/p/prog --rate 50%% %f");
  EXPECT_EQ(ExecFromCommand("\"/p/$HOME\" \"%1\""), "\"/p/\\$HOME\" %f");
  test::TTempDir d;
  test::WriteFile(d / "a.desktop", "[Desktop Entry]\nName=A\nExec=\"/p/\\\\$HOME\" --rate 50%% %U %i\n");
  EXPECT_EQ(DesktopEntryCommand(d / "a.desktop"), "\"/p/$HOME\" --rate 50% \"%1\"");
  EXPECT_TRUE(IsDesktopEntryId("oldview.desktop"));
  EXPECT_FALSE(IsDesktopEntryId("../x.desktop"));
  EXPECT_FALSE(IsDesktopEntryId("/usr/bin/viewer \"%1\""));
}

}  // namespace
}  // namespace brm
