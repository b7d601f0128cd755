// deps: brm_effects brm_codecs brm_raster PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like: effect pages of the effects dialog beside libvips and ImageMagick
// (MagickCore) doing the nearest job on the same decoded 4000 x 3000 photograph in memory, one
// thread each (run with BRM_WORKERS=1, pinned to one core), every contender writing a fresh
// output allocated inside the timed loop.
//
// Ours runs each page's Apply as the dialog does: the effect image and the work copy are fresh
// copies of the picture, and the page leaves its result in the result image, so our rows include
// copies the peers do not make. Where the jobs differ the names say so:
// - Blur: ten passes of the 5 x 5 box (variance 2 each) against Gaussians of sigma sqrt(20);
// - Equalize: each channel equalised against vips_hist_equal of the three bands;
// - Detect Edges: our Sobel |Gx| + |Gy| against vips_sobel;
// - Acid Wash: our radix-2 transform, zone cleared and inverse against vips_fwfft and
//   vips_invfft of the same 4096 x 4096 padding (libvips uses FFTW);
// - Oil Paint: our brightest-then-darkest window against OilPaintImage's most frequent level;
// - Motion: our ten blended shifted copies against MotionBlurImage's weighted line kernel;
// - Enhance Photo style 5: Multiply with a constant colour against vips_composite2 (multiply)
//   with a constant image.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/peers.h"
#include "common/pictures.h"
#include "effects/catalogue/pages.h"
#include "raster/bitmap32.h"

namespace {

using brm::TBitmap32;
using brm::TColor32;
using vips::VImage;

using bench_peers::Init;
using bench_peers::Items;
using bench_peers::Keep;
using bench_peers::Photo;
using bench_peers::VipsToMemory;
using bench_pictures::kH;
using bench_pictures::kW;

const std::vector<uint8_t>& Photo24() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out(size_t(kW) * kH * 3);
    const TColor32* in = Photo().Bits();
    for (size_t i = 0; i < size_t(kW) * kH; ++i) {
      out[3 * i] = uint8_t(in[i]), out[3 * i + 1] = uint8_t(in[i] >> 8), out[3 * i + 2] = uint8_t(in[i] >> 16);
    }
    return out;
  }();
  return bytes;
}

VImage Vips24() {
  return VImage::new_from_memory(const_cast<uint8_t*>(Photo24().data()), Photo24().size(), kW, kH, 3,
                                 VIPS_FORMAT_UCHAR);
}

struct TMagick {
  Image* image = nullptr;
  ExceptionInfo* exception = AcquireExceptionInfo();
  TMagick() { image = ConstituteImage(kW, kH, "BGR", CharPixel, Photo24().data(), exception); }
  ~TMagick() {
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
  }
};

brm::TEffectValues Defaults(const brm::TEffectPage& page) {
  brm::TEffectValues v;
  for (const auto& c : page.Controls) {
    if (c.Kind == brm::TEffectControlKind::Swatch) {
      v.Ints[c.Name] = c.Default;
      v.Ints[c.Name + ".Color2"] = c.Default2;
    } else {
      v.Ints[c.Name] = c.Default;
    }
  }
  return v;
}

// One Apply of the page on fresh copies of the photograph.
void RunPage(benchmark::State& state, const brm::TEffectPage& page, const brm::TEffectValues& v) {
  Init();
  for (auto _ : state) {
    brm::TEffectImages im;
    im.Effect.Assign(&Photo());
    im.Work.Assign(&im.Effect);
    page.Apply(im, im.Effect, v, {});
    benchmark::DoNotOptimize(im.Result.Bits());
  }
  Items(state);
}

// ---- Blur, 10 passes

void BM_Blur10_Ours(benchmark::State& state) {
  const brm::TEffectPage page = brm::BlurPage();
  brm::TEffectValues v = Defaults(page);
  v.Ints["blurbar"] = 10;
  RunPage(state, page, v);
}
void BM_Blur10_VipsGaussblurSigmaSqrt20(benchmark::State& state) {
  Init();
  VImage in = Vips24();
  for (auto _ : state) VipsToMemory(in.gaussblur(std::sqrt(20.0)));
  Items(state);
}
void BM_Blur10_MagickBlurSigmaSqrt20(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(BlurImage(m.image, 0, std::sqrt(20.0), m.exception));
  Items(state);
}
BENCHMARK(BM_Blur10_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur10_VipsGaussblurSigmaSqrt20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur10_MagickBlurSigmaSqrt20)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Equalize

void BM_Equalize_Ours(benchmark::State& state) { RunPage(state, brm::EqualizePage(), Defaults(brm::EqualizePage())); }
void BM_Equalize_VipsHistEqual(benchmark::State& state) {
  Init();
  VImage in = Vips24();
  for (auto _ : state) VipsToMemory(in.hist_equal());
  Items(state);
}
BENCHMARK(BM_Equalize_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Equalize_VipsHistEqual)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Detect Edges

void BM_DetectEdges_Ours(benchmark::State& state) {
  RunPage(state, brm::DetectEdgesPage(), Defaults(brm::DetectEdgesPage()));
}
void BM_DetectEdges_VipsSobel(benchmark::State& state) {
  Init();
  VImage in = Vips24();
  for (auto _ : state) VipsToMemory(in.sobel());
  Items(state);
}
BENCHMARK(BM_DetectEdges_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectEdges_VipsSobel)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Acid Wash: forward transform, zone cleared, inverse, on the 4096 x 4096 padding

void BM_AcidWash_Ours(benchmark::State& state) { RunPage(state, brm::AcidWashPage(), Defaults(brm::AcidWashPage())); }
void BM_AcidWash_VipsFwfftInvfft(benchmark::State& state) {
  Init();
  VImage in = Vips24();
  for (auto _ : state) {
    VImage padded = in.embed(0, 0, 4096, 4096);
    VImage back = padded.fwfft().invfft(VImage::option()->set("real", true));
    VipsToMemory(back.extract_area(0, 0, kW, kH).cast(VIPS_FORMAT_UCHAR));
  }
  Items(state);
}
BENCHMARK(BM_AcidWash_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AcidWash_VipsFwfftInvfft)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- Oil Paint, radius 3

void BM_OilPaint3_Ours(benchmark::State& state) {
  const brm::TEffectPage page = brm::OilPaintPage();
  brm::TEffectValues v = Defaults(page);
  v.Ints["OilBar"] = 3;
  RunPage(state, page, v);
}
void BM_OilPaint3_MagickOilPaint(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(OilPaintImage(m.image, 3, m.exception));
  Items(state);
}
BENCHMARK(BM_OilPaint3_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OilPaint3_MagickOilPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Motion, linear, amount 10 (20 copies) at 0 degrees

void BM_Motion10_Ours(benchmark::State& state) {
  const brm::TEffectPage page = brm::MotionPage();
  brm::TEffectValues v = Defaults(page);
  v.Ints["ZoomButton"] = 0;
  v.Ints["LinearButton"] = 1;
  v.Ints["MotionBar"] = 10;
  v.Ints["anglebar"] = 0;
  RunPage(state, page, v);
}
void BM_Motion10_MagickMotionBlur(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(MotionBlurImage(m.image, 20, 7, 0, m.exception));
  Items(state);
}
BENCHMARK(BM_Motion10_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Motion10_MagickMotionBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Enhance Photo style 5: Multiply with a constant colour

void BM_EnhanceMultiply_Ours(benchmark::State& state) {
  const brm::TEffectPage page = brm::EnhancePhotoPage();
  brm::TEffectValues v = Defaults(page);
  v.Ints["ComboBox11"] = 5;
  v.Ints["ComboBox14"] = 10;
  v.Ints["GaugeBar12"] = 255;
  v.Ints["MVShape8"] = 0x4080C0;
  RunPage(state, page, v);
}
void BM_EnhanceMultiply_VipsComposite2(benchmark::State& state) {
  Init();
  VImage in = Vips24();
  VImage overlay = VImage::black(kW, kH, VImage::option()->set("bands", 3))
                       .new_from_image(std::vector<double>{0xC0, 0x80, 0x40})
                       .cast(VIPS_FORMAT_UCHAR);
  for (auto _ : state) VipsToMemory(in.composite2(overlay, VIPS_BLEND_MODE_MULTIPLY).cast(VIPS_FORMAT_UCHAR));
  Items(state);
}
BENCHMARK(BM_EnhanceMultiply_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnhanceMultiply_VipsComposite2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
