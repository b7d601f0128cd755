/*
 * Allocates large buffers and advises the kernel to back them with huge pages before they are
 * handed out, while still unwritten; MakeResident faults pages in ahead of use whatever the switch
 * says.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older systems refuse it
#endif

namespace brm {

bool LargeBuffersUseHugePages() {
  // Read once, at the first call; later changes to the variable have no effect.
  static const bool use = [] {
    const char* env = std::getenv("BRM_HUGE_PAGES");
    return kLargeBuffersUseHugePages && !(env && std::strcmp(env, "0") == 0);
  }();
  return use;
}

void AdviseHugePages(void* p, size_t bytes) {
  if (!LargeBuffersUseHugePages() || !p || bytes < kHugePageSize) return;
  // The start rounds up and the end down, so nothing outside the buffer is advised: 4 MB at
  // address 3 MB gives 4 MB to 6 MB, one block.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kHugePageSize - 1) & ~uintptr_t(kHugePageSize - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~uintptr_t(kHugePageSize - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* AllocateLarge(size_t bytes) {
  if (LargeBuffersUseHugePages() && bytes >= kHugePageSize) {
    // aligned_alloc wants a multiple of the alignment: 3 MB becomes 4 MB.
    const size_t rounded = (bytes + kHugePageSize - 1) & ~(kHugePageSize - 1);
    void* p = std::aligned_alloc(kHugePageSize, rounded);
    AdviseHugePages(p, rounded);
    return p;
  }
  return std::aligned_alloc(64, (bytes + 63) & ~size_t(63));
}

void* AllocateLargeZeroed(size_t bytes) {
  // calloc(0) may return nullptr, which callers would take for lack of memory.
  void* p = std::calloc(bytes > 0 ? bytes : 1, 1);
  AdviseHugePages(p, bytes);
  return p;
}

bool MakeResident(void* p, size_t bytes) {
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
  if (!p || end <= first) return true;
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}

}  // namespace brm
