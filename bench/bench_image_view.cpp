// deps: brm_views
// Repaint of an image view after one scroll step: a 4000 x 3000 picture with ten blended
// 400 x 300 layers in an 800 x 600 viewport, at zoom 1 and at zoom 0.25. The counter
// "reallocations" counts how often the off-screen buffer changed its memory (expected 0).
#include <benchmark/benchmark.h>

#include "common/widget_bench_main.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "views/image32.h"

using namespace brm;

namespace {

// A picture layer in bitmap coordinates, blended over what lies below it.
class TPictureLayer : public TPositionedLayer {
 public:
  explicit TPictureLayer(TLayerCollection* c) : TPositionedLayer(c) {
    Picture.SetSize(400, 300);
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x)
        Picture.SetPixel(x, y, Color32FromRGBA(uint8_t(x), uint8_t(y), uint8_t(x + y), uint8_t(96 + (x & 127))));
    Picture.SetDrawMode(dmBlend);
    SetScaled(true);
  }
  TBitmap32 Picture;

 protected:
  void Paint(TBitmap32* buffer) override {
    const TFloatRect r = GetAdjustedLocation();
    Picture.DrawToRect(buffer, MakeRect(Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom)));
  }
};

std::unique_ptr<TImgView32> MakeView(float scale) {
  auto view = std::make_unique<TImgView32>();
  view->ScrollBars()->SetSize(16);
  view->resize(816, 616);
  view->Bitmap()->SetSize(4000, 3000);
  for (int32_t y = 0; y < 3000; ++y) {
    TColor32* row = view->Bitmap()->ScanLine(y);
    for (int32_t x = 0; x < 4000; ++x)
      row[x] = Color32FromRGBA(uint8_t(x >> 4), uint8_t(y >> 4), uint8_t((x ^ y) >> 3));
  }
  for (int i = 0; i < 10; ++i) {
    auto* layer = view->Layers()->Add<TPictureLayer>();
    const float x = 150.0f + 350.0f * i, y = 200.0f + 250.0f * i;
    layer->SetLocation(FloatRect(x, y, x + 400, y + 300));
  }
  view->SetScale(scale);
  view->ScrollToCenter(2000, 1500);
  view->PaintBuffer();
  return view;
}

void ScrollStepRepaint(benchmark::State& state, float scale) {
  auto view = MakeView(scale);
  TIVScrollProperties* bars = view->ScrollBars();
  const TColor32* bits = view->Buffer()->Bits();
  int64_t reallocations = 0;
  int direction = 1;
  for (auto _ : state) {
    // One step of the arrow button, back and forth so the picture never hits an end.
    bars->SetHorzPosition(bars->GetHorzPosition() + direction * bars->Increment());
    direction = -direction;
    view->PaintBuffer();
    if (view->Buffer()->Bits() != bits) {
      ++reallocations;
      bits = view->Buffer()->Bits();
    }
    benchmark::DoNotOptimize(view->Buffer()->GetPixel(0, 0));
  }
  state.counters["reallocations"] = double(reallocations);
  state.SetItemsProcessed(state.iterations() * int64_t(view->Buffer()->Width()) * view->Buffer()->Height());
}

void BM_ImageViewScrollRepaint_Zoom1(benchmark::State& state) { ScrollStepRepaint(state, 1.0f); }
void BM_ImageViewScrollRepaint_Zoom025(benchmark::State& state) { ScrollStepRepaint(state, 0.25f); }

// The same with the picture shown on the (off-screen) window as well.
void ScrollStepShown(benchmark::State& state, float scale) {
  auto view = MakeView(scale);
  view->show();
  QApplication::processEvents();  // the window is exposed before painting counts
  int64_t paints = 0;
  view->OnGDIOverlay = [&](TCustomPaintBox32*) { ++paints; };
  TIVScrollProperties* bars = view->ScrollBars();
  int direction = 1;
  for (auto _ : state) {
    bars->SetHorzPosition(bars->GetHorzPosition() + direction * bars->Increment());
    direction = -direction;
    view->repaint();
  }
  if (paints < int64_t(state.iterations())) state.SkipWithError("the window was not painted");
}

void BM_ImageViewScrollShown_Zoom1(benchmark::State& state) { ScrollStepShown(state, 1.0f); }
void BM_ImageViewScrollShown_Zoom025(benchmark::State& state) { ScrollStepShown(state, 0.25f); }

}  // namespace

BENCHMARK(BM_ImageViewScrollRepaint_Zoom1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewScrollRepaint_Zoom025)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewScrollShown_Zoom1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewScrollShown_Zoom025)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
