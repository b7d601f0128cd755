/*
 * Fetches one address through libcurl into a memory stream and builds the two dialogs that go with
 * downloading. FetchUrlToStream checks the address, gets a handle from OpenTransfer and runs the
 * transfer on the calling thread. While it blocks there, libcurl calls WriteBlock with the data
 * and Progress for the display, both working on one TTransfer that lives on FetchUrlToStream's
 * stack. A click on Cancel reaches the transfer through the global DownloadCancelled, which
 * Progress reads after it has let the interface handle its events. The result code and the state
 * left in the TTransfer then decide the error text.
 */
#include "publish/net/url_download.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "platform/file_names.h"
#include "platform/huge_pages.h"
#include "platform/stream.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

bool DownloadCancelled = false;

// The function-local static gives the whole program one object, made on the first call. Callers
// get a reference, so a changed limit holds for transfers started afterwards.
TDownloadLimits& DownloadLimits() {
  static TDownloadLimits limits;
  return limits;
}

// The shift by 20 turns bytes into whole megabytes and drops the rest: the default 256 << 20 reads
// "256", and 1.5 MB would read "1". IsDownloadLimitText recognises this text by its opening words,
// so the two must change together.
std::string DownloadSizeLimitText(const std::string& url) {
  return "The file is larger than the download limit of " + std::to_string(DownloadLimits().MaxBytes >> 20) +
         " MB: " + url;
}

// Whole seconds, so the default 300000 ms reads "300". The opening words are also matched by
// IsDownloadLimitText.
std::string DownloadTimeLimitText(const std::string& url) {
  return "The download took longer than its time limit of " + std::to_string(DownloadLimits().FtpTimeLimitMs / 1000) +
         " seconds: " + url;
}

// rfind with position 0 can match only at the start, which makes it a "begins with" test that does
// not search the rest of the text.
bool IsDownloadLimitText(const std::string& errorText) {
  return errorText.rfind("The file is larger than the download limit", 0) == 0 ||
         errorText.rfind("The download took longer than its time limit", 0) == 0;
}

namespace {

// Initialises the library once for the run.
void EnsureCurl() {
  // The initialiser of a local static runs on the first call alone, and C++ makes other threads
  // wait until it is done.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

// The state WriteBlock and Progress share. libcurl holds a bare pointer to it, so it must outlive
// curl_easy_perform; the handle, stream and window are borrowed, not owned.
struct TTransfer {
  CURL* Handle = nullptr;
  TMemoryStream* Stream = nullptr;
  bool SizeKnown = false;  // room for the announced size was made
  TIntWaitform* Window = nullptr;
  std::string SizeText;
  bool Cancellable = false;
  int64_t MaxBytes = 0;
  // Counts this transfer's bytes, not what the stream already held before its position.
  int64_t Received = 0;
  bool OverLimit = false;
  QElapsedTimer Shown;  // since the progress line was last written
};

// libcurl takes a return value other than the offered byte count as a write error and ends the
// transfer. OverLimit tells FetchUrlToStream that the cap was the reason. Blocks accepted earlier
// stay in the stream.
size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t bytes = size * count;
  // Tested before writing, so the cap also holds when the server announced no size. With a cap of
  // 100 and 90 received, a block of 10 is taken and one of 11 stops the transfer.
  if (t->Received + int64_t(bytes) > t->MaxBytes) {
    t->OverLimit = true;
    return 0;
  }
  if (!t->SizeKnown) {
    // Room for the whole file at once when the server announced its size: one allocation
    // instead of a copy each time the stream outgrows its room.
    t->SizeKnown = true;
    // The flag is already up, so the size is asked for once even if no usable answer comes; -1 is
    // libcurl's value for an unknown length.
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
        length <= t->MaxBytes)
      ReserveLarge(t->Stream->Bytes(), size_t(t->Stream->Position() + length));
  }
  t->Received += int64_t(bytes);
  return t->Stream->Write(data, bytes);
}

// Called by the library while it works, also while no data arrives: the progress line and the
// interface are brought up to date at most every 50 ms, and Cancel stops an HTTP transfer.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransfer*>(user);
  constexpr int32_t kInterval = 50;
  // The timer is invalid until its first restart, so the first call writes the line at once.
  // Without a window the whole step is skipped, event handling included.
  if (t->Window && (!t->Shown.isValid() || t->Shown.elapsed() >= kInterval)) {
    std::string text = "bytes received: " + std::to_string(t->Received);
    if (!t->SizeText.empty()) text += " out of " + t->SizeText;
    t->Window->Label3->setText(QString::fromStdString(text));
    t->Shown.restart();
    // curl_easy_perform occupies this thread, so a click on Cancel can be handled only when events
    // are processed here.
    ProcessMessagesThrottled(kInterval);
  }
  // A result other than 0 makes libcurl abort the transfer. FTP leaves Cancellable false, so a
  // flag still up from an earlier HTTP download does not stop it.
  return t->Cancellable && DownloadCancelled ? 1 : 0;
}

// libcurl allocates the text, so it is copied and given back with curl_free. A part that is absent
// gives an empty string, the same as an empty part.
std::string UrlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(u, part, &value, flags) != CURLUE_OK || !value) return {};
  std::string s(value);
  curl_free(value);
  return s;
}

// Whether the address names a path after its host ("ftp://host" names none).
bool HasPath(const std::string& url) {
  const size_t authority = url.find("://");
  return authority != std::string::npos && url.find('/', authority + 3) != std::string::npos;
}

using TCurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// The settings every transfer of one address shares.
TCurlHandle OpenTransfer(const std::string& url, int32_t timeoutMs, const std::string& proxy) {
  // The unique_ptr cleans the handle up on each way out; a null handle goes back to the caller,
  // which has to test for it.
  TCurlHandle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return curl;
  CURL* c = curl.get();
  // libcurl copies string options, so the strings passed here need not outlive the call.
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Only the three kinds of address, also where a server redirects.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "VuzOvivOze");
  // A negative timeout becomes 0, which libcurl reads as its own default connect timeout.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(0, timeoutMs)));
  // Without this the server's error page would land in the stream as if it were the requested
  // file.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which do not mix with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Blocks of 100 KB, as the curl command line reads them: a sixth of the calls of the default.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 102400L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!DownloadLimits().CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, DownloadLimits().CaFile.c_str());
  if (!proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
  return curl;
}

}  // namespace

std::string DisplayedAddress(const std::string& url) {
  const size_t at = url.find('@');
  return at == std::string::npos ? url : url.substr(at + 1);
}

// Leaves errorText alone on success. On failure the stream may already hold the blocks that
// arrived before the transfer stopped.
bool FetchUrlToStream(std::string& errorText, const std::string& url, const std::string& userName,
                      const std::string& password, int32_t timeoutMs, const std::string& proxy, TMemoryStream& stream,
                      const std::string& sizeText, bool showProgress) {
  EnsureCurl();
  const std::string invalid = "Could not validate " + url;
  const std::string notFetched = "Could not get internet file from " + url;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
  // With flags 0 the parser guesses no scheme, so "host/a.bmp" is refused here.
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    errorText = invalid;
    return false;
  }
  const std::string scheme = LowerText(UrlPart(parts.get(), CURLUPART_SCHEME));
  const std::string host = UrlPart(parts.get(), CURLUPART_HOST);
  const std::string path = UrlPart(parts.get(), CURLUPART_PATH, CURLU_URLDECODE);
  const bool ftp = scheme == "ftp";
  if (scheme != "http" && scheme != "https" && !ftp) {
    errorText = invalid;
    return false;
  }
  // The name is needed just to see whether there is one: "/pics/a.bmp" gives "a.bmp", "/pics/"
  // gives an empty name.
  const size_t lastSlash = path.find_last_of('/');
  const std::string fileName = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  const std::string failedConnection = "Connection to Server:" + host + " " + "failed";
  TCurlHandle curl = OpenTransfer(url, timeoutMs, proxy);
  if (!curl) {
    errorText = "Could not open internet connection";
    return false;
  }
  CURL* c = curl.get();
  const bool ownLogIn = !UrlPart(parts.get(), CURLUPART_USER).empty();
  if (ftp && !ownLogIn) {
    curl_easy_setopt(c, CURLOPT_USERNAME, userName.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  }
  if (ftp && (!HasPath(url) || fileName.empty())) {
    // No file to fetch: log in and change to the folder, so that a refused log-in or folder is
    // reported as such, then fail for want of a file.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(DownloadLimits().FtpTimeLimitMs));
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_LOGIN_DENIED ||
        result == CURLE_OPERATION_TIMEDOUT || result == CURLE_FTP_WEIRD_SERVER_REPLY)
      errorText = failedConnection;
    else if (!HasPath(url) || result == CURLE_REMOTE_ACCESS_DENIED)
      errorText = "Could not change directory";
    else
      errorText = notFetched;
    return false;
  }
  TTransfer transfer;
  transfer.Handle = c;
  transfer.Stream = &stream;
  transfer.SizeText = sizeText;
  transfer.MaxBytes = std::max<int64_t>(0, DownloadLimits().MaxBytes);
  // Refuses a file whose announced size is over the cap before its data comes; WriteBlock catches
  // the sizes that were not announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.MaxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBlock);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  // Progress calls are off by default in libcurl; without this neither the progress line nor
  // Cancel would work.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // libcurl keeps a pointer to the header list and does not copy it, so its owner stands outside
  // the branch and lasts through the transfer. The window does too, as transfer.Window only
  // borrows it.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  std::unique_ptr<TIntWaitform> window;
  if (ftp) {
    // No Cancel on this path: an overall time limit ends a transfer that does not finish.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(DownloadLimits().FtpTimeLimitMs));
  } else {
    // A fresh copy, never one from a cache on the way.
    headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (showProgress) {
      window = std::make_unique<TIntWaitform>();
      window->setWindowTitle("Brightmere");
      window->Label2->setText(QString::fromStdString(DisplayedAddress(url)));
      window->show();
      transfer.Window = window.get();
    }
    // A flag left up by an earlier cancelled download would otherwise stop this one at its first
    // Progress call.
    DownloadCancelled = false;
    transfer.Cancellable = true;
  }
  // libcurl reports the connect timeout and the overall limit with the same code; the elapsed time
  // tells them apart. A time-out after 10 s under a limit of 300 s counts as a failed connection.
  QElapsedTimer clock;
  clock.start();
  const CURLcode result = curl_easy_perform(c);
  window.reset();
  // Cancel may come after the last Progress check, when the transfer still ends well; that counts
  // as cancelled too and gets the general text.
  if (result == CURLE_OK && !(transfer.Cancellable && DownloadCancelled)) return true;
  // Comes first because a stop by WriteBlock reaches this point as a plain write error.
  if (transfer.OverLimit || result == CURLE_FILESIZE_EXCEEDED)
    errorText = DownloadSizeLimitText(url);
  else if (ftp && result == CURLE_OPERATION_TIMEDOUT && clock.elapsed() >= DownloadLimits().FtpTimeLimitMs)
    errorText = DownloadTimeLimitText(url);
  else if (ftp &&
           (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_LOGIN_DENIED ||
            result == CURLE_OPERATION_TIMEDOUT || result == CURLE_FTP_WEIRD_SERVER_REPLY))
    errorText = failedConnection;
  else if (ftp && result == CURLE_REMOTE_ACCESS_DENIED)
    errorText = "Could not change directory";
  else
    errorText = notFetched;
  return false;
}

// ---------------------------------------------------------------- TIntWaitform

TIntWaitform::TIntWaitform(QWidget* parent) : QDialog(parent) {
  // CustomizeWindowHint with the title hint alone leaves the title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel("Please Wait - Downloading Internet file:", this);
  Label2 = new QLabel(this);
  Label3 = new QLabel(this);
  CancelButton = new QPushButton("Cancel", this);
  auto* column = new QVBoxLayout(this);
  for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)})
    column->addWidget(w);
  column->addWidget(CancelButton, 0, Qt::AlignHCenter);
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  resize(360, 130);
}

void TIntWaitform::CancelButtonClick() { DownloadCancelled = true; }

// Does not call QDialog::reject, so Escape leaves the window open until FetchUrlToStream drops it
// at the end of the transfer.
void TIntWaitform::reject() { CancelButtonClick(); }

// ---------------------------------------------------------------- Thttpform

Thttpform::Thttpform(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Open image from http/ftp site");
  Prompt = new QLabel(
      "Copies an image file from a remote system onto your local drive for editing. Put the address for the remote "
      "system in the Http/Ftp Site field. When necessary, use the Ftp User Name and Ftp Password to specify any "
      "permissions required to access the file.",
      this);
  Prompt->setWordWrap(true);
  Edit1 = new QLineEdit("http://", this);
  Edit2 = new QLineEdit("sample.bmp", this);
  edit4 = new QLineEdit(this);
  Edit3 = new QLineEdit(this);
  Edit3->setEchoMode(QLineEdit::Password);
  OkButton = new QPushButton("OK", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("&Help", this);
  OkButton->setDefault(true);
  auto* column = new QVBoxLayout(this);
  column->addWidget(Prompt);
  auto field = [&](const char* text, QLineEdit* edit) {
    column->addWidget(new QLabel(QString::fromLatin1(text), this));
    column->addWidget(edit);
  };
  field("Http/Ftp Site:", Edit1);
  field("Filename:", Edit2);
  field("Ftp User Name:", edit4);
  field("Ftp Password:", Edit3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) buttons->addWidget(b);
  column->addLayout(buttons);
  // OK ends the dialog with 1 and Cancel with 2. Escape goes through QDialog and gives 0, so 1 is
  // the one result that means go on.
  connect(OkButton, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
  connect(HelpButton, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });
}

}  // namespace brm
