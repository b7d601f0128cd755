// deps: brm_raster
// Fills and stretched transfers of TBitmap32 over a 4096 x 4096 picture, in both blending sets,
// beside a plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/blend.h"

using namespace brm;

namespace {

constexpr int kSize = 4096;
// 4096 / 3000 is about 1.365, so neighbouring target pixels fall at varying fractions between
// source pixels.
constexpr int kSourceSize = 3000;  // stretched by a factor that is not a whole number

// Built on first use and then shared by the fill and stretch benchmarks, which leave their pixels
// in it. Callers fetch it before their timed loop, so sizing and clearing are not measured.
TBitmap32& Target() {
  static TBitmap32 b;
  if (b.Empty()) {
    b.SetSize(kSize, kSize);
    b.Clear(0xFF336699);
  }
  return b;
}

TBitmap32& Source() {
  static TBitmap32 b;
  if (b.Empty()) {
    b.SetSize(kSourceSize, kSourceSize);
    uint32_t seed = 12345;
    for (int y = 0; y < kSourceSize; ++y) {
      TColor32* p = b.GetScanLine(y);
      for (int x = 0; x < kSourceSize; ++x) {
        // The unsigned product wraps modulo 2^32, so the colours repeat identically from run to
        // run.
        seed = seed * 134775813u + 1;
        // Alpha comes from the position alone: x = 200, y = 100 gives 300 & 0xFF = 44.
        p[x] = (seed & 0x00FFFFFFu) | (uint32_t((x + y) & 0xFF) << 24);  // every alpha level
      }
    }
  }
  return b;
}

void BM_MemcpyPicture(benchmark::State& state) {
  const size_t bytes = size_t(kSize) * kSize * 4;
  // Both vectors are filled here, so their memory has already been touched when timing starts.
  std::vector<uint32_t> a(bytes / 4, 1), b(bytes / 4);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);

void BM_FillRectS(benchmark::State& state) {
  SelectBlendSet(state.range(0) != 0);
  TBitmap32& t = Target();
  uint32_t c = 0;
  for (auto _ : state) {
    // The rectangle overhangs the picture by 10 pixels on each side, while the byte count below
    // covers only the picture. The colour changes on every pass, starting at 0xFF000001.
    t.FillRectS(-10, -10, kSize + 10, kSize + 10, 0xFF000000u | ++c);
    benchmark::DoNotOptimize(t.Bits());
  }
  // The 64-bit first factor keeps the whole product in 64 bits. One pass is 67,108,864 bytes, so
  // 32 passes would already overflow an int.
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
  state.SetLabel(state.range(0) ? "mmx set" : "plain set");
}
BENCHMARK(BM_FillRectS)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: filter (0 nearest, 1 linear), draw mode (0 opaque, 1 blend), blend set (0 plain, 1 mmx).
void BM_DrawToRect(benchmark::State& state) {
  const auto filter = TStretchFilter(state.range(0));
  const auto mode = TDrawMode(state.range(1));
  SelectBlendSet(state.range(2) != 0);
  TBitmap32& s = Source();
  TBitmap32& t = Target();
  // Filter and mode stay on the shared source between benchmarks, so each run sets both.
  s.SetStretchFilter(filter);
  s.SetDrawMode(mode);
  for (auto _ : state) {
    // The target is not reset between passes, so in blend mode each pass starts from the previous
    // result.
    s.DrawToRect(&t, {0, 0, kSize, kSize});
    benchmark::DoNotOptimize(t.Bits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
  state.SetLabel(std::string(filter == sfNearest ? "nearest" : "linear") + (mode == dmOpaque ? " opaque" : " blend") +
                 (state.range(2) ? " mmx set" : " plain set"));
}
BENCHMARK(BM_DrawToRect)
    ->ArgsProduct({{sfNearest, sfLinear}, {dmOpaque, dmBlend}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The kernel filters, enlarging (3000 -> 4096) and shrinking (3000 -> 1024), opaque.
void BM_DrawToRectKernel(benchmark::State& state) {
  const auto filter = TStretchFilter(state.range(0));
  const int size = int(state.range(1));
  TBitmap32& s = Source();
  TBitmap32& t = Target();
  s.SetStretchFilter(filter);
  s.SetDrawMode(dmOpaque);
  for (auto _ : state) {
    s.DrawToRect(&t, {0, 0, size, size});
    benchmark::DoNotOptimize(t.Bits());
  }
  // Throughput counts destination pixels, not source pixels read: 4 MiB a pass at 1024, 64 MiB at
  // 4096.
  state.SetBytesProcessed(int64_t(state.iterations()) * size * size * 4);
  state.SetLabel(filter == sfLinear2 ? "linear2" : "spline");
}
BENCHMARK(BM_DrawToRectKernel)->ArgsProduct({{sfLinear2, sfSpline}, {kSize, 1024}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
