// Tools > Create Album or Slide Show: the builder run from the main window, and the installer
// script written from its settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/album_command.h"
#include "files/browsers/selector_logic.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "publish/album/slide_form.h"
#include "shared/controls/tree_file_list.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

// The temporary stream closes at the end of the statement, so the file is on disk when the
// function returns. Its single character makes it no real picture or licence, so it suits only
// checks that a file exists.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// The builder's installer settings as a person fills them in.
void FillInstaller(TSlideForm& f, const std::vector<std::string>& files) {
  // Overwrites the target, the title and the file list, so a test that wants other values in Edit1
  // or Edit10 must set them after this call.
  f.Edit1->setText("/albums/Holiday.exe");
  f.Edit2->setText("Holiday");
  f.Edit9->setText("Holiday Pictures");
  f.Edit10->setText("Galleryworks");
  f.Edit13->setText("Version 1.0");
  f.Edit11->setText("rights reserved");
  f.ComboBox1->setCurrentText("Navy");
  f.ComboBox2->setCurrentText("Teal");
  // Emptied first, so that the list holds exactly the given files, in the given order.
  f.Splitlist->ClearItems();
  for (const std::string& p : files) f.Splitlist->AddItem('G', p, 0, 0, 0, 0, 0, 0);
}

// Calls InstallerScriptLines on a filled form without a main window, so the lines are checked in
// memory and no compile is started.
TEST(InstallerScript, LinesFollowTheSwitchesAndTheFilesThatExist) {
  TMainWindowEnv env;
  const std::string prog = env / "prog";
  fs::create_directory(prog);
  const std::string logo = env / "logo.bmp", licence = env / "licence.txt";
  Touch(logo);
  Touch(licence);
  struct TCase {
    bool Uninstall, Spanning, Desktop, Logo, Licence, WizImage;
    std::vector<std::string> Expected;  // the lines that differ from case to case, in order
    // Matched as substrings of every line, whereas Expected entries must equal a whole line.
    // "WizardImageFile=" therefore rules out a picture line with any path, yet does not hit the
    // fixed WizardImageBackColor line.
    std::vector<std::string> Absent;
  };
  const TCase cases[] = {
      {false,
       false,
       false,
       false,
       false,
       false,
       {"DiskSpanning=0", "uninstallable=1"},
       {"WizardImageFile=", "LicenseFile=", "[UninstallDelete]", "{userdesktop}", "alwayscreateuninstallicon"}},
      {true,
       true,
       true,
       true,
       true,
       false,
       {"DiskSpanning=1", "alwayscreateuninstallicon=1", "WizardImageFile=" + logo, "LicenseFile=" + licence,
        "Name: \"{userdesktop}\\Holiday Pictures\"; Filename: \"{app}\\Holiday.exe\"; WorkingDir: \"{app}\"",
        "[UninstallDelete]", "Type: dirifempty; Name: \"{app}\""},
       {"uninstallable=1"}},
      // No logo file, but a wizard picture in the program's folder.
      {false, false, false, false, false, true, {"WizardImageFile=" + prog + "/wizimage.bmp"}, {"LicenseFile="}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Uninstall << c.Spanning << c.Desktop << c.Logo << c.Licence << c.WizImage);
    std::error_code ec;
    // The program folder is shared by the cases, so a picture left by an earlier one would change
    // the next script. The error_code overload reports a failure without throwing.
    fs::remove(prog + "/wizimage.bmp", ec);
    if (c.WizImage) Touch(prog + "/wizimage.bmp");
    TSlideForm f;
    FillInstaller(f, {"/pics/a.jpg", "/pics/b.png"});
    f.CheckBox1->setChecked(c.Uninstall);
    f.CheckBox2->setChecked(c.Spanning);
    f.CheckBox3->setChecked(c.Desktop);
    // The field holds a path even without a logo, but that file is never created. The missing
    // WizardImageFile line thus depends on the file's existence, not on an empty field.
    f.Edit12->setText(QString::fromStdString(c.Logo ? logo : env / "no-logo.bmp"));
    f.Edit14->setText(QString::fromStdString(c.Licence ? licence : ""));
    const std::vector<std::string> lines = InstallerScriptLines(f, prog, env / "out");
    // The fixed frame of every script.
    ASSERT_GE(lines.size(), 20u);
    // These lines are found by position, so a new line placed anywhere before index 13 shifts them
    // and fails the test. Optional lines have to come later.
    EXPECT_EQ(lines[0], "[Setup]");
    EXPECT_EQ(lines[2], "AppName=Galleryworks");
    EXPECT_EQ(lines[5], "DefaultDirName={pf}\\Holiday");
    EXPECT_EQ(lines[6], "DefaultGroupName=Holiday Pictures");
    EXPECT_EQ(lines[9], "SourceDir=" + prog + "/");
    // The division binds tighter than the plus, so the path is joined first and the key is put
    // before it.
    EXPECT_EQ(lines[10], "OutputDir=" + env / "out");
    EXPECT_EQ(lines[12], "WizardImageBackColor=clTeal");
    EXPECT_EQ(lines[13], "BackColor=clNavy");
    // Gives the index of the first line equal to the text, or lines.size() when there is none.
    // Callers must compare with the size before they use it as an index.
    const auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    const auto files = at("[Files]");
    ASSERT_LT(size_t(files) + 3, lines.size());
    EXPECT_EQ(lines[size_t(files) + 1], "Source: \"/pics/a.jpg\"; DestDir: \"{app}\"; Flags: isreadme");
    EXPECT_EQ(lines[size_t(files) + 2], "Source: \"/pics/b.png\"; DestDir: \"{app}\"; Flags: isreadme");
    EXPECT_EQ(lines[size_t(files) + 3], "[Icons]");
    // Only the file name of the target reaches the shortcut: "/albums/Holiday.exe" becomes
    // "{app}\Holiday.exe", while the shortcut's own name comes from Edit9.
    EXPECT_EQ(lines[size_t(files) + 4],
              "Name: \"{group}\\Holiday Pictures\"; Filename: \"{app}\\Holiday.exe\"; WorkingDir: \"{app}\"");
    // The case's own lines appear in this order.
    ptrdiff_t last = -1;
    // Starting from -1 lets a line at index 0 pass, and each later line needs a strictly greater
    // index. A missing line sets last to lines.size(), so the entries after it fail too.
    for (const std::string& e : c.Expected) {
      const ptrdiff_t i = at(e);
      EXPECT_LT(size_t(i), lines.size()) << e;
      EXPECT_GT(i, last) << e;
      last = i;
    }
    for (const std::string& a : c.Absent)
      for (const std::string& l : lines) EXPECT_EQ(l.find(a), std::string::npos) << l;
  }
}

// Runs the menu command with RunModal replaced by a function that plays the user: it fills in the
// dialog and returns 1 to accept or 2 to cancel. Members are destroyed in reverse order, so the
// form goes before the recorder and the environment it runs in.
struct CreateAlbumCommand : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
  }
};

TEST_F(CreateAlbumCommand, TheBuilderStartsWithTheViewerInThePicturesFolder) {
  std::string seenTarget, seenViewers;
  form->RunModal = [&](QDialog& d) {
    // The pointer cast turns a wrong dialog into a failed check instead of an exception. EXPECT is
    // needed here because ASSERT cannot be used in a function that returns a value.
    auto* f = dynamic_cast<TSlideForm*>(&d);
    EXPECT_NE(f, nullptr);
    if (f) {
      seenTarget = f->Edit1->text().toStdString();
      seenViewers = f->ViewersDir;
    }
    return 2;
  };
  form->CreateExecutableLibrary1->trigger();
  EXPECT_EQ(seenTarget, UserPicturesFolder() + "/Viewer.Exe");
  EXPECT_EQ(seenViewers, form->TMainSettings::ViewersDir);
  EXPECT_TRUE(prompts.Records.empty());  // Cancel says nothing
}

// Both runs name a sound file, but only tune.wav exists, so the note must follow from the file
// being there and not from the field being filled.
TEST_F(CreateAlbumCommand, WithoutAnInstallerTheAlbumIsReportedWithTheSoundNote) {
  const std::string music = env / "tune.wav";
  Touch(music);
  for (bool withMusic : {false, true}) {
    SCOPED_TRACE(withMusic);
    prompts.Records.clear();
    // The handler captures withMusic by reference, so it is set anew and triggered within the same
    // pass of the loop.
    form->RunModal = [&](QDialog& d) {
      auto& f = dynamic_cast<TSlideForm&>(d);
      f.CheckBox8->setChecked(false);
      f.Edit1->setText("Album");
      f.spSkinEdit1->setText(QString::fromStdString(withMusic ? music : env / "missing.wav"));
      return 1;
    };
    form->CreateExecutableLibrary1->trigger();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Create Distribution File");
    std::string text =
        "The images have been successfully compiled and the result has been stored in the file:\r\"Album\"";
    if (withMusic) text += "\r\rNote: When distributing this file you must also include the sound file.";
    EXPECT_EQ(prompts.Records[0].Text, text);
  }
}

TEST_F(CreateAlbumCommand, WithAnInstallerTheScriptIsWrittenBesideTheAlbumAndTheWindowComesBack) {
  const std::string album = form->TMainSettings::ViewersDir + "/Album";
  form->RunModal = [&](QDialog& d) {
    auto& f = dynamic_cast<TSlideForm&>(d);
    FillInstaller(f, {album});
    // The target has no folder here. The checks below expect the script and the output folder to
    // be ViewersDir in that case.
    f.Edit1->setText("Album");
    f.CheckBox8->setChecked(true);
    return 1;
  };
  form->CreateExecutableLibrary1->trigger();
  EXPECT_EQ(form->InstallerOutputDir, form->TMainSettings::ViewersDir);
  // Binary mode keeps the carriage returns, which the checks for "\r\n" line ends rely on.
  std::ifstream in(form->TMainSettings::ViewersDir + "/Setup.ini", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(script.rfind("[Setup]\r\nBits=32\r\nAppName=Galleryworks\r\n", 0), 0u) << script;
  EXPECT_NE(script.find("Source: \"" + album + "\"; DestDir: \"{app}\"; Flags: isreadme\r\n"), std::string::npos);
  // Whatever the compiler made of it, the main window is usable again.
  EXPECT_TRUE(form->isEnabled());
}

TEST_F(CreateAlbumCommand, ScriptValuesCannotAddLinesAndQuotesAreDoubled) {
  const std::string folder = form->TMainSettings::ViewersDir;
  const std::string script = folder + "/Setup.ini";
  struct TCase {
    const char* What;
    std::string Title, File;
    bool Written;
    std::string Line;  // a line the script holds
  };
  // Written out unchanged, the first title would add a second SourceDir line and the second would
  // open a [Run] section. Both must stop the script from being written at all. The quotes in the
  // file name are allowed, and each one is doubled inside the quoted value.
  const TCase cases[] = {
      {"a title with a line break", "Gallery\r\nSourceDir=/", "/pics/a.jpg", false, ""},
      {"a title with a bare line feed", "Gallery\n[Run]", "/pics/a.jpg", false, ""},
      {"a quote in a file name", "Gallery", "/pics/say \"hi\".jpg", true,
       "Source: \"/pics/say \"\"hi\"\".jpg\"; DestDir: \"{app}\"; Flags: isreadme"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::error_code ec;
    // A script left by an earlier case would make the exists check below pass or fail wrongly.
    fs::remove(script, ec);
    prompts.Records.clear();
    form->RunModal = [&](QDialog& d) {
      auto& f = dynamic_cast<TSlideForm&>(d);
      FillInstaller(f, {c.File});
      f.Edit10->setText(QString::fromStdString(c.Title));
      f.Edit1->setText(QString::fromStdString(folder + "/Album"));
      f.CheckBox8->setChecked(true);
      return 1;
    };
    form->CreateExecutableLibrary1->trigger();
    EXPECT_EQ(fs::exists(script), c.Written);
    ASSERT_FALSE(prompts.Records.empty());
    if (!c.Written) {
      EXPECT_NE(prompts.Records[0].Text.find("line break"), std::string::npos);
      continue;
    }
    std::ifstream in(script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The line ends on both sides make this a match of the whole line, not of a part of a longer
    // one.
    EXPECT_NE(text.str().find("\r\n" + c.Line + "\r\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\r\nOutputDir=" + folder + "\r\n"), std::string::npos);
  }
  EXPECT_TRUE(form->isEnabled());
}

TEST_F(CreateAlbumCommand, AScriptLineOf4096CharactersIsReportedTooLong) {
  const std::string folder = form->TMainSettings::ViewersDir;
  for (size_t length : {size_t(4096), size_t(4095)}) {
    SCOPED_TRACE(length);
    prompts.Records.clear();
    form->RunModal = [&](QDialog& d) {
      auto& f = dynamic_cast<TSlideForm&>(d);
      // The file list's line: its fixed text and the path make `length` characters.
      const size_t fixed = std::string("Source: \"\"; DestDir: \"{app}\"; Flags: isreadme").size();
      // The fixed text has 45 characters. With a folder of 20, a length of 4096 needs 4030
      // letters: 20 + 1 + 4030 + 45 = 4096. The subtraction is unsigned, so a folder longer than
      // 4049 characters would wrap around at the shorter length.
      FillInstaller(f, {folder + "/" + std::string(length - fixed - folder.size() - 1, 'p')});
      f.Edit1->setText(QString::fromStdString(folder + "/Album"));
      f.CheckBox8->setChecked(true);
      return 1;
    };
    form->CreateExecutableLibrary1->trigger();
    // The compile stops with a report either way (the listed picture is missing); only the
    // longer line is too long.
    ASSERT_FALSE(prompts.Records.empty());
    const std::string report = prompts.Records.back().Text;
    // One comparison covers both sides of the limit: the message must be there at 4096 and must
    // not be there at 4095.
    EXPECT_EQ(report.find("Line too long") != std::string::npos, length == 4096) << report;
    EXPECT_TRUE(form->isEnabled());
  }
}

}  // namespace
}  // namespace brm
