// Where fuzz targets write their input files: a memory-backed folder when the system has one, so
// that creating, writing and removing files on every run costs no disk work; else TMPDIR or /tmp.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

inline const std::string& FuzzTempRoot() {
  static const std::string root = [] {
    if (::access("/dev/shm", W_OK | X_OK) == 0) return std::string("/dev/shm");
    const char* tmp = ::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
  }();
  return root;
}
