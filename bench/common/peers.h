// What the in-process side-by-side benchmarks share: the photograph, the peers' start-up on one
// thread, and fresh outputs written and dropped the same way on every side.
#pragma once

#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include "pictures.h"
#include "raster/bitmap32.h"

namespace bench_peers {

using bench_pictures::Photo;

// libvips and MagickCore on one thread, with no cache between rounds.
inline void Init() {
  static bool done = [] {
    if (VIPS_INIT("bench_peers")) vips_error_exit(nullptr);
    vips_concurrency_set(1);
    vips_cache_set_max(0);  // no result may come from an earlier round
    MagickCoreGenesis("bench_peers", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    return true;
  }();
  (void)done;
}

inline void Items(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * bench_pictures::kW * bench_pictures::kH);
}

// The output written to fresh memory of the caller's, as our routines write theirs.
inline void VipsToMemory(const vips::VImage& out) {
  size_t size = 0;
  void* mem = out.write_to_memory(&size);
  benchmark::DoNotOptimize(mem);
  g_free(mem);
}

inline void Keep(Image* out) {
  benchmark::DoNotOptimize(out);
  if (out) DestroyImage(out);
}

}  // namespace bench_peers
