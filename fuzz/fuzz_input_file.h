// For fuzz targets whose reader takes a file name: the input written to a new private temporary
// file (created exclusively), removed again when the object goes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_root.h"

class TFuzzInputFile {
 public:
  // suffix: the extension the reader dispatches on (".icl", ".dll"), or empty.
  TFuzzInputFile(const uint8_t* data, size_t size, const std::string& suffix = "") {
    std::string pattern = FuzzTempRoot() + "/brm_fuzz_XXXXXX" + suffix;
    int fd = mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) return;
    bool written = write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written)
      path_ = pattern;
    else
      unlink(pattern.c_str());
  }
  ~TFuzzInputFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TFuzzInputFile(const TFuzzInputFile&) = delete;
  TFuzzInputFile& operator=(const TFuzzInputFile&) = delete;
  // Empty when the file could not be written.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
