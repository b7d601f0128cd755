#include "raster/resample.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "platform/huge_pages.h"
#include "platform/worker_pool.h"
#include "raster/bitmap32.h"
#include "raster/blend_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Rows of eight pixels with AVX2 where the processor has it (chosen when a resampling starts).
#define BRM_RESAMPLE_AVX2 1
#define BRM_AVX2 __attribute__((target("avx2")))
#define BRM_AVX512 __attribute__((target("avx512f")))
#include <immintrin.h>
#endif
#endif

namespace brm {

// ---------------------------------------------------------------------------------------------
// Filters (single precision throughout)

float NormalizedSinc(float x) {
  if (x == 0.0f) return 1.0f;
  x *= 3.14159265358979f;
  return std::sin(x) / x;
}

float FilterBox(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float FilterTriangle(float x) {
  float t = std::fabs(x);
  return t < 1.0f ? 1.0f - t : 0.0f;
}

float FilterHermite(float x) {
  float t = std::fabs(x);
  return t < 1.0f ? (2.0f * t - 3.0f) * t * t + 1.0f : 0.0f;
}

float FilterBell(float x) {
  float t = std::fabs(x);
  if (t < 0.5f) return 0.75f - t * t;
  if (t < 1.5f) {
    t -= 1.5f;
    return 0.5f * t * t;
  }
  return 0.0f;
}

float FilterBSpline(float x) {
  float t = std::fabs(x);
  if (t < 1.0f) return 0.5f * t * t * t - t * t + 2.0f / 3.0f;
  if (t < 2.0f) {
    t = 2.0f - t;
    return t * t * t / 6.0f;
  }
  return 0.0f;
}

float FilterLanczos3(float x) {
  float t = std::fabs(x);
  return t < 3.0f ? NormalizedSinc(t) * NormalizedSinc(t / 3.0f) : 0.0f;
}

float FilterMitchell(float x) {
  float t = std::fabs(x);
  float tt = t * t;
  if (t < 1.0f) return (7.0f * t * tt - 12.0f * tt + 16.0f / 3.0f) / 6.0f;
  if (t < 2.0f) return (-7.0f / 3.0f * t * tt + 12.0f * tt - 20.0f * t + 32.0f / 3.0f) / 6.0f;
  return 0.0f;
}

const TResampleFilter ResampleFilters[7] = {{"Box", FilterBox, 0.5f},          {"Triangle", FilterTriangle, 1.0f},
                                            {"Hermite", FilterHermite, 1.0f},  {"Bell", FilterBell, 1.5f},
                                            {"B-Spline", FilterBSpline, 2.0f}, {"Lanczos3", FilterLanczos3, 3.0f},
                                            {"Mitchell", FilterMitchell, 2.0f}};

// ---------------------------------------------------------------------------------------------
// Contributors: for each destination column (or row), the source indexes and their weights.

namespace {

struct TContributors {
  std::vector<int32_t> Start;  // Start[i] .. Start[i + 1] - 1 are the entries of destination i
  std::vector<int32_t> Pixel;
  std::vector<float> Weight;
};

// Mirrors an index that falls outside the source back into it (j < 0 gives -j; j past the end
// gives 2 size - 1 - j), repeating while a wide window still falls outside.
int32_t MirrorIndex(int64_t j, int32_t size) {
  while (j < 0 || j >= size) {
    if (j < 0)
      j = -j;
    else
      j = 2 * int64_t(size) - 1 - j;
  }
  return int32_t(j);
}

// Scales the weights of the last destination's list so that they sum to 1: the sampled filter
// does not (a Box shrink by 4 catches a fifth tap on some columns, Lanczos3 loses a little), and
// a flat picture must stay flat. Weights that already sum to 1 stay exactly as they are.
void NormalizeLast(TContributors& c) {
  const size_t first = size_t(c.Start.back());
  double sum = 0;
  for (size_t k = first; k < c.Weight.size(); ++k) sum += c.Weight[k];
  if (sum == 0.0 || sum == 1.0) return;
  for (size_t k = first; k < c.Weight.size(); ++k) c.Weight[k] = float(double(c.Weight[k]) / sum);
}

// One axis of a resampling: where each destination pixel lies on the source and how far its
// filter reaches. Destination pixel 0 lies on source pixel 0 and the last on the last. A
// one-pixel source scales by the destination size; a one-pixel destination takes the filtered
// centre of the whole source.
struct TAxis {
  int32_t DstSize, SrcSize;
  TFilterProc Filter;
  float Support, Scale;
  bool Single;

  TAxis(int32_t dstSize, int32_t srcSize, TFilterProc filter, float support)
      : DstSize(dstSize), SrcSize(srcSize), Filter(filter), Support(support), Single(dstSize == 1 && srcSize > 1) {
    if (srcSize == 1)
      Scale = float(dstSize) / float(srcSize);
    else if (Single)
      Scale = 1.0f / float(srcSize);
    else
      Scale = float(dstSize - 1) / float(srcSize - 1);
  }
  // About the taps of one destination pixel's list.
  int64_t TapsEach() const { return 2 * int64_t(std::ceil(Support * std::max(1.0f, 1.0f / Scale))) + 2; }
  // Where destination pixel i lies on the source, and the source indexes [lo, hi] its filter may
  // reach before mirroring.
  float Center(int32_t i) const { return Single ? float(SrcSize - 1) / 2.0f : float(i) / Scale; }
  float Width() const { return Scale >= 1.0f ? Support : Support / Scale; }
  std::pair<int64_t, int64_t> Window(float center) const {
    return {int64_t(std::floor(center - Width())), int64_t(std::ceil(center + Width()))};
  }
  // The source indexes from the first to the last of pixel i's list span at most this many:
  // mirroring at the edges and leaving out taps of weight 0 only narrow the window.
  int64_t Span(int32_t i) const {
    const auto [lo, hi] = Window(Center(i));
    return std::min<int64_t>(hi - lo + 1, SrcSize);
  }
};

// Appends the lists of destination pixels [first, last) to c: each list depends on its index
// alone, so lists made in pieces and joined in order are those of one loop.
void AppendContributors(TContributors& c, const TAxis& a, int32_t first, int32_t last) {
  for (int32_t i = first; i < last; ++i) {
    c.Start.push_back(int32_t(c.Pixel.size()));
    const float center = a.Center(i);
    const auto [lo, hi] = a.Window(center);
    if (a.Scale >= 1.0f) {
      for (int64_t j = lo; j <= hi; ++j) {
        float w = a.Filter(center - float(j));
        if (w == 0.0f) continue;
        c.Pixel.push_back(MirrorIndex(j, a.SrcSize));
        c.Weight.push_back(w);
      }
    } else {
      float fscale = 1.0f / a.Scale;
      for (int64_t j = lo; j <= hi; ++j) {
        float w = a.Filter((center - float(j)) / fscale) / fscale;
        if (w == 0.0f) continue;
        c.Pixel.push_back(MirrorIndex(j, a.SrcSize));
        c.Weight.push_back(w);
      }
    }
    NormalizeLast(c);
  }
}

// The lists of one axis. A large shrink gives every destination pixel a long list (some 25 taps
// a pixel for a Lanczos3 shrink by 4, each weight two sines), a third of a millisecond for 1,000
// columns on one thread before the passes can start; so the lists are made in chunks of about a
// thousand taps on the worker pool, a chunk a piece (the pool's threads often join late, woken
// from their sleep, and then take the chunks left), and joined in order.
TContributors BuildContributors(const TAxis& a) {
  constexpr int64_t kChunkTaps = 1024;
  struct TChunk {
    int32_t First, Last;
    TContributors Lists;
  };
  std::vector<TChunk> chunks;
  const int32_t size = int32_t(std::clamp<int64_t>(kChunkTaps / a.TapsEach(), 1, std::max(a.DstSize, 1)));
  for (int32_t i = 0; i < a.DstSize; i += size) chunks.push_back({i, std::min(a.DstSize, i + size), {}});
  ParallelFor(int64_t(chunks.size()), 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      TChunk& c = chunks[size_t(k)];
      const size_t taps = size_t(c.Last - c.First) * size_t(a.TapsEach());
      c.Lists.Start.reserve(size_t(c.Last - c.First));
      c.Lists.Pixel.reserve(taps);
      c.Lists.Weight.reserve(taps);
      AppendContributors(c.Lists, a, c.First, c.Last);
    }
  });
  size_t pixels = 0;
  for (const TChunk& c : chunks) pixels += c.Lists.Pixel.size();
  TContributors out;
  out.Start.reserve(size_t(a.DstSize) + 1);
  out.Pixel.reserve(pixels);
  out.Weight.reserve(pixels);
  for (const TChunk& c : chunks) {
    const int32_t base = int32_t(out.Pixel.size());
    for (const int32_t start : c.Lists.Start) out.Start.push_back(base + start);
    out.Pixel.insert(out.Pixel.end(), c.Lists.Pixel.begin(), c.Lists.Pixel.end());
    out.Weight.insert(out.Weight.end(), c.Lists.Weight.begin(), c.Lists.Weight.end());
  }
  out.Start.push_back(int32_t(out.Pixel.size()));
  return out;
}

// Work memory: 64-byte aligned floats, not cleared.
struct TFreeMemory {
  void operator()(void* p) const { std::free(p); }
};
using TFloats = std::unique_ptr<float[], TFreeMemory>;

TFloats AllocateFloats(size_t count) {
  void* p = AllocateLarge(std::max<size_t>(count, 1) * sizeof(float));
  if (!p) throw std::bad_alloc();
  return TFloats(static_cast<float*>(p));
}

// The horizontal pass sums destination columns kBlock at a time where it can.
constexpr int32_t kBlock = 8;

// kBlock neighbouring destination columns whose contributors are distinct source columns in
// increasing order. Each column weighs Taps consecutive source columns from its Base, with weight
// 0 on the columns between and around its own contributors: 0 x a pixel added to a sum leaves it
// as it is, so every sum is that of the column's list, term by term in the same order, and the
// loop over the taps needs no index table. Taps 0: the columns are summed from their lists.
struct TColumnBlock {
  int32_t Base[kBlock] = {};
  int32_t Taps = 0;
  size_t Weights = 0;  // offset of the block's weights in TColumnPlan::Weights, kBlock a tap
};

struct TColumnPlan {
  TContributors Lists;
  std::vector<TColumnBlock> Blocks;  // block g: destination columns kBlock g .. kBlock g + kBlock - 1
  TFloats Weights;
};

TColumnPlan PlanColumns(TContributors lists, int32_t writeWidth, int32_t srcWidth) {
  TColumnPlan plan;
  plan.Lists = std::move(lists);
  const TContributors& c = plan.Lists;
  plan.Blocks.resize(size_t(writeWidth / kBlock));
  size_t total = 0;
  for (size_t g = 0; g < plan.Blocks.size(); ++g) {
    int32_t first[kBlock], taps = 0;
    bool increasing = true;
    for (int32_t d = 0; d < kBlock && increasing; ++d) {
      const size_t i = g * kBlock + size_t(d);
      const int32_t s = c.Start[i], e = c.Start[i + 1];
      increasing = s < e;
      for (int32_t k = s + 1; k < e && increasing; ++k) increasing = c.Pixel[size_t(k)] > c.Pixel[size_t(k) - 1];
      if (!increasing) break;
      first[d] = c.Pixel[size_t(s)];
      taps = std::max(taps, c.Pixel[size_t(e) - 1] - first[d] + 1);
    }
    if (!increasing || taps > srcWidth) continue;
    TColumnBlock& b = plan.Blocks[g];
    b.Taps = taps;
    for (int32_t d = 0; d < kBlock; ++d) b.Base[d] = std::min(first[d], srcWidth - taps);
    b.Weights = total;
    total += size_t(taps) * kBlock;
  }
  plan.Weights = AllocateFloats(total);
  std::fill_n(plan.Weights.get(), total, 0.0f);
  for (size_t g = 0; g < plan.Blocks.size(); ++g) {
    const TColumnBlock& b = plan.Blocks[g];
    if (!b.Taps) continue;
    for (int32_t d = 0; d < kBlock; ++d) {
      const size_t i = g * kBlock + size_t(d);
      for (int32_t k = c.Start[i]; k < c.Start[i + 1]; ++k)
        plan.Weights[b.Weights + size_t(c.Pixel[size_t(k)] - b.Base[d]) * kBlock + size_t(d)] = c.Weight[size_t(k)];
    }
  }
  return plan;
}

// The source columns the destination columns [x0, x1) read: first and last.
std::pair<int32_t, int32_t> SourceSpan(const TColumnPlan& plan, int32_t x0, int32_t x1) {
  int32_t lo = INT32_MAX, hi = -1;
  for (int32_t i = x0; i < x1; ++i) {
    const size_t g = size_t(i / kBlock);
    if (g < plan.Blocks.size() && plan.Blocks[g].Taps) {
      const TColumnBlock& b = plan.Blocks[g];
      lo = std::min(lo, b.Base[i % kBlock]);
      hi = std::max(hi, b.Base[i % kBlock] + b.Taps - 1);
      continue;
    }
    for (int32_t k = plan.Lists.Start[size_t(i)]; k < plan.Lists.Start[size_t(i) + 1]; ++k) {
      lo = std::min(lo, plan.Lists.Pixel[size_t(k)]);
      hi = std::max(hi, plan.Lists.Pixel[size_t(k)]);
    }
  }
  if (hi < lo) return {0, 0};
  return {lo, hi};
}

// The row routines of one instruction set. The horizontal pass works on Rows source rows at once:
// ToFloats lays columns x0 .. x0 + count - 1 of the rows out as floats, column by column, each
// column's Rows pixels side by side (four floats a pixel); Horizontal sums the destination
// columns [x0, x1) of the plan from that and writes each row's sums, rounded and clamped to byte
// values, to out[row] (column x0 first). Vertical sums one destination row from rows of those.
struct TRowRoutines {
  int32_t Rows;
  void (*ToFloats)(const TColor32* const* rows, int32_t x0, int32_t count, float* out);
  void (*Horizontal)(const float* columns, int32_t firstColumn, const TColumnPlan& plan, int32_t x0, int32_t x1,
                     float* const* out);
  void (*Vertical)(const float* const* rows, const float* weights, int32_t taps, int32_t width, uint32_t alphaBits,
                   TColor32* out);
};

// The horizontal pass of the destination columns [x0, x1) with the sums of one instruction set:
// Sums::Block sums block g's columns, Sums::Column column i from its list, each writing every
// row's sums at `at` floats into that row of `out`.
template <typename Sums>
void HorizontalPass(const float* columns, int32_t firstColumn, const TColumnPlan& plan, int32_t x0, int32_t x1,
                    float* const* out) {
  for (int32_t i = x0; i < x1;) {
    const size_t g = size_t(i / kBlock), at = 4 * size_t(i - x0);
    if (i % kBlock == 0 && g < plan.Blocks.size() && plan.Blocks[g].Taps) {
      Sums::Block(columns, firstColumn, plan, g, out, at);
      i += kBlock;
    } else {
      Sums::Column(columns, firstColumn, plan, i, out, at);
      ++i;
    }
  }
}

// A channel sum to a byte: above 255 gives 255, below 0 gives 0, else the nearest integer with
// halves to the even neighbour.
[[maybe_unused]] inline float ClampRound(float v) {
  if (v > 255.0f) return 255.0f;
  if (v < 0.0f) return 0.0f;
  return std::nearbyint(v);
}

#if defined(__SSE2__)

// ClampRound on four lanes: the conversion rounds halves to even in the default rounding mode;
// rounding first and clamping after gives the same byte values.
inline __m128 RoundToByteValues(__m128 v) {
  return _mm_min_ps(_mm_max_ps(_mm_cvtepi32_ps(_mm_cvtps_epi32(v)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
}

// Four floats (blue, green, red, alpha lanes) to a pixel; the conversion rounds halves to even in
// the default rounding mode and the packs saturate to 0..255, which is the clamp above.
inline uint32_t PackPixel(__m128 v, uint32_t alphaBits) {
  __m128i i = _mm_cvtps_epi32(v);
  i = _mm_packs_epi32(i, i);
  i = _mm_packus_epi16(i, i);
  return (uint32_t(_mm_cvtsi128_si32(i)) & 0x00FFFFFFu) | alphaBits;
}

void RowToFloats(const TColor32* src, int32_t width, float* out) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
    _mm_storeu_ps(out + 4 * x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
    _mm_storeu_ps(out + 4 * x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
    _mm_storeu_ps(out + 4 * x + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
    _mm_storeu_ps(out + 4 * x + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
  }
  for (; x < width; ++x) {
    __m128i p = _mm_cvtsi32_si128(int32_t(src[x]));
    p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero);
    _mm_storeu_ps(out + 4 * x, _mm_cvtepi32_ps(p));
  }
}

void ToFloatsSSE2(const TColor32* const* rows, int32_t x0, int32_t count, float* out) {
  RowToFloats(rows[0] + x0, count, out);
}

// One row: a destination column is one vector of four channels; the columns of a block are summed
// side by side so that their sums (each in its own order) do not wait on one another.
struct TSumsSSE2 {
  static void Block(const float* columns, int32_t firstColumn, const TColumnPlan& plan, size_t g, float* const* out,
                    size_t at) {
    const TColumnBlock& b = plan.Blocks[g];
    const float* w = plan.Weights.get() + b.Weights;
    const float* p[kBlock];
    __m128 a[kBlock];
    for (int32_t d = 0; d < kBlock; ++d) {
      p[d] = columns + 4 * size_t(b.Base[d] - firstColumn);
      a[d] = _mm_setzero_ps();
    }
    for (int32_t k = 0; k < b.Taps; ++k, w += kBlock)
      for (int32_t d = 0; d < kBlock; ++d)
        a[d] = _mm_add_ps(a[d], _mm_mul_ps(_mm_set1_ps(w[d]), _mm_loadu_ps(p[d] + 4 * k)));
    for (int32_t d = 0; d < kBlock; ++d) _mm_storeu_ps(out[0] + at + 4 * size_t(d), RoundToByteValues(a[d]));
  }
  static void Column(const float* columns, int32_t firstColumn, const TColumnPlan& plan, int32_t i, float* const* out,
                     size_t at) {
    const TContributors& c = plan.Lists;
    __m128 acc = _mm_setzero_ps();
    for (int32_t k = c.Start[size_t(i)]; k < c.Start[size_t(i) + 1]; ++k)
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(c.Weight[size_t(k)]),
                                       _mm_loadu_ps(columns + 4 * size_t(c.Pixel[size_t(k)] - firstColumn))));
    _mm_storeu_ps(out[0] + at, RoundToByteValues(acc));
  }
};

inline __m128 LoadOne(const float* row, int32_t x) { return _mm_loadu_ps(row + 4 * x); }

// One destination row of the vertical pass: each pixel sums weight x pixel over the rows in
// contributor order, starting from 0 like the plain sum.
void VerticalSSE2(const float* const* rows, const float* weights, int32_t taps, int32_t width, uint32_t alphaBits,
                  TColor32* out) {
  const __m128i alpha = _mm_set1_epi32(int32_t(alphaBits));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (int32_t k = 0; k < taps; ++k) {
      const __m128 w = _mm_set1_ps(weights[k]);
      for (int i = 0; i < 4; ++i) acc[i] = _mm_add_ps(acc[i], _mm_mul_ps(w, LoadOne(rows[k], x + i)));
    }
    __m128i lo = _mm_packs_epi32(_mm_cvtps_epi32(acc[0]), _mm_cvtps_epi32(acc[1]));
    __m128i hi = _mm_packs_epi32(_mm_cvtps_epi32(acc[2]), _mm_cvtps_epi32(acc[3]));
    __m128i pixels = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colour), alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
  }
  for (; x < width; ++x) {
    __m128 acc = _mm_setzero_ps();
    for (int32_t k = 0; k < taps; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weights[k]), LoadOne(rows[k], x)));
    out[x] = PackPixel(acc, alphaBits);
  }
}

constexpr TRowRoutines kRowsSSE2 = {1, ToFloatsSSE2, HorizontalPass<TSumsSSE2>, VerticalSSE2};

#if defined(BRM_RESAMPLE_AVX2)

BRM_AVX2 inline __m256 RoundToByteValues(__m256 v) {
  return _mm256_min_ps(_mm256_max_ps(_mm256_cvtepi32_ps(_mm256_cvtps_epi32(v)), _mm256_setzero_ps()),
                       _mm256_set1_ps(255.0f));
}

// Two rows, column by column: each column's two pixels side by side, eight floats.
BRM_AVX2 void ToFloatsAVX2(const TColor32* const* rows, int32_t x0, int32_t count, float* out) {
  const TColor32* a = rows[0] + x0;
  const TColor32* b = rows[1] + x0;
  int32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i lo = _mm_unpacklo_epi32(pa, pb), hi = _mm_unpackhi_epi32(pa, pb);
    float* o = out + 8 * size_t(x);
    _mm256_storeu_ps(o, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(lo)));
    _mm256_storeu_ps(o + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(lo, lo))));
    _mm256_storeu_ps(o + 16, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(hi)));
    _mm256_storeu_ps(o + 24, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(hi, hi))));
  }
  for (; x < count; ++x) {
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(a[x])), _mm_cvtsi32_si128(int32_t(b[x])));
    _mm256_storeu_ps(out + 8 * size_t(x), _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(pair)));
  }
}

BRM_AVX2 inline void StoreTwoRows(__m256 sums, float* const* out, size_t at) {
  const __m256 v = RoundToByteValues(sums);
  _mm_storeu_ps(out[0] + at, _mm256_castps256_ps128(v));
  _mm_storeu_ps(out[1] + at, _mm256_extractf128_ps(v, 1));
}

// Two rows at once: a vector holds one destination column of both rows, so each tap is one
// load of the two source pixels and one weight for both; every lane does the SSE2 routine's
// multiplications and additions in the same order.
struct TSumsAVX2 {
  static BRM_AVX2 void Block(const float* columns, int32_t firstColumn, const TColumnPlan& plan, size_t g,
                             float* const* out, size_t at) {
    const TColumnBlock& b = plan.Blocks[g];
    const float* w = plan.Weights.get() + b.Weights;
    const float* p[kBlock];
    __m256 a[kBlock];
    for (int32_t d = 0; d < kBlock; ++d) {
      p[d] = columns + 8 * size_t(b.Base[d] - firstColumn);
      a[d] = _mm256_setzero_ps();
    }
    for (int32_t k = 0; k < b.Taps; ++k, w += kBlock)
      for (int32_t d = 0; d < kBlock; ++d)
        a[d] = _mm256_add_ps(a[d], _mm256_mul_ps(_mm256_broadcast_ss(w + d), _mm256_loadu_ps(p[d] + 8 * k)));
    for (int32_t d = 0; d < kBlock; ++d) StoreTwoRows(a[d], out, at + 4 * size_t(d));
  }
  static BRM_AVX2 void Column(const float* columns, int32_t firstColumn, const TColumnPlan& plan, int32_t i,
                              float* const* out, size_t at) {
    const TContributors& c = plan.Lists;
    __m256 acc = _mm256_setzero_ps();
    for (int32_t k = c.Start[size_t(i)]; k < c.Start[size_t(i) + 1]; ++k)
      acc = _mm256_add_ps(acc, _mm256_mul_ps(_mm256_broadcast_ss(&c.Weight[size_t(k)]),
                                             _mm256_loadu_ps(columns + 8 * size_t(c.Pixel[size_t(k)] - firstColumn))));
    StoreTwoRows(acc, out, at);
  }
};

// VerticalSSE2 eight pixels a step: every lane does the SSE2 row's multiplications and additions
// in the same order, and the conversion and packs round and saturate the same way, so the
// bytes are the same.
BRM_AVX2 void VerticalAVX2(const float* const* rows, const float* weights, int32_t taps, int32_t width,
                           uint32_t alphaBits, TColor32* out) {
  const __m256i alpha = _mm256_set1_epi32(int32_t(alphaBits));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  // The packs below leave the pixels in the order 0 2 4 6 1 3 5 7.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int32_t k = 0; k < taps; ++k) {
      const __m256 w = _mm256_set1_ps(weights[k]);
      for (int i = 0; i < 4; ++i)
        acc[i] = _mm256_add_ps(acc[i], _mm256_mul_ps(w, _mm256_loadu_ps(rows[k] + 4 * (x + 2 * i))));
    }
    const __m256i lo = _mm256_packs_epi32(_mm256_cvtps_epi32(acc[0]), _mm256_cvtps_epi32(acc[1]));
    const __m256i hi = _mm256_packs_epi32(_mm256_cvtps_epi32(acc[2]), _mm256_cvtps_epi32(acc[3]));
    __m256i pixels = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
    pixels = _mm256_or_si256(_mm256_and_si256(pixels, colour), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
  }
  for (; x < width; ++x) {
    __m128 acc = _mm_setzero_ps();
    for (int32_t k = 0; k < taps; ++k) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weights[k]), LoadOne(rows[k], x)));
    out[x] = PackPixel(acc, alphaBits);
  }
}

constexpr TRowRoutines kRowsAVX2 = {2, ToFloatsAVX2, HorizontalPass<TSumsAVX2>, VerticalAVX2};

// The compiler's AVX-512 conversions start from a deliberately undefined vector, which some
// compilers report as uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

bool ProcessorHasAVX512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

BRM_AVX512 inline __m512 RoundToByteValues(__m512 v) {
  return _mm512_min_ps(_mm512_max_ps(_mm512_cvtepi32_ps(_mm512_cvtps_epi32(v)), _mm512_setzero_ps()),
                       _mm512_set1_ps(255.0f));
}

// Four rows, column by column: each column's four pixels side by side, sixteen floats.
BRM_AVX512 void ToFloatsAVX512(const TColor32* const* rows, int32_t x0, int32_t count, float* out) {
  const TColor32* a = rows[0] + x0;
  const TColor32* b = rows[1] + x0;
  const TColor32* c = rows[2] + x0;
  const TColor32* d = rows[3] + x0;
  int32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i pc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
    const __m128i pd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i ab0 = _mm_unpacklo_epi32(pa, pb), cd0 = _mm_unpacklo_epi32(pc, pd);
    const __m128i ab1 = _mm_unpackhi_epi32(pa, pb), cd1 = _mm_unpackhi_epi32(pc, pd);
    float* o = out + 16 * size_t(x);
    _mm512_storeu_ps(o, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpacklo_epi64(ab0, cd0))));
    _mm512_storeu_ps(o + 16, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpackhi_epi64(ab0, cd0))));
    _mm512_storeu_ps(o + 32, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpacklo_epi64(ab1, cd1))));
    _mm512_storeu_ps(o + 48, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_unpackhi_epi64(ab1, cd1))));
  }
  for (; x < count; ++x) {
    const __m128i column = _mm_setr_epi32(int32_t(a[x]), int32_t(b[x]), int32_t(c[x]), int32_t(d[x]));
    _mm512_storeu_ps(out + 16 * size_t(x), _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(column)));
  }
}

BRM_AVX512 inline void StoreFourRows(__m512 sums, float* const* out, size_t at) {
  const __m512 v = RoundToByteValues(sums);
  _mm_storeu_ps(out[0] + at, _mm512_castps512_ps128(v));
  _mm_storeu_ps(out[1] + at, _mm512_extractf32x4_ps(v, 1));
  _mm_storeu_ps(out[2] + at, _mm512_extractf32x4_ps(v, 2));
  _mm_storeu_ps(out[3] + at, _mm512_extractf32x4_ps(v, 3));
}

// TSumsAVX2 with four rows in a vector.
struct TSumsAVX512 {
  static BRM_AVX512 void Block(const float* columns, int32_t firstColumn, const TColumnPlan& plan, size_t g,
                               float* const* out, size_t at) {
    const TColumnBlock& b = plan.Blocks[g];
    const float* w = plan.Weights.get() + b.Weights;
    const float* p[kBlock];
    __m512 a[kBlock];
    for (int32_t d = 0; d < kBlock; ++d) {
      p[d] = columns + 16 * size_t(b.Base[d] - firstColumn);
      a[d] = _mm512_setzero_ps();
    }
    for (int32_t k = 0; k < b.Taps; ++k, w += kBlock)
      for (int32_t d = 0; d < kBlock; ++d)
        a[d] = _mm512_add_ps(a[d], _mm512_mul_ps(_mm512_set1_ps(w[d]), _mm512_loadu_ps(p[d] + 16 * k)));
    for (int32_t d = 0; d < kBlock; ++d) StoreFourRows(a[d], out, at + 4 * size_t(d));
  }
  static BRM_AVX512 void Column(const float* columns, int32_t firstColumn, const TColumnPlan& plan, int32_t i,
                                float* const* out, size_t at) {
    const TContributors& c = plan.Lists;
    __m512 acc = _mm512_setzero_ps();
    for (int32_t k = c.Start[size_t(i)]; k < c.Start[size_t(i) + 1]; ++k)
      acc = _mm512_add_ps(acc, _mm512_mul_ps(_mm512_set1_ps(c.Weight[size_t(k)]),
                                             _mm512_loadu_ps(columns + 16 * size_t(c.Pixel[size_t(k)] - firstColumn))));
    StoreFourRows(acc, out, at);
  }
};

constexpr TRowRoutines kRowsAVX512 = {4, ToFloatsAVX512, HorizontalPass<TSumsAVX512>, VerticalAVX2};

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

#else

void ToFloatsPlain(const TColor32* const* rows, int32_t x0, int32_t count, float* out) {
  for (int32_t x = 0; x < count; ++x)
    for (int ch = 0; ch < 4; ++ch) out[4 * x + ch] = float((rows[0][x0 + x] >> (8 * ch)) & 0xFF);
}

struct TSumsPlain {
  // Sums `taps` columns of `columns`: the k-th is pixel[k] - column (k when pixel is null), weighed
  // by weights[k x step]; the sums, rounded and clamped, go to out.
  static void Sum(const float* columns, int32_t column, const int32_t* pixel, const float* weights, size_t step,
                  int32_t taps, float* out) {
    float acc[3] = {0, 0, 0};
    for (int32_t k = 0; k < taps; ++k) {
      const float* p = columns + 4 * size_t(pixel ? pixel[k] - column : k);
      for (int ch = 0; ch < 3; ++ch) acc[ch] += weights[size_t(k) * step] * p[ch];
    }
    for (int ch = 0; ch < 3; ++ch) out[ch] = ClampRound(acc[ch]);
    out[3] = 0.0f;
  }
  static void Block(const float* columns, int32_t firstColumn, const TColumnPlan& plan, size_t g, float* const* out,
                    size_t at) {
    const TColumnBlock& b = plan.Blocks[g];
    for (int32_t d = 0; d < kBlock; ++d)
      Sum(columns + 4 * size_t(b.Base[d] - firstColumn), 0, nullptr, plan.Weights.get() + b.Weights + size_t(d), kBlock,
          b.Taps, out[0] + at + 4 * size_t(d));
  }
  static void Column(const float* columns, int32_t firstColumn, const TColumnPlan& plan, int32_t i, float* const* out,
                     size_t at) {
    const TContributors& c = plan.Lists;
    const int32_t first = c.Start[size_t(i)];
    Sum(columns, firstColumn, c.Pixel.data() + first, c.Weight.data() + first, 1, c.Start[size_t(i) + 1] - first,
        out[0] + at);
  }
};

void VerticalPlain(const float* const* rows, const float* weights, int32_t taps, int32_t width, uint32_t alphaBits,
                   TColor32* out) {
  for (int32_t x = 0; x < width; ++x) {
    float acc[3] = {0, 0, 0};
    for (int32_t k = 0; k < taps; ++k)
      for (int ch = 0; ch < 3; ++ch) acc[ch] += weights[k] * rows[k][4 * x + ch];
    out[x] = uint32_t(ClampRound(acc[0])) | uint32_t(ClampRound(acc[1])) << 8 | uint32_t(ClampRound(acc[2])) << 16 |
             alphaBits;
  }
}

constexpr TRowRoutines kRowsPlain = {1, ToFloatsPlain, HorizontalPass<TSumsPlain>, VerticalPlain};

#endif

TResampleRows gRowChoice = TResampleRows::Widest;

const TRowRoutines& ChosenRows() {
#if defined(__SSE2__)
#if defined(BRM_RESAMPLE_AVX2)
  static const bool avx2 = blendset::ProcessorHasAVX2(), avx512 = avx2 && ProcessorHasAVX512();
  if (avx512 && gRowChoice == TResampleRows::Widest) return kRowsAVX512;
  if (avx2 && gRowChoice != TResampleRows::SSE2) return kRowsAVX2;
#endif
  return kRowsSSE2;
#else
  return kRowsPlain;
#endif
}

// Work memory of the passes that a thread keeps from one call to the next: a band's ring and
// column rows are written afresh by every call, and memory fresh from the system costs a page
// fault per 4 KB page at its first write, which on the pool's threads took longer than the
// band's sums. Slots above kKeptBytes are given back after each piece.
constexpr size_t kKeptBytes = size_t(1) << 20;

class TWorkFloats {
 public:
  float* Get(size_t count) {
    if (count > capacity_) {
      memory_ = AllocateFloats(count);
      capacity_ = count;
    }
    return memory_.get();
  }
  // True when the memory was given back.
  bool Trim() {
    if (capacity_ * sizeof(float) <= kKeptBytes) return false;
    memory_.reset();
    capacity_ = 0;
    return true;
  }

 private:
  TFloats memory_;
  size_t capacity_ = 0;
};

// What a thread keeps between its pieces: the work memory, and which resampling (its call
// number) and tile of columns the ring's rows belong to. A piece of the same call and tile uses
// the rows the ring holds, which the thread's piece before made: the ring goes on from one piece
// to the next instead of making the rows above the piece again.
struct TThreadWork {
  TWorkFloats Ring, Spare, Columns;
  TContributors Down;         // the lists of the piece's destination rows
  std::vector<int32_t> Tags;  // Tags[r mod capacity] = r while the ring holds source row r
  uint64_t Call = 0;
  size_t Tile = 0;
};

// Numbers the resamplings, so that a thread tells its ring's rows from another call's.
std::atomic<uint64_t> gCalls{0};

// The rows of the horizontal pass that the vertical pass needs, for one tile of destination
// columns, kept in a ring: source row r lives in slot r mod capacity. The capacity covers the span
// of every destination row's source rows and the rows a group of the horizontal pass makes past
// them, so no row pushes out one the current destination row reads; rows made ahead stay until the
// destination rows have passed them. Rows are four floats a pixel holding byte values (the rounded sums of the
// horizontal pass), so the vertical pass reads them without converting.
class TRowRing {
 public:
  TRowRing(int32_t capacity, int32_t floatsPerRow, TWorkFloats& memory, std::vector<int32_t>& tags)
      : capacity_(capacity),
        floatsPerRow_(size_t(floatsPerRow)),
        tags_(tags),
        rows_(memory.Get(size_t(capacity) * size_t(floatsPerRow))) {}
  float* Slot(int32_t r) { return rows_ + size_t(r % capacity_) * floatsPerRow_; }
  bool Has(int32_t r) const { return tags_[size_t(r % capacity_)] == r; }
  void Keep(int32_t r) { tags_[size_t(r % capacity_)] = r; }
  void Clear() { tags_.assign(size_t(capacity_), -1); }

 private:
  int32_t capacity_;
  size_t floatsPerRow_;
  std::vector<int32_t>& tags_;
  float* rows_;
};

// The ring of one tile stays within this many bytes, so that it keeps to the processor's second
// level cache (1 MB a core here) beside the source columns and the weights.
constexpr size_t kRingBytes = size_t(512) << 10;

// Tiles of destination columns: one where the ring holds the whole width, else tiles of about
// equal width, each a whole number of blocks wide (every source row is read once per tile), with
// the source columns each tile reads.
struct TTiles {
  int32_t Width = 0;
  std::vector<std::pair<int32_t, int32_t>> Spans;
  size_t WidestSpan = 1;

  TTiles(const TColumnPlan& across, int32_t writeWidth, int32_t capacity) {
    const size_t fits = std::max<size_t>(kRingBytes / (size_t(capacity) * 16), 2 * kBlock);
    Width = writeWidth;
    if (size_t(writeWidth) > fits) {
      const size_t tiles = (size_t(writeWidth) + fits - 1) / fits;
      Width = int32_t(((size_t(writeWidth) + tiles - 1) / tiles + kBlock - 1) / kBlock * kBlock);
    }
    for (int32_t x0 = 0; x0 < writeWidth; x0 += Width) {
      Spans.push_back(SourceSpan(across, x0, std::min(writeWidth, x0 + Width)));
      WidestSpan = std::max(WidestSpan, size_t(Spans.back().second - Spans.back().first + 1));
    }
  }
};

// Destination rows [y0, y1) of both passes over one tile of columns. The rows of the
// horizontal pass depend on nothing but their index, so a piece gives the same bytes whether it
// makes them or finds them in its thread's ring from an earlier piece of the same call.
void RunPasses(const TPixelView& dst, int32_t writeWidth, const TTiles& tiles, size_t tile, int32_t y0, int32_t y1,
               const TConstPixelView& src, const TColumnPlan& across, const TAxis& downAxis, int32_t capacity,
               uint32_t alphaBits, const TRowRoutines& routines, uint64_t call) {
  const int32_t groupRows = routines.Rows;
  const size_t floatsPerRow = 4 * size_t(std::min(tiles.Width, writeWidth));
  thread_local TThreadWork work;
  struct TTrim {
    TThreadWork& Work;
    ~TTrim() {
      const bool ring = Work.Ring.Trim();
      Work.Spare.Trim(), Work.Columns.Trim();
      if (ring) Work.Call = 0;
    }
  } trim{work};
  TRowRing ring(capacity, int32_t(floatsPerRow), work.Ring, work.Tags);
  if (work.Call != call || work.Tile != tile || work.Tags.size() != size_t(capacity)) {
    ring.Clear();
    work.Call = call;
    work.Tile = tile;
  }
  // The rows' lists are made here rather than before the passes: each depends on its row alone,
  // and made on the worker pool with the passes they hold up no worker.
  TContributors& down = work.Down;
  down.Start.clear(), down.Pixel.clear(), down.Weight.clear();
  AppendContributors(down, downAxis, y0, y1);
  down.Start.push_back(int32_t(down.Pixel.size()));
  float* const spare = work.Spare.Get(floatsPerRow);  // the sums of rows a group holds beyond the last one needed
  float* const columns = work.Columns.Get(tiles.WidestSpan * 4 * size_t(groupRows));
  std::vector<const float*> rows;
  const int32_t x0 = int32_t(tile) * tiles.Width, x1 = std::min(writeWidth, x0 + tiles.Width);
  const auto [s0, s1] = tiles.Spans[tile];
  for (int32_t y = y0; y < y1; ++y) {
    const int32_t first = down.Start[size_t(y - y0)], end = down.Start[size_t(y - y0) + 1];
    if (first < end) {
      auto [lo, hi] = std::minmax_element(down.Pixel.begin() + first, down.Pixel.begin() + end);
      // The missing rows from the first to the last this destination row reads, a group at a time;
      // a group goes on past the last with the next rows (the ring has room for them).
      const int32_t ahead = std::min(*lo + capacity - 1, src.Height - 1);
      for (int32_t r = *lo; r <= *hi;) {
        if (ring.Has(r)) {
          ++r;
          continue;
        }
        const TColor32* in[4];
        float* out[4];
        int32_t n = 0;
        for (; n < groupRows && r + n <= ahead && !ring.Has(r + n); ++n) {
          in[n] = src.Bits + size_t(r + n) * size_t(src.Stride);
          out[n] = ring.Slot(r + n);
        }
        for (int32_t m = n; m < groupRows; ++m) {
          in[m] = in[n - 1];
          out[m] = spare;
        }
        routines.ToFloats(in, s0, s1 - s0 + 1, columns);
        routines.Horizontal(columns, s0, across, x0, x1, out);
        for (int32_t m = 0; m < n; ++m) ring.Keep(r + m);
        r += n;
      }
    }
    rows.clear();
    for (int32_t k = first; k < end; ++k) rows.push_back(ring.Slot(down.Pixel[size_t(k)]));
    routines.Vertical(rows.data(), down.Weight.data() + first, end - first, x1 - x0, alphaBits,
                      dst.Bits + size_t(y) * size_t(dst.Stride) + size_t(x0));
  }
}

}  // namespace

void SetResampleRows(TResampleRows rows) { gRowChoice = rows; }

void StretchPixels(const TPixelView& dst, int32_t dstWidth, int32_t dstHeight, const TConstPixelView& src,
                   int32_t srcWidth, int32_t srcHeight, TFilterProc filter, float support, uint8_t alpha,
                   const std::function<void()>& pump) {
  if (srcWidth < 1 || srcHeight < 1 || srcWidth > src.Width || srcHeight > src.Height || !src.Bits)
    throw Exception("Source bitmap too small");
  if (dstWidth < 1 || dstHeight < 1) return;
  int32_t writeWidth = std::min(dstWidth, dst.Width);
  int32_t writeHeight = std::min(dstHeight, dst.Height);
  if (writeWidth <= 0 || writeHeight <= 0 || !dst.Bits) return;

  const TAxis downAxis(dstHeight, srcHeight, filter, support);
  const TColumnPlan across =
      PlanColumns(BuildContributors(TAxis(dstWidth, srcWidth, filter, support)), writeWidth, srcWidth);
  // The ring holds the most source rows one destination row reads, from its first to its last
  // (taken from the rows' windows: their lists are made with the passes).
  int32_t capacity = 1;
  for (int32_t y = 0; y < writeHeight; ++y) capacity = int32_t(std::max<int64_t>(capacity, downAxis.Span(y)));
  const TRowRoutines& routines = ChosenRows();
  capacity = std::min(capacity + routines.Rows - 1, srcHeight);
  const TConstPixelView from{src.Bits, srcWidth, srcHeight, src.Stride};
  const TTiles tiles(across, writeWidth, capacity);
  const uint64_t call = gCalls.fetch_add(1, std::memory_order_relaxed) + 1;
  // The destination is often fresh memory, and under huge pages the rows of several workers
  // share a 2 MB page of it: the first to write the page has the system clear it (150 to 300
  // microseconds) while the others writing into it wait. So each thread first makes one 2 MB
  // block of the destination resident (blocks taken in turn; the contents stay as they are), and
  // the threads without one make their first source rows meanwhile, which come before their
  // first destination row. Small pages are cleared one by one as each worker first writes its
  // own rows, in parallel: making them resident ahead would only put that work on fewer threads.
  const uintptr_t dstFirst = reinterpret_cast<uintptr_t>(dst.Bits);
  const uintptr_t dstEnd =
      reinterpret_cast<uintptr_t>(dst.Bits + size_t(writeHeight - 1) * size_t(dst.Stride) + size_t(writeWidth));
  const uintptr_t firstBlock = dstFirst & ~uintptr_t(kHugePageSize - 1);
  const int32_t blocks = !LargeBuffersUseHugePages() || dstEnd - dstFirst < kHugePageSize
                             ? 0
                             : int32_t((dstEnd - firstBlock + kHugePageSize - 1) / kHugePageSize);
  std::atomic<int32_t> nextBlock{0};
  // Once a call per thread: the next block not yet taken.
  auto takeBlockOnce = [&] {
    thread_local uint64_t tResidentCall = 0;
    if (tResidentCall == call) return;
    tResidentCall = call;
    const int32_t b = blocks ? nextBlock.fetch_add(1, std::memory_order_relaxed) : 0;
    if (b >= blocks) return;
    const uintptr_t from = std::max(dstFirst, firstBlock + uintptr_t(b) * kHugePageSize);
    const uintptr_t to = std::min(dstEnd, firstBlock + uintptr_t(b + 1) * kHugePageSize);
    MakeResident(reinterpret_cast<void*>(from), to - from);
  };
  // Rows [top, top + rows) of every tile, as items tile by tile: item i is row top + i mod rows
  // of tile i / rows.
  auto items = [&](int64_t top, int64_t rows) {
    return [&, top, rows](int64_t first, int64_t last) {
      takeBlockOnce();
      while (first < last) {
        const int64_t tile = first / rows, end = std::min(last, (tile + 1) * rows);
        RunPasses(dst, writeWidth, tiles, size_t(tile), int32_t(top + first % rows),
                  int32_t(top + (end - 1) % rows + 1), from, across, downAxis, capacity, uint32_t(alpha) << 24,
                  routines, call);
        first = end;
      }
    };
  };
  // The destination rows are shared out over the worker pool, each worker walking its own run of
  // rows down in pieces of about 8 K pixels and keeping its ring from one piece to the next (the
  // pieces are small so that the workers end together: a piece once started is its worker's). A
  // run makes again the source rows its first rows share with the run above (the ring's
  // capacity less the rows one row moves on), and so does a worker taking over the back half of
  // another's run, so runs are at least about 64 K pixels and 16 rows, and long enough that these
  // rows stay below about 15 % of the source rows the run reads (a Lanczos3 shrink by 4 moves on
  // 4 rows a row and makes some 24 rows of the run above again: at least 40 rows, which rules
  // where the destination is wider than 1,600 pixels). With a pump the rows go in waves, the
  // pump running between them on this thread.
  const double rowsPerRow = std::max(1.0, double(srcHeight) / double(dstHeight));
  const int64_t grain = std::max<int64_t>(
      {16, (int64_t(1) << 16) / writeWidth, int64_t(std::ceil((double(capacity) - rowsPerRow) / (0.15 * rowsPerRow)))});
  const int64_t step = std::clamp<int64_t>((int64_t(1) << 13) / tiles.Width, 2, grain);
  const int64_t tileCount = int64_t(tiles.Spans.size());
  if (!pump) {
    ParallelForInOrder(tileCount * writeHeight, grain, step, items(0, writeHeight));
    return;
  }
  const int64_t wave = grain * WorkerCount();
  for (int64_t y = 0; y < writeHeight; y += wave) {
    const int64_t rows = std::min<int64_t>(wave, writeHeight - y);
    ParallelForInOrder(tileCount * rows, grain, step, items(y, rows));
    pump();
  }
}

void StretchBitmap(QImage& dst, int32_t dstWidth, int32_t dstHeight, const QImage& src, int32_t srcWidth,
                   int32_t srcHeight, TFilterProc filter, float support) {
  if (srcWidth < 1 || srcHeight < 1 || srcWidth > src.width() || srcHeight > src.height())
    throw Exception("Source bitmap too small");
  QImage source = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32
                      ? src
                      : src.convertToFormat(QImage::Format_RGB32);
  if (dst.format() != QImage::Format_RGB32 && dst.format() != QImage::Format_ARGB32)
    dst = dst.convertToFormat(QImage::Format_RGB32);
  if (dst.isNull()) return;
  TConstPixelView from{reinterpret_cast<const TColor32*>(source.constBits()), source.width(), source.height(),
                       int32_t(source.bytesPerLine() / 4)};
  TPixelView to{reinterpret_cast<TColor32*>(dst.bits()), dst.width(), dst.height(), int32_t(dst.bytesPerLine() / 4)};
  StretchPixels(to, dstWidth, dstHeight, from, srcWidth, srcHeight, filter, support, 255);
}

void StretchBitmap32(TBitmap32& dst, int32_t dstWidth, int32_t dstHeight, const TBitmap32& src, int32_t srcWidth,
                     int32_t srcHeight, TFilterProc filter, float support, const std::function<void()>& pump) {
  if (srcWidth <= 0 || srcHeight <= 0 || srcWidth > src.Width() || srcHeight > src.Height())
    throw Exception("Source bitmap too small");
  TConstPixelView from{src.Bits(), src.Width(), src.Height(), src.Width()};
  TPixelView to{dst.Bits(), dst.Width(), dst.Height(), dst.Width()};
  StretchPixels(to, dstWidth, dstHeight, from, srcWidth, srcHeight, filter, support, 0, pump);
}

}  // namespace brm
