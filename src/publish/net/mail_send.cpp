/*
 * Sends one plain-text mail with attachments over SMTP through libcurl and returns when the
 * transfer has ended. SendMailMessage first checks the server and addresses with the small parsers
 * above it, so that bad ones fail before a connection is opened, then builds headers and MIME
 * parts and runs the transfer. Meanwhile libcurl calls DebugLine and WhileWaiting, which reach the
 * caller's two functions through a TSendState on the stack.
 */
#include "publish/net/mail_send.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <QByteArray>
#include <QDateTime>
#include <memory>

namespace brm {

namespace {

bool IsHostLabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// A host name or an IPv4 address: labels of letters, digits and "-" joined by ".".
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    size_t dot = host.find('.', start);
    const size_t end = dot == std::string::npos ? host.size() : dot;
    const size_t length = end - start;
    // The length test has to come first: for ".a" the label is empty and end - 1 would wrap
    // around. 63 is the DNS limit for one label.
    if (length == 0 || length > 63 || host[start] == '-' || host[end - 1] == '-') return false;
    for (size_t i = start; i < end; ++i)
      if (!IsHostLabelChar(host[i])) return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

bool ParsePort(const std::string& text, int32_t& port) {
  // At most five digits keep value below 100000, so it cannot overflow.
  if (text.empty() || text.size() > 5) return false;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The length of the longest start of `text` (at most `limit` bytes) that ends between two UTF-8
// characters.
size_t WholeCharacters(const std::string& text, size_t from, size_t limit) {
  // Steps back while the byte after the cut is a continuation byte (10xxxxxx). With 23 two-byte
  // characters and a limit of 45, n becomes 44, which is 22 characters.
  size_t n = std::min(limit, text.size() - from);
  while (n > 0 && from + n < text.size() && (uint8_t(text[from + n]) & 0xC0) == 0x80) --n;
  // Continuation bytes alone would bring n to 0; cutting at the limit instead keeps the loop in
  // MailSubjectHeader moving.
  return n == 0 ? std::min(limit, text.size() - from) : n;
}

// The user pointer of both callbacks. It borrows the caller's functions, either of which may be
// empty.
struct TSendState {
  const std::function<void(const std::string&)>* Trace = nullptr;
  const std::function<void()>* Idle = nullptr;
  std::string Pending;  // a reply line not yet ended
};

// The library's protocol log: the server's reply lines go to the trace, nothing else.
int DebugLine(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* state = static_cast<TSendState*>(user);
  if (type != CURLINFO_HEADER_IN) return 0;
  // libcurl hands over bytes, not lines: a block may hold several replies or end inside one, and
  // the rest waits here for the next call.
  state->Pending.append(data, size);
  for (size_t end; (end = state->Pending.find('\n')) != std::string::npos;) {
    std::string line = state->Pending.substr(0, end);
    state->Pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (*state->Trace) (*state->Trace)(line);
  }
  return 0;
}

int WhileWaiting(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* state = static_cast<TSendState*>(user);
  if (*state->Idle) (*state->Idle)();
  // Zero lets the transfer go on; another value would make libcurl abort it.
  return 0;
}

}  // namespace

// A comma or semicolon would separate several addresses, and a line break would end the header. An
// empty text passes, so the sender may be left out.
bool IsSingleMailAddress(const std::string& text) {
  for (char c : text)
    if (uint8_t(c) < 0x20 || c == 0x7F || c == ',' || c == ';') return false;
  return true;
}

std::string MailAddressOf(const std::string& text) {
  const size_t open = text.find('<');
  const size_t close = open == std::string::npos ? std::string::npos : text.find('>', open);
  if (close != std::string::npos) return Trimmed(text.substr(open + 1, close - open - 1));
  return Trimmed(text);
}

// Takes a host name or a bracketed IPv6 address, with an optional port. The brackets come off for
// inet_pton but stay in `host`, because the URL needs them: "[::1]:2525" gives "[::1]" and 2525.
// Without brackets "::1" fails, as nothing stands before its first colon. Both outputs are set
// only on success.
bool ParseMailServer(const std::string& text, std::string& host, int32_t& port) {
  std::string name, rest;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = text.substr(1, close - 1);
    in6_addr address{};
    if (inet_pton(AF_INET6, name.c_str(), &address) != 1) return false;
    name = text.substr(0, close + 1);
    rest = text.substr(close + 1);
  } else {
    const size_t colon = text.find(':');
    name = text.substr(0, colon);
    if (!IsHostName(name)) return false;
    rest = colon == std::string::npos ? std::string() : text.substr(colon);
  }
  int32_t number = 25;
  if (!rest.empty() && (rest[0] != ':' || !ParsePort(rest.substr(1), number))) return false;
  host = name;
  port = number;
  return true;
}

std::string MailSubjectHeader(const std::string& subject) {
  std::string text;
  for (char c : subject)
    if (c != '\r' && c != '\n') text += c;
  bool plain = true;
  for (char c : text)
    if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) plain = false;
  if (plain) return "Subject: " + text;
  // Encoded words of whole characters, each short enough for a header line.
  std::string out = "Subject:";
  for (size_t at = 0; at < text.size();) {
    // 45 bytes become 60 base64 characters, 72 with the markers around them, within the 75 allowed
    // for an encoded word. Mail readers drop the blank between two such words.
    const size_t n = WholeCharacters(text, at, 45);
    out += " =?UTF-8?B?" + QByteArray(text.data() + at, qsizetype(n)).toBase64().toStdString() + "?=";
    at += n;
  }
  return out;
}

bool SendMailMessage(const TMailMessage& message, const std::string& caFile,
                     const std::function<void(const std::string&)>& trace, const std::function<void()>& idle,
                     std::string& error) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
  std::string host;
  int32_t port = 25;
  if (!ParseMailServer(message.Server, host, port)) {
    error = "Not a mail server: " + message.Server;
    return false;
  }
  if (!IsSingleMailAddress(message.To) || !IsSingleMailAddress(message.From) || MailAddressOf(message.To).empty()) {
    error = "Not a single mail address";
    return false;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    error = "Could not open internet connection";
    return false;
  }
  CURL* c = curl.get();
  const std::string url = "smtp://" + host + ":" + std::to_string(port);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
  // Ten minutes for the whole send, attachments included, against 30 seconds for connecting.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 600000L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // An empty From gives "<>", the empty return path of SMTP; the From header is then left out.
  const std::string from = "<" + MailAddressOf(message.From) + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  using TList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
  // libcurl copies option strings but not lists, so this one and the headers must live until the
  // transfer ends.
  TList recipients(curl_slist_append(nullptr, ("<" + MailAddressOf(message.To) + ">").c_str()), curl_slist_free_all);
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

  // The headers; the To and From texts were checked to hold no line break.
  TList headers(nullptr, curl_slist_free_all);
  // The list is released first because curl_slist_append returns the same head again, and reset
  // would otherwise free the list it is being given.
  auto header = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
  header("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString());
  if (!message.From.empty()) header("From: " + Trimmed(message.From));
  header("To: " + Trimmed(message.To));
  header(MailSubjectHeader(message.Subject));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), curl_mime_free);
  std::string body;
  for (size_t i = 0; i < message.BodyLines.size(); ++i) body += (i ? "\r\n" : "") + message.BodyLines[i];
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, body.data(), body.size());
  curl_mime_type(text, "text/plain; charset=utf-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const std::string& path : message.Attachments) {
    curl_mimepart* file = curl_mime_addpart(mime.get());
    // An unreadable file ends the send before anything reaches the server. The call also sets the
    // part's file name, so curl_mime_filename has to follow it.
    if (curl_mime_filedata(file, path.c_str()) != CURLE_OK) {
      error = "Could not read " + path;
      return false;
    }
    // The name goes into the part's header: no control character may start another line there.
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& ch : name)
      if (uint8_t(ch) < 0x20 || ch == 0x7F) ch = '_';
    curl_mime_filename(file, name.c_str());
    curl_mime_type(file, "application/octet-stream");
    curl_mime_encoder(file, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  TSendState state;
  state.Trace = &trace;
  state.Idle = &idle;
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, DebugLine);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &state);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, WhileWaiting);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
  // Without this libcurl never calls WhileWaiting, as progress calls are off by default.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  char failure[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, failure);
  const CURLcode result = curl_easy_perform(c);
  // The log ends with the call: closing the connection later reports to no one.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
  // `state` goes out of scope before the handle is cleaned up, so the handle must not call into it
  // any more.
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, nullptr);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
  if (result == CURLE_OK) return true;
  // The buffer stays empty for some errors; the general text for the code is used then.
  error = failure[0] ? std::string(failure) : std::string(curl_easy_strerror(result));
  return false;
}

}  // namespace brm
