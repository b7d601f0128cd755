// deps: brm_raster
// Gradient fills of TBitmap32 over a 4000 x 3000 picture, one benchmark per kind of style:
// the linear styles (lines on a small scratch, stretched), the concentric figures (painted row
// by row), the conical sweeps (360 wedges) and the stretched patterns of the gradient control,
// beside a plain clear of the same picture. The pattern builds of the gradient control are
// measured on their own as well.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "raster/bitmap32.h"
#include "raster/gradient.h"
#include "raster/gradient_fill.h"

namespace {

using brm::TBitmap32;

constexpr int32_t kWidth = 4000, kHeight = 3000;

TBitmap32& Picture() {
  static TBitmap32 bmp;
  if (bmp.Width() != kWidth) {
    bmp.SetSize(kWidth, kHeight);
    bmp.Clear(0);  // touch every page before timing
  }
  return bmp;
}

void BM_ClearPicture(benchmark::State& state) {
  TBitmap32& bmp = Picture();
  for (auto _ : state) {
    bmp.Clear(0xFF808080u);
    benchmark::DoNotOptimize(bmp.Bits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_ClearPicture)->Unit(benchmark::kMillisecond);

// Arguments: gradient style, angle. The centre is the default (55, 50) percent.
void BM_GradientFill(benchmark::State& state) {
  TBitmap32& bmp = Picture();
  bmp.GradientStyle = int32_t(state.range(0));
  bmp.GradientAngle = int32_t(state.range(1));
  const int32_t cx = bmp.GradientCenter.X * kWidth / 100, cy = bmp.GradientCenter.Y * kHeight / 100;
  for (auto _ : state) {
    brm::GradientFill(bmp, bmp, 0x2040F0, 0xF0C010, cx, cy);
    benchmark::DoNotOptimize(bmp.Bits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_GradientFill)
    ->Args({1, 0})   // linear, vertical bands
    ->Args({1, 45})  // linear, diagonal lines
    ->Args({8, 90})  // reflected linear
    ->Args({4, 0})   // rounded rectangles
    ->Args({5, 0})   // rectangles
    ->Args({6, 0})   // ellipses
    ->Args({9, 30})  // conical, two halves
    ->Args({10, 0})  // conical, four quarters
    ->Args({14, 0})  // gsRadialC pattern
    ->Args({23, 0})  // gsLinearH pattern
    ->Args({35, 0})  // gsDiamond pattern
    ->Unit(benchmark::kMillisecond);

// One pattern build of the gradient control per style (argument: style ordinal).
void BM_GradientPattern(benchmark::State& state) {
  brm::TGradient g;
  g.SetStyle(brm::TGradientStyle(state.range(0)));
  brm::TColor c = 0;
  for (auto _ : state) {
    g.SetColorBegin(c = (c + 1) & 0xFFFFFF);
    benchmark::DoNotOptimize(g.Pattern.Bits());
  }
}
BENCHMARK(BM_GradientPattern)->Arg(1)->Arg(16)->Arg(22)->Arg(23)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
