// File > Open Image from Internet and File > Save as PDF File.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/settings_section.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "platform/stream.h"
#include "publish/print/page_layout.h"
#include "publish/net/url_download.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

std::string LocalNameOfDownload(const std::string& typedName) {
  const size_t cut = typedName.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? typedName : typedName.substr(cut + 1);
  if (last == "." || last == "..") return {};
  return last;
}

void TMainForm::OpenImagefromInternet1Click() {
  TMemoryStream stream;
  Thttpform dialog(this);
  {
    // The FTP log-in the dialog proposes: settings, "anonymous" and "quimb" unless changed.
    TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
    dialog.edit4->setText(QString::fromStdString(section.ReadString("FtpUserName", "anonymous")));
    dialog.Edit3->setText(QString::fromStdString(section.ReadString("FtpPassword", "quimb")));
  }
  if (RunDialog(dialog) != 1) return;
  const std::string site = dialog.Edit1->text().toStdString();
  const std::string name = dialog.Edit2->text().toStdString();
  // The file is kept under the last part of the typed name, so it stays inside the work folder.
  const std::string local = LocalNameOfDownload(name);
  bool fetched = false;
  if (!site.empty() && !local.empty()) {
    std::string url = site;
    if (url.back() != '/') url += '/';
    url += name;
    std::string errorText;
    fetched = FetchUrlToStream(errorText, url, dialog.edit4->text().toStdString(), dialog.Edit3->text().toStdString(),
                               120000, "", stream, "", ShowProgressWindows);
  }
  if (!fetched) {
    ShowAlert("Error", "An error has occurred in trying to obtain the file\r" + name);
    return;
  }
  const std::string path = JoinPath(TempDir, local);
  if (FileExistsAny(path) && !AskYesNo("File already exists", path + "\r" + " " + "already exists on the system, Overwrite?"))
    return;
  int error = 0;
  if (!ReplaceFileContents(path, stream.Memory(), stream.Bytes().size(), 0600, &error)) {
    ShowIOError(IOErrorCodeFromErrno(error));
    return;
  }
  try {
    OpenImageFile(path);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainForm::SaveasPDFFile1Click() {
  TChildForm* active = ActiveDocument();
  std::vector<TLayoutDocument> documents;
  for (QMdiSubWindow* w : MDIClient->subWindowList()) {
    auto* doc = dynamic_cast<TChildForm*>(w);
    if (!doc) continue;
    TLayoutDocument d;
    d.Caption = doc->windowTitle().toStdString();
    const TBitmap32* view = doc->ImgView321->Bitmap();
    d.Picture = doc->ActiveLayer ? doc->ActiveLayer->Bitmap() : view;
    for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) d.Layers.push_back(doc->ImageLayer(i)->Bitmap());
    d.IsAnimation = doc->IsAnimation > 0;
    d.ImageWidth = view->Width();
    d.ImageHeight = view->Height();
    d.DpiX = doc->RsRuler1->DPI();
    d.DpiY = doc->RsRuler2->DPI();
    d.Active = doc == active;
    documents.push_back(std::move(d));
  }
  TLayoutform form(std::move(documents), this);
  form.SetUpForPdf();
  if (active) {
    const QString name = QString::fromStdString(FileNamePart(active->windowTitle().toStdString()));
    form.Label13->setText(name);
    form.Label13->setToolTip(name);
  }
  RunDialog(form);
}

}  // namespace brm
