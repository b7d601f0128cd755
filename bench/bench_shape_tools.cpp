// deps: brm_tools brm_document PkgConfig::MAGICKCORE
// In-process, like with like: the mouse-up of the rectangle tool's "Border" (line width 8, an
// outline only) and of the circle tool's "Circle" (filled, outline 8) over a 3000 x 2000 box of
// a 4000 x 3000 layer, through the document window's own mouse-up (the shape, the undo state, the
// mask and preview steps), beside MagickCore's DrawImage drawing the same rectangle outline and
// the same filled ellipse with a stroke of 8, antialiasing off, one thread, on the same picture.
// Both sides draw into the picture in place, as a shape tool does; the mouse-down and the drag
// before each mouse-up are outside the timing.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include "common/widget_bench_main.h"

#include <QApplication>
#include <cstring>
#include <memory>

#include "../tests/document/painting_fixture.h"
#include "document/tool_table.h"
#include "tools/tool_handlers.h"

using namespace brm;

namespace {

constexpr int32_t kW = 4000, kH = 3000;
constexpr int32_t kX1 = 500, kY1 = 500, kX2 = 3500, kY2 = 2500;

void InitPeers() {
  static bool done = [] {
    RegisterTools(ToolTable());
    MagickCoreGenesis("bench_shape_tools", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    return true;
  }();
  (void)done;
}

std::unique_ptr<testing_tools::PaintDoc> MakeDocument(int32_t tool, int32_t tag) {
  auto d = std::make_unique<testing_tools::PaintDoc>(kW, kH);
  d->host.S.UndoLevels = 2;
  d->host.S.LineWidth = 8;
  // An 8 x 8 brush that paints its whole square, as a hard brush of the palette.
  for (TBitmap32* b : {d->Ctx().Brush, d->Ctx().Stamp}) {
    b->SetSize(8, 8);
    b->Clear(0xFFFFFFFFu);
  }
  d->painting.O.ObjectHollow = tool == tiRectangle;  // the border alone; the circle filled
  d->Tool(tool, tag);
  return d;
}

void MouseUp(benchmark::State& state, int32_t tool, int32_t tag) {
  InitPeers();
  auto d = MakeDocument(tool, tag);
  TChildForm& f = *d->form;
  for (auto _ : state) {
    state.PauseTiming();
    f.PaintBox1MouseDown(mbLeft, 0, kX1, kY1);
    f.PaintBox1MouseMove(ssLeft, (kX1 + kX2) / 2, (kY1 + kY2) / 2);
    f.PaintBox1MouseMove(ssLeft, kX2, kY2);
    state.ResumeTiming();
    f.PaintBox1MouseUp(mbLeft, 0, kX2, kY2);
    benchmark::DoNotOptimize(f.ActiveLayer->Bitmap()->GetPixel(kX1, kY1));
  }
  // The shape is on the layer: the rectangle's left side in the stroke colour, the circle's
  // middle in the other colour.
  const TBitmap32& layer = *f.ActiveLayer->Bitmap();
  const bool drawn = tool == tiRectangle ? layer.GetPixel(kX1 + 2, (kY1 + kY2) / 2) == Color32(f.LeftColor)
                                         : (layer.GetPixel((kX1 + kX2) / 2, (kY1 + kY2) / 2) & 0xFFFFFFu) ==
                                               (Color32(f.RightColor) & 0xFFFFFFu);
  if (!drawn) state.SkipWithError("the shape is not on the layer");
}

void BM_MouseUp_BorderRectangle8_Ours(benchmark::State& state) { MouseUp(state, tiRectangle, 4); }
void BM_MouseUp_Circle_Ours(benchmark::State& state) { MouseUp(state, tiCircle, 0); }

// The same decoded picture as a MagickCore image.
Image* MagickPicture(ExceptionInfo* exception) {
  testing_tools::PaintDoc d(kW, kH);
  return ConstituteImage(kW, kH, "BGRA", CharPixel, d.Layer().Bits(), exception);
}

void MagickShape(benchmark::State& state, const char* primitive, bool filled) {
  InitPeers();
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = MagickPicture(exception);
  DrawInfo* draw = AcquireDrawInfo();
  CloneString(&draw->primitive, primitive);
  QueryColorCompliance("#996633", AllCompliance, &draw->stroke, exception);
  QueryColorCompliance(filled ? "#4488CC" : "none", AllCompliance, &draw->fill, exception);
  draw->stroke_width = 8;
  draw->stroke_antialias = MagickFalse;
  draw->text_antialias = MagickFalse;
  for (auto _ : state) {
    DrawImage(image, draw);
    benchmark::DoNotOptimize(image);
  }
  DestroyDrawInfo(draw);
  DestroyImage(image);
  DestroyExceptionInfo(exception);
}

void BM_BorderRectangle8_MagickDrawImage(benchmark::State& state) {
  MagickShape(state, "rectangle 500,500 3500,2500", false);
}
void BM_FilledEllipse_MagickDrawImage(benchmark::State& state) {
  MagickShape(state, "ellipse 2000,1500 1500,1000 0,360", true);
}

}  // namespace

BENCHMARK(BM_MouseUp_BorderRectangle8_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BorderRectangle8_MagickDrawImage)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MouseUp_Circle_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FilledEllipse_MagickDrawImage)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
