// deps: brm_effects PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like (bench/README.md), one thread each (one worker for ours,
// vips_concurrency_set(1) and MagickCore's thread limit 1 for the peers): the drop shadow of a
// 4000 x 3000 layer at fuzziness 32 (32 passes of the 5 x 5 box, about a Gaussian of sigma 8)
// against
//   - libvips' vips_gaussblur of sigma 8 on one band (the layer's alpha, taken out beforehand,
//     outside the timed loop), written to fresh memory: the blur alone, without the shift, the
//     darkening and the coloured four-band result ours makes;
//   - MagickCore's ShadowImage of sigma 8 (opacity 100 %, offset 5, 5) of the same picture with
//     its alpha: the whole job, its result grown by the blur's border.
// Every contender allocates its output inside the timed loop. The kernels differ (an iterated box
// against a true Gaussian), so the outputs are not compared byte for byte.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/peers.h"
#include "common/pictures.h"
#include "effects/shadow_form.h"
#include "platform/worker_pool.h"
#include "raster/bitmap32.h"

namespace {

using brm::TBitmap32;
using brm::TColor32;
namespace peers = bench_peers;
constexpr int32_t kW = bench_pictures::kW, kH = bench_pictures::kH;

// The photograph with an alpha silhouette: opaque inside an ellipse, a soft rim, clear outside.
const TBitmap32& Layer() {
  static TBitmap32 layer;
  if (layer.Empty()) {
    layer.Assign(&peers::Photo());
    const double cx = kW / 2.0, cy = kH / 2.0, rx = kW * 0.4, ry = kH * 0.4;
    for (int32_t y = 0; y < kH; ++y) {
      TColor32* row = layer.ScanLine(y);
      for (int32_t x = 0; x < kW; ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry, r = dx * dx + dy * dy;
        const uint32_t a = r <= 0.9 ? 255u : r >= 1.0 ? 0u : uint32_t((1.0 - r) * 2550.0);
        row[x] = (row[x] & 0x00FFFFFFu) | a << 24;
      }
    }
  }
  return layer;
}

void BM_LayerShadowFuzziness32_Ours(benchmark::State& state) {
  brm::TWorkerCountScope one(1);
  const TBitmap32& layer = Layer();
  const brm::TShadowValues values{0xFF000000u, 32, 0, 0, 5};
  for (auto _ : state) {
    TBitmap32 shadow;
    brm::MakeLayerShadow(layer, values, shadow);
    benchmark::DoNotOptimize(shadow.Bits());
  }
  peers::Items(state);
}

void BM_GaussBlurSigma8OneBand_Vips(benchmark::State& state) {
  peers::Init();
  static std::vector<uint8_t> alpha = [] {
    std::vector<uint8_t> a(size_t(kW) * kH);
    const TColor32* p = Layer().Bits();
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(p[i] >> 24);
    return a;
  }();
  const vips::VImage in = vips::VImage::new_from_memory(alpha.data(), alpha.size(), kW, kH, 1, VIPS_FORMAT_UCHAR);
  for (auto _ : state) peers::VipsToMemory(in.gaussblur(8.0));
  peers::Items(state);
}

void BM_ShadowImageSigma8_Magick(benchmark::State& state) {
  peers::Init();
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = ConstituteImage(kW, kH, "BGRA", CharPixel, Layer().Bits(), exception);
  for (auto _ : state) peers::Keep(ShadowImage(image, 100.0, 8.0, 5, 5, exception));
  DestroyImage(image);
  DestroyExceptionInfo(exception);
  peers::Items(state);
}

}  // namespace

BENCHMARK(BM_LayerShadowFuzziness32_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussBlurSigma8OneBand_Vips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowImageSigma8_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
