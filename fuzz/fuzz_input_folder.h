// For fuzz targets whose reader takes a folder of several files: the input cut into parts at a
// separator line, and a new private temporary folder (removed with everything in it when the
// object goes) to write them into. A target may keep one folder for the whole run and empty it
// before each input, so that nothing of one input is left for the next.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_temp_root.h"

// The separator line between the parts of one input (also in the targets' dictionaries).
inline constexpr std::string_view kFuzzPartSeparator = "\n%%\n";

// The input cut at every separator; at most maxParts parts (the last one keeps the rest).
inline std::vector<std::string> SplitFuzzInput(const uint8_t* data, size_t size, size_t maxParts) {
  std::vector<std::string> parts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (parts.size() + 1 < maxParts) {
    const size_t at = rest.find(kFuzzPartSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kFuzzPartSeparator.size());
  }
  parts.emplace_back(rest);
  return parts;
}

class TFuzzFolder {
 public:
  TFuzzFolder() {
    std::string pattern = FuzzTempRoot() + "/brm_fuzz_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TFuzzFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TFuzzFolder(const TFuzzFolder&) = delete;
  TFuzzFolder& operator=(const TFuzzFolder&) = delete;
  // Empty when the folder could not be made.
  const std::string& Path() const { return path_; }
  // Removes everything inside the folder (the folder stays); false when something stays.
  bool Empty() const {
    if (path_.empty()) return false;
    // The entries are read with getdents64 into a buffer on the stack: opendir would allocate
    // a 32 KB buffer for every input. Reading starts again until a pass finds nothing to
    // remove, as removing entries while reading may hide some from the same pass.
    const int dir = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool emptied = true, removed = true;
    while (emptied && removed) {
      removed = false;
      ::lseek(dir, 0, SEEK_SET);
      alignas(8) char buffer[4096];
      for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) {
          emptied = emptied && n == 0;
          break;
        }
        for (long at = 0; at < n;) {
          // Each entry: inode (8 bytes), offset (8), its length (2), type (1), the name.
          unsigned short length;
          std::memcpy(&length, buffer + at + 16, sizeof length);
          const char* const entryName = buffer + at + 19;
          at += length;
          const std::string_view name(entryName);
          if (name == "." || name == "..") continue;
          removed = true;
          if (::unlinkat(dir, entryName, 0) == 0) continue;
          // Not a plain file (or link): a folder, removed with its content.
          std::error_code ec;
          std::filesystem::remove_all(path_ + "/" + std::string(name), ec);
          emptied = emptied && !ec;
        }
      }
    }
    ::close(dir);
    return emptied;
  }
  // Writes `bytes` as `name` inside the folder; false when it cannot.
  bool Write(const std::string& name, std::string_view bytes) const {
    // Plain calls: a file stream's buffer would be most of the work for parts this small.
    const int fd = ::open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      written = n > 0;
      if (written) done += size_t(n);
    }
    return ::close(fd) == 0 && written;
  }

 private:
  std::string path_;
};
