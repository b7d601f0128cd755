/*
 * Splits and joins paths, creates folders, reserves numbered work files and translates errno
 * values into the program's error codes and texts. The three public work-file functions share
 * UniqueFileAttempt, which searches for a free number and claims it by creating the file
 * exclusively. Two of them go through UniqueFileWithFallback, which retries in the private work
 * folder after an EInOutError. Failures pass through IOErrorCodeFromErrno to get a code, and
 * IOErrorText turns that code into the message.
 */
#include "platform/file_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/user_paths.h"

namespace brm {

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string ExtractDir(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  std::string dir = path.substr(0, slash + 1);
  if (dir.size() > 1) dir.pop_back();
  return dir;
}

std::string StripExtension(const std::string& name) {
  std::string::size_type dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  std::string::size_type slash = name.find_last_of('/');
  if (slash != std::string::npos && slash > dot) return name;
  return name.substr(0, dot);
}

void MakeDirectoryPath(const std::string& pathIn, int32_t& errorCode, mode_t mode) {
  std::string path = pathIn;
  if (!path.empty() && path.back() == '/') path.pop_back();
  // A non-zero errorCode on entry makes the call do nothing, so callers must set it to 0 first.
  if (errorCode != 0 || path.empty() || DirExists(path)) return;
  std::string::size_type slash = path.find_last_of('/');
  // The parents are made first. For "/a/b" the recursion gets "/a/", then "/", which is empty once
  // its slash is removed and so ends it.
  if (slash != std::string::npos) MakeDirectoryPath(path.substr(0, slash + 1), errorCode, mode);
  if (errorCode != 0) return;
  if (mkdir(path.c_str(), mode) == 0) {
    errorCode = 0;
  } else {
    // errno is saved at once, as the calls below may overwrite it.
    int error = errno;
    // A file of that name is in the way: the folder name cannot be used.
    errorCode = error == EEXIST ? 3 : IOErrorCodeFromErrno(error);
    // If the folder exists after all, for instance because another process made it in the
    // meantime, that counts as success.
    if (DirExists(path)) errorCode = 0;
  }
}

bool DriveExists(char letter) { return letter == '/'; }

bool DirExists(const std::string& pathIn) {
  std::string path = HasWildcard(pathIn) ? ExtractDir(pathIn) : pathIn;
  if (path.empty()) return false;
  if (path == "/") return DriveExists('/');
  if (path.back() == '/') path.pop_back();
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExistsAny(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // lstat examines the entry itself and does not follow a link, so a dangling link still occupies
  // its name.
  return lstat(path.c_str(), &st) == 0;
}

std::string WorkFileName(int32_t n, const std::string& ext) {
  char digits[16];
  // Number 42 gives "00000042"; larger numbers simply grow longer, and 16 bytes hold any 32-bit
  // value with its sign.
  std::snprintf(digits, sizeof digits, "%08d", n);
  return std::string(digits) + "." + ext;
}

namespace {

// One attempt at a numbered work file in `dir`, counting from n. Raises EInOutError when the file
// cannot be made; false when the numbers ran out.
bool UniqueFileAttempt(const std::string& dir, const std::string& ext, std::string& path, int32_t& n) {
  if (!DirExists(dir)) {
    // The code is ignored because a folder that could not be made shows up as a failure of open
    // below, which raises.
    int32_t ignored = 0;
    MakeDirectoryPath(dir, ignored, 0700);
  }
  for (;;) {
    std::string candidate = JoinPath(dir, WorkFileName(n, ext));
    while (FileExistsAny(candidate) && n < INT32_MAX) {
      ++n;
      candidate = JoinPath(dir, WorkFileName(n, ext));
    }
    // Set before either outcome, so the caller sees the last candidate even when the numbers ran
    // out.
    path = candidate;
    // The search above ends at a free name or at INT32_MAX; this second test tells the two apart.
    if (FileExistsAny(candidate)) return false;
    // Exclusive: an entry made meanwhile (a planted link included) is never opened, only skipped.
    int fd = open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The empty file stays behind to hold the name; the caller opens it again by path.
      close(fd);
      return true;
    }
    int error = errno;
    // Someone took the name between the check and open, so the count moves on. At INT32_MAX there
    // is no next number and the error is raised.
    if (error == EEXIST && n < INT32_MAX) {
      ++n;
      continue;
    }
    int32_t code = IOErrorCodeFromErrno(error);
    throw EInOutError(IOErrorText(code), code);
  }
}

bool UniqueFileWithFallback(const std::string& dir, const std::string& ext, std::string& path, int32_t n,
                            bool restartCount) {
  // The attempt takes n by reference and may advance it before raising, so the starting number is
  // kept for a restart.
  int32_t first = n;
  try {
    return UniqueFileAttempt(dir, ext, path, n);
  } catch (const EInOutError&) {
    // Only a raised error leads here; running out of numbers returns false without trying the
    // second folder.
    std::string work = PrivateWorkDir();
    if (work.empty()) throw EInOutError(IOErrorText(10001), 10001);
    // CreateUniqueFile starts over at its first number, while CreateUniqueFileFrom continues where
    // the failed attempt stopped.
    if (restartCount) n = first;
    return UniqueFileAttempt(work, ext, path, n);
  }
}

}  // namespace

bool NextUniqueFile(const std::string& dir, const std::string& ext, std::string& path, int32_t& counter) {
  // Stops at INT32_MAX instead of overflowing; the next line lifts results below 1, so a counter
  // of -5 starts at 1.
  int32_t n = counter < INT32_MAX ? counter + 1 : INT32_MAX;
  if (n < 1) n = 1;
  // The destructor writes n back to counter on every way out, including when the attempt raises.
  struct Store {
    int32_t& target;
    int32_t& value;
    ~Store() { target = value; }
  } store{counter, n};
  return UniqueFileAttempt(dir, ext, path, n);
}

bool CreateUniqueFile(const std::string& dir, const std::string& ext, std::string& path) {
  return UniqueFileWithFallback(dir, ext, path, 1, true);
}

bool CreateUniqueFileFrom(const std::string& dir, const std::string& ext, std::string& path, int32_t start) {
  int32_t n = start < INT32_MAX ? start + 1 : INT32_MAX;
  if (n < 1) n = 1;
  return UniqueFileWithFallback(dir, ext, path, n, false);
}

std::string IOErrorText(int32_t code) {
  switch (code) {
    case 0: return "";
    case 1: return "Invalid DOS function!";
    case 2: return "File not found!";
    case 3: return "Invalid filename or directory!";
    case 4: return "Too many files open!";
    case 5:
      return "Access denied! The file is set to Read Only, is currently in use by another\r\n"
             "application or the disk has been write protected.";
    case 6: return "Invalid file handle!";
    case 8: return "Not enough memory!";
    case 12: return "Invalid file access code!";
    case 15: return "Invalid drive!";
    case 16: return "Cannot remove current directory.";
    case 19:
    case 150: return "Disk is write protected!";
    case 30:
      return "The disk that you are currently trying to use contains an error.\r\n"
             "This is usually caused by bad sectors on the disk itself.";
    case 31: return "Disk is unformatted.";
    case 32: return "File is currently being used by the system.";
    case 100: return "Disk read error! File may be damaged.";
    case 101:
    case 112: return "The disk is full! Please insert another disk and try again.";
    case 106: return "Invalid file format!";
    case 152: return "The drive is empty! Please insert~a diskette and try again.";
    case 154: return "CRC error in data!";
    case 156: return "Disk seek error!";
    case 157: return "Unknown media type!";
    case 158: return "Sector not found!";
    case 159: return "The printer is out of paper!";
    case 160: return "Device write fault!";
    case 161: return "Device read fault!";
    case 162: return "Hardware failure!";
    case 10001:
      return "Unable to create temporary file! Check\rdirectory settings under Preferences in\rthe Options menu.";
    default:
      // A host error with no code of the table carries its errno: the system's own text says it.
      if (code > kHostErrorBase) return std::strerror(code - kHostErrorBase);
      return "Unknown Error #" + std::to_string(code);
  }
}

// Several errno values share one code where the table has a single text for them, so the mapping
// cannot be reversed.
int32_t IOErrorCodeFromErrno(int error) {
  switch (error) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return 5;
    case EEXIST: return 80;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case ENODEV:
    case ENXIO: return 15;
    case EBUSY: return 32;
    case EROFS: return 19;
    case EIO: return 30;
    case ENOSPC:
    case EDQUOT: return 112;
    default: return kHostErrorBase + error;
  }
}

}  // namespace brm
