/*
 * Puts a file question to the user and writes the answer into the same TFileRequest.
 * RunFileRequest picks the form by UseMVStyle; the two runners then work alike: build the dialog
 * class that fits the request, copy the question's fields in, run it modally, and refill Files.
 * True means that Files holds at least one path.
 */
#include "files/browsers/file_request.h"

#include <QLineEdit>
#include <memory>

#include "files/browsers/browser_host.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "platform/alerts.h"

namespace brm {

bool RunSelector(QWidget* owner, TFileRequest& request) {
  std::unique_ptr<TSelectorDialog> dialog;
  if (request.Save)
    dialog = std::make_unique<TSaveSelectorDialog>(owner);
  else
    dialog = std::make_unique<TOpenSelectorDialog>(owner);
  dialog->SetCaption(request.Caption);
  dialog->InitialDir = request.InitialDir;
  dialog->Filter = request.Filter;
  dialog->MultiSelect = request.MultiSelect;
  // The proposed name goes straight into the File Name box (the save selector keeps its name part
  // there and joins it with the Location).
  dialog->FName->setText(QString::fromStdString(request.ProposedName));
  // Cancel leaves before the answer fields are touched, so Files, SaveOptions and FromDialog keep
  // what the caller had there.
  if (dialog->ShowModal() != mrOk) return false;
  request.SaveOptions = dialog->SaveOptions;
  request.Files.clear();
  std::string rest = dialog->FileName;
  // "/a/x.bmp|/a/y.bmp|" gives two paths. A name without a bar is taken whole, and the erase then
  // empties rest and ends the loop.
  for (size_t bar; !rest.empty(); rest.erase(0, bar == std::string::npos ? rest.size() : bar + 1)) {
    bar = rest.find('|');
    const std::string path = rest.substr(0, bar);
    if (!path.empty()) request.Files.push_back(path);
  }
  request.FromDialog = false;
  return !request.Files.empty();
}

bool RunSkinnedDialog(QWidget* owner, TFileRequest& request) {
  std::unique_ptr<TspSkinOpenDialog> dialog;
  // The test for both flags comes first, or a picture save would be caught by the open-picture
  // branch.
  if (request.PictureDialog && request.Save)
    dialog = std::make_unique<TspSkinSavePictureDialog>(owner);
  else if (request.PictureDialog)
    dialog = std::make_unique<TspSkinOpenPictureDialog>(owner);
  else if (request.Save)
    dialog = std::make_unique<TspSkinSaveDialog>(owner);
  else
    dialog = std::make_unique<TspSkinOpenDialog>(owner);
  dialog->SetTitle(request.DialogTitle.empty() ? request.Caption : request.DialogTitle);
  dialog->InitialDir = request.DialogInitialDir;
  dialog->Filter = request.DialogFilter;
  dialog->FileName.clear();
  dialog->MultiSelection = request.DialogMultiSelection;
  dialog->Setbkg(SaveDialogBackground());
  const bool ok = dialog->Execute();
  request.FromDialog = true;
  // Unlike in RunSelector, the old Files are dropped before the result is looked at, so Cancel
  // leaves the list empty.
  request.Files.clear();
  if (!ok) return false;
  if (request.DialogMultiSelection && !dialog->Files.empty())
    request.Files = dialog->Files;
  else if (!dialog->FileName.empty())
    request.Files.push_back(dialog->FileName);
  return !request.Files.empty();
}

bool RunFileRequest(QWidget* owner, TFileRequest& request) {
  return BrowserHost().UseMVStyle() ? RunSelector(owner, request) : RunSkinnedDialog(owner, request);
}

}  // namespace brm
