// deps: brm_tools brm_document
// Painting on a 4000 x 3000 document of five image layers, through the document window's own
// mouse handlers (the top layer active, as a person paints on it):
// - mouse-down: the common prologue (the drawing bitmap takes a copy of the active layer, colours,
//   flags, mapping) and the first dab of the brush, of the retouch tool ("Scatter") and of the
//   clone tool (one mode-40 stroke from the clone source; its marker is placed beforehand, away
//   from the strokes);
// - mouse-move: one 16-pixel segment of a 64-pixel soft brush, then the repaint of a 1600 x 1000
//   view at zoom 1.
// Each iteration is one event as the program handles it, allocation included; the mouse-up with
// its undo snapshot is outside the timing.
#include <benchmark/benchmark.h>

#include "common/widget_bench_main.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "../tests/document/painting_fixture.h"
#include "common/five_layer_document.h"
#include "document/child_form.h"
#include "document/tool_table.h"
#include "raster/brush_tip.h"
#include "tools/tool_handlers.h"
#include "views/image32.h"

using namespace brm;

namespace {

struct Document {
  testing_tools::TDocumentHostDouble host;
  testing_tools::TPaintingHostDouble painting;
  std::unique_ptr<TChildForm> form;
};

std::unique_ptr<Document> MakeDocument() {
  static const bool registered = (RegisterTools(ToolTable()), true);
  (void)registered;
  auto d = std::make_unique<Document>();
  d->host.S.LineWidth = 64;
  d->form = std::make_unique<TChildForm>(&d->host);
  TChildForm& f = *d->form;
  f.Painting = &d->painting;
  bench::FillFiveLayerDocument(f);
  f.ImgView321->ScrollToCenter(2000, 1500);
  f.LeftColor = 0x00336699;
  f.RightColor = 0x00CC8844;
  // A 64-pixel soft round tip, as the brush palette makes it.
  TBitmap32 tip;
  tip.SetSize(64, 64);
  MakeBrushTip(tip, 0xFFFFFFFFu, 0xFF000000u, 4, 0, 129, 64, 64);
  f.SetBrushBitmap(&tip);
  f.ImgView321->PaintBuffer();
  return d;
}

void Press(Document& d, int32_t tool, int32_t tag) {
  d.host.Pressed.push_back(tool);
  d.host.Tags[tool] = tag;
  // The clone's first press places its marker, away from the strokes that follow.
  if (tool == tiClone) {
    d.form->PaintBox1MouseDown(mbLeft, 0, 100, 100);
    d.form->PaintBox1MouseUp(mbLeft, 0, 100, 100);
  }
}

void MouseDown(benchmark::State& state, int32_t tool, int32_t tag) {
  auto d = MakeDocument();
  Press(*d, tool, tag);
  TChildForm& f = *d->form;
  const TPoint scroll = f.ScrollPosition();
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t x = 700 + (i * 37) % 200, y = 400 + (i * 53) % 200;
    ++i;
    f.PaintBox1MouseDown(mbLeft, 0, x, y);
    benchmark::DoNotOptimize(f.ActiveLayer->Bitmap()->GetPixel(scroll.X + x, scroll.Y + y));
    state.PauseTiming();
    f.MouseIsDown = false;
    state.ResumeTiming();
  }
}

// The first mouse-down of a fresh document with the tool, where the stroke source and the work
// pictures get their memory.
void FirstMouseDown(benchmark::State& state, int32_t tool, int32_t tag) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = MakeDocument();
    Press(*d, tool, tag);
    state.ResumeTiming();
    d->form->PaintBox1MouseDown(mbLeft, 0, 800, 500);
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
}

void BM_FirstMouseDown_Brush(benchmark::State& state) { FirstMouseDown(state, tiDrawing, 0); }
void BM_FirstMouseDown_Retouch(benchmark::State& state) { FirstMouseDown(state, tiSpecial, 1); }
void BM_FirstMouseDown_Clone(benchmark::State& state) { FirstMouseDown(state, tiClone, 12); }

void BM_MouseDown_Brush(benchmark::State& state) { MouseDown(state, tiDrawing, 0); }
void BM_MouseDown_Retouch(benchmark::State& state) { MouseDown(state, tiSpecial, 1); }
void BM_MouseDown_Clone(benchmark::State& state) { MouseDown(state, tiClone, 12); }

void MouseMove(benchmark::State& state, bool repaint) {
  auto d = MakeDocument();
  Press(*d, tiDrawing, 0);
  TChildForm& f = *d->form;
  TImgView32* view = f.ImgView321;
  f.PaintBox1MouseDown(mbLeft, ssLeft, 300, 300);
  int32_t x = 300;
  for (auto _ : state) {
    x = x >= 1300 ? 300 : x + 16;
    f.PaintBox1MouseMove(ssLeft, x, 300 + (x / 16) % 40);
    if (repaint) view->PaintBuffer();
    benchmark::DoNotOptimize(view->Buffer()->GetPixel(x, 300));
  }
}

void BM_MouseMove_SoftBrush64_WithRepaint(benchmark::State& state) { MouseMove(state, true); }
void BM_MouseMove_SoftBrush64_SegmentOnly(benchmark::State& state) { MouseMove(state, false); }

}  // namespace

BENCHMARK(BM_FirstMouseDown_Brush)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstMouseDown_Retouch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstMouseDown_Clone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MouseDown_Brush)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MouseDown_Retouch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MouseDown_Clone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MouseMove_SoftBrush64_WithRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MouseMove_SoftBrush64_SegmentOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
