// deps: brm_raster brm_shared PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like: our blur, resampling and tolerance fill beside libvips and
// ImageMagick (MagickCore) doing the same job on the same decoded picture in memory. Every
// contender writes a fresh output that it allocates inside the timed loop, so allocation and the
// first touch of new memory count on every side. Run it on one thread (VIPS_CONCURRENCY=1,
// MAGICK_THREAD_LIMIT=1) pinned to one core: bench/compare.sh does.
//
// Where the jobs are not quite the same the names say so: the blur is our 5 x 5 box (one pass is
// sigma sqrt 2, three passes sigma sqrt 6) beside the peers' Gaussian of that sigma; our
// resampling aligns corner pixels, the peers pixel centres; our resampling and the peers'
// resample red, green and blue (ours writes a constant alpha); the peers' flood fill of libvips
// stops at pixels unequal to the start, ours and ImageMagick's at a tolerance (the maze's
// corridors are of one colour, so all three fill the same pixels).
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/peers.h"
#include "common/pictures.h"
#include "raster/bitmap32.h"
#include "raster/effects.h"
#include "raster/tolerance_fill.h"
#include "raster/resample.h"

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

// The same picture as 3-byte red, green, blue, for the resampling peers.
const std::vector<uint8_t>& PhotoRGB() {
  static const std::vector<uint8_t> rgb = [] {
    std::vector<uint8_t> v(size_t(kW) * kH * 3);
    const TColor32* p = Photo().Bits();
    for (size_t i = 0; i < size_t(kW) * kH; ++i) {
      v[i * 3] = uint8_t(p[i] >> 16);
      v[i * 3 + 1] = uint8_t(p[i] >> 8);
      v[i * 3 + 2] = uint8_t(p[i]);
    }
    return v;
  }();
  return rgb;
}

const TBitmap32& Maze() {
  static TBitmap32 p;
  static bool made = (bench_pictures::MakeMaze(p), true);
  (void)made;
  return p;
}

VImage VipsOf(const void* data, int bands) {
  return VImage::new_from_memory(const_cast<void*>(data), size_t(kW) * kH * size_t(bands), kW, kH, bands,
                                 VIPS_FORMAT_UCHAR);
}

struct TMagick {
  Image* image = nullptr;
  ExceptionInfo* exception = AcquireExceptionInfo();
  TMagick(const void* data, const char* map) {
    image = ConstituteImage(kW, kH, map, CharPixel, data, exception);
  }
  ~TMagick() {
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
  }
};

// ---- blur: argument = passes (1 or 3); sigma sqrt(2 x passes)

double BlurSigma(int64_t passes) { return passes == 1 ? 1.41421356 : 2.44948974; }

void BM_Blur_Ours(benchmark::State& state) {
  Init();
  TBitmap32 src;
  src.Assign(&Photo());
  for (auto _ : state) {
    TBitmap32 dst;
    dst.SetSize(kW, kH);
    // The source takes the result after each pass, as the effect leaves it; its pixels change
    // from round to round, which the box average's speed does not depend on.
    brm::Blur(dst, src, int32_t(state.range(0)), 0, 0);
    benchmark::DoNotOptimize(dst.Bits());
  }
  Items(state);
}

void BM_Blur_VipsGaussblur(benchmark::State& state) {
  Init();
  VImage in = VipsOf(Photo().Bits(), 4);
  for (auto _ : state) VipsToMemory(in.gaussblur(BlurSigma(state.range(0))));
  Items(state);
}

void BM_Blur_MagickBlur(benchmark::State& state) {
  Init();
  TMagick m(Photo().Bits(), "BGRA");
  for (auto _ : state) Keep(BlurImage(m.image, 0.0, BlurSigma(state.range(0)), m.exception));
  Items(state);
}

BENCHMARK(BM_Blur_Ours)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur_VipsGaussblur)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur_MagickBlur)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- resampling: argument 0 = down to 1000 x 750, 1 = up to 8000 x 6000

int32_t TargetW(int64_t up) { return up ? 8000 : 1000; }
int32_t TargetH(int64_t up) { return up ? 6000 : 750; }

void ResampleOurs(benchmark::State& state, brm::TFilterProc filter, float support) {
  Init();
  const TBitmap32& src = Photo();
  const int32_t w = TargetW(state.range(0)), h = TargetH(state.range(0));
  const brm::TConstPixelView from{src.Bits(), kW, kH, kW};
  for (auto _ : state) {
    TBitmap32 dst;
    dst.SetSize(w, h);
    brm::StretchPixels({dst.Bits(), w, h, w}, w, h, from, kW, kH, filter, support, 255);
    benchmark::DoNotOptimize(dst.Bits());
  }
  Items(state);
}

void BM_Lanczos3_Ours(benchmark::State& state) { ResampleOurs(state, brm::FilterLanczos3, 3.0f); }
void BM_Box_Ours(benchmark::State& state) { ResampleOurs(state, brm::FilterBox, 0.5f); }

// libvips: reduce (its separable kernel resampler) down, resize with the same kernel up.
void BM_Lanczos3_Vips(benchmark::State& state) {
  Init();
  VImage in = VipsOf(PhotoRGB().data(), 3);
  const bool up = state.range(0) != 0;
  for (auto _ : state) {
    if (up)
      VipsToMemory(in.resize(2.0, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3)));
    else
      VipsToMemory(in.reduce(4.0, 4.0, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3)));
  }
  Items(state);
}

// libvips' box: shrink (the block average) down, nearest neighbour up.
void BM_Box_Vips(benchmark::State& state) {
  Init();
  VImage in = VipsOf(PhotoRGB().data(), 3);
  const bool up = state.range(0) != 0;
  for (auto _ : state) {
    if (up)
      VipsToMemory(in.resize(2.0, VImage::option()->set("kernel", VIPS_KERNEL_NEAREST)));
    else
      VipsToMemory(in.shrink(4.0, 4.0));
  }
  Items(state);
}

void ResampleMagick(benchmark::State& state, FilterTypes filter) {
  Init();
  TMagick m(PhotoRGB().data(), "RGB");
  const int32_t w = TargetW(state.range(0)), h = TargetH(state.range(0));
  for (auto _ : state) Keep(ResizeImage(m.image, size_t(w), size_t(h), filter, 1.0, m.exception));
  Items(state);
}
void BM_Lanczos3_Magick(benchmark::State& state) { ResampleMagick(state, LanczosFilter); }
void BM_Box_Magick(benchmark::State& state) { ResampleMagick(state, BoxFilter); }

BENCHMARK(BM_Lanczos3_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lanczos3_Vips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lanczos3_Magick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box_Vips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box_Magick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- flood fill of the maze from (0, 0) with red, on a fresh copy of the picture

void BM_FloodFill_Ours(benchmark::State& state) {
  Init();
  for (auto _ : state) {
    TBitmap32 work, mask;
    work.Assign(&Maze());
    brm::ToleranceFill(mask, work, 0, 0, 0x0000FF, 0xC8A078, 0.1, 0.1, 0.0, brm::fmColor, "");
    benchmark::DoNotOptimize(work.Bits());
  }
  Items(state);
}

void BM_FloodFill_VipsDrawFlood(benchmark::State& state) {
  Init();
  const size_t bytes = size_t(kW) * kH * 4;
  for (auto _ : state) {
    // A fresh copy of the picture in memory of its own (copy_memory would hand back the same
    // memory image), drawn on in place.
    void* copy = g_malloc(bytes);
    std::memcpy(copy, Maze().Bits(), bytes);
    VImage work = VImage::new_from_memory(copy, bytes, kW, kH, 4, VIPS_FORMAT_UCHAR);
    work.draw_flood({0, 0, 255, 255}, 0, 0, VImage::option()->set("equal", true));
    benchmark::DoNotOptimize(work.data());
    g_free(copy);
  }
  Items(state);
}

void BM_FloodFill_Magick(benchmark::State& state) {
  Init();
  TMagick m(Maze().Bits(), "BGRA");
  DrawInfo* draw = AcquireDrawInfo();
  QueryColorDatabase("red", &draw->fill, m.exception);
  MagickPixelPacket target;
  GetMagickPixelPacket(m.image, &target);
  QueryMagickColor("#78a0c8", &target, m.exception);
  for (auto _ : state) {
    Image* work = CloneImage(m.image, 0, 0, MagickTrue, m.exception);
    work->fuzz = 0.1 * QuantumRange;
    FloodfillPaintImage(work, DefaultChannels, draw, &target, 0, 0, MagickFalse);
    Keep(work);
  }
  DestroyDrawInfo(draw);
  Items(state);
}

BENCHMARK(BM_FloodFill_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloodFill_VipsDrawFlood)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloodFill_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
