// deps: brm_raster brm_codecs PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like: the 24-bit rotate engine, the spray and the cloud beside libvips
// and ImageMagick (MagickCore) doing the same job on the same decoded 4000 x 3000 picture in
// memory, one thread each, every contender writing a fresh output allocated inside the timed loop
// (bench/compare.sh runs it pinned to one core).
//
// Where the jobs are not quite the same the names say so: the free turn is our bilinear in
// 16.16 fixed point beside vips_rotate with its bilinear interpolator and MagickCore's
// RotateImage (a distortion with its own default interpolation); our spray draws three numbers
// of the program's generator per pixel in place on a fresh copy, SpreadImage picks a random
// neighbour within the radius through its own random source; our cloud is the tileable
// midpoint plasma blended at intensity 100 into a fresh picture, the peer reads "plasma:fractal"
// (a midpoint plasma of its own, per channel) at the same size.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include <QImage>
#include <cstdint>
#include <cstring>

#include "codecs/rotate_flip.h"
#include "common/peers.h"
#include "common/pictures.h"
#include "raster/bitmap32.h"
#include "raster/effect_routines.h"
#include "raster/plasma.h"
#include "raster/random.h"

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

// The picture as a 24-bit picture (blue, green, red in memory), as the rotate engine takes it.
const QImage& Photo24() {
  static const QImage img = [] {
    QImage out(kW, kH, QImage::Format_BGR888);
    for (int y = 0; y < kH; ++y) {
      const TColor32* in = Photo().ScanLine(y);
      uchar* o = out.scanLine(y);
      for (int x = 0; x < kW; ++x) {
        o[3 * x] = uchar(in[x]), o[3 * x + 1] = uchar(in[x] >> 8), o[3 * x + 2] = uchar(in[x] >> 16);
      }
    }
    return out;
  }();
  return img;
}

VImage Vips24() {
  return VImage::new_from_memory(const_cast<uchar*>(Photo24().constBits()), size_t(kW) * kH * 3, kW, kH, 3,
                                 VIPS_FORMAT_UCHAR);
}

struct TMagick {
  Image* image = nullptr;
  ExceptionInfo* exception = AcquireExceptionInfo();
  TMagick() { image = ConstituteImage(kW, kH, "BGR", CharPixel, Photo24().constBits(), exception); }
  ~TMagick() {
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
  }
};

// ---- rotation: argument = degrees (90, or 30 anti-aliased)

void BM_Rotate_Ours(benchmark::State& state) {
  Init();
  const QImage& src = Photo24();
  for (auto _ : state) {
    QImage out = brm::RotatePicture24(src, double(state.range(0)), 0, state.range(0) != 90);
    benchmark::DoNotOptimize(out.constBits());
  }
  Items(state);
}

void BM_Rotate_Vips(benchmark::State& state) {
  Init();
  VImage in = Vips24();
  for (auto _ : state) {
    if (state.range(0) == 90)
      VipsToMemory(in.rot(VIPS_ANGLE_D270));  // libvips turns clockwise: D270 is 90 counter-clockwise
    else
      VipsToMemory(in.rotate(-double(state.range(0)),
                             VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))));
  }
  Items(state);
}

void BM_Rotate_Magick(benchmark::State& state) {
  Init();
  TMagick m;
  for (auto _ : state) Keep(RotateImage(m.image, -double(state.range(0)), m.exception));
  Items(state);
}

BENCHMARK(BM_Rotate_Ours)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate_Vips)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate_Magick)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- spray, radius 6

void BM_Spray_Ours(benchmark::State& state) {
  Init();
  brm::RandSeed = 1;
  for (auto _ : state) {
    TBitmap32 out;
    out.Assign(&Photo());
    brm::Spray(6, out);
    benchmark::DoNotOptimize(out.Bits());
  }
  Items(state);
}

void BM_Spray_MagickSpread(benchmark::State& state) {
  Init();
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = ConstituteImage(kW, kH, "BGRA", CharPixel, Photo().Bits(), exception);
  for (auto _ : state) Keep(SpreadImage(image, 6, exception));
  DestroyImage(image);
  DestroyExceptionInfo(exception);
  Items(state);
}

BENCHMARK(BM_Spray_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Spray_MagickSpread)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- cloud: the plasma at intensity 100 into a fresh picture

void BM_Cloud_Ours(benchmark::State& state) {
  Init();
  for (auto _ : state) {
    TBitmap32 out;
    out.SetSize(kW, kH);
    brm::DoPlasma(out, 64, 100);
    benchmark::DoNotOptimize(out.Bits());
  }
  Items(state);
}

void BM_Cloud_MagickPlasma(benchmark::State& state) {
  Init();
  ExceptionInfo* exception = AcquireExceptionInfo();
  ImageInfo* info = AcquireImageInfo();
  CloneString(&info->size, "4000x3000");
  std::strcpy(info->filename, "plasma:fractal");
  for (auto _ : state) Keep(ReadImage(info, exception));
  DestroyImageInfo(info);
  DestroyExceptionInfo(exception);
  Items(state);
}

BENCHMARK(BM_Cloud_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cloud_MagickPlasma)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
