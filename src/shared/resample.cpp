#include "shared/resample.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/exceptions.h"
#include "raster/bitmap32.h"
#include "shared/shared_routines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Rows of eight pixels with AVX2 where the processor has it (chosen when a resampling starts).
#define BRM_RESAMPLE_AVX2 1
#define BRM_AVX2 __attribute__((target("avx2")))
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

const TResampleFilter ResampleFilters[7] = {
    {"Box", FilterBox, 0.5f},           {"Triangle", FilterTriangle, 1.0f}, {"Hermite", FilterHermite, 1.0f},
    {"Bell", FilterBell, 1.5f},         {"B-Spline", FilterBSpline, 2.0f},  {"Lanczos3", FilterLanczos3, 3.0f},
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
    if (j < 0) j = -j;
    else j = 2 * int64_t(size) - 1 - j;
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

TContributors BuildContributors(int32_t dstSize, int32_t srcSize, TFilterProc filter, float support) {
  TContributors c;
  c.Start.reserve(size_t(dstSize) + 1);
  // Destination pixel 0 lies on source pixel 0 and the last on the last. A one-pixel source
  // scales by the destination size; a one-pixel destination takes the filtered centre of the
  // whole source.
  float scale;
  bool single = dstSize == 1 && srcSize > 1;
  if (srcSize == 1) scale = float(dstSize) / float(srcSize);
  else if (single) scale = 1.0f / float(srcSize);
  else scale = float(dstSize - 1) / float(srcSize - 1);
  for (int32_t i = 0; i < dstSize; ++i) {
    if (i > 0) NormalizeLast(c);
    c.Start.push_back(int32_t(c.Pixel.size()));
    float center = single ? float(srcSize - 1) / 2.0f : float(i) / scale;
    if (scale >= 1.0f) {
      int64_t lo = int64_t(std::floor(center - support));
      int64_t hi = int64_t(std::ceil(center + support));
      for (int64_t j = lo; j <= hi; ++j) {
        float w = filter(center - float(j));
        if (w == 0.0f) continue;
        c.Pixel.push_back(MirrorIndex(j, srcSize));
        c.Weight.push_back(w);
      }
    } else {
      float width = support / scale;
      float fscale = 1.0f / scale;
      int64_t lo = int64_t(std::floor(center - width));
      int64_t hi = int64_t(std::ceil(center + width));
      for (int64_t j = lo; j <= hi; ++j) {
        float w = filter((center - float(j)) / fscale) / fscale;
        if (w == 0.0f) continue;
        c.Pixel.push_back(MirrorIndex(j, srcSize));
        c.Weight.push_back(w);
      }
    }
  }
  if (dstSize > 0) NormalizeLast(c);
  c.Start.push_back(int32_t(c.Pixel.size()));
  return c;
}

// A channel sum to a byte: above 255 gives 255, below 0 gives 0, else the nearest integer with
// halves to the even neighbour.
inline uint8_t ClampRound(float v) {
  if (v > 255.0f) return 255;
  if (v < 0.0f) return 0;
  return uint8_t(std::nearbyint(v));
}

#if defined(__SSE2__)

// Four floats (blue, green, red, alpha lanes) to a pixel; the conversion rounds halves to even in
// the default rounding mode and the packs saturate to 0..255, which is the clamp above.
inline uint32_t PackPixel(__m128 v, uint32_t alphaBits) {
  __m128i i = _mm_cvtps_epi32(v);
  i = _mm_packs_epi32(i, i);
  i = _mm_packus_epi16(i, i);
  return (uint32_t(_mm_cvtsi128_si32(i)) & 0x00FFFFFFu) | alphaBits;
}

// The horizontal pass of one row: `row` holds the source row as four floats a pixel. Four
// destination columns with as many contributors each are summed side by side, so that their
// sums (each still in contributor order) do not wait on one another.
void HorizontalRow(const float* row, const TContributors& c, int32_t dstWidth, uint32_t* out) {
  const int32_t* pixel = c.Pixel.data();
  const float* weight = c.Weight.data();
  const int32_t* start = c.Start.data();
  auto single = [&](int32_t i) {
    __m128 acc = _mm_setzero_ps();
    for (int32_t k = start[i], e = start[i + 1]; k < e; ++k)
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weight[k]), _mm_loadu_ps(row + 4 * pixel[k])));
    out[i] = PackPixel(acc, 0);
  };
  int32_t i = 0;
  for (; i + 4 <= dstWidth; i += 4) {
    int32_t s0 = start[i], s1 = start[i + 1], s2 = start[i + 2], s3 = start[i + 3], s4 = start[i + 4];
    int32_t n = s1 - s0;
    if (s2 - s1 != n || s3 - s2 != n || s4 - s3 != n) {
      for (int32_t j = i; j < i + 4; ++j) single(j);
      continue;
    }
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
    for (int32_t k = 0; k < n; ++k) {
      a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(weight[s0 + k]), _mm_loadu_ps(row + 4 * pixel[s0 + k])));
      a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_set1_ps(weight[s1 + k]), _mm_loadu_ps(row + 4 * pixel[s1 + k])));
      a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_set1_ps(weight[s2 + k]), _mm_loadu_ps(row + 4 * pixel[s2 + k])));
      a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_set1_ps(weight[s3 + k]), _mm_loadu_ps(row + 4 * pixel[s3 + k])));
    }
    __m128i lo = _mm_packs_epi32(_mm_cvtps_epi32(a0), _mm_cvtps_epi32(a1));
    __m128i hi = _mm_packs_epi32(_mm_cvtps_epi32(a2), _mm_cvtps_epi32(a3));
    __m128i pixels = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
  }
  for (; i < dstWidth; ++i) single(i);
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

// Four pixels of a row of bytes, or of a row of four floats a pixel, as four float vectors.
inline void LoadFour(const uint32_t* row, int32_t x, __m128 v[4]) {
  const __m128i zero = _mm_setzero_si128();
  __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
  __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
  v[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
  v[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
  v[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
  v[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
}
inline void LoadFour(const float* row, int32_t x, __m128 v[4]) {
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_ps(row + 4 * (x + i));
}
inline __m128 LoadOne(const uint32_t* row, int32_t x) {
  const __m128i zero = _mm_setzero_si128();
  __m128i p = _mm_cvtsi32_si128(int32_t(row[x]));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero));
}
inline __m128 LoadOne(const float* row, int32_t x) { return _mm_loadu_ps(row + 4 * x); }

// One destination row of the vertical pass: each pixel sums weight x pixel over the rows in
// contributor order, starting from 0 like the plain sum.
template <typename Row>
void VerticalRow(const Row* const* rows, const float* weights, int32_t taps, int32_t width, uint32_t alphaBits,
                 TColor32* out) {
  const __m128i alpha = _mm_set1_epi32(int32_t(alphaBits));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (int32_t k = 0; k < taps; ++k) {
      const __m128 w = _mm_set1_ps(weights[k]);
      __m128 v[4];
      LoadFour(rows[k], x, v);
      for (int i = 0; i < 4; ++i) acc[i] = _mm_add_ps(acc[i], _mm_mul_ps(w, v[i]));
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

#if defined(BRM_RESAMPLE_AVX2)

bool ProcessorHasAVX2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Eight pixels of a row of bytes, or of a row of four floats a pixel, as four vectors of two
// pixels each.
BRM_AVX2 inline void LoadEight(const uint32_t* row, int32_t x, __m256 v[4]) {
  for (int i = 0; i < 4; ++i)
    v[i] = _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x + 2 * i))));
}
BRM_AVX2 inline void LoadEight(const float* row, int32_t x, __m256 v[4]) {
  for (int i = 0; i < 4; ++i) v[i] = _mm256_loadu_ps(row + 4 * (x + 2 * i));
}

// VerticalRow eight pixels a step: every lane does the SSE2 row's multiplications and additions
// in the same order, and the conversion and packs round and saturate the same way, so the
// bytes are the same.
template <typename Row>
BRM_AVX2 void VerticalRowAVX2(const Row* const* rows, const float* weights, int32_t taps, int32_t width,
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
      __m256 v[4];
      LoadEight(rows[k], x, v);
      for (int i = 0; i < 4; ++i) acc[i] = _mm256_add_ps(acc[i], _mm256_mul_ps(w, v[i]));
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

#endif

#else

void HorizontalRow(const float* row, const TContributors& c, int32_t dstWidth, uint32_t* out) {
  for (int32_t i = 0; i < dstWidth; ++i) {
    float acc[3] = {0, 0, 0};
    for (int32_t k = c.Start[size_t(i)], e = c.Start[size_t(i) + 1]; k < e; ++k)
      for (int ch = 0; ch < 3; ++ch) acc[ch] += c.Weight[size_t(k)] * row[4 * c.Pixel[size_t(k)] + ch];
    out[i] = uint32_t(ClampRound(acc[0])) | uint32_t(ClampRound(acc[1])) << 8 | uint32_t(ClampRound(acc[2])) << 16;
  }
}

void RowToFloats(const TColor32* src, int32_t width, float* out) {
  for (int32_t x = 0; x < width; ++x)
    for (int ch = 0; ch < 4; ++ch) out[4 * x + ch] = float((src[x] >> (8 * ch)) & 0xFF);
}

inline float Channel(const uint32_t* row, int32_t x, int ch) { return float((row[x] >> (8 * ch)) & 0xFF); }
inline float Channel(const float* row, int32_t x, int ch) { return row[4 * x + ch]; }

template <typename Row>
void VerticalRow(const Row* const* rows, const float* weights, int32_t taps, int32_t width, uint32_t alphaBits,
                 TColor32* out) {
  for (int32_t x = 0; x < width; ++x) {
    float acc[3] = {0, 0, 0};
    for (int32_t k = 0; k < taps; ++k)
      for (int ch = 0; ch < 3; ++ch) acc[ch] += weights[k] * Channel(rows[k], x, ch);
    out[x] = uint32_t(ClampRound(acc[0])) | uint32_t(ClampRound(acc[1])) << 8 | uint32_t(ClampRound(acc[2])) << 16 |
             alphaBits;
  }
}

#endif

// The rows of the horizontal pass that the vertical pass needs, kept in a ring: source row r
// lives in slot r mod capacity, and the capacity covers the span of every destination row's
// source rows, so the rows of one destination row never push one another out. Rows are kept as
// four floats a pixel (the rounded bytes, so the sums are the same) unless that takes too much
// memory, then as bytes.
template <typename Row>
class TRowRing {
 public:
  TRowRing(int32_t capacity, int32_t width) : capacity_(capacity), width_(width), tags_(size_t(capacity), -1) {
    rows_ = std::make_unique_for_overwrite<Row[]>(size_t(capacity) * size_t(width) * kValuesPerPixel);
  }
  // The slot of source row r; `fill` makes it when it is not there.
  template <typename Fill>
  const Row* Get(int32_t r, Fill&& fill) {
    size_t slot = size_t(r % capacity_);
    Row* row = rows_.get() + slot * size_t(width_) * kValuesPerPixel;
    if (tags_[slot] != r) {
      fill(r, row);
      tags_[slot] = r;
    }
    return row;
  }

 private:
  static constexpr size_t kValuesPerPixel = std::is_same_v<Row, float> ? 4 : 1;
  int32_t capacity_, width_;
  std::vector<int32_t> tags_;
  std::unique_ptr<Row[]> rows_;
};

template <typename Row>
void RunPasses(const TPixelView& dst, int32_t dstWidth, int32_t writeWidth, int32_t writeHeight,
               const TConstPixelView& src, int32_t srcWidth, const TContributors& across,
               const TContributors& down, int32_t capacity, uint32_t alphaBits, const std::function<void()>& pump) {
  TRowRing<Row> ring(capacity, dstWidth);
  std::vector<float> sourceFloats(size_t(srcWidth) * 4);
  std::vector<uint32_t> packed(static_cast<size_t>(dstWidth));
  auto fill = [&](int32_t r, Row* row) {
    RowToFloats(src.Bits + size_t(r) * size_t(src.Stride), srcWidth, sourceFloats.data());
    if constexpr (std::is_same_v<Row, float>) {
      HorizontalRow(sourceFloats.data(), across, dstWidth, packed.data());
      RowToFloats(packed.data(), dstWidth, row);
    } else {
      HorizontalRow(sourceFloats.data(), across, dstWidth, row);
    }
    if (pump) pump();
  };
  auto vertical = VerticalRow<Row>;
#if defined(BRM_RESAMPLE_AVX2)
  static const bool avx2 = ProcessorHasAVX2();
  if (avx2) vertical = VerticalRowAVX2<Row>;
#endif
  std::vector<const Row*> rows;
  for (int32_t y = 0; y < writeHeight; ++y) {
    int32_t first = down.Start[size_t(y)], end = down.Start[size_t(y) + 1];
    rows.clear();
    for (int32_t k = first; k < end; ++k) rows.push_back(ring.Get(down.Pixel[size_t(k)], fill));
    vertical(rows.data(), down.Weight.data() + first, end - first, writeWidth, alphaBits,
             dst.Bits + size_t(y) * size_t(dst.Stride));
    if (pump) pump();
  }
}

}  // namespace

void StretchPixels(const TPixelView& dst, int32_t dstWidth, int32_t dstHeight, const TConstPixelView& src,
                   int32_t srcWidth, int32_t srcHeight, TFilterProc filter, float support, uint8_t alpha,
                   const std::function<void()>& pump) {
  if (srcWidth < 1 || srcHeight < 1 || srcWidth > src.Width || srcHeight > src.Height || !src.Bits)
    throw Exception("Source bitmap too small");
  if (dstWidth < 1 || dstHeight < 1) return;
  int32_t writeWidth = std::min(dstWidth, dst.Width);
  int32_t writeHeight = std::min(dstHeight, dst.Height);
  if (writeWidth <= 0 || writeHeight <= 0 || !dst.Bits) return;

  TContributors across = BuildContributors(dstWidth, srcWidth, filter, support);
  TContributors down = BuildContributors(dstHeight, srcHeight, filter, support);
  int32_t capacity = 1;
  for (int32_t y = 0; y < writeHeight; ++y) {
    int32_t first = down.Start[size_t(y)], end = down.Start[size_t(y) + 1];
    if (first == end) continue;
    auto [lo, hi] = std::minmax_element(down.Pixel.begin() + first, down.Pixel.begin() + end);
    capacity = std::max(capacity, *hi - *lo + 1);
  }
  capacity = std::min(capacity, srcHeight);
  const uint32_t alphaBits = uint32_t(alpha) << 24;
  constexpr size_t kFloatRowBudget = size_t(32) << 20;
  if (size_t(capacity) * size_t(dstWidth) * 16 <= kFloatRowBudget)
    RunPasses<float>(dst, dstWidth, writeWidth, writeHeight, src, srcWidth, across, down, capacity, alphaBits, pump);
  else
    RunPasses<uint32_t>(dst, dstWidth, writeWidth, writeHeight, src, srcWidth, across, down, capacity, alphaBits,
                        pump);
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
                     int32_t srcHeight, TFilterProc filter, float support) {
  if (srcWidth <= 0 || srcHeight <= 0 || srcWidth > src.Width() || srcHeight > src.Height())
    throw Exception("Source bitmap too small");
  TConstPixelView from{src.Bits(), src.Width(), src.Height(), src.Width()};
  TPixelView to{dst.Bits(), dst.Width(), dst.Height(), dst.Width()};
  StretchPixels(to, dstWidth, dstHeight, from, srcWidth, srcHeight, filter, support, 0,
                [] { ProcessMessagesThrottled(); });
}

}  // namespace brm
