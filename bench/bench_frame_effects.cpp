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

#include <QCheckBox>
#include <QDialog>
#include <QMdiArea>
#include <QSpinBox>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/widget_bench_main.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/frame_effects.h"
#include "document/layer_commands.h"
#include "mainwindow/main_form.h"
#include "mainwindow/new_image_form.h"
#include "mainwindow/toolbox_host.h"
#include "platform/registry_store.h"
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
  std::string root;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  TFrameWorld() {
    char tmpl[] = "/tmp/brm_bench_frame_effects_XXXXXX";
    root = mkdtemp(tmpl);
    for (const char* sub : {"config", "data", "cache", "work"}) std::filesystem::create_directory(root + "/" + sub);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("BRM_WORK_DIR", (root + "/work").c_str(), 1);
    TRegistryStore::Instance().SetLocation(root + "/registry");
    TMainFormParts parts;
    parts.CreateToolBox = CreateMainToolBox;
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
    form->RunModal = [](QDialog& d) {
      if (auto* f = dynamic_cast<TNewForm*>(&d)) {
        f->SpinEdit1->setValue(kFrameW);
        f->SpinEdit2->setValue(kFrameH);
        f->CheckBox1->setChecked(true);
      }
      return 1;
    };
    form->New1->trigger();
    form->RunModal = nullptr;
    doc = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
  }
  ~TFrameWorld() {
    form.reset();
    std::filesystem::remove_all(root);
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

std::unique_ptr<TFrameWorld> frameWorld;
TFrameWorld& FrameWorld() {
  if (!frameWorld) {
    frameWorld = std::make_unique<TFrameWorld>();
    qAddPostRoutine([] { frameWorld.reset(); });
  }
  return *frameWorld;
}

void BM_FrameEffectBlur30_Ours(benchmark::State& state) {
  TWorkerCountScope one(1);
  TFrameWorld& w = FrameWorld();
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
