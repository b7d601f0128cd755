// Copying one file named by an HTTP, HTTPS or FTP address into a memory stream, with a progress
// window and Cancel for HTTP transfers, and the "Open image from http/ftp site" dialog.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brm {

class TMemoryStream;

// Set by the progress window's Cancel; cleared when an HTTP transfer starts.
extern bool DownloadCancelled;

// Downloads `url` into `stream` at its position; true when the whole file arrived. On failure
// `errorText` may be set ("Could not validate <url>", "Could not open internet connection",
// "Connection to Server:<host> failed", "Could not change directory", "Could not get internet
// file from <url>"). The user name and password serve FTP only, the timeout is the connect
// timeout, `proxy` an optional proxy server, `sizeText` the expected size for the progress line.
// Only http, https and ftp addresses are fetched, also through redirections.
bool FetchUrlToStream(std::string& errorText, const std::string& url, const std::string& userName,
                      const std::string& password, int32_t timeoutMs, const std::string& proxy, TMemoryStream& stream,
                      const std::string& sizeText = "", bool showProgress = true);

// The part of an address shown while it downloads: what follows its first "@", so that a user
// name and password given in the address are not shown.
std::string DisplayedAddress(const std::string& url);

// The progress window of an HTTP transfer: stays on top, Cancel (also Escape) sets
// DownloadCancelled.
class TIntWaitform : public QDialog {
  Q_OBJECT
 public:
  explicit TIntWaitform(QWidget* parent = nullptr);
  QLabel* Label1;  // "Please Wait - Downloading Internet file:"
  QLabel* Label2;  // the address
  QLabel* Label3;  // the progress text
  QPushButton* CancelButton;
  void CancelButtonClick();

 protected:
  void reject() override;
};

// "Open image from http/ftp site": the site, the file name and the FTP user and password.
class Thttpform : public QDialog {
  Q_OBJECT
 public:
  explicit Thttpform(QWidget* parent = nullptr);
  QLineEdit* Edit1;  // "Http/Ftp Site:"
  QLineEdit* Edit2;  // "Filename:", "sample.bmp"
  QLineEdit* edit4;  // "Ftp User Name:"
  QLineEdit* Edit3;  // "Ftp Password:"
  QLabel* Prompt;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
  static constexpr int32_t kHelpContext = 2640;
  // 1 OK, 2 Cancel.
  int ShowModal();
};

}  // namespace brm
