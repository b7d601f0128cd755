// File-system helpers of the installer compiler: reading sources, path arithmetic on host paths,
// and the file errors it raises (EInOutError with the errno code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brm {

[[noreturn]] void RaiseSetupFileError(const std::string& what, const std::string& path, int err);

// A source file opened read-only (others may still read it).
class TSetupInFile {
 public:
  explicit TSetupInFile(const std::string& path);  // raises EInOutError
  ~TSetupInFile();
  TSetupInFile(const TSetupInFile&) = delete;
  TSetupInFile& operator=(const TSetupInFile&) = delete;

  size_t Read(void* buffer, size_t size);  // fewer bytes only at the end
  // Reads at `offset` without moving the read position; fewer bytes only at the end.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size);
  uint64_t Size() const { return size_; }
  // Last-write time as a Windows file time (100 ns since 1601) in local time.
  uint64_t LocalFileTime() const { return fileTime_; }
  const std::string& Path() const { return path_; }

 private:
  size_t ReadFrom(int64_t offset, void* buffer, size_t size);  // offset < 0: at the read position
  int fd_ = -1;
  std::string path_;
  uint64_t size_ = 0;
  uint64_t fileTime_ = 0;
};

// Reads a whole file. Raises EInOutError.
std::string ReadWholeSetupFile(const std::string& path);

// A whole file's bytes, read straight into memory that is not cleared first (a string would be
// filled with zeros and then overwritten).
class TSetupFileBytes {
 public:
  TSetupFileBytes() = default;
  explicit TSetupFileBytes(const std::string& path);  // raises EInOutError
  const char* Data() const { return bytes_.get(); }
  size_t Size() const { return size_; }
  std::string_view View() const { return std::string_view(bytes_.get(), size_); }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
};

// Windows file time (local) for a Unix time.
uint64_t UnixToLocalFileTime(int64_t seconds, int64_t nanoseconds);

bool SetupFileExists(const std::string& path);  // a regular file (links followed)
bool SetupDirectoryExists(const std::string& path);
std::string SetupExtractFileDir(const std::string& path);  // without the trailing separator
std::string SetupExtractFileName(const std::string& path);
std::string SetupAddSeparator(const std::string& dir);  // with exactly one trailing "/"
// Absolute form of `path` against `base` ("." and ".." removed); an empty path is `base`.
std::string SetupExpandPath(const std::string& path, const std::string& base);
// Equal but for the case of ASCII letters; views, so that a name table of C strings is compared
// without a copy of each name.
bool SetupSameText(std::string_view a, std::string_view b);
std::string SetupUpperCase(std::string s);
std::string SetupTrim(const std::string& s);         // blanks and control characters at both ends
std::string_view SetupTrimView(std::string_view s);  // the same, without a copy

}  // namespace brm
