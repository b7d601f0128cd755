// Sending one message with files attached through an SMTP server: the checks of what the user
// typed, the message built as one MIME message, and the conversation with the server, whose
// replies are handed to a trace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brm {

struct TMailMessage {
  std::string From;                      // empty: no sender address
  std::string To;                        // one recipient
  std::string Subject;                   // line breaks are dropped
  std::vector<std::string> BodyLines;    // joined by line breaks
  std::vector<std::string> Attachments;  // full paths, attached in this order
  std::string Server;                    // "host" or "host:port" (25 unless given)
};

// Whether a To or From text names at most one address and can go into a header unchanged: no
// line break, "," or ";" (nor any other control character). An empty text passes.
bool IsSingleMailAddress(const std::string& text);
// The address itself: what lies between "<" and ">", else the text without surrounding blanks.
std::string MailAddressOf(const std::string& text);

// A server text split into its host and port: a host name, an IPv4 address or an IPv6 address in
// brackets, optionally followed by ":" and a port from 1 to 65535. False for anything else.
bool ParseMailServer(const std::string& text, std::string& host, int32_t& port);

// The subject as it goes into its header: line breaks dropped, and encoded when it holds more
// than printable ASCII.
std::string MailSubjectHeader(const std::string& subject);

// Sends the message: STARTTLS when the server offers it, with the server's certificate checked
// (against `caFile` when given, else the system's authorities), plain SMTP otherwise; no log-in.
// Each line the server answers goes to `trace` as it arrives, and `idle` runs while the
// conversation waits. False with `error` set (the library's message) on any failure.
bool SendMailMessage(const TMailMessage& message, const std::string& caFile,
                     const std::function<void(const std::string&)>& trace, const std::function<void()>& idle,
                     std::string& error);

}  // namespace brm
