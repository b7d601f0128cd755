// Paths, folders and numbered work files as the program uses them, and the one table of
// file-error texts with the host's error numbers mapped onto it.
//
// Paths are the host's: "/" separates and "/" is the one drive root.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace brm {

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

std::string IOErrorText(int32_t code);
// The file-error code of IOErrorText for an errno value of the host; an errno with no code of
// the table becomes kHostErrorBase + errno, which IOErrorText shows as the system's own text.
constexpr int32_t kHostErrorBase = 100000;
int32_t IOErrorCodeFromErrno(int error);

}  // namespace brm
