/*
 * Carries a save or close command from the main window to the active document. SaveOneDocument
 * copies the window's settings into a host object, picks the animation writer or the plain
 * document saver, and then copies back the few settings a save may change. During the save the
 * host serves the writer's requests for a file name, the recent-files list and file operations.
 * BuildFileCommands creates the menu actions, and File1Click sets their state afresh whenever the
 * File menu is about to open.
 */
#include "mainwindow/file_commands.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "document/animation_writers.h"
#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"

namespace brm {

// Savers work on this copy, so nothing they change reaches the form until StoreSettings runs.
TMainSaveHost::TMainSaveHost(TMainForm& form) : form_(form) {
  settings_.Deffileext = form.Deffileext;
  settings_.OptPal = form.OptPal;
  settings_.PalPrompt = form.PalPrompt;
  settings_.SavePrompt = form.SavePrompt;
  settings_.SaveBackUp = form.SaveBackUp;
  settings_.UseMVStyle = form.TMainSettings::UseMVStyle;
  settings_.Interlace = form.Interlace;
  settings_.JPegQuality = form.JPegQuality;
  settings_.JPegSmoothing = form.JPegSmoothing;
  settings_.TifCompression = form.TifCompression;
  settings_.Loop = form.Loop;
  settings_.PaperColor = OpaqueOfWinColor(form.TMainSettings::PaperColor);
  settings_.TempDir = form.TMainSettings::TempDir;
  settings_.SaveImageDir = form.SaveImageDir;
  settings_.BrushDir = form.BrushDir;
  settings_.TextureDir = form.TextureDir;
}

// Just these three values go back. A change made to another setting in the copy is lost with the
// host.
void TMainSaveHost::StoreSettings() {
  form_.OptPal = settings_.OptPal;
  form_.PalPrompt = settings_.PalPrompt;
  form_.SaveImageDir = settings_.SaveImageDir;
}

void TMainSaveHost::AddRecentFile(const std::string& fileName) { form_.AddRecentFile(fileName); }
void TMainSaveHost::RemoveRecentFile(const std::string& fileName) { form_.RemoveRecentFile(fileName); }

bool TMainSaveHost::ChooseSaveName(TSaveRequest& request) {
  // A handler set in SaveDialog replaces the whole dialog below, so Options and CaseRule then stay
  // as that handler left them.
  if (form_.SaveDialog) return form_.SaveDialog(request);
  // A relative start (no folder chosen yet) is taken from the current folder, as the document's name is.
  const std::string joined = request.InitialDir.empty() ? request.FileName : JoinPath(request.InitialDir, request.FileName);
  const QString start = QFileInfo(QString::fromStdString(joined)).absoluteFilePath();
  const QString chosen = QFileDialog::getSaveFileName(&form_, QString::fromStdString(request.Title), start);
  // An empty name is how Qt reports a cancelled dialog. The request is still unchanged at this
  // point.
  if (chosen.isEmpty()) return false;
  request.FileName = chosen.toStdString();
  request.Options = 0;
  request.CaseRule = 3;
  return true;
}

bool TMainSaveHost::FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
  return FileOperation(from, to, flag, kind);
}

void TMainSaveHost::EnableMainWindow(bool enabled) { form_.setEnabled(enabled); }

bool FileOperation(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
  const QString src = QString::fromStdString(from), dst = QString::fromStdString(to);
  switch (kind) {
    case foMove:
      if (!AskYesNo("Move", "Move " + from + " to " + to + "?")) return false;
      // QFile::rename does not overwrite, so an existing target has to go first. If it cannot be
      // removed, the source stays where it is.
      if (QFileInfo::exists(dst) && !QFile::remove(dst)) return false;
      return QFile::rename(src, dst);
    case foCopy: {
      (void)flag;
      // Checked before anything is touched: a missing source, or a folder, fails with the target
      // intact.
      if (!QFileInfo(src).isFile()) return false;
      // Copy beside the target, then replace it: a failed copy leaves the old target whole.
      const QString partial = dst + ".copying";
      // QFile::copy refuses an existing target, so a leftover partial file would make every later
      // copy fail.
      QFile::remove(partial);
      if (!QFile::copy(src, partial)) return false;
      // The result is not needed: there may be no old target, and one that cannot be removed makes
      // the rename below fail, which cleans up the partial file.
      QFile::remove(dst);
      if (!QFile::rename(partial, dst)) {
        QFile::remove(partial);
        return false;
      }
      return true;
    }
    case foDelete:
      if (!AskYesNo("Delete", "Are you sure you want to delete " + from + "?")) return false;
      return QFile::remove(src);
    case foRename:
      // Unlike a move, this asks nothing and fails when the target already exists.
      return QFile::rename(src, dst);
    default:
      return false;
  }
}

TChildForm* TMainForm::ActiveDocument() const {
  // Null both when no window is active and when the active one is not a document.
  return dynamic_cast<TChildForm*>(MDIClient->activeSubWindow());
}

bool TMainForm::FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
  return FileOperation(from, to, flag, kind);
}

void TMainForm::SaveOneDocument(TChildForm* doc, TSaveMode mode) {
  // Lets the menu handlers pass ActiveDocument() on without a check of their own.
  if (!doc) return;
  TMainSaveHost host(*this);
  if (mode == smSave) {
    if (doc->IsAnimation != 0)
      TAnimationWriter(*doc, host).SaveAnimation();
    else
      TDocumentSaver(*doc, host).SaveDocument();
  } else if (mode == smSaveAs && doc->IsAnimation != 0) {
    TAnimationWriter(*doc, host).SaveAnimationAs();
  } else {
    // Frame and mask saves come here for animations too, since the branch above takes smSaveAs
    // alone.
    TDocumentSaver(*doc, host).SaveDocumentAs(mode, "");
  }
  // Runs whatever the outcome of the save, unless the writer threw.
  host.StoreSettings();
}

void TMainForm::Save1Click() { SaveOneDocument(ActiveDocument(), smSave); }
void TMainForm::ToolButton4Click() { SaveOneDocument(ActiveDocument(), smSaveAs); }
void TMainForm::SaveFrameAs1Click() { SaveOneDocument(ActiveDocument(), smSaveFrame); }
void TMainForm::SpeedButton37Click() { SaveOneDocument(ActiveDocument(), smSaveMask); }

void TMainForm::Close2Click() {
  if (TChildForm* doc = ActiveDocument()) doc->close();
}

void TMainForm::CloseAll1Click() {
  // This list is a snapshot, so windows that vanish while closing do not disturb the loop. A
  // document that refuses to close does not stop the others, but an exception does.
  const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
  try {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      if (auto* doc = dynamic_cast<TChildForm*>(*it)) doc->close();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainForm::File1Click() {
  // The document count gives the first answer and the active document then refines it. With two
  // documents open and the active one unmodified, Save ends up disabled while Close All stays
  // enabled.
  const bool any = DocumentCount() > 0;
  Save1->setEnabled(any);
  SaveFrameAs1->setVisible(false);
  SaveasPDFFile1->setEnabled(false);
  if (TChildForm* doc = ActiveDocument()) {
    Save1->setEnabled(doc->Modified);
    SaveFrameAs1->setVisible(doc->IsAnimation > 0);
    SaveasPDFFile1->setEnabled(true);
  }
  for (QAction* a : {SaveAs1, Close2, CloseAll1}) a->setEnabled(any);
}

void TMainForm::BuildFileCommands() {
  auto add = [this](const char* text, const char* keys, void (TMainForm::*handler)()) {
    auto* a = new QAction(text, this);
    if (keys) a->setShortcut(QKeySequence(keys));
    // Each action goes directly before Exit1, so the order of the add calls is the order in the
    // menu, and Exit1 must exist already.
    File1->insertAction(Exit1, a);
    // The lambda drops the checked flag that triggered carries, as the handlers take no argument.
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  Save1 = add("&Save", "Ctrl+S", &TMainForm::Save1Click);
  SaveAs1 = add("Save &As", "Ctrl+Alt+S", &TMainForm::ToolButton4Click);
  SaveFrameAs1 = add("Save Selected Frame As", nullptr, &TMainForm::SaveFrameAs1Click);
  SaveasPDFFile1 = new QAction("Save as PDF File", this);
  Close2 = add("&Close", "Ctrl+E", &TMainForm::Close2Click);
  CloseAll1 = add("C&lose All", nullptr, &TMainForm::CloseAll1Click);
  File1->insertSeparator(Exit1);
  connect(File1, &QMenu::aboutToShow, this, [this] { File1Click(); });
  BuildNewCommands();
  if (ToolButton4) {
    ToolButton4->setToolTip("Save existing image as another file");
    connect(ToolButton4, &QAction::triggered, this, [this] { ToolButton4Click(); });
  }
}

}  // namespace brm
