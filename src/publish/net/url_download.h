// Copying one file named by an HTTP, HTTPS or FTP address into a memory stream, with a progress
// window and Cancel for HTTP transfers, and the "Open image from http/ftp site" dialog.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brm {

class TMemoryStream;

// Set by the progress window's Cancel; cleared when an HTTP transfer starts.
extern bool DownloadCancelled;

// What every download keeps to: a size cap (a transfer that grows beyond it stops with
// DownloadLimitText), an overall time limit for FTP transfers, which have no Cancel, and the
// certificates HTTPS servers are checked against (empty: the system's).
struct TDownloadLimits {
  static constexpr int64_t kDefaultMaxBytes = int64_t(256) << 20;
  static constexpr int32_t kDefaultFtpTimeLimitMs = 300000;
  int64_t MaxBytes = kDefaultMaxBytes;
  int32_t FtpTimeLimitMs = kDefaultFtpTimeLimitMs;
  std::string CaFile;
};
// The limits in force for the run; the main window's commands set them from the settings.
TDownloadLimits& DownloadLimits();
// The error texts of a transfer stopped by a limit, and whether an error text is one of them.
std::string DownloadSizeLimitText(const std::string& url);
std::string DownloadTimeLimitText(const std::string& url);
bool IsDownloadLimitText(const std::string& errorText);

// Downloads `url` into `stream` at its position; true when the whole file arrived. On failure
// `errorText` may be set ("Could not validate <url>", "Could not open internet connection",
// "Connection to Server:<host> failed", "Could not change directory", "Could not get internet
// file from <url>", or a limit's text). The user name and password serve FTP only (an address
// that holds its own log-in uses that), the timeout is the connect timeout, `proxy` an optional
// proxy server (else the environment's proxy settings), `sizeText` the expected size for the
// progress line. Only http, https and ftp addresses are fetched, also through redirections, and
// HTTPS servers' certificates are checked. An HTTP status of 400 or more fails. HTTP transfers
// show the progress window with Cancel when `showProgress` is set; FTP transfers have none.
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
};

}  // namespace brm
