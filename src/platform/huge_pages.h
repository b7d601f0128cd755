// Transparent huge pages for large buffers: the first write to fresh memory costs a page fault
// per 4 KB page, which for a picture of tens of megabytes takes longer than the work done on it.
// With huge pages it is one fault per 2 MB.
#pragma once

#include <cstddef>
#include <vector>

namespace brm {

constexpr size_t kHugePageSize = size_t(2) << 20;

// The fuzzing build uses no huge pages: its pictures are at most a few megabytes, and under
// AddressSanitizer every large allocation maps and poisons its alignment slack as well, which
// made that memory cost half as much again as the picture itself.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kLargeBuffersUseHugePages = false;
#else
constexpr bool kLargeBuffersUseHugePages = true;
#endif

// Whether large buffers get huge pages in this run: kLargeBuffersUseHugePages, unless the
// environment variable BRM_HUGE_PAGES is "0" (benchmarks compare both page policies with it).
bool LargeBuffersUseHugePages();

// Asks for huge pages over the whole 2 MB blocks inside [p, p + bytes) (advice only: nothing
// changes where the system has none; nothing is asked where LargeBuffersUseHugePages() is
// false). Call it before the memory is first written.
void AdviseHugePages(void* p, size_t bytes);

// Room for n elements in v, keeping what it holds; new memory is advised for huge pages before
// its first write.
template <typename T>
void ReserveLarge(std::vector<T>& v, size_t n) {
  if (v.capacity() >= n) return;
  std::vector<T> bigger;
  bigger.reserve(n);
  AdviseHugePages(bigger.data(), n * sizeof(T));
  bigger.insert(bigger.end(), v.begin(), v.end());
  v.swap(bigger);
}

// Memory for large pictures, not cleared: from 2 MB on, it starts on a 2 MB boundary and is
// advised as above (where LargeBuffersUseHugePages(); else it is aligned to 64 bytes). Free it
// with std::free. nullptr when there is no memory.
void* AllocateLarge(size_t bytes);
// The same, cleared (through calloc: memory fresh from the system is not written again, so the
// pages of a large buffer are first touched where it is first written), aligned for any type
// but not on a 2 MB boundary. Free it with std::free. nullptr when there is no memory.
void* AllocateLargeZeroed(size_t bytes);

// Makes the whole pages inside [p, p + bytes) resident and writable without changing what they
// hold: the system clears fresh pages then, on the calling thread, rather than at their first
// write. False where the system cannot (before Linux 5.14) or has no memory left; the pages then
// fault as they are written.
bool MakeResident(void* p, size_t bytes);

}  // namespace brm
