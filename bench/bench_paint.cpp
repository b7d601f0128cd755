// deps: brm_raster
// Freehand painting: a 2,000-point stroke with a soft 64-pixel brush on a 4000 x 3000 layer, in
// the plain brush mode and in the clone mode. Each benchmark iteration is one mouse event: the
// stroke line from the previous pointer position to the next, a dab at every pixel between.
// Both modes run in the same process on the same layer, brush and path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/brush_tip.h"

using namespace brm;

namespace {

constexpr int kW = 4000, kH = 3000, kBrush = 64, kPoints = 2000;

void MakePicture(TBitmap32& b) {
  b.SetSize(kW, kH);
  for (int y = 0; y < kH; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < kW; ++x)
      p[x] = 0xFF000000u | (uint32_t((x * 255) / kW) << 16) | (uint32_t((y * 255) / kH) << 8) |
             uint32_t(((x + y) * 255) / (kW + kH));
  }
}

TBitmap32* NewBitmap(int w, int h) {
  auto* b = new TBitmap32;
  b->SetSize(w, h);
  b->Clear(0);
  return b;
}

// A hand-drawn-looking path: a wandering loop with about 6 pixels between mouse events.
std::vector<TPoint> FreehandPath() {
  std::vector<TPoint> pts;
  for (int i = 0; i < kPoints; ++i) {
    const double t = i / double(kPoints);
    const double x = 2000 + 1500 * std::sin(2 * M_PI * t * 1.5) + 40 * std::sin(2 * M_PI * t * 37);
    const double y = 1500 + 1100 * std::sin(2 * M_PI * t * 2.0 + 0.7) + 30 * std::cos(2 * M_PI * t * 23);
    pts.push_back({int32_t(x), int32_t(y)});
  }
  return pts;
}

struct TScene {
  TBitmap32 View, Layer;
  TPaintContext* Ctx = new TPaintContext;
  std::vector<TPoint> Path = FreehandPath();

  explicit TScene(int32_t mode) {
    View.SetSize(kW, kH);
    View.Clear(0xFF000000u);
    View.Setlinewidth(kBrush);
    MakePicture(Layer);
    Ctx->Brush = NewBitmap(kBrush, kBrush);
    MakeBrushTip(*Ctx->Brush, 0xFFFFFFFFu, 0xFF000000u, 4, 1, 257, kBrush, kBrush);  // fully soft
    Ctx->Stamp = NewBitmap(kBrush, kBrush);
    Ctx->Work1 = NewBitmap(kBrush, kBrush);
    Ctx->Work2 = NewBitmap(kBrush, kBrush);
    Ctx->Work3 = new TBitmap32;
    Ctx->Work3->Assign(&Layer);
    Ctx->PaintMode = mode;
    Ctx->Alpha = 200;
    View.PaintContext = Ctx;
  }
};

void PaintEvents(benchmark::State& state, int32_t mode) {
  TScene s(mode);
  size_t i = 1;
  int64_t dabs = 0;
  // The clone source starts 300 pixels to the left of the first point and moves with the stroke.
  TRect clone = mode == 40 ? TRect{s.Path[0].X - 300 - 12, s.Path[0].Y - 12, s.Path[0].X - 300 + 12, s.Path[0].Y + 12}
                           : TRect{-1, -1, -1, -1};
  for (auto _ : state) {
    const TPoint a = s.Path[i - 1], b = s.Path[i];
    s.View.StrokeLine(&s.Layer, a.X, a.Y, b.X, b.Y, 0xFF3080E0u, clone);
    dabs += std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y)) + 1;
    if (++i == s.Path.size()) {
      i = 1;
      if (mode == 40) clone = {s.Path[0].X - 300 - 12, s.Path[0].Y - 12, s.Path[0].X - 300 + 12, s.Path[0].Y + 12};
    }
  }
  state.counters["dabs_per_event"] = benchmark::Counter(double(dabs) / double(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}

void BM_PaintEventPlain(benchmark::State& state) { PaintEvents(state, 0); }
void BM_PaintEventClone(benchmark::State& state) { PaintEvents(state, 40); }

}  // namespace

BENCHMARK(BM_PaintEventPlain)->Unit(benchmark::kMicrosecond)->Iterations(kPoints - 1);
BENCHMARK(BM_PaintEventClone)->Unit(benchmark::kMicrosecond)->Iterations(kPoints - 1);

BENCHMARK_MAIN();
