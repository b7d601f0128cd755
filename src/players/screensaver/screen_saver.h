// The screen-saver host's side of the saver: which mode the desktop started it in, read from its
// command line, and what each mode does to the saver's window.
//
// Windows-style switches: the second character of the first argument, upper-cased, is the mode
// ("/s" gives 'S'): 'S' runs full screen, 'P' previews inside the window whose id is the second
// argument (or follows a ':'), 'A' would change the saver's password, anything else (also no
// argument) shows the configuration panel. XScreenSaver's conventions are read too: "-root" runs
// full screen, or full-size inside the window that XSCREENSAVER_WINDOW names; "-window-id <id>"
// draws full-size inside that window, as a preview does (no music).
#pragma once

#include <QSize>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;
class QWindow;

namespace brm::saver {

class TScreenSaver {
 public:
  TScreenSaver();
  ~TScreenSaver();
  TScreenSaver(const TScreenSaver&) = delete;
  TScreenSaver& operator=(const TScreenSaver&) = delete;

  // The system's preview window size.
  static constexpr int32_t kPreviewWidth = 152;
  static constexpr int32_t kPreviewHeight = 112;

  // args: the arguments after the program's name; hostWindowVariable: the value of
  // XSCREENSAVER_WINDOW, or null when it is not set.
  void ParseCommandLine(const std::vector<std::string>& args, const char* hostWindowVariable);

  // 'S', 'P', 'A', or another letter (' ' without arguments) for the configuration panel.
  char Mode() const { return mode_; }
  // The window to draw inside; 0 for none.
  uint64_t HostWindow() const { return host_; }
  // Inside the host window at its full size (XScreenSaver), not at the preview size.
  bool FillsHost() const { return fillsHost_; }
  // The window was put inside a host window (Apply succeeded at that).
  bool Embedded() const { return embedded_; }

  // Puts the form into the mode and shows it; `panel` is the configuration panel, shown alone in
  // a dialog window of its size for the configuration modes. A host window that cannot be used
  // gives a plain window of the size the form would have had inside it.
  void Apply(QWidget& form, QWidget& panel);
  // Undoes what the mode changed: the pointer is shown again.
  void Restore(QWidget& form);
  // Whether the saver may close. No screen-saver password exists here: it always may.
  bool PasswordCheck() const { return true; }
  // The configuration modes' window (null in the other modes, or before Apply).
  QDialog* ConfigWindow() const { return configWindow_.get(); }
  // Size the form took (or would have taken) inside its host: the preview size or the host's.
  QSize HostedSize() const { return hostedSize_; }

 private:
  bool EmbedInto(QWidget& form, QSize size);

  char mode_ = ' ';
  uint64_t host_ = 0;
  bool fillsHost_ = false;
  bool embedded_ = false;
  bool pointerHidden_ = false;
  QSize hostedSize_;
  std::unique_ptr<QDialog> configWindow_;
  QWindow* foreign_ = nullptr;  // owned by Qt's window list once the form is inside it
};

// A window id as the command line and the environment give it: decimal, or hexadecimal after
// "0x"; 0 when the text is no number.
uint64_t ParseWindowId(const std::string& text);

}  // namespace brm::saver
