/*
 * Reads source files through POSIX descriptors, converts file times, and handles path strings and
 * text. A source is opened, checked and measured in one constructor, so its size and time stay as
 * they were at that moment, and both whole-file readers build on it. Failures surface as
 * EInOutError with an errno code. Apart from the two existence tests, the path functions work on
 * the text alone and resolve no links.
 */
#include "publish/installer/setup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/exceptions.h"

namespace brm {

void RaiseSetupFileError(const std::string& what, const std::string& path, int err) {
  throw EInOutError(what + " \"" + path + "\". " + std::strerror(err), err);
}

// Adds the zone offset in force at that moment, then the 11644473600 seconds from 1601 to 1970.
// With a zero offset, Unix time 0 becomes 116444736000000000. The offset stays 0 when localtime_r
// fails, and times before 1601 give 0.
uint64_t UnixToLocalFileTime(int64_t seconds, int64_t nanoseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  int64_t offset = 0;
  if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
  const int64_t s = seconds + offset + 11644473600LL;
  if (s < 0) return 0;
  return static_cast<uint64_t>(s) * 10000000ull + static_cast<uint64_t>(nanoseconds / 100);
}

TSetupInFile::TSetupInFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RaiseSetupFileError("Cannot open file", path, errno);
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    // A constructor that throws gets no destructor call, so the descriptor is closed here. errno
    // is copied first because close may change it.
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    RaiseSetupFileError("Cannot open file", path, err);
  }
  // Opening a directory read-only succeeds, so the file type has to be tested separately.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    RaiseSetupFileError("Cannot open file", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  size_ = static_cast<uint64_t>(st.st_size);
  fileTime_ = UnixToLocalFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

TSetupInFile::~TSetupInFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TSetupInFile::Read(void* buffer, size_t size) { return ReadFrom(-1, buffer, size); }

// The offset must fit in int64_t, since a negative one selects the read position.
size_t TSetupInFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  return ReadFrom(static_cast<int64_t>(offset), buffer, size);
}

// Repeats short and interrupted reads until the buffer is full or a read returns 0, so a short
// count means the end of the file.
size_t TSetupInFile::ReadFrom(int64_t offset, void* buffer, size_t size) {
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < size) {
    const ssize_t n = offset < 0
                          ? ::read(fd_, p + done, size - done)
                          : ::pread(fd_, p + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseSetupFileError("Cannot read file", path_, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

TSetupFileBytes::TSetupFileBytes(const std::string& path) {
  TSetupInFile f(path);
  // Tested before the allocation; 2147483647 bytes is the largest file accepted.
  if (f.Size() > 0x7FFFFFFFull) RaiseSetupFileError("Cannot read file", path, EFBIG);
  bytes_.reset(new char[static_cast<size_t>(f.Size())]);
  // Takes the count really read, as the file may have shrunk since it was measured.
  size_ = f.Read(bytes_.get(), static_cast<size_t>(f.Size()));
}

std::string ReadWholeSetupFile(const std::string& path) {
  TSetupInFile f(path);
  if (f.Size() > 0x7FFFFFFFull) RaiseSetupFileError("Cannot read file", path, EFBIG);
  std::string s(static_cast<size_t>(f.Size()), '\0');
  s.resize(f.Read(s.data(), s.size()));
  return s;
}

bool SetupFileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SetupDirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty string.
std::string SetupExtractFileDir(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string SetupExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a//" becomes "a/"; an empty string becomes "/", the root.
std::string SetupAddSeparator(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

// "../x/" against "/a/b" is split from "/a/b/../x/": ".." drops "b", leaving "/a/x/". A ".." at
// the root is ignored, and a final "/" is kept only if `path` had one.
std::string SetupExpandPath(const std::string& path, const std::string& base) {
  std::string full = !path.empty() && path[0] == '/' ? path : SetupAddSeparator(base) + path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    const std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  if (out.empty()) out = "/";
  if (!path.empty() && path.back() == '/' && out != "/") out += '/';
  return out;
}

bool SetupSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string SetupUpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string_view SetupTrimView(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
  return s.substr(a, b - a);
}

std::string SetupTrim(const std::string& s) { return std::string(SetupTrimView(s)); }

}  // namespace brm
