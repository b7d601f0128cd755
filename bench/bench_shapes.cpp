// deps: brm_raster
// Shapes in the drawing style over a 2000 x 1500 picture: a large ellipse drawn opaque (through the
// canvas, aliased) and semi-transparent (through the coverage rasteriser, with its outline band),
// a 12-pointed star, and the mosaic effect with 20-pixel tiles. Each iteration draws the whole
// figure into the same picture, work bitmaps and contour buffers allocated inside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "raster/bitmap32.h"
#include "raster/mosaic.h"
#include "raster/random.h"
#include "raster/shapes.h"

namespace {

using brm::TBitmap32;

constexpr int32_t kWidth = 2000, kHeight = 1500;

TBitmap32& Picture() {
  static TBitmap32 bmp;
  if (bmp.Width() != kWidth) {
    bmp.SetSize(kWidth, kHeight);
    bmp.Clear(0xFF406080u);
  }
  return bmp;
}

void BM_EllipseOpaque(benchmark::State& state) {
  TBitmap32& bmp = Picture();
  for (auto _ : state) brm::DrawEllipse(bmp, 100, 100, 1900, 1400, 6, 0x3C78B4, 0xA01E5A, 255);
  state.SetItemsProcessed(state.iterations() * 1800 * 1300);
}
BENCHMARK(BM_EllipseOpaque)->Unit(benchmark::kMillisecond);

void BM_EllipseSemiTransparent(benchmark::State& state) {
  TBitmap32& bmp = Picture();
  for (auto _ : state) brm::DrawEllipse(bmp, 100, 100, 1900, 1400, 6, 0x3C78B4, 0xA01E5A, 160);
  state.SetItemsProcessed(state.iterations() * 1800 * 1300);
}
BENCHMARK(BM_EllipseSemiTransparent)->Unit(benchmark::kMillisecond);

void BM_Star(benchmark::State& state) {
  TBitmap32& bmp = Picture();
  bmp.Setlinewidth(4);
  for (auto _ : state) brm::DrawStar(bmp, 100, 100, 1900, 1400, 0xFF3C78B4u, 0xFFA01E5Au, 12, 45, 200);
  bmp.Setlinewidth(1);
}
BENCHMARK(BM_Star)->Unit(benchmark::kMillisecond);

void BM_MosaicGrid(benchmark::State& state) {
  TBitmap32& bmp = Picture();
  TBitmap32 src;
  src.Assign(&bmp);
  for (auto _ : state) {
    brm::RandSeed = 1;
    brm::Mosaic(bmp, src, int32_t(state.range(0)), 20, 255, false, false, 0xFF202020u);
  }
}
BENCHMARK(BM_MosaicGrid)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
