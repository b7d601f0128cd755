// deps: brm_tools brm_document PkgConfig::MAGICKCORE
// In-process, like with like: one click of the fill tool (styled "RGB (normal)", Intensity 128,
// "Color Similarity:" 20) at the middle of the shared 4000 x 3000 photograph, through the document
// window's own mouse-down (the paper step, the work pictures, the colour fill, the alpha of the
// region, the view copy and the undo state), beside MagickCore's FloodfillPaintImage with fuzz 20 %
// and a half-transparent fill on a fresh clone of the same decoded picture, one thread each.
// Our layer is put back between clicks outside the timing; MagickCore's clone is inside it, as
// is our undo state's copy.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include "common/widget_bench_main.h"

#include <QApplication>
#include <memory>

#include "../tests/document/painting_fixture.h"
#include "common/pictures.h"
#include "document/tool_table.h"
#include "tools/tool_handlers.h"

using namespace brm;

namespace {

using bench_pictures::kH;
using bench_pictures::kW;
constexpr int32_t kX = kW / 2, kY = kH / 2;

void InitPeers() {
  static bool done = [] {
    RegisterTools(ToolTable());
    MagickCoreGenesis("bench_fill_tool", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    return true;
  }();
  (void)done;
}

void BM_FillClick_Ours(benchmark::State& state) {
  InitPeers();
  testing_tools::PaintDoc d(8, 8);
  d.Layer().Assign(&bench_pictures::Photo());
  d.form->ImgView321->SetBitmap(&d.Layer());
  d.host.S.UndoLevels = 2;
  d.host.S.Intensity = 128;
  d.painting.O.FillStyle = 0;
  d.painting.O.ColorSimilarity = 20;
  d.Tool(tiFill, 0);
  TChildForm& f = *d.form;
  int64_t filled = 0;
  for (auto _ : state) {
    f.PaintBox1MouseDown(mbLeft, 0, kX, kY);
    state.PauseTiming();
    f.PaintBox1MouseUp(mbLeft, 0, kX, kY);
    const TBitmap32& layer = d.Layer();
    filled = 0;
    for (int64_t i = 0, n = int64_t(kW) * kH; i < n; ++i) filled += (layer.Bits()[i] >> 24) == 128;
    d.Layer().Assign(&bench_pictures::Photo());
    state.ResumeTiming();
  }
  state.counters["filled"] = double(filled);
  if (filled < 1000) state.SkipWithError("the fill reached almost nothing");
}

void BM_FloodfillPaintImage_Magick(benchmark::State& state) {
  InitPeers();
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = ConstituteImage(kW, kH, "BGRA", CharPixel, bench_pictures::Photo().Bits(), exception);
  DrawInfo* draw = AcquireDrawInfo();
  QueryColorDatabase("#99663380", &draw->fill, exception);
  MagickPixelPacket target;
  GetMagickPixelPacket(image, &target);
  GetOneVirtualMagickPixel(image, kX, kY, &target, exception);
  for (auto _ : state) {
    Image* work = CloneImage(image, 0, 0, MagickTrue, exception);
    work->fuzz = 0.2 * QuantumRange;
    FloodfillPaintImage(work, DefaultChannels, draw, &target, kX, kY, MagickFalse);
    benchmark::DoNotOptimize(work);
    DestroyImage(work);
  }
  DestroyDrawInfo(draw);
  DestroyImage(image);
  DestroyExceptionInfo(exception);
}

}  // namespace

BENCHMARK(BM_FillClick_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FloodfillPaintImage_Magick)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
