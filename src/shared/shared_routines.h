// Small routines every window shares: the one table of file-error texts and the standard report
// of an exception, numbered work files, path and folder routines, integer minimum and maximum,
// and a few text routines.
//
// Paths are the host's: "/" separates and "/" is the one drive root.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <string>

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

constexpr int32_t Max(int32_t a, int32_t b) { return b > a ? b : a; }
constexpr int32_t Min(int32_t a, int32_t b) { return b < a ? b : a; }

// 1234567 gives "1,234,567"; a negative value keeps its sign in front.
std::string FormatThousands(int64_t value);
// Deletes every blank and converts the rest to an integer; 0 when that fails.
int32_t StrToIntNoBlanks(const std::string& text);
bool HasWildcard(const std::string& text);

// `name` alone when `dir` is empty; `dir` + `name` when `dir` ends with "/"; else dir + "/" + name.
std::string JoinPath(const std::string& dir, const std::string& name);
// Everything up to and including the last "/", without that "/" unless it is the root itself:
// "/a/b.bmp" gives "/a", "/b.bmp" gives "/", "b.bmp" gives "".
std::string ExtractDir(const std::string& path);
// `name` without its last "." and what follows; a "." before the last "/" is part of a folder
// name and does not count.
std::string StripExtension(const std::string& name);

// Creates `path` and every missing parent, outermost first; `errorCode` receives the first
// failure's code (see IOErrorCodeFromErrno) and stops the levels below it. Nothing is raised.
void MakeDirectoryPath(const std::string& path, int32_t& errorCode, mode_t mode = 0777);
// The one drive of the host is its root "/".
bool DriveExists(char letter);
bool DirExists(const std::string& path);
// True when the entry exists in any form (file, folder, link, even a dangling link).
bool FileExistsAny(const std::string& path);

// Numbered work files: `dir`/NNNNNNNN.ext, created empty, exclusively and never through a link,
// with mode 0600; a missing folder is made with mode 0700. `path` receives the last candidate.
// NextUniqueFile counts from `counter` + 1 and leaves the last number tried in `counter`; its
// failures raise EInOutError at once. CreateUniqueFile counts from 1, CreateUniqueFileFrom from
// `start` + 1; when their attempt in `dir` raises, they try once more in the private work folder
// (PrivateWorkDir) and let a second failure raise. False when the numbers ran out.
bool NextUniqueFile(const std::string& dir, const std::string& ext, std::string& path, int32_t& counter);
bool CreateUniqueFile(const std::string& dir, const std::string& ext, std::string& path);
bool CreateUniqueFileFrom(const std::string& dir, const std::string& ext, std::string& path, int32_t start);
// The name of work file number n: 8 digits at least, ".", ext.
std::string WorkFileName(int32_t n, const std::string& ext);

// Splits on "|": no bar: first empty, second the text; one bar: first and second; two or more:
// first, second, and third the rest after the second bar. `third` is left alone unless two or more
// bars are found.
void SplitBarFields(const std::string& text, std::string& first, std::string& second, std::string& third);

// Shows `text` in the alert dialog with AppTitle as caption, with the arrow cursor.
void ShowAppAlert(const std::string& text);
std::string IOErrorText(int32_t code);
void ShowIOError(int32_t code);
// The standard report of an exception; never raises.
void ShowExceptionMessage(const std::exception& e);
// The text ShowExceptionMessage shows for `e`.
std::string ExceptionMessageText(const std::exception& e);

// The n-th item (from 1) of a list separated by blanks or commas, with double quotes grouping;
// `defaultItem` when there is none.
std::string NthListItem(const std::string& text, int32_t n, const std::string& defaultItem);

// The file-error code of IOErrorText for an errno value of the host; an errno with no code of
// the table becomes kHostErrorBase + errno, which IOErrorText shows as the system's own text.
constexpr int32_t kHostErrorBase = 100000;
int32_t IOErrorCodeFromErrno(int error);

// Moves a window to the centre of the screen (the primary screen's whole area, not its work area):
// left = screen left + (screen width - window width) div 2, the top likewise, frame included.
void CenterOnScreen(QWidget& window);

// Processes pending events when at least `intervalMs` passed since the last time, and never
// inside itself: the pump of long work on the user-interface thread.
void ProcessMessagesThrottled(int32_t intervalMs = 30);

}  // namespace brm
