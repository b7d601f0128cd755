// deps: brm_raster brm_codecs brm_platform PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like: what the Picture menu's Rotate by Degree, Skew/Shear, Perspective
// and Resample do to one 4000 x 3000 layer with alpha, beside libvips and ImageMagick (MagickCore)
// doing the same job on the same decoded picture (four bands, BGRA) in memory, one thread each,
// every contender writing a fresh output allocated inside the timed loop.
//
// Rotate 30 anti-aliased: ours turns the colours through the 24-bit engine and the alpha through
// a grey picture (bilinear) beside vips_rotate (bilinear) and RotateImage. Skew 50: our nearest
// shear beside vips_affine [1 0.5 0 1] (nearest) and ShearImage by 26.57 degrees. Perspective
// (far edge at the top inset a quarter of the width each side, margins 1 per cent): ours beside
// DistortImage with PerspectiveDistortion of the same corners (libvips has no perspective).
// Resample to 1000 x 750 with Lanczos3, colours and the alpha pass, beside vips_resize (lanczos3)
// and ResizeImage with LanczosFilter.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include "common/peers.h"
#include "common/pictures.h"
#include "platform/worker_pool.h"
#include "raster/affine.h"
#include "raster/bitmap32.h"
#include "raster/filters.h"
#include "raster/perspective.h"
#include "raster/picture_turns.h"
#include "raster/resample.h"

namespace {

using brm::TBitmap32;
using vips::VImage;

using bench_peers::Init;
using bench_peers::Items;
using bench_peers::Keep;
using bench_peers::Photo;
using bench_peers::VipsToMemory;
using bench_pictures::kH;
using bench_pictures::kW;

VImage Vips32() { return VImage::new_from_memory(Photo().Bits(), size_t(kW) * kH * 4, kW, kH, 4, VIPS_FORMAT_UCHAR); }

struct TMagick {
  Image* image = nullptr;
  ExceptionInfo* exception = AcquireExceptionInfo();
  TMagick() { image = ConstituteImage(kW, kH, "BGRA", CharPixel, Photo().Bits(), exception); }
  ~TMagick() {
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
  }
};

// ---- Rotate by Degree 30, anti-aliased

void BM_Rotate30_Ours(benchmark::State& state) {
  Init();
  const brm::TWorkerCountScope one(1);
  for (auto _ : state) {
    TBitmap32 out;
    out.Assign(&Photo());
    brm::TurnKeepingAlpha(out, 30, 0xFFFFFF, true);
    benchmark::DoNotOptimize(out.Bits());
  }
  Items(state);
}

void BM_Rotate30_Vips(benchmark::State& state) {
  Init();
  VImage in = Vips32();
  for (auto _ : state)
    VipsToMemory(in.rotate(-30.0, VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))));
  Items(state);
}

void BM_Rotate30_Magick(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(RotateImage(m.image, -30.0, m.exception));
  Items(state);
}

// ---- Skew 50 across

void BM_Skew50_Ours(benchmark::State& state) {
  Init();
  for (auto _ : state) {
    TBitmap32 out;
    brm::SkewBitmap(out, Photo(), 0.5, false, 0x00FFFFFFu);
    benchmark::DoNotOptimize(out.Bits());
  }
  Items(state);
}

void BM_Skew50_Vips(benchmark::State& state) {
  Init();
  VImage in = Vips32();
  for (auto _ : state)
    VipsToMemory(
        in.affine({1, 0.5, 0, 1}, VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("nearest"))));
  Items(state);
}

void BM_Skew50_Magick(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(ShearImage(m.image, 26.57, 0, m.exception));
  Items(state);
}

// ---- Perspective, bottom to top, margins 1, focal point 50

void BM_Perspective_Ours(benchmark::State& state) {
  Init();
  for (auto _ : state) {
    TBitmap32 out;
    brm::ApplyPerspective(out, Photo(), brm::TPerspectiveDirection::BottomToTop, 1, 1, 50, false, 0xFFFFFF);
    benchmark::DoNotOptimize(out.Bits());
  }
  Items(state);
}

void BM_Perspective_Magick(benchmark::State& state) {
  Init();
  TMagick m;
  const double w = kW - 1, h = kH - 1, inset = kW / 4.0;
  // Source corner, destination corner: the top edge drawn in by a quarter of the width each side.
  const double args[16] = {0, 0, inset, 0, w, 0, w - inset, 0, w, h, w, h, 0, h, 0, h};
  for (auto _ : state) Keep(DistortImage(m.image, PerspectiveDistortion, 16, args, MagickFalse, m.exception));
  Items(state);
}

// ---- Resample to 1000 x 750, Lanczos3, colours and alpha

void BM_ResampleLanczos3_Ours(benchmark::State& state) {
  Init();
  const brm::TWorkerCountScope one(1);
  for (auto _ : state) {
    TBitmap32 out, alpha, grey;
    out.SetSize(1000, 750);
    brm::StretchBitmap32(out, 1000, 750, Photo(), kW, kH, brm::FilterLanczos3, 3.0f);
    brm::AlphaToGrayscale(alpha, Photo());
    grey.SetSize(1000, 750);
    brm::StretchBitmap32(grey, 1000, 750, alpha, kW, kH, brm::FilterLanczos3, 3.0f);
    brm::IntensityToAlpha(out, grey);
    benchmark::DoNotOptimize(out.Bits());
  }
  Items(state);
}

void BM_ResampleLanczos3_Vips(benchmark::State& state) {
  Init();
  VImage in = Vips32();
  for (auto _ : state) VipsToMemory(in.resize(0.25, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3)));
  Items(state);
}

void BM_ResampleLanczos3_Magick(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(ResizeImage(m.image, 1000, 750, LanczosFilter, 1.0, m.exception));
  Items(state);
}

BENCHMARK(BM_Rotate30_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate30_Vips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate30_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Skew50_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Skew50_Vips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Skew50_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Perspective_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Perspective_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleLanczos3_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleLanczos3_Vips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleLanczos3_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
