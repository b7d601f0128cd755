// deps: brm_document PkgConfig::VIPS
// In-process, like with like (bench/README.md), one thread each (BRM_WORKERS=1 for ours,
// vips_concurrency_set(1) for libvips; bench/compare.sh pins the program to one core):
//   - the layers palette's FlattenLayers without merging: five 4000 x 3000 image layers (the bottom
//     opaque, four blended at their opacities) composed into the document's view bitmap, against
//     libvips' vips_composite with the "over" mode of the same five layers (each layer's opacity
//     multiplied into its alpha beforehand, outside the timed loop), written to fresh memory;
//   - Invert: the engine's InvertPicture of a 4000 x 3000 picture into a fresh bitmap against
//     vips_invert of the same four-band picture written to fresh memory (both invert all four
//     bytes of every pixel). The command's own inversion (colours only, alpha kept, in place) is
//     timed beside them for reference.
// Every contender allocates its output inside the timed loop. libvips composes in floating point
// with premultiplied alpha; ours blends in integers as the view draws (results differ by a few
// steps, so the outputs are not compared byte for byte).
#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <memory>
#include <vector>

#include "../tests/document/document_host_double.h"
#include "common/five_layer_document.h"
#include "common/widget_bench_main.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "platform/worker_pool.h"
#include "raster/filters.h"
#include "views/image32.h"

using namespace brm;

namespace {

void InitVips() {
  static bool done = [] {
    if (VIPS_INIT("bench_layer_picture")) vips_error_exit(nullptr);
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  (void)done;
}

void ToFreshMemory(const vips::VImage& out) {
  size_t size = 0;
  void* mem = out.write_to_memory(&size);
  benchmark::DoNotOptimize(mem);
  g_free(mem);
}

struct Document {
  testing_tools::TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  Document() : form(std::make_unique<TChildForm>(&host)) { bench::FillFiveLayerDocument(*form); }
};

Document& FiveLayers() {
  static Document d;
  return d;
}

constexpr int64_t kPixels = int64_t(4000) * 3000;

void BM_FlattenLayers_Ours(benchmark::State& state) {
  TWorkerCountScope one(1);
  TChildForm& f = *FiveLayers().form;
  for (auto _ : state) {
    f.ImgView321->Bitmap()->SetSize(0, 0);  // a fresh output each round
    FlattenLayers(f, false);
    benchmark::DoNotOptimize(f.ImgView321->Bitmap()->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_FlattenLayers_VipsCompositeOver(benchmark::State& state) {
  InitVips();
  TChildForm& f = *FiveLayers().form;
  // The layers as libvips sees them: four bands, alpha last, the opacity in the alpha.
  std::vector<TBitmap32> copies(size_t(f.ImageLayerCount()));
  std::vector<vips::VImage> layers;
  for (int32_t i = 0; i < f.ImageLayerCount(); ++i) {
    TBitmap32& c = copies[size_t(i)];
    c.Assign(f.ImageLayer(i)->Bitmap());
    const uint32_t opacity = uint32_t(f.ImageLayer(i)->Opacity());
    TColor32* p = c.Bits();
    for (int64_t k = 0; k < kPixels; ++k) p[k] = (p[k] & 0x00FFFFFFu) | ((p[k] >> 24) * opacity / 255) << 24;
    layers.push_back(vips::VImage::new_from_memory(c.Bits(), size_t(kPixels) * 4, 4000, 3000, 4, VIPS_FORMAT_UCHAR)
                         .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
  }
  const std::vector<int> modes(layers.size() - 1, VIPS_BLEND_MODE_OVER);
  for (auto _ : state) ToFreshMemory(vips::VImage::composite(layers, modes));
  state.SetItemsProcessed(state.iterations() * kPixels);
}

const TBitmap32& Picture() { return *FiveLayers().form->ImageLayer(2)->Bitmap(); }

void BM_Invert_Ours(benchmark::State& state) {
  TWorkerCountScope one(1);
  for (auto _ : state) {
    TBitmap32 out;
    InvertPicture(out, Picture());
    benchmark::DoNotOptimize(out.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Invert_Vips(benchmark::State& state) {
  InitVips();
  const vips::VImage in =
      vips::VImage::new_from_memory(Picture().Bits(), size_t(kPixels) * 4, 4000, 3000, 4, VIPS_FORMAT_UCHAR);
  for (auto _ : state) ToFreshMemory(in.invert());
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_InvertCommandInPlace_Ours(benchmark::State& state) {
  TBitmap32 work;
  work.Assign(&Picture());
  for (auto _ : state) {
    InvertColors(work);
    benchmark::DoNotOptimize(work.Bits());
  }
  state.counters["w"] = work.Width();
  state.counters["h"] = work.Height();
  state.SetItemsProcessed(state.iterations() * kPixels);
}

}  // namespace

BENCHMARK(BM_FlattenLayers_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenLayers_VipsCompositeOver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Invert_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Invert_Vips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvertCommandInPlace_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
