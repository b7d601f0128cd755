// Effects > Web Effects: the Web Effects dialog, filled with the open documents' files.
#include "commands/web_command.h"

#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "document/document_saving.h"
#include "document/edit_target.h"
#include "files/browsers/browser_host.h"
#include "publish/web/web_form.h"

namespace brm {

void WebEffects(TCommandHost& host) {
  TWebForm dialog(host.MainWindow());
  dialog.ListBox1->setCurrentRow(0);
  dialog.ListBox1ListBoxClick();
  // Every open document whose caption names an existing file, the first opened first.
  const std::vector<TEditTarget*> targets = host.Targets();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const std::string file = (*it)->FileName();
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec))
      dialog.ListBox2->addItem(QString::fromStdString(file));
  }
  // The active document's file, when it names one that exists (an untitled picture has none).
  if (const TEditTarget* active = host.ActiveTarget()) {
    const std::string file = active->FileName();
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec))
      for (QLineEdit* box : {dialog.Edit4, dialog.Edit1, dialog.Edit2}) box->setText(QString::fromStdString(file));
  }
  TSaveSettings settings = host.SavingSettings();
  dialog.ImageDir = BrowserHost().ImageDir();
  dialog.SaveImageDir = settings.SaveImageDir;
  dialog.HtmlEditor = host.HtmlEditorProgram();
  host.RunDialog(dialog);
  if (dialog.ImageDir != BrowserHost().ImageDir()) host.SetImageDir(dialog.ImageDir);
  if (dialog.SaveImageDir != settings.SaveImageDir) {
    settings.SaveImageDir = dialog.SaveImageDir;
    host.StoreSavingSettings(settings);
  }
}

}  // namespace brm
