// deps: brm_effects brm_codecs PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like (bench/README.md), one thread each (one worker for ours,
// vips_concurrency_set(1) and MagickCore's thread limit 1 for the peers), on the shared
// 4000 x 3000 photograph made opaque:
//   - Change Color Depth's reduction of a layer to 256 colours with Floyd-Steinberg (the palette
//     chosen for the picture, the dithered mapping, the pixels written back to a fresh bitmap)
//     beside MagickCore's QuantizeImage of 256 colours with FloydSteinbergDitherMethod (as
//     `-dither FloydSteinberg -colors 256`) on a fresh clone;
//   - the reduction to 16 colours with Bayer ordered dithering beside `-colors 16
//     -ordered-dither o8x8` (QuantizeImage of 16 colours with MagickCore's default dither, then
//     OrderedPosterizeImage "o8x8", in that order as the command line applies them) on a fresh
//     clone. The jobs differ here: ours dithers toward the 16 palette colours with a 4 x 4 matrix,
//     ImageMagick posterizes every channel with an 8 x 8 matrix after its own reduction.
//   Each row reports its mean colour error (mean of |difference| over red, green and blue, 0-255)
//     against the photograph as the counter "err".
//   - Merge Selected Layer's "Multiply" of two opaque layers at intensity 255 into a fresh copy of
//     the target beside MagickCore's CompositeImage with MultiplyCompositeOp on a fresh clone and
//     libvips' composite2 with VIPS_BLEND_MODE_MULTIPLY written to fresh memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "codecs/color_quantize.h"
#include "common/peers.h"
#include "common/pictures.h"
#include "effects/merge_layer_form.h"
#include "platform/worker_pool.h"
#include "raster/bitmap32.h"

namespace {

using brm::TBitmap32;
using brm::TColor32;
namespace peers = bench_peers;
constexpr int32_t kW = bench_pictures::kW, kH = bench_pictures::kH;

// The photograph, opaque; the second layer is it mirrored left to right.
const TBitmap32& Opaque(bool mirrored) {
  static TBitmap32 pictures[2];
  TBitmap32& p = pictures[mirrored ? 1 : 0];
  if (p.Empty()) {
    const TBitmap32& photo = peers::Photo();
    p.SetSize(kW, kH);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) p.ScanLine(y)[x] = photo.ScanLine(y)[mirrored ? kW - 1 - x : x] | 0xFF000000u;
  }
  return p;
}

double MeanError(const uint32_t* out, const TBitmap32& in) {
  uint64_t sum = 0;
  const uint32_t* src = in.Bits();
  for (int64_t i = 0, n = int64_t(kW) * kH; i < n; ++i)
    for (int shift : {0, 8, 16}) sum += uint64_t(std::abs(int((out[i] >> shift) & 255) - int((src[i] >> shift) & 255)));
  return double(sum) / (3.0 * kW * kH);
}

Image* MagickOf(const TBitmap32& b) {
  peers::Init();
  ExceptionInfo* e = AcquireExceptionInfo();
  Image* image = ConstituteImage(size_t(b.Width()), size_t(b.Height()), "BGRA", CharPixel, b.Bits(), e);
  DestroyExceptionInfo(e);
  image->matte = MagickFalse;
  return image;
}

std::vector<uint32_t> PixelsOf(const Image* image) {
  std::vector<uint32_t> out(size_t(kW) * kH);
  ExceptionInfo* e = AcquireExceptionInfo();
  ExportImagePixels(image, 0, 0, size_t(kW), size_t(kH), "BGRA", CharPixel, out.data(), e);
  DestroyExceptionInfo(e);
  return out;
}

std::vector<uint32_t> ReduceOurs(int colors, int flags) {
  const TBitmap32& photo = Opaque(false);
  const brm::TReducedImage reduced = brm::ReduceColors(photo.Bits(), kW, kH, colors, flags);
  return brm::ExpandReduced(reduced, photo.Bits());
}

void BM_Reduce256Floyd_Ours(benchmark::State& state) {
  brm::TWorkerCountScope one(1);
  (void)Opaque(false);
  for (auto _ : state) benchmark::DoNotOptimize(ReduceOurs(256, brm::rfFloyd).data());
  state.counters["err"] = MeanError(ReduceOurs(256, brm::rfFloyd).data(), Opaque(false));
  peers::Items(state);
}

void BM_Reduce16Bayer_Ours(benchmark::State& state) {
  brm::TWorkerCountScope one(1);
  (void)Opaque(false);
  for (auto _ : state) benchmark::DoNotOptimize(ReduceOurs(16, brm::rfBayer).data());
  state.counters["err"] = MeanError(ReduceOurs(16, brm::rfBayer).data(), Opaque(false));
  peers::Items(state);
}

Image* QuantizeMagick(const Image* source, int colors, bool floyd) {
  ExceptionInfo* e = AcquireExceptionInfo();
  Image* clone = CloneImage(source, 0, 0, MagickTrue, e);
  QuantizeInfo* info = AcquireQuantizeInfo(nullptr);
  info->number_colors = size_t(colors);
  if (floyd) info->dither_method = FloydSteinbergDitherMethod;
  QuantizeImage(info, clone);
  if (!floyd) OrderedPosterizeImage(clone, "o8x8", e);
  DestroyQuantizeInfo(info);
  DestroyExceptionInfo(e);
  return clone;
}

void BM_Reduce256Floyd_MagickCore(benchmark::State& state) {
  Image* source = MagickOf(Opaque(false));
  for (auto _ : state) peers::Keep(QuantizeMagick(source, 256, true));
  Image* out = QuantizeMagick(source, 256, true);
  state.counters["err"] = MeanError(PixelsOf(out).data(), Opaque(false));
  DestroyImage(out);
  DestroyImage(source);
  peers::Items(state);
}

void BM_Reduce16Ordered_MagickCore(benchmark::State& state) {
  Image* source = MagickOf(Opaque(false));
  for (auto _ : state) peers::Keep(QuantizeMagick(source, 16, false));
  Image* out = QuantizeMagick(source, 16, false);
  state.counters["err"] = MeanError(PixelsOf(out).data(), Opaque(false));
  DestroyImage(out);
  DestroyImage(source);
  peers::Items(state);
}

void BM_MergeMultiply_Ours(benchmark::State& state) {
  brm::TWorkerCountScope one(1);
  const TBitmap32& source = Opaque(true);
  const TBitmap32& target = Opaque(false);
  for (auto _ : state) {
    TBitmap32 out;
    out.Assign(&target);
    brm::MergeLayerPictures(source, out, 12, 255, false, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(out.Bits());
  }
  peers::Items(state);
}

void BM_MergeMultiply_MagickCore(benchmark::State& state) {
  Image* source = MagickOf(Opaque(true));
  Image* target = MagickOf(Opaque(false));
  ExceptionInfo* e = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* out = CloneImage(target, 0, 0, MagickTrue, e);
    CompositeImage(out, MultiplyCompositeOp, source, 0, 0);
    peers::Keep(out);
  }
  DestroyExceptionInfo(e);
  DestroyImage(source);
  DestroyImage(target);
  peers::Items(state);
}

void BM_MergeMultiply_VipsComposite2(benchmark::State& state) {
  peers::Init();
  const auto image = [](const TBitmap32& b) {
    // Blue, green, red and alpha bytes: the channel order does not change a multiply.
    return vips::VImage::new_from_memory(const_cast<uint32_t*>(b.Bits()), size_t(kW) * kH * 4, kW, kH, 4,
                                         VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  };
  const vips::VImage base = image(Opaque(false)), overlay = image(Opaque(true));
  for (auto _ : state) peers::VipsToMemory(base.composite2(overlay, VIPS_BLEND_MODE_MULTIPLY));
  peers::Items(state);
}

}  // namespace

BENCHMARK(BM_Reduce256Floyd_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce256Floyd_MagickCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce16Bayer_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce16Ordered_MagickCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeMultiply_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeMultiply_MagickCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeMultiply_VipsComposite2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
