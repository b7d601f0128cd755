// deps: brm_raster
// The blending primitives of both sets over a 4096 x 4096 picture, beside a plain memcpy of the
// same rows. A row blend reads the source and the destination and writes the destination, so it
// moves 12 bytes a pixel against the copy's 8 (read source, write destination); but the copy's
// writes read each destination line first, so both move the same lines through the caches.
//
// And one pass of the 5 x 5 box blur over the shared 4000 x 3000 photograph beside a memcpy of
// the same picture, both into a destination already in memory, on one thread (BlurInto: the
// source is left as it is, nothing is copied back). Both count the minor page faults of one run
// (`faults`: fresh memory touched in the timed loop; none on either side). And the pass over a
// strip held in the caches, for the time of its arithmetic alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/pictures.h"
#include "platform/worker_pool.h"
#include "raster/blend.h"
#include "raster/blend_sets.h"
#include "raster/effects.h"

namespace {

using brm::TBlendSet;
using brm::TColor32;

constexpr int32_t kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

enum TContent { kRandomAlpha = 0, kLayerLike = 1 };

// kRandomAlpha: every alpha 0..255 equally likely, so almost every pixel needs the mixing step.
// kLayerLike: what a painted layer looks like: opaque areas, empty areas and soft edges between.
const std::vector<TColor32>& Source(int content) {
  static std::vector<TColor32> pictures[2];
  std::vector<TColor32>& p = pictures[content];
  if (p.empty()) {
    p.resize(kPixels);
    std::mt19937 rng(content + 1);
    for (size_t i = 0; i < kPixels; ++i) {
      TColor32 c = TColor32(rng());
      if (content == kLayerLike) {
        int x = int(i % kSide), y = int(i / kSide);
        int dx = x - kSide / 2, dy = y - kSide / 2;
        int r = int(std::sqrt(double(dx) * dx + double(dy) * dy));
        // A filled disc with a 24-pixel soft rim, and opaque stripes beyond it.
        int a = r < 1200 ? 255 : r < 1224 ? 255 - (r - 1200) * 255 / 24 : ((y / 64) % 2 ? 0 : 255);
        c = (c & 0x00FFFFFFu) | (TColor32(a) << 24);
      }
      p[i] = c;
    }
  }
  return p;
}

std::vector<TColor32> Destination() {
  std::vector<TColor32> d(kPixels);
  std::mt19937 rng(77);
  for (auto& p : d) p = TColor32(rng()) | 0xFF000000u;
  return d;
}

// Which code runs: 0 the plain set, 1 the MMX-rule set with its SSE2 rows, 2 the same set with
// the AVX2 rows (where the processor has them; the MMX-rule set uses them there).
enum TImpl { kPlain = 0, kSSE2 = 1, kAVX2 = 2 };

bool Runs(benchmark::State& state) {
  if (state.range(0) == kAVX2 && !(brm::blendset::kHaveAVX2Rows && brm::blendset::ProcessorHasAVX2())) {
    state.SkipWithError("no AVX2 on this processor");
    return false;
  }
  return true;
}

TBlendSet Set(int64_t impl) {
  if (impl == kPlain) return brm::PlainBlendSet();
  TBlendSet set = brm::MMXBlendSet();
  set.BlendLine = impl == kAVX2 ? brm::blendset::MMXBlendLineAVX2 : brm::blendset::MMXBlendLineSSE2;
  set.BlendLineEx = impl == kAVX2 ? brm::blendset::MMXBlendLineExAVX2 : brm::blendset::MMXBlendLineExSSE2;
  return set;
}

void Finish(benchmark::State& state, int64_t bytesPerPixel) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels) * bytesPerPixel);
}

void Label(benchmark::State& state) {
  static const char* const kNames[] = {"plain", "mmx-rules sse2", "mmx-rules avx2"};
  state.SetLabel(std::string(kNames[state.range(0)]) +
                 (state.range(1) == kLayerLike ? " layer-like" : " random-alpha"));
}

void BM_BlendLine(benchmark::State& state) {
  if (!Runs(state)) return;
  const TBlendSet set = Set(state.range(0));
  const auto& src = Source(int(state.range(1)));
  auto dst = Destination();
  for (auto _ : state) {
    for (int32_t y = 0; y < kSide; ++y)
      set.BlendLine(src.data() + size_t(y) * kSide, dst.data() + size_t(y) * kSide, kSide);
    benchmark::ClobberMemory();
  }
  brm::EMMS();
  Label(state);
  Finish(state, 12);
}

void BM_BlendLineEx(benchmark::State& state) {
  if (!Runs(state)) return;
  const TBlendSet set = Set(state.range(0));
  const auto& src = Source(int(state.range(1)));
  auto dst = Destination();
  for (auto _ : state) {
    for (int32_t y = 0; y < kSide; ++y)
      set.BlendLineEx(src.data() + size_t(y) * kSide, dst.data() + size_t(y) * kSide, kSide, 200);
    benchmark::ClobberMemory();
  }
  brm::EMMS();
  Label(state);
  Finish(state, 12);
}

void BM_BlendMemEx(benchmark::State& state) {
  if (!Runs(state)) return;
  const TBlendSet set = Set(state.range(0));
  const auto& src = Source(int(state.range(1)));
  auto dst = Destination();
  for (auto _ : state) {
    for (size_t i = 0; i < kPixels; ++i) set.BlendMemEx(src[i], dst[i], 200);
    benchmark::ClobberMemory();
  }
  brm::EMMS();
  Label(state);
  Finish(state, 12);
}

void BM_CombineReg(benchmark::State& state) {
  if (!Runs(state)) return;
  const TBlendSet set = Set(state.range(0));
  const auto& src = Source(int(state.range(1)));
  auto dst = Destination();
  for (auto _ : state) {
    for (size_t i = 0; i < kPixels; ++i) dst[i] = set.CombineReg(src[i], dst[i], src[i] >> 24);
    benchmark::ClobberMemory();
  }
  brm::EMMS();
  Label(state);
  Finish(state, 12);
}

// The copy of the same rows: reads each source row and writes the destination row.
void BM_MemcpyRows(benchmark::State& state) {
  const auto& src = Source(kRandomAlpha);
  auto dst = Destination();
  for (auto _ : state) {
    for (int32_t y = 0; y < kSide; ++y)
      std::memcpy(dst.data() + size_t(y) * kSide, src.data() + size_t(y) * kSide, kSide * sizeof(TColor32));
    benchmark::ClobberMemory();
  }
  Finish(state, 8);
}

void RowArgs(benchmark::internal::Benchmark* b) {
  for (int impl : {kSSE2, kAVX2, kPlain})
    for (int content : {kRandomAlpha, kLayerLike}) b->Args({impl, content});
  b->ArgNames({"impl", "content"})->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

// The single-pixel routines have one form per set (impl 1 is the MMX-rule set).
void PixelArgs(benchmark::internal::Benchmark* b) {
  for (int impl : {kSSE2, kPlain})
    for (int content : {kRandomAlpha, kLayerLike}) b->Args({impl, content});
  b->ArgNames({"impl", "content"})->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

// ---- one blur pass beside a copy of the same picture

using bench_pictures::Photo;

// Minor page faults of this process so far: the fresh memory it has touched.
double MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_minflt);
}

void BM_MemcpyPhoto(benchmark::State& state) {
  const brm::TBitmap32& src = Photo();
  brm::TBitmap32 dst;
  dst.Assign(&src);
  const size_t bytes = size_t(src.Width()) * size_t(src.Height()) * 4;
  const double before = MinorFaults();
  for (auto _ : state) {
    std::memcpy(dst.Bits(), src.Bits(), bytes);
    benchmark::ClobberMemory();
  }
  state.counters["faults"] = benchmark::Counter(MinorFaults() - before, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * 2);
}

// Arguments: workers (1: the copy bound's own terms, one thread each) and the row routines
// (0 the widest the processor has, 1 AVX2).
void BM_BlurOnePass(benchmark::State& state) {
  const brm::TWorkerCountScope workers(int32_t(state.range(0)));
  brm::SetBlurRows(state.range(1) ? brm::TBlurRows::AVX2 : brm::TBlurRows::Widest);
  const brm::TBitmap32& src = Photo();
  brm::TBitmap32 dst;
  dst.Assign(&src);
  const double before = MinorFaults();
  for (auto _ : state) {
    brm::BlurInto(dst, src, 1);
    benchmark::ClobberMemory();
  }
  state.counters["faults"] = benchmark::Counter(MinorFaults() - before, benchmark::Counter::kAvgIterations);
  brm::SetBlurRows(brm::TBlurRows::Widest);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.Width()) * src.Height() * 8);
}

// The same pass over a strip of the photograph's first 64 rows (1 MB each way, held in the caches
// from one iteration to the next): the time of the row routines' arithmetic without the memory
// traffic, given as `picture_ms`, its time scaled to the whole 4000 x 3000 picture, to be read
// beside BM_MemcpyPhoto. Arguments as above, one worker.
void BM_BlurOnePassInCache(benchmark::State& state) {
  const brm::TWorkerCountScope workers(1);
  brm::SetBlurRows(state.range(0) ? brm::TBlurRows::AVX2 : brm::TBlurRows::Widest);
  const brm::TBitmap32& photo = Photo();
  constexpr int32_t kRows = 64;
  brm::TBitmap32 src, dst;
  src.SetSize(photo.Width(), kRows);
  for (int32_t y = 0; y < kRows; ++y) std::copy_n(photo.ScanLine(y), photo.Width(), src.ScanLine(y));
  dst.Assign(&src);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    brm::BlurInto(dst, src, 1);
    benchmark::ClobberMemory();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  brm::SetBlurRows(brm::TBlurRows::Widest);
  state.counters["picture_ms"] =
      benchmark::Counter(ms * double(photo.Height()) / kRows, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MemcpyPhoto)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BlurOnePass)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"workers", "avx2"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_BlurOnePassInCache)->ArgName("avx2")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BlendLine)->Apply(RowArgs);
BENCHMARK(BM_BlendLineEx)->Apply(RowArgs);
BENCHMARK(BM_BlendMemEx)->Apply(PixelArgs);
BENCHMARK(BM_CombineReg)->Apply(PixelArgs);

}  // namespace

BENCHMARK_MAIN();
