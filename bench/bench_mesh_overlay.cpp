// deps: brm_raster brm_codecs PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like: the fuzzy-polygon net beside libvips' vips_worley on a 4000 x 3000
// picture, one thread each, every side writing a fresh output allocated inside the timed loop
// (bench/compare.sh's rules; run it pinned to one core with VIPS_CONCURRENCY=1).
//
// The jobs are cellular patterns of the same cell size, not the same pattern: vips_worley gives
// each pixel its distance to the nearest feature point (F1, one float a pixel); ours gives the
// grey of the difference of the two nearest (F2 - F1) over 16 feature points a pixel, as 32-bit
// grey pixels. Our cells are 1024 * size / fx pixels wide and 1024 * size / fy high (fx = 224,
// fy = 424 at this picture size); vips_worley is given the mean of the two. The last row is the
// whole overlay: the photograph copied into a fresh picture and the net laid over it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "common/peers.h"
#include "common/pictures.h"
#include "raster/bitmap32.h"
#include "raster/mesh_overlay.h"
#include "raster/random.h"

namespace {

using bench_peers::Init;
using bench_peers::Items;
using bench_peers::Photo;
using bench_peers::VipsToMemory;
using bench_pictures::kH;
using bench_pictures::kW;

const brm::TFeaturePoints& Points() {
  static const auto points = [] {
    auto p = std::make_unique<brm::TFeaturePoints>();
    brm::RandomizeSource = [] { return 20250101u; };
    brm::ScatterFeaturePoints(*p);
    brm::RandomizeSource = nullptr;
    return p;
  }();
  return *points;
}

// The vips cell size matching our cells at "Size of Mesh" s.
int CellSize(int s) {
  const double w = 1024.0 * s / brm::FuzzyScale(kW), h = 1024.0 * s / brm::FuzzyScale(kH);
  return int(std::lround((w + h) / 2));
}

void Ours_FuzzyNet_F2minusF1(benchmark::State& state) {
  const int s = int(state.range(0));
  for (auto _ : state) {
    brm::TBitmap32 net;
    brm::FuzzyPolygonPicture(net, kW, kH, s, Points());
    benchmark::DoNotOptimize(net.Bits());
  }
  state.counters["cell_px"] = CellSize(s);
  Items(state);
}

void Vips_Worley_F1(benchmark::State& state) {
  Init();
  const int cell = CellSize(int(state.range(0)));
  for (auto _ : state) VipsToMemory(vips::VImage::worley(kW, kH, vips::VImage::option()->set("cell_size", cell)));
  state.counters["cell_px"] = cell;
  Items(state);
}

void Ours_FuzzyOverlay_OnPhoto(benchmark::State& state) {
  const int s = int(state.range(0));
  for (auto _ : state) {
    brm::TBitmap32 target;
    target.Assign(&Photo());
    brm::FuzzyPolygonOverlay(target, s, Points(), 0xFFC0C0C0u);
    benchmark::DoNotOptimize(target.Bits());
  }
  Items(state);
}

BENCHMARK(Ours_FuzzyNet_F2minusF1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vips_Worley_F1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_FuzzyOverlay_OnPhoto)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
