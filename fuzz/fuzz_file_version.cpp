// deps: brm_platform
// corpus: tests/data/setup
// The PE version reader on arbitrary bytes: it answers true or false and never reads outside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("pe", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  uint32_t ms = 0, ls = 0;
  brm::GetFileFixedVersion("/proc/self/fd/" + std::to_string(fd), ms, ls);
  close(fd);
  return 0;
}
