/*
 * Supplies the File menu's rows and does the saving, closing and host file work behind them. A
 * save goes from a row's handler through SaveActiveDocument to SaveDocument, which hands the
 * document a TMainSaveHost. Through that object the document reaches the main window's recent
 * files, save dialog and settings, and FileOperation for work on files. Most other rows simply
 * pass the click on to the command host.
 */
#include "commands/file_menu.h"

#include "commands/acquire_commands.h"
#include "commands/help_commands.h"
#include "commands/internet_command.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "document/edit_target.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"

namespace brm {

// The host is held by reference and must outlive this object. The settings are a copy: what a save
// changes through SaveSettings stays in here until StoreSettings is called.
TMainSaveHost::TMainSaveHost(TCommandHost& host) : host_(host), settings_(host.SavingSettings()) {}

void TMainSaveHost::StoreSettings() { host_.StoreSavingSettings(settings_); }

void TMainSaveHost::AddRecentFile(const std::string& fileName) { host_.AddRecentFile(fileName); }
void TMainSaveHost::RemoveRecentFile(const std::string& fileName) { host_.RemoveRecentFile(fileName); }
bool TMainSaveHost::ChooseSaveName(TSaveRequest& request) { return host_.ChooseSaveName(request); }

// The one callback that does not go to the main window; it ends in the free function, which other
// code can call without a save host.
bool TMainSaveHost::FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
  return FileOperation(from, to, flag, kind);
}

void TMainSaveHost::EnableMainWindow(bool enabled) { host_.EnableMainWindow(enabled); }

// The names are converted once for the Qt calls, while the questions and the folder delete use the
// original strings.
bool FileOperation(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
  const QString src = QString::fromStdString(from), dst = QString::fromStdString(to);
  switch (kind) {
    case foMove:
      // Answering No returns before either file has been touched.
      if (!AskYesNo("Move", "Move " + from + " to " + to + "?")) return false;
      // QFile::rename does not overwrite, so an existing target has to go first. If it cannot be
      // removed, the source stays where it is.
      if (QFileInfo::exists(dst) && !QFile::remove(dst)) return false;
      return QFile::rename(src, dst);
    case foCopy: {
      (void)flag;
      // Folders and missing sources are turned down before anything is written.
      if (!QFileInfo(src).isFile()) return false;
      // Copy beside the target, then replace it: a failed copy leaves the old target whole.
      const QString partial = dst + ".copying";
      // QFile::copy refuses an existing target, so a partial file left by an interrupted copy
      // would block every later one.
      QFile::remove(partial);
      if (!QFile::copy(src, partial)) return false;
      // The result is not tested here: a target that could not be removed makes the rename below
      // fail, and that is reported.
      QFile::remove(dst);
      if (!QFile::rename(partial, dst)) {
        // Without this the finished but unplaced copy would stay beside the target.
        QFile::remove(partial);
        return false;
      }
      return true;
    }
    case foDelete: {
      // "folder/*.*": every regular file of the folder; links and sub-folders stay.
      const std::string every = "/*.*";
      if (from.size() > every.size() && from.compare(from.size() - every.size(), every.size(), every) == 0) {
        const std::string folder = from.substr(0, from.size() - every.size());
        std::vector<std::string> files;
        // The names are gathered before anything is deleted, so that the question can give their
        // number and the folder does not change while it is being read.
        if (DIR* dir = opendir(folder.c_str())) {
          while (const dirent* e = readdir(dir)) {
            const std::string path = folder + "/" + e->d_name;
            struct stat st {};
            // lstat looks at a link itself where stat would follow it to its target. The entries
            // "." and ".." drop out here too, being folders.
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
          }
          closedir(dir);
        }
        // An empty folder counts as done, and no question is asked.
        if (files.empty()) return true;
        if (!AskYesNo("Delete", "Are you sure you want to delete the " + std::to_string(files.size()) + " files in " +
                                    folder + "?"))
          return false;
        bool all = true;
        // The unlink stands left of && so that it runs for every file, even after a failure. With
        // three files of which the second cannot be deleted, the third still goes and the result
        // is false. Swapping the operands would stop the deleting at the first failure.
        for (const std::string& f : files) all = unlink(f.c_str()) == 0 && all;
        return all;
      }
      if (!AskYesNo("Delete", "Are you sure you want to delete " + from + "?")) return false;
      return QFile::remove(src);
    }
    // Unlike a move, a rename asks nothing and does not clear the way: with an existing target it
    // fails and returns false.
    case foRename: return QFile::rename(src, dst);
    default: return false;
  }
}

// The order matters: the save host takes its copy of the settings when it is built, Save may
// change that copy, and only then is it written back. The write-back does not depend on a result
// from Save, but an exception from Save skips it.
void SaveDocument(TCommandHost& host, TEditTarget* document, TSaveMode mode) {
  if (!document) return;
  TMainSaveHost saving(host);
  document->Save(mode, saving);
  saving.StoreSettings();
}

// With no active document the target is null, and SaveDocument then does nothing.
void SaveActiveDocument(TCommandHost& host, TSaveMode mode) { SaveDocument(host, host.ActiveTarget(), mode); }

namespace {

// Save is offered while the active document has changes (with no active one, while any is open).
bool FileMenuCanSave(const TCommandState& s) { return s.Documents > 0 && (!s.Active || s.Active->Modified); }
// IsAnimation is compared as a number, so zero and negative values both count as no animation.
bool FileMenuIsAnimation(const TCommandState& s) { return s.Active && s.Active->IsAnimation > 0; }
bool FileMenuHasRecentFiles(const TCommandState& s) { return s.RecentFiles > 0; }

void FileMenuCloseActive(TCommandHost& host) {
  if (TEditTarget* document = host.ActiveTarget()) document->CloseWindow();
}

// The try surrounds the whole loop, so the first document whose closing throws ends it: the
// message is shown and the documents after it are not asked to close.
void FileMenuCloseAll(TCommandHost& host) {
  try {
    for (TEditTarget* document : host.Targets()) document->CloseWindow();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace

// The four capture rows name "AcquirefromScreenCapture1" as their last value, the row that has no
// handler of its own; they share one host method and differ in the TCaptureItem they pass.
// Renaming that row means changing all four. "Reopen" has no handler either and depends on there
// being recent files. "Save Selected Frame As" gives its condition, an animation, in the place
// after the one the other rows use.
std::vector<TCommand> FileMenuCommands() {
  constexpr auto file = TCommandPlace::File;
  return {
      {"New1", file, "&New", "Ctrl+N", nullptr, [](TCommandHost& h) { h.ToolButton1Click(); }, nullptr, nullptr, false,
       false},
      {"Open1", file, "&Open", "Ctrl+O", nullptr, [](TCommandHost& h) { h.ToolButton2Click(); }, nullptr, nullptr,
       false, false},
      {"Newanimationfromimage1", file, "New animation from image", nullptr, nullptr,
       [](TCommandHost& h) { h.Newanimationfromimage1Click(); }, nullptr, nullptr, false, false},
      {"OpenImageafterResizing1", file, "Open Image after Resizing", nullptr, nullptr,
       [](TCommandHost& h) { h.OpenImageafterResizing1Click(); }, nullptr, nullptr, false, false},
      {"OpenImageasAnimation1", file, "Open Image as Animation", nullptr, nullptr,
       [](TCommandHost& h) { h.DivideImage1Click(); }, nullptr, nullptr, false, false},
      {"OpenImagefromInternet1", file, "Open Image from Internet", nullptr, nullptr, OpenImageFromInternet, nullptr,
       nullptr, false, false},
      {"Save1", file, "&Save", "Ctrl+S", nullptr, [](TCommandHost& h) { SaveActiveDocument(h, smSave); },
       FileMenuCanSave, nullptr, true, false},
      {"SaveAs1", file, "Save &As", "Ctrl+Alt+S", nullptr, [](TCommandHost& h) { SaveActiveDocument(h, smSaveAs); },
       AnyDocumentOpen, nullptr, false, false},
      {"SaveFrameAs1", file, "Save Selected Frame As", nullptr, nullptr,
       [](TCommandHost& h) { SaveActiveDocument(h, smSaveFrame); }, nullptr, FileMenuIsAnimation, false, false},
      {"SaveasPDFFile1", file, "Save as PDF File", nullptr, nullptr, [](TCommandHost& h) { h.SaveasPDFFile1Click(); },
       ActiveDocumentOpen, nullptr, false, false},
      {"SelectScanner1", file, "Select TWAIN device", nullptr, nullptr,
       [](TCommandHost& h) { h.SelectScanner1Click(); }, nullptr, nullptr, true, false},
      {"Acquire1", file, "Acquire from TWAIN device", nullptr, nullptr, [](TCommandHost& h) { h.Acquire1Click(); },
       nullptr, nullptr, false, false},
      {"AcquirefromDigitalCamera1", file, "Acquire from Digital Camera", nullptr, nullptr,
       [](TCommandHost& h) { h.AcquirefromDigitalCamera1Click(); }, nullptr, nullptr, false, false},
      {"AcquirefromScreenCapture1", file, "Acquire from Screen Capture", nullptr, nullptr, nullptr, nullptr, nullptr,
       false, true},
      {"CaptureDesktop1", file, "Capture Entire Desktop", nullptr, nullptr,
       [](TCommandHost& h) { h.AcquirefromScreenCapture1Click(int32_t(TCaptureItem::Desktop)); }, nullptr, nullptr,
       false, false, "AcquirefromScreenCapture1"},
      {"CaptureActiveWindow1", file, "Capture Active Window", nullptr, nullptr,
       [](TCommandHost& h) { h.AcquirefromScreenCapture1Click(int32_t(TCaptureItem::ActiveWindow)); }, nullptr, nullptr,
       false, false, "AcquirefromScreenCapture1"},
      {"CaptureActiveObject1", file, "Capture Window Object", nullptr, nullptr,
       [](TCommandHost& h) { h.AcquirefromScreenCapture1Click(int32_t(TCaptureItem::WindowObject)); }, nullptr, nullptr,
       false, false, "AcquirefromScreenCapture1"},
      {"CaptureSelection1", file, "Capture from Selection", nullptr, nullptr,
       [](TCommandHost& h) { h.AcquirefromScreenCapture1Click(int32_t(TCaptureItem::Selection)); }, nullptr, nullptr,
       false, false, "AcquirefromScreenCapture1"},
      {"SelectPrinter1", file, "Print", nullptr, nullptr, [](TCommandHost& h) { h.SelectPrinter1Click(); },
       AnyDocumentOpen, nullptr, true, false},
      {"Close2", file, "&Close", "Ctrl+E", nullptr, FileMenuCloseActive, AnyDocumentOpen, nullptr, false, false},
      {"CloseAll1", file, "C&lose All", nullptr, nullptr, FileMenuCloseAll, AnyDocumentOpen, nullptr, false, false},
      {"SystemInfo1", file, "System Info", nullptr, nullptr, SystemInfo1Click, nullptr, nullptr, true, false},
      {"Reopen1", file, "Reopen", nullptr, nullptr, nullptr, FileMenuHasRecentFiles, nullptr, true, true},
      {"Exit1", file, "E&xit", nullptr, nullptr, [](TCommandHost& h) { h.CloseMainWindow(); }, nullptr, nullptr, true,
       false},
  };
}

}  // namespace brm
