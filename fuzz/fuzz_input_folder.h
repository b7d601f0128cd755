// For fuzz targets whose reader takes a folder of several files: the input cut into parts at a
// separator line, and a new private temporary folder (removed with everything in it when the
// object goes) to write them into.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
