// deps: brm_raster brm_shared PkgConfig::VIPS PkgConfig::MAGICKCORE
// In-process, like with like: our blur, resampling and tolerance fill beside libvips and
// ImageMagick (MagickCore) doing the same job on the same decoded picture in memory. Every
// contender writes a fresh output that it allocates inside the timed loop, so allocation and the
// first touch of new memory count on every side (the page policy is the caller's: BRM_HUGE_PAGES
// for ours, GLIBC_TUNABLES=glibc.malloc.hugetlb for the peers' malloc; bench/compare.sh sets
// both the same way). bench/compare.sh runs it pinned to one core for the one-thread rows.
//
// The jobs are the same on every side:
//   - blur: our 5 x 5 box (one pass, or three passes one after the other) beside the peers'
//     convolution with the same 5 x 5 box, as many times (libvips conv, ImageMagick
//     ConvolveImage); the peers round where we truncate, so outputs differ by at most 1;
//   - Lanczos3 down to 1000 x 750 (libvips reduce, its separable kernel resampler, and
//     ImageMagick's Lanczos) and up to 8000 x 6000 (ImageMagick's Lanczos only: libvips enlarges
//     with an affine transform and a bicubic interpolator); box down (libvips shrink, the block
//     average, and ImageMagick's box) and up (nearest neighbour, which a box of that size is);
//     our resampling aligns the corner pixels of source and destination, the peers the pixel
//     centres, so outputs differ by a fraction of a pixel's position; ours and the peers'
//     resample red, green and blue (ours writes a constant alpha);
//   - the tolerance fill of the maze: libvips stops at pixels unequal to the start, ours and
//     ImageMagick's at a tolerance (the corridors are of one colour, so all three fill the same
//     pixels).
// The second argument of each benchmark is the thread count of every side (BRM worker count,
// vips concurrency, MagickCore's thread limit).
// BM_Memcpy_Fresh (argument: the thread count) is the blur pass's bound on as many threads: the
// same 48 MB copied into fresh memory over the worker pool.
//
// `brm_bench_peers check` prints, as JSON, the largest difference and the PSNR between our
// output and each peer's for the blur and resampling jobs.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/pictures.h"
#include "platform/worker_pool.h"
#include "raster/bitmap32.h"
#include "raster/effects.h"
#include "raster/resample.h"
#include "raster/tolerance_fill.h"

namespace {

using brm::TBitmap32;
using brm::TColor32;
using vips::VImage;

using bench_pictures::kH;
using bench_pictures::kW;

using bench_pictures::Photo;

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

void Init() {
  static bool done = [] {
    if (VIPS_INIT("bench_peers")) vips_error_exit(nullptr);
    vips_cache_set_max(0);  // no result may come from an earlier round
    MagickCoreGenesis("bench_peers", MagickFalse);
    return true;
  }();
  (void)done;
}

// Every side on `threads` threads for the scope.
struct TThreads {
  brm::TWorkerCountScope Ours;
  explicit TThreads(int64_t threads) : Ours(int32_t(threads)) {
    Init();
    vips_concurrency_set(int(threads));
    SetMagickResourceLimit(ThreadResource, MagickSizeType(threads));
  }
};

void Items(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH); }

VImage VipsOf(const void* data, int bands) {
  return VImage::new_from_memory(const_cast<void*>(data), size_t(kW) * kH * size_t(bands), kW, kH, bands,
                                 VIPS_FORMAT_UCHAR);
}

// The output written to fresh memory of the caller's, as our routines write theirs.
std::vector<uint8_t> VipsBytes(const VImage& out) {
  size_t size = 0;
  void* mem = out.write_to_memory(&size);
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(mem), static_cast<uint8_t*>(mem) + size);
  g_free(mem);
  return bytes;
}
void VipsToMemory(const VImage& out) {
  size_t size = 0;
  void* mem = out.write_to_memory(&size);
  benchmark::DoNotOptimize(mem);
  g_free(mem);
}

struct TMagick {
  Image* image = nullptr;
  ExceptionInfo* exception = AcquireExceptionInfo();
  TMagick(const void* data, const char* map) { image = ConstituteImage(kW, kH, map, CharPixel, data, exception); }
  ~TMagick() {
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
  }
};

void Keep(Image* out) {
  benchmark::DoNotOptimize(out);
  if (out) DestroyImage(out);
}

std::vector<uint8_t> MagickBytes(Image* image, const char* map, int bands) {
  std::vector<uint8_t> bytes(image->columns * image->rows * size_t(bands));
  ExceptionInfo* ex = AcquireExceptionInfo();
  ExportImagePixels(image, 0, 0, image->columns, image->rows, map, CharPixel, bytes.data(), ex);
  DestroyExceptionInfo(ex);
  return bytes;
}

// ---- blur: the 5 x 5 box, argument 0 = passes (1 or 3)

VImage BoxMask() {
  std::vector<double> ones(25, 1.0);
  VImage mask = VImage::new_matrix(5, 5, ones.data(), 25);
  mask.set("scale", 25.0);
  return mask;
}

VImage VipsBlur(const VImage& in, int64_t passes) {
  const VImage mask = BoxMask();
  VImage out = in;
  for (int64_t i = 0; i < passes; ++i) out = out.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
  return out;
}

Image* MagickBlur(Image* in, int64_t passes, ExceptionInfo* ex) {
  const std::vector<double> box(25, 1.0 / 25.0);
  Image* out = ConvolveImage(in, 5, box.data(), ex);
  for (int64_t i = 1; i < passes && out; ++i) {
    Image* next = ConvolveImage(out, 5, box.data(), ex);
    DestroyImage(out);
    out = next;
  }
  return out;
}

void BM_Blur_Ours(benchmark::State& state) {
  const TThreads threads(state.range(1));
  const TBitmap32& src = Photo();
  for (auto _ : state) {
    TBitmap32 dst;
    dst.SetSize(kW, kH);
    brm::BlurInto(dst, src, int32_t(state.range(0)));
    benchmark::DoNotOptimize(dst.Bits());
  }
  Items(state);
}

void BM_Blur_Vips(benchmark::State& state) {
  const TThreads threads(state.range(1));
  const VImage in = VipsOf(Photo().Bits(), 4);
  for (auto _ : state) VipsToMemory(VipsBlur(in, state.range(0)));
  Items(state);
}

void BM_Blur_Magick(benchmark::State& state) {
  const TThreads threads(state.range(1));
  TMagick m(Photo().Bits(), "BGRA");
  for (auto _ : state) Keep(MagickBlur(m.image, state.range(0), m.exception));
  Items(state);
}

// The bound of one blur pass on `threads` threads: memcpy of the same 48 MB into fresh memory
// allocated in the timed loop as the blur's destination is, its rows shared out over the worker
// pool in the blur's pieces (at least a quarter megapixel each). Both read the picture once and
// write it once; what the blur adds is arithmetic.
void BM_Memcpy_Fresh(benchmark::State& state) {
  const TThreads threads(state.range(0));
  const TBitmap32& src = Photo();
  const int64_t grain = std::max<int64_t>(8, (int64_t(1) << 18) / kW);
  for (auto _ : state) {
    TBitmap32 dst;
    dst.SetSize(kW, kH);
    brm::ParallelFor(kH, grain, [&](int64_t first, int64_t last) {
      std::memcpy(dst.ScanLine(int32_t(first)), src.ScanLine(int32_t(first)), size_t(last - first) * kW * 4);
    });
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 8);
}

void BlurArgs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{1, 3}, {1, 2, 4, 8}})->ArgNames({"passes", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Blur_Ours)->Apply(BlurArgs);
BENCHMARK(BM_Blur_Vips)->Apply(BlurArgs);
BENCHMARK(BM_Blur_Magick)->Apply(BlurArgs);
BENCHMARK(BM_Memcpy_Fresh)
    ->ArgsProduct({{1, 2, 4, 8}})
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- resampling: argument 0 = 0 down to 1000 x 750, 1 up to 8000 x 6000

int32_t TargetW(int64_t up) { return up ? 8000 : 1000; }
int32_t TargetH(int64_t up) { return up ? 6000 : 750; }

void OursResample(TBitmap32& dst, int64_t up, brm::TFilterProc filter, float support) {
  const int32_t w = TargetW(up), h = TargetH(up);
  dst.SetSize(w, h);
  brm::StretchPixels({dst.Bits(), w, h, w}, w, h, {Photo().Bits(), kW, kH, kW}, kW, kH, filter, support, 255);
}

void ResampleOurs(benchmark::State& state, brm::TFilterProc filter, float support) {
  const TThreads threads(state.range(1));
  for (auto _ : state) {
    TBitmap32 dst;
    OursResample(dst, state.range(0), filter, support);
    benchmark::DoNotOptimize(dst.Bits());
  }
  Items(state);
}

void BM_Lanczos3_Ours(benchmark::State& state) { ResampleOurs(state, brm::FilterLanczos3, 3.0f); }
void BM_Box_Ours(benchmark::State& state) { ResampleOurs(state, brm::FilterBox, 0.5f); }

VImage VipsLanczos3Down(const VImage& in) {
  return in.reduce(4.0, 4.0, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
}
VImage VipsBox(const VImage& in, int64_t up) {
  if (up) return in.resize(2.0, VImage::option()->set("kernel", VIPS_KERNEL_NEAREST));
  return in.shrink(4.0, 4.0);
}

// libvips: reduce, its separable kernel resampler, shrinking only.
void BM_Lanczos3_Vips(benchmark::State& state) {
  const TThreads threads(state.range(1));
  const VImage in = VipsOf(PhotoRGB().data(), 3);
  for (auto _ : state) VipsToMemory(VipsLanczos3Down(in));
  Items(state);
}

// libvips' box: shrink (the block average) down, nearest neighbour up.
void BM_Box_Vips(benchmark::State& state) {
  const TThreads threads(state.range(1));
  const VImage in = VipsOf(PhotoRGB().data(), 3);
  for (auto _ : state) VipsToMemory(VipsBox(in, state.range(0)));
  Items(state);
}

void ResampleMagick(benchmark::State& state, FilterTypes filter) {
  const TThreads threads(state.range(1));
  TMagick m(PhotoRGB().data(), "RGB");
  const int32_t w = TargetW(state.range(0)), h = TargetH(state.range(0));
  for (auto _ : state) Keep(ResizeImage(m.image, size_t(w), size_t(h), filter, 1.0, m.exception));
  Items(state);
}
void BM_Lanczos3_Magick(benchmark::State& state) { ResampleMagick(state, LanczosFilter); }
void BM_Box_Magick(benchmark::State& state) { ResampleMagick(state, BoxFilter); }

void ResampleArgs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{0, 1}, {1, 2, 4, 8}})->ArgNames({"up", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
void DownArgs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{0}, {1, 2, 4, 8}})->ArgNames({"up", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Lanczos3_Ours)->Apply(ResampleArgs);
BENCHMARK(BM_Lanczos3_Vips)->Apply(DownArgs);
BENCHMARK(BM_Lanczos3_Magick)->Apply(ResampleArgs);
BENCHMARK(BM_Box_Ours)->Apply(ResampleArgs);
BENCHMARK(BM_Box_Vips)->Apply(ResampleArgs);
BENCHMARK(BM_Box_Magick)->Apply(ResampleArgs);

// ---- flood fill of the maze from (0, 0) with red, on a fresh copy of the picture

void BM_FloodFill_Ours(benchmark::State& state) {
  const TThreads threads(1);
  for (auto _ : state) {
    TBitmap32 work, mask;
    work.Assign(&Maze());
    brm::ToleranceFill(mask, work, 0, 0, 0x0000FF, 0xC8A078, 0.1, 0.1, 0.0, brm::fmColor, "");
    benchmark::DoNotOptimize(work.Bits());
  }
  Items(state);
}

void BM_FloodFill_VipsDrawFlood(benchmark::State& state) {
  const TThreads threads(1);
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
  const TThreads threads(1);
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

// ---- the output checks

// Our pixels as bytes in the peer's channel order (`map`: "BGRA" or "RGB").
std::vector<uint8_t> OursBytes(const TBitmap32& b, const char* map) {
  const size_t n = size_t(b.Width()) * size_t(b.Height()), bands = std::strlen(map);
  std::vector<uint8_t> out(n * bands);
  for (size_t i = 0; i < n; ++i)
    for (size_t c = 0; c < bands; ++c) {
      const int shift = map[c] == 'B' ? 0 : map[c] == 'G' ? 8 : map[c] == 'R' ? 16 : 24;
      out[i * bands + c] = uint8_t(b.Bits()[i] >> shift);
    }
  return out;
}

std::string Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return "{\"same_size\": false}";
  int maxDiff = 0;
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = int(a[i]) - int(b[i]);
    maxDiff = std::max(maxDiff, std::abs(d));
    squares += double(d) * d;
  }
  const double mse = squares / double(a.size());
  const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
  char text[160];
  std::snprintf(text, sizeof text, "{\"same_size\": true, \"max_difference\": %d, \"psnr\": %.2f}", maxDiff, psnr);
  return text;
}

int Check() {
  const TThreads threads(1);
  std::vector<std::string> lines;
  for (int64_t passes : {1, 3}) {
    TBitmap32 ours;
    brm::BlurInto(ours, Photo(), int32_t(passes));
    const std::vector<uint8_t> mine = OursBytes(ours, "BGRA");
    const std::string name = "\"blur " + std::to_string(passes) + "\"";
    lines.push_back(name + ": {\"libvips\": " + Compare(mine, VipsBytes(VipsBlur(VipsOf(Photo().Bits(), 4), passes))));
    TMagick m(Photo().Bits(), "BGRA");
    Image* out = MagickBlur(m.image, passes, m.exception);
    lines.back() += ", \"ImageMagick\": " + Compare(mine, MagickBytes(out, "BGRA", 4)) + "}";
    DestroyImage(out);
  }
  const VImage rgb = VipsOf(PhotoRGB().data(), 3);
  TMagick m(PhotoRGB().data(), "RGB");
  for (int64_t up : {0, 1}) {
    for (bool box : {false, true}) {
      TBitmap32 ours;
      OursResample(ours, up, box ? brm::FilterBox : brm::FilterLanczos3, box ? 0.5f : 3.0f);
      const std::vector<uint8_t> mine = OursBytes(ours, "RGB");
      std::string line = std::string("\"") + (box ? "box " : "lanczos3 ") + (up ? "up" : "down") + "\": {";
      if (box || !up)
        line += "\"libvips\": " + Compare(mine, VipsBytes(box ? VipsBox(rgb, up) : VipsLanczos3Down(rgb))) + ", ";
      Image* out = ResizeImage(m.image, size_t(TargetW(up)), size_t(TargetH(up)), box ? BoxFilter : LanczosFilter, 1.0,
                               m.exception);
      line += "\"ImageMagick\": " + Compare(mine, MagickBytes(out, "RGB", 3)) + "}";
      DestroyImage(out);
      lines.push_back(line);
    }
  }
  std::printf("{");
  for (size_t i = 0; i < lines.size(); ++i) std::printf("%s%s\n", i ? ", " : "", lines[i].c_str());
  std::printf("}\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "check") == 0) return Check();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
