// deps: brm_effects PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like (bench/README.md), one thread each (one worker for ours,
// vips_concurrency_set(1) for libvips), every output allocated inside the timed loop:
//   - opening the effects dialog on a 4000 x 3000 layer: the opaque result image, the effect
//     image and page base made from it, the alpha as a grey picture and the 122 x 89 thumbnail
//     (the dialog's widgets are built once, outside the loop), against libvips' vips_copy of the
//     same picture written to fresh memory plus vips_thumbnail_image to 122 x 89 (written too);
//   - Undo and Redo of an applied effect, against memcpy of the same bytes into fresh memory
//     (Undo copies the page base twice, into the result and the effect image; Redo copies the
//     result once into the effect image and makes it opaque).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/peers.h"
#include "common/pictures.h"
#include "common/widget_bench_main.h"
#include "effects/frame/effects_form.h"
#include "platform/worker_pool.h"
#include "raster/bitmap32.h"

namespace {

using brm::TBitmap32;
namespace peers = bench_peers;
constexpr int32_t kW = bench_pictures::kW, kH = bench_pictures::kH;
constexpr size_t kBytes = size_t(kW) * kH * 4;

brm::TEffectsForm& Form() {
  static brm::TEffectsForm* form = [] {
    auto* f = new brm::TEffectsForm;
    f->ShowPage("Brightness");
    return f;
  }();
  return *form;
}

void Empty(brm::TEffectsForm& form) {
  for (TBitmap32* b : {&form.Images.Result, &form.Images.Effect, &form.Images.PageBase, &form.Images.Alpha,
                       &form.Images.Work, &form.Images.Thumb})
    b->Delete();
}

void BM_EffectsDialogOpening_Ours(benchmark::State& state) {
  brm::TWorkerCountScope one(1);
  brm::TEffectsForm& form = Form();
  const TBitmap32& layer = peers::Photo();
  for (auto _ : state) {
    form.LoadSource(layer, true);
    benchmark::DoNotOptimize(form.Images.Thumb.Bits());
    state.PauseTiming();
    Empty(form);
    state.ResumeTiming();
  }
  peers::Items(state);
}

void BM_CopyAndThumbnail_Vips(benchmark::State& state) {
  peers::Init();
  const TBitmap32& layer = peers::Photo();
  const vips::VImage in = vips::VImage::new_from_memory(layer.Bits(), kBytes, kW, kH, 4, VIPS_FORMAT_UCHAR);
  for (auto _ : state) {
    const vips::VImage copy = in.copy();
    size_t size = 0;
    void* mem = copy.write_to_memory(&size);
    benchmark::DoNotOptimize(mem);
    const vips::VImage held = vips::VImage::new_from_memory(mem, size, kW, kH, 4, VIPS_FORMAT_UCHAR);
    peers::VipsToMemory(
        held.thumbnail_image(122, vips::VImage::option()->set("height", 89)->set("size", VIPS_SIZE_FORCE)));
    g_free(mem);
  }
  peers::Items(state);
}

// One Apply on the Brightness page, so that Undo and Redo have a page base and a work image.
void Prepared(brm::TEffectsForm& form) {
  if (form.Images.Result.Width() != kW) {
    form.LoadSource(peers::Photo(), true);
    form.FormShow();
    form.BitBtn5Click();
  }
}

void BM_EffectsUndoRedo_Ours(benchmark::State& state) {
  brm::TWorkerCountScope one(1);
  brm::TEffectsForm& form = Form();
  Prepared(form);
  for (auto _ : state) {
    form.UndoBtnClick();
    form.spSkinButton1Click();
    benchmark::DoNotOptimize(form.Images.Result.Bits());
  }
  peers::Items(state);
}

// The bytes Undo and Redo copy: three pictures (the page base twice, the result once), each into
// fresh memory.
void BM_UndoRedoBytes_Memcpy(benchmark::State& state) {
  const TBitmap32& layer = peers::Photo();
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      std::unique_ptr<uint8_t[]> out(new uint8_t[kBytes]);
      std::memcpy(out.get(), layer.Bits(), kBytes);
      benchmark::DoNotOptimize(out.get());
    }
  }
  peers::Items(state);
}

}  // namespace

BENCHMARK(BM_EffectsDialogOpening_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndThumbnail_Vips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectsUndoRedo_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoRedoBytes_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
