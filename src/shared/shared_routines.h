// Small routines every window shares: the reports of file errors and exceptions in the alert
// dialog, the program's title, the warning beep, waiting and the throttled event pump of long
// work. The path, work-file and error-text routines beneath them are the platform's
// (platform/file_paths.h, included here because every window uses them).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/arith.h"
#include "platform/file_paths.h"
#include "platform/textconv.h"

class QWidget;

namespace brm {

// The caption of every report of ShowAppAlert: the program file's name without its extension,
// its first letter in upper case and the rest in lower case; taken once when the program starts.
extern std::string AppTitle;

void WarningBeep();
// Returns after `ms` milliseconds, processing the application's pending events all the while
// (at least once).
void WaitTicks(int32_t ms);
// 2^(bits per pixel) for screens of 8 bits or fewer, else 16777216.
int32_t ScreenColorCount();
// Makes ScreenColorCount answer `count` (tests of the palette-screen branches); 0 returns to the
// screen's own count.
void SetScreenColorCount(int32_t count);

// Shows `text` in the alert dialog with AppTitle as caption, with the arrow cursor.
void ShowAppAlert(const std::string& text);
void ShowIOError(int32_t code);
// The standard report of an exception; never raises.
void ShowExceptionMessage(const std::exception& e);
// The text ShowExceptionMessage shows for `e`.
std::string ExceptionMessageText(const std::exception& e);

// Moves a window to the centre of the screen (the primary screen's whole area, not its work area):
// left = screen left + (screen width - window width) div 2, the top likewise, frame included.
void CenterOnScreen(QWidget& window);

// Processes pending events when at least `intervalMs` passed since the last time, and never
// inside itself: the pump of long work on the user-interface thread.
void ProcessMessagesThrottled(int32_t intervalMs = 30);

}  // namespace brm
