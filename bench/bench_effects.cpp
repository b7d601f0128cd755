// deps: brm_raster
// The heavy image effects on a 4000 x 3000 picture: box blur, motion blur, ripple, whirlpool,
// emboss, oil paint, convolution and pinch. Each runs on one core.
#include <benchmark/benchmark.h>

#include "raster/effects.h"

using namespace brm;

namespace {

// Times one raster effect per benchmark and reports throughput in pixels. Every benchmark takes
// the same three pictures, runs its effect from src into dst once per iteration, and then sets the
// pixel count. Since the pictures outlive each benchmark, a change to the state of src reaches the
// later ones unless it is undone.
constexpr int kW = 4000, kH = 3000;

// A photograph-like picture: smooth gradients with some grain.
void MakePicture(TBitmap32& b) {
  b.SetSize(kW, kH);
  // The fixed seed gives the same picture on every run, so timings can be compared.
  uint32_t seed = 2024;
  for (int y = 0; y < kH; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < kW; ++x) {
      seed = seed * 134775813u + 1;
      // The top four bits give a grain of 0 to 15; the low bits of such a generator repeat with
      // short periods.
      const uint32_t grain = seed >> 28;
      // The mask wraps instead of clamping: at x = 3999 the gradient is 254, and a grain of 15
      // makes 269, stored as 13.
      const uint32_t r = ((x * 255) / kW + grain) & 0xFF, g = ((y * 255) / kH + grain) & 0xFF,
                     bl = (((x + y) * 255) / (kW + kH) + grain) & 0xFF;
      p[x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
    }
  }
}

struct TPictures {
  TBitmap32 src, dst, scratch;
  TPictures() {
    MakePicture(src);
    dst.Assign(&src);
    scratch.Assign(&src);
  }
};

// Built on the first call, which each benchmark makes before its loop, so the set-up is not timed.
TPictures& Pictures() {
  static TPictures p;
  return p;
}

// Widening comes first because at 12,000,000 pixels per iteration a 32-bit product would overflow
// after 178 iterations.
void SetPixels(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH); }

// Arguments: passes, area (0 everywhere, 4 outside the ellipse).
void BM_Blur(benchmark::State& state) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    Blur(p.dst, p.src, int32_t(state.range(0)), int32_t(state.range(1)), 100);
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_Blur)->Args({1, 0})->Args({3, 0})->Args({1, 4})->Unit(benchmark::kMillisecond);

// Argument: kind (0 linear with 10 blended copies, 1 zoom with 5 stretched copies).
void BM_MotionBlur(benchmark::State& state) {
  TPictures& p = Pictures();
  p.src.SetDrawMode(dmBlend);
  p.src.SetMasterAlpha(60);
  for (auto _ : state) {
    MotionBlur(p.dst, p.src, p.scratch, 5, 30, int32_t(state.range(0)));
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  // Later benchmarks read the same src, so the blend settings must not outlive this loop.
  p.src.SetDrawMode(dmOpaque);
  p.src.SetMasterAlpha(255);
  SetPixels(state);
}
BENCHMARK(BM_MotionBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Ripple(benchmark::State& state) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    Ripple(p.dst, p.src, 10, 20, 0.0f, state.range(0) != 0, {0, 0, kW, kH});
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_Ripple)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Whirlpool(benchmark::State& state) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    Whirlpool(p.dst, p.src, 3, 0, kW / 2, kH / 2);
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_Whirlpool)->Unit(benchmark::kMillisecond);

void BM_Emboss3x3(benchmark::State& state) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    Emboss3x3(p.dst, p.src, false);
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_Emboss3x3)->Unit(benchmark::kMillisecond);

// Argument: radius.
void BM_OilPaint(benchmark::State& state) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    OilPaint(p.dst, p.src, int32_t(state.range(0)));
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_OilPaint)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ConvolveSharpen(benchmark::State& state) {
  TPictures& p = Pictures();
  int32_t k[25] = {};
  // Centre and four direct neighbours of a row-major 5 x 5 kernel. The weights sum to 1, so a flat
  // area of 100 gives 500 - 400 = 100.
  k[7] = k[11] = k[13] = k[17] = -1;
  k[12] = 5;
  for (auto _ : state) {
    Convolve(p.dst, p.src, k, 1, 0);
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_ConvolveSharpen)->Unit(benchmark::kMillisecond);

void BM_Pinch(benchmark::State& state) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    Pinch(p.dst, p.src, kW / 2, kH / 2, 1.0, 0.5, 45);
    benchmark::DoNotOptimize(p.dst.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_Pinch)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
