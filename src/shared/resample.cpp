#include "shared/resample.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/exceptions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

// The horizontal pass of one row: `row` holds the source row as four floats a pixel.
void HorizontalRow(const float* row, const TContributors& c, int32_t dstWidth, uint32_t* out) {
  const int32_t* pixel = c.Pixel.data();
  const float* weight = c.Weight.data();
  for (int32_t i = 0; i < dstWidth; ++i) {
    __m128 acc = _mm_setzero_ps();
    for (int32_t k = c.Start[size_t(i)], e = c.Start[size_t(i) + 1]; k < e; ++k)
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weight[k]), _mm_loadu_ps(row + 4 * pixel[k])));
    out[i] = PackPixel(acc, 0);
  }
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

// acc[x] += w * row[x] for every channel of `width` pixels.
void AccumulateRow(float* acc, const uint32_t* row, int32_t width, float weight) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 w = _mm_set1_ps(weight);
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
    float* a = acc + 4 * x;
    _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)))));
    _mm_storeu_ps(a + 4,
                  _mm_add_ps(_mm_loadu_ps(a + 4), _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)))));
    _mm_storeu_ps(a + 8,
                  _mm_add_ps(_mm_loadu_ps(a + 8), _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)))));
    _mm_storeu_ps(a + 12,
                  _mm_add_ps(_mm_loadu_ps(a + 12), _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)))));
  }
  for (; x < width; ++x) {
    __m128i p = _mm_cvtsi32_si128(int32_t(row[x]));
    p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero);
    float* a = acc + 4 * x;
    _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), _mm_mul_ps(w, _mm_cvtepi32_ps(p))));
  }
}

void FloatsToRow(const float* acc, int32_t width, uint32_t alphaBits, TColor32* out) {
  for (int32_t x = 0; x < width; ++x) out[x] = PackPixel(_mm_loadu_ps(acc + 4 * x), alphaBits);
}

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

void AccumulateRow(float* acc, const uint32_t* row, int32_t width, float weight) {
  for (int32_t x = 0; x < width; ++x)
    for (int ch = 0; ch < 4; ++ch) acc[4 * x + ch] += weight * float((row[x] >> (8 * ch)) & 0xFF);
}

void FloatsToRow(const float* acc, int32_t width, uint32_t alphaBits, TColor32* out) {
  for (int32_t x = 0; x < width; ++x)
    out[x] = uint32_t(ClampRound(acc[4 * x])) | uint32_t(ClampRound(acc[4 * x + 1])) << 8 |
             uint32_t(ClampRound(acc[4 * x + 2])) << 16 | alphaBits;
}

#endif

}  // namespace

void StretchPixels(const TPixelView& dst, int32_t dstWidth, int32_t dstHeight, const TConstPixelView& src,
                   int32_t srcWidth, int32_t srcHeight, TFilterProc filter, float support, uint8_t alpha,
                   const std::function<void()>& pump) {
  if (srcWidth < 1 || srcHeight < 1 || srcWidth > src.Width || srcHeight > src.Height || !src.Bits)
    throw Exception("Source bitmap too small");
  if (dstWidth < 1 || dstHeight < 1) return;
  const uint32_t alphaBits = uint32_t(alpha) << 24;

  // The work picture of the horizontal pass: dstWidth x srcHeight, rounded to bytes.
  TContributors across = BuildContributors(dstWidth, srcWidth, filter, support);
  std::vector<uint32_t> work(size_t(dstWidth) * size_t(srcHeight));
  std::vector<float> rowFloats(size_t(srcWidth) * 4);
  for (int32_t y = 0; y < srcHeight; ++y) {
    RowToFloats(src.Bits + size_t(y) * size_t(src.Stride), srcWidth, rowFloats.data());
    HorizontalRow(rowFloats.data(), across, dstWidth, work.data() + size_t(y) * size_t(dstWidth));
    if (pump) pump();
  }

  // The vertical pass, one destination row at a time: the weighted source rows are summed per
  // pixel in contributor order, which gives each pixel the same sum as a column-wise walk.
  TContributors down = BuildContributors(dstHeight, srcHeight, filter, support);
  int32_t writeWidth = std::min(dstWidth, dst.Width);
  int32_t writeHeight = std::min(dstHeight, dst.Height);
  if (writeWidth <= 0 || !dst.Bits) return;
  std::vector<float> acc(size_t(dstWidth) * 4);
  for (int32_t y = 0; y < writeHeight; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int32_t k = down.Start[size_t(y)], e = down.Start[size_t(y) + 1]; k < e; ++k)
      AccumulateRow(acc.data(), work.data() + size_t(down.Pixel[size_t(k)]) * size_t(dstWidth), writeWidth,
                    down.Weight[size_t(k)]);
    FloatsToRow(acc.data(), writeWidth, alphaBits, dst.Bits + size_t(y) * size_t(dst.Stride));
    if (pump) pump();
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

}  // namespace brm
