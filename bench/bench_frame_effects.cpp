// deps: brm_mainwindow PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like (bench/README.md), one thread each: the animation effect "Blur" with
// N = 30 from a 640 x 480 frame, each new frame blurred once more (one pass of the 5 x 5 box), run
// as the frame strip runs it on a document of the real main window (30 new frames, their layers
// and undo states included), against MagickCore's BlurImage of sigma sqrt(2) (the Gaussian one
// box pass approximates) chained 30 times from the same decoded frame, each result a new image.
// Every contender allocates its frames inside the timed loop.
#include <benchmark/benchmark.h>

// The peers' headers (glib) come before Qt's, whose "signals" keyword they use as a name.
#include "common/peers.h"

#include <cmath>
#include <memory>

#include "common/editor_world.h"
#include "common/widget_bench_main.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/frame_effects.h"
#include "document/layer_commands.h"
#include "mainwindow/main_form.h"
#include "mainwindow/toolbox_host.h"
#include "platform/worker_pool.h"
#include "raster/bitmap_layer.h"

using namespace brm;

namespace {

constexpr int32_t kFrameW = 640, kFrameH = 480, kFrames = 30;

// A 640 x 480 piece of the benchmark photograph.
const TBitmap32& Frame() {
  static TBitmap32 frame;
  if (frame.Empty()) {
    frame.SetSize(kFrameW, kFrameH);
    const TBitmap32& photo = bench_peers::Photo();
    for (int32_t y = 0; y < kFrameH; ++y)
      for (int32_t x = 0; x < kFrameW; ++x) frame.SetPixel(x, y, photo.GetPixel(x + 1000, y + 800));
  }
  return frame;
}

struct TFrameWorld {
  brm::bench::TBenchFolders folders{"frame_effects"};
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  TFrameWorld() {
    TMainFormParts parts;
    parts.CreateToolBox = CreateMainToolBox;
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
    doc = brm::bench::NewEditorDocument(*form, kFrameW, kFrameH, true);
  }
  // Back to the one frame holding the photograph.
  void Reset() {
    while (doc->ImageLayerCount() > 1) {
      doc->ActiveLayer = doc->ImageLayer(doc->ImageLayerCount() - 1);
      DeleteCurrentLayer(*doc);
    }
    doc->ActiveLayer = doc->ImageLayer(0);
    doc->ActiveLayer->Bitmap()->Assign(&Frame());
    doc->AniPanel->SpinEdit6.Max = 1;
    doc->AniPanel->SpinEdit6.SetValue(1);
  }
};

void BM_FrameEffectBlur30_Ours(benchmark::State& state) {
  TWorkerCountScope one(1);
  TFrameWorld& w = brm::bench::World<TFrameWorld>();
  TFrameEffectValues values;
  values.Effect = "Blur";
  values.N = kFrames;
  TBitmap32 work;
  for (auto _ : state) {
    state.PauseTiming();
    w.Reset();
    work.Assign(&Frame());
    state.ResumeTiming();
    RunFrameEffect(*w.doc, work, values);
  }
  if (w.doc->ImageLayerCount() != kFrames + 1) state.SkipWithError("the frames were not made");
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_BlurImageSigmaSqrt2Chain30_Magick(benchmark::State& state) {
  bench_peers::Init();
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* frame = ConstituteImage(kFrameW, kFrameH, "BGRA", CharPixel, Frame().Bits(), exception);
  for (auto _ : state) {
    Image* previous = frame;
    std::vector<Image*> made;
    for (int32_t k = 0; k < kFrames; ++k) {
      Image* next = BlurImage(previous, 0.0, std::sqrt(2.0), exception);
      made.push_back(next);
      previous = next;
    }
    benchmark::DoNotOptimize(made.back());
    for (Image* image : made) DestroyImage(image);
  }
  DestroyImage(frame);
  DestroyExceptionInfo(exception);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

BENCHMARK(BM_FrameEffectBlur30_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurImageSigmaSqrt2Chain30_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
