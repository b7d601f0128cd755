// deps: brm_platform
// What fresh memory costs the open path: the 48 MB of a 4000 x 3000 picture from AllocateLarge
// (under the run's page policy: BRM_HUGE_PAGES=0 for 4 KB pages), written whole with memset and
// freed, in each iteration; once with the pages left to fault one by one as they are written,
// once with them made resident first in one call (MADV_POPULATE_WRITE; its own time is the
// counter `populate_ms`); beside the same memset into memory already in place. Run it on its own,
// pinned to one core, under both page policies:
//
//   BRM_HUGE_PAGES=0 taskset -c 6 brm_bench_fresh_pages
//
// On the virtual machines these benchmarks run on, the first access to each new 4 KB page costs
// about as much after the populating call as without it: the call takes the page faults away,
// not the cost of the first touch.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/huge_pages.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kPictureBytes = size_t(4000) * 3000 * 4;

void BM_FreshPicture(benchmark::State& state) {
  const bool populate = state.range(0) != 0;
  double populateSeconds = 0;
  for (auto _ : state) {
    void* p = brm::AllocateLarge(kPictureBytes);
    if (!p) {
      state.SkipWithError("no memory");
      return;
    }
    if (populate) {
      const auto t = std::chrono::steady_clock::now();
      // Whole pages only: under 4 KB pages the buffer need not start on one.
      const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
      const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
      const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + kPictureBytes) & ~(page - 1);
      if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0) {
        std::free(p);
        state.SkipWithError("MADV_POPULATE_WRITE refused");
        return;
      }
      populateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
    std::memset(p, 0x5A, kPictureBytes);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    std::free(p);
  }
  state.counters["populate_ms"] = benchmark::Counter(populateSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

void BM_PictureInPlace(benchmark::State& state) {
  void* p = brm::AllocateLarge(kPictureBytes);
  if (!p) {
    state.SkipWithError("no memory");
    return;
  }
  std::memset(p, 0, kPictureBytes);
  for (auto _ : state) {
    std::memset(p, 0x5A, kPictureBytes);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  std::free(p);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

BENCHMARK(BM_FreshPicture)->ArgName("populate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PictureInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
