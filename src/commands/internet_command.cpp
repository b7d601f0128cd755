/*
 * Loads a remote picture wholly into memory before anything is written, so a failed transfer
 * leaves the work folder untouched. The settings fix the transfer limits first, then the dialog
 * supplies site, name and log-in. The typed name goes whole into the address, but only its last
 * part names the local file. An existing file is replaced only after a yes, and the stored file is
 * then opened.
 */
#include "commands/internet_command.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>

#include "platform/file_names.h"
#include "platform/file_write.h"
#include "platform/stream.h"
#include "publish/net/url_download.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"

namespace brm {

// "pics/cat.png" gives "cat.png"; "pics/" gives an empty name, which the caller reports as a
// failed fetch.
std::string LocalNameOfDownload(const std::string& typedName) {
  const size_t cut = typedName.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? typedName : typedName.substr(cut + 1);
  if (last == "." || last == "..") return {};
  return last;
}

void ApplyDownloadSettings(const TCommandHost& host) {
  // The whole text must be a positive number or the fallback counts: "12x" stops at the x, and "0"
  // is not positive. A number too big for long long is read as the largest one and then cut by the
  // caps below.
  auto number = [&](const char* name, int64_t fallback) {
    const std::string text = host.ReadSettingText(name, "");
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return text.empty() || *end != 0 || value <= 0 ? fallback : int64_t(value);
  };
  TDownloadLimits& limits = DownloadLimits();
  // Capped in megabytes before the shift: at most 1048576 MB, which is 2^40 bytes and fits 64
  // bits.
  limits.MaxBytes = std::min<int64_t>(number("DownloadLimitMB", TDownloadLimits::kDefaultMaxBytes >> 20), 1 << 20)
                    << 20;
  // Capped in seconds before the result is narrowed: 86400 * 1000 = 86400000 fits int32_t.
  limits.FtpTimeLimitMs = int32_t(
      std::min<int64_t>(number("FtpTimeLimitSeconds", TDownloadLimits::kDefaultFtpTimeLimitMs / 1000), 86400) * 1000);
}

void OpenImageFromInternet(TCommandHost& host) {
  TMemoryStream stream;
  ApplyDownloadSettings(host);
  Thttpform dialog(host.MainWindow());
  // The FTP log-in the dialog proposes: settings, "anonymous" and "quimb" unless changed.
  dialog.edit4->setText(QString::fromStdString(host.ReadSettingText("FtpUserName", "anonymous")));
  dialog.Edit3->setText(QString::fromStdString(host.ReadSettingText("FtpPassword", "quimb")));
  if (host.RunDialog(dialog) != 1) return;
  const std::string site = dialog.Edit1->text().toStdString();
  const std::string name = dialog.Edit2->text().toStdString();
  // The file is kept under the last part of the typed name, so it stays inside the work folder.
  const std::string local = LocalNameOfDownload(name);
  bool fetched = false;
  std::string errorText;
  if (!site.empty() && !local.empty()) {
    std::string url = site;
    if (url.back() != '/') url += '/';
    url += name;
    fetched = FetchUrlToStream(errorText, url, dialog.edit4->text().toStdString(), dialog.Edit3->text().toStdString(),
                               120000, "", stream, "", host.ShowsProgressWindows());
  }
  if (!fetched) {
    // A transfer stopped by a limit says which; other failures keep the one general text.
    ShowAlert("Error", "An error has occurred in trying to obtain the file\r" + name +
                           (IsDownloadLimitText(errorText) ? "\r" + errorText : std::string()));
    return;
  }
  const std::string path = JoinPath(host.DownloadFolder(), local);
  if (FileExistsAny(path) &&
      !AskYesNo("File already exists", path + "\r" + " " + "already exists on the system, Overwrite?"))
    return;
  int error = 0;
  if (!ReplaceFileContents(path, stream.Memory(), stream.Bytes().size(), 0600, &error)) {
    ShowIOError(IOErrorCodeFromErrno(error));
    return;
  }
  try {
    host.OpenPicture(path);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace brm
