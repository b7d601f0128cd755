/*
 * Gives the windows their common alerts, waits and event pumping. Error reports run into
 * ShowAppAlert: an I/O code or an exception is first turned into text, then shown under AppTitle,
 * which is filled during static initialisation. The beep, the cursor change, the event pumping and
 * the colour count first check for a Qt application object, so they can be called before one
 * exists.
 */
#include "shared/shared_routines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/exceptions.h"
#include "platform/textconv.h"
#include "platform/user_paths.h"
#include "shared/dialogs/alert.h"

namespace brm {

namespace {

std::string ProgramTitle() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  // readlink writes no closing zero, so the length comes from its result.
  std::string name(buffer.data(), size_t(n));
  std::string::size_type slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last extension goes, and a leading dot is kept: "photoEDIT.v2.bin" ends as
  // "Photoedit.v2".
  std::string::size_type dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  for (size_t i = 0; i < name.size(); ++i) {
    char& c = name[i];
    if (i == 0 && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return name;
}

// Restores the cursor it replaced with the arrow when it goes.
class TArrowCursor {
 public:
  TArrowCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (active_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~TArrowCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }

 private:
  // Remembers whether the constructor pushed a cursor, because Qt keeps override cursors on a
  // stack and the destructor must pop only its own.
  bool active_;
};

}  // namespace

std::string AppTitle = ProgramTitle();

void WarningBeep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void WaitTicks(int32_t ms) {
  QElapsedTimer timer;
  timer.start();
  int64_t now;
  do {
    // The time is read before the pump, so even a wait of 0 handles events once.
    now = timer.elapsed();
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  } while (now < ms);
}

namespace {
int32_t screenColorCountOverride = 0;
}

void SetScreenColorCount(int32_t count) { screenColorCountOverride = count; }

int32_t ScreenColorCount() {
  if (screenColorCountOverride > 0) return screenColorCountOverride;
  int bits = 32;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* screen = QGuiApplication::primaryScreen()) bits = screen->depth();
  // A depth of 8 gives 256; a depth below 1 counts as 1 and gives 2.
  if (bits <= 8) return int32_t(1) << (bits < 1 ? 1 : bits);
  return 16777216;
}

void ShowAppAlert(const std::string& text) {
  TArrowCursor arrow;
  ShowAlert(AppTitle, text);
}

void ShowIOError(int32_t code) { ShowAppAlert(IOErrorText(code)); }

std::string ExceptionMessageText(const std::exception& e) {
  if (auto* io = dynamic_cast<const EInOutError*>(&e)) return IOErrorText(io->ErrorCode);
  if (dynamic_cast<const EOutOfMemory*>(&e) || dynamic_cast<const std::bad_alloc*>(&e))
    return "There is not enough memory to complete\r"
           "the requested operation! Try closing\r"
           "unused applications or reconfiguring\r"
           "Windows to free additional memory.";
  if (dynamic_cast<const EInvalidPointer*>(&e))
    return "Unable to release allocated memory! Memory\r"
           "may have been corrupted by another application.";
  return e.what();
}

void ShowExceptionMessage(const std::exception& e) {
  try {
    std::string text = ExceptionMessageText(e);
    if (!text.empty()) ShowAppAlert(text);
  } catch (...) {
    // The report of a failure must not fail in turn.
  }
}

void CenterOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect whole = screen->geometry();
  const QSize size = window.frameGeometry().size();
  // A window 800 wide on a 1920 screen starts 560 from its left edge; one wider than the screen
  // starts left of it.
  window.move(whole.x() + (whole.width() - size.width()) / 2, whole.y() + (whole.height() - size.height()) / 2);
}

void ProcessMessagesThrottled(int32_t intervalMs) {
  static QElapsedTimer timer;
  static bool inside = false;
  // An event handler run by the pump may call this again; the flag makes that nested call return
  // at once.
  if (inside || !QCoreApplication::instance()) return;
  if (timer.isValid() && timer.elapsed() < intervalMs) return;
  inside = true;
  QCoreApplication::processEvents();
  // Restarted after the events are handled, so their own running time does not count towards the
  // interval.
  timer.restart();
  inside = false;
}

}  // namespace brm
