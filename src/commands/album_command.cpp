// Tools > Create Album or Slide Show.
#include "commands/album_command.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "files/browsers/selector_logic.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "publish/album/slide_form.h"
#include "publish/installer/setup_compiler.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

// A value inside double quotes: its own quotes doubled, as the script language reads them.
std::string Quoted(const std::string& value) {
  std::string out;
  for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The file name part of a path written with either separator.
std::string NamePart(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::vector<std::string> InstallerScriptLines(const TSlideForm& f, const std::string& programDir,
                                              const std::string& outputDir) {
  const std::string progDir = programDir + "/";
  const std::string title = Text(f.Edit10), version = Text(f.Edit13), notice = Text(f.Edit11);
  const std::string folder = Text(f.Edit2), group = Text(f.Edit9);
  const std::string logo = Text(f.Edit12), licence = Text(f.Edit14);
  const std::string appFile = Quoted("{app}\\" + NamePart(Text(f.Edit1)));
  const bool uninstall = f.CheckBox1->isChecked();
  std::vector<std::string> s = {
      "[Setup]",
      "Bits=32",
      "AppName=" + title,
      "AppVerName=" + version,
      "AppCopyright=" + notice,
      "DefaultDirName={pf}\\" + folder,
      "DefaultGroupName=" + group,
      f.CheckBox2->isChecked() ? "DiskSpanning=1" : "DiskSpanning=0",
      "ReserveBytes=1024",
      "SourceDir=" + progDir,
      "OutputDir=" + outputDir,
      uninstall ? "alwayscreateuninstallicon=1" : "uninstallable=1",
      "WizardImageBackColor=cl" + f.ComboBox2->currentText().toStdString(),
      "BackColor=cl" + f.ComboBox1->currentText().toStdString(),
  };
  if (IsFile(logo))
    s.push_back("WizardImageFile=" + logo);
  else if (IsFile(progDir + "wizimage.bmp"))
    s.push_back("WizardImageFile=" + progDir + "wizimage.bmp");
  s.push_back("WindowShowCaption=0");
  if (IsFile(licence)) s.push_back("LicenseFile=" + licence);
  s.push_back("DisableDirExistsWarning=1");
  s.push_back("AllowNoIcons=1");
  s.push_back("[Files]");
  for (int32_t i = 0; i < f.Splitlist->Count(); ++i)
    s.push_back("Source: \"" + Quoted(f.Splitlist->GetItemPath(i)) + "\"; DestDir: \"{app}\"; Flags: isreadme");
  s.push_back("[Icons]");
  s.push_back("Name: \"{group}\\" + Quoted(group) + "\"; Filename: \"" + appFile + "\"; WorkingDir: \"{app}\"");
  if (f.CheckBox3->isChecked())
    s.push_back("Name: \"{userdesktop}\\" + Quoted(group) + "\"; Filename: \"" + appFile + "\"; WorkingDir: \"{app}\"");
  if (uninstall) {
    s.insert(s.end(), {"[UninstallDelete]", "Type: filesandordirs; Name: \"{app}\"",
                       "Type: files; Name: \"{app}\\Unins000.exe\"", "Type: files; Name: \"{app}\\Unins000.dat\"",
                       "Type: files; Name: \"{app}\\Unins000.msg\"", "Type: files; Name: \"{app}\\uninstall.lnk\"",
                       "Type: dirifempty; Name: \"{app}\""});
  }
  return s;
}

void CreateAlbumOrSlideShow(TCommandHost& host) {
  TSlideForm dialog(host.MainWindow());
  // A bare name: the album goes into the folder of album programs (the program's own folder is
  // not writable here).
  dialog.ViewersDir = host.AlbumProgramsDir();
  // The players are programs beside the editor; the skins are program data.
  dialog.ProgramFolder = ProgramDir();
  dialog.SkinsFolder = FindProgramDataDir("Skins");
  // The album starts in the user's pictures folder: the exit sweep clears the album programs'
  // folder of its programs.
  dialog.Edit1->setText(QString::fromStdString(JoinPath(UserPicturesFolder(), "Viewer.Exe")));
  if (host.RunDialog(dialog) != 1) return;
  try {
    const std::string album = dialog.AlbumTarget();
    if (dialog.CheckBox8->isChecked()) {
      // The script is written beside the album, so the installer lands there too.
      const std::string folder = fs::path(album).parent_path().string();
      host.SetInstallerOutputDir(folder);
      const std::string script = JoinPath(folder, "Setup.ini");
      std::string text;
      const std::vector<std::string> lines = InstallerScriptLines(dialog, ProgramDir(), folder);
      // A value holding a line break would add lines of its own to the script.
      for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) {
          ShowAlert("Create Distribution File",
                    "A setting of the installer holds a line break; the installer was not made.");
          return;
        }
        text += line + "\r\n";
      }
      ReplaceFileWith(script, [&](const std::string& newFile) {
        TFileStream out(newFile, fmCreate);
        out.WriteBuffer(text.data(), text.size());
      });
      CompileInstallerScript(host, script);
    } else {
      std::string message =
          "The images have been successfully compiled and the result has been stored in the file:\r\"" +
          Text(dialog.Edit1) + "\"";
      if (IsFile(Text(dialog.spSkinEdit1)))
        message += "\r\rNote: When distributing this file you must also include the sound file.";
      ShowAlert("Create Distribution File", message);
    }
  } catch (const std::exception& e) {
    // Nothing else would tell that the installer was not made.
    ShowExceptionMessage(e);
  }
}

void CompileInstallerScript(TCommandHost& host, const std::string& fileName) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  host.EnableMainWindow(false);
  struct TBack {
    TCommandHost& host;
    ~TBack() {
      host.EnableMainWindow(true);
      QApplication::restoreOverrideCursor();
    }
  } back{host};
  std::string installer;
  const bool ok = CompileSetupScript(
      fs::path(fileName).parent_path().string(), MakeSetupFileReader(fileName), [] { QApplication::processEvents(); },
      [](const std::string&) {}, installer);
  if (ok)
    ShowAlert("Create Distribution File",
              "The images have been successfully compiled and the result has been stored in the file:\r\"" + installer +
                  "\"");
}

}  // namespace brm
