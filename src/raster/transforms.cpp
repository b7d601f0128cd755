// Block and stretched transfers between bitmaps. Every loop works on whole rows: mapping tables
// and filter weights are computed once per call, then each destination row is produced into a
// row buffer (or straight into the destination when copying opaquely) and combined in one call.
#include "raster/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster/blend.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace brm {

namespace {

// How finished rows land in the destination.
struct TRowCombiner {
  TDrawMode mode;  // dmOpaque, dmBlend or dmCustom (the latter only with an event)
  uint32_t master;
  const TPixelCombineEvent* combine;

  bool Direct() const { return mode == dmOpaque; }

  void Emit(TColor32* dst, const TColor32* row, int32_t n) const {
    switch (mode) {
      case dmOpaque:
        if (dst != row) std::memmove(dst, row, size_t(n) * sizeof(TColor32));
        break;
      case dmBlend:
        if (master >= 255)
          BlendLine(row, dst, n);
        else
          BlendLineEx(row, dst, n, master);
        break;
      case dmCustom:
        for (int32_t i = 0; i < n; ++i) (*combine)(row[i], dst[i], master);
        break;
    }
  }
};

// Works out the effective mode; false when nothing is to be drawn at all.
bool MakeCombiner(TBitmap32* src, TDrawMode drawMode, const TPixelCombineEvent& combine, TRowCombiner& out) {
  out.mode = drawMode;
  out.master = src->MasterAlpha();
  out.combine = &combine;
  if (drawMode == dmCustom && !combine) out.mode = dmOpaque;
  if (out.mode == dmBlend && out.master == 0) return false;
  return true;
}

// Runs body(first, last) over the destination rows [top, bottom) of a transfer n pixels wide:
// shared out over the worker pool in pieces of about 64 K pixels, except for the custom combine
// event, which may keep state of its own and so sees the rows in order on this thread.
template <class Body>
void OverRows(const TRowCombiner& comb, int32_t top, int32_t bottom, int32_t n, Body&& body) {
  if (comb.mode == dmCustom) {
    body(top, bottom);
    return;
  }
  ParallelFor(bottom - top, std::max<int64_t>(1, (int64_t(1) << 16) / std::max(n, 1)),
              [&](int64_t a, int64_t b) { body(top + int32_t(a), top + int32_t(b)); });
}

inline TColor32 Lerp(TColor32 a, TColor32 b, uint32_t f) {  // f = 0..256, weight of b
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// out[i] = Lerp(a[i], b[i], f) along a row; four pixels at a time where SSE2 is there, with the
// same arithmetic per channel: (a x (256 - f) + b x f + 128) shr 8.
void LerpRow(const TColor32* a, const TColor32* b, uint32_t f, TColor32* out, int32_t n) {
  int32_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i wf = _mm_set1_epi16(int16_t(f));
  const __m128i wg = _mm_set1_epi16(int16_t(256 - f));
  const __m128i bias = _mm_set1_epi16(128);
  for (; i + 4 <= n; i += 4) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wg),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wf));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wg),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wf));
    lo = _mm_srli_epi16(_mm_add_epi16(lo, bias), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, bias), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], f);
}

// Linear mapping of one axis: for each destination index the two source indices and the weight
// of the second (0..256), with pixel centres aligned and reads clamped to the source range.
struct TLinearTap {
  int32_t i0, i1;
  uint32_t f;
};

std::vector<TLinearTap> LinearTaps(int32_t dstStart, int32_t dstLen, int32_t clipStart, int32_t clipLen,
                                   int32_t srcStart, int32_t srcLen) {
  std::vector<TLinearTap> taps(size_t(std::max(clipLen, 0)));
  for (int32_t k = 0; k < clipLen; ++k) {
    const int64_t i = int64_t(clipStart + k - dstStart);
    // position in 16.16 relative to srcStart: (i + 0.5) * srcLen / dstLen - 0.5
    int64_t u = int64_t((__int128(2 * i + 1) * srcLen * 65536) / (2 * int64_t(dstLen))) - 32768;
    if (u < 0) u = 0;
    int32_t i0 = int32_t(u >> 16);
    uint32_t f = uint32_t((u >> 8) & 255);
    if (i0 >= srcLen - 1) {
      i0 = srcLen - 1;
      f = 0;
    }
    const int32_t i1 = std::min(i0 + 1, srcLen - 1);
    taps[size_t(k)] = {srcStart + i0, srcStart + i1, f};
  }
  return taps;
}

// Nearest mapping: the source pixel whose area holds the destination pixel's centre.
std::vector<int32_t> NearestMap(int32_t dstStart, int32_t dstLen, int32_t clipStart, int32_t clipLen, int32_t srcStart,
                                int32_t srcLen) {
  std::vector<int32_t> map(size_t(std::max(clipLen, 0)));
  for (int32_t k = 0; k < clipLen; ++k) {
    const int64_t i = int64_t(clipStart + k - dstStart);
    int64_t s = ((2 * i + 1) * int64_t(srcLen)) / (2 * int64_t(dstLen));
    if (s >= srcLen) s = srcLen - 1;
    if (s < 0) s = 0;
    map[size_t(k)] = srcStart + int32_t(s);
  }
  return map;
}

// Convolution weights of one axis for the kernel filters.
struct TAxisContributors {
  std::vector<int32_t> first;    // first source index per destination index
  std::vector<int32_t> count;    // number of taps
  std::vector<int32_t> offset;   // into weights
  std::vector<int32_t> weights;  // sum 1 << 14 per destination index
  int32_t maxCount = 0;
};

constexpr int kWeightBits = 14;

double KernelTent(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double KernelSpline(double x) {  // cubic B-spline
  x = std::fabs(x);
  if (x < 1.0) return 2.0 / 3.0 - x * x + 0.5 * x * x * x;
  if (x < 2.0) {
    const double t = 2.0 - x;
    return t * t * t / 6.0;
  }
  return 0.0;
}

TAxisContributors MakeContributors(int32_t dstStart, int32_t dstLen, int32_t clipStart, int32_t clipLen,
                                   int32_t srcStart, int32_t srcLen, double (*kernel)(double), double radius) {
  TAxisContributors c;
  const double scale = double(srcLen) / double(dstLen);
  const double widen = std::max(scale, 1.0);
  const double support = radius * widen;
  c.first.resize(size_t(clipLen));
  c.count.resize(size_t(clipLen));
  c.offset.resize(size_t(clipLen));
  std::vector<double> w;
  for (int32_t k = 0; k < clipLen; ++k) {
    const double centre = (double(clipStart + k - dstStart) + 0.5) * scale;  // relative to srcStart
    int32_t lo = int32_t(std::floor(centre - support));
    int32_t hi = int32_t(std::ceil(centre + support));
    // taps clamped into the source range: outside weights fold onto the edge pixels
    const int32_t from = std::clamp(lo, 0, srcLen - 1), to = std::clamp(hi, 0, srcLen - 1);
    w.assign(size_t(to - from + 1), 0.0);
    double total = 0;
    for (int32_t j = lo; j <= hi; ++j) {
      const double v = kernel((double(j) + 0.5 - centre) / widen);
      if (v == 0.0) continue;
      w[size_t(std::clamp(j, 0, srcLen - 1) - from)] += v;
      total += v;
    }
    if (total <= 0) {  // cannot happen with these kernels; keep the nearest pixel then
      std::fill(w.begin(), w.end(), 0.0);
      w[size_t(std::clamp(int32_t(centre), from, to) - from)] = 1.0;
      total = 1.0;
    }
    c.first[size_t(k)] = srcStart + from;
    c.count[size_t(k)] = int32_t(w.size());
    c.offset[size_t(k)] = int32_t(c.weights.size());
    int32_t sum = 0, big = 0;
    for (size_t j = 0; j < w.size(); ++j) {
      const int32_t q = int32_t(std::lround(w[j] / total * (1 << kWeightBits)));
      c.weights.push_back(q);
      sum += q;
      if (q > c.weights[size_t(c.offset[size_t(k)] + big)]) big = int32_t(j);
    }
    c.weights[size_t(c.offset[size_t(k)] + big)] += (1 << kWeightBits) - sum;  // exact unit sum
    c.maxCount = std::max(c.maxCount, int32_t(w.size()));
  }
  return c;
}

inline uint32_t ClampChannel(int32_t acc) {
  acc = (acc + (1 << (kWeightBits - 1))) >> kWeightBits;
  return uint32_t(std::clamp(acc, 0, 255));
}

#ifdef __SSE2__
// Two pixels as 16-bit lanes, channel by channel: (b0, b1, g0, g1, r0, r1, a0, a1), ready for a
// multiply-add with the weight pair (w0, w1) in every 32-bit lane.
inline __m128i Interleave(TColor32 p0, TColor32 p1) {
  return _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p0)), _mm_cvtsi32_si128(int32_t(p1))),
                           _mm_setzero_si128());
}
inline __m128i WeightPair(int32_t w0, int32_t w1) {
  return _mm_set1_epi32(int32_t((uint32_t(w1) << 16) | (uint32_t(w0) & 0xFFFF)));
}
// Four 32-bit channel sums in weight units back to one pixel, rounded and limited to 0..255.
inline TColor32 PackSums(__m128i acc) {
  acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << (kWeightBits - 1))), kWeightBits);
  const __m128i w = _mm_packs_epi32(acc, acc);
  return TColor32(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}
#endif

void ConvolveRow(const TColor32* src, const TAxisContributors& cx, TColor32* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const TColor32* s = src + cx.first[size_t(i)];
    const int32_t* w = cx.weights.data() + cx.offset[size_t(i)];
    const int32_t cnt = cx.count[size_t(i)];
#ifdef __SSE2__
    __m128i acc = _mm_setzero_si128();
    int32_t k = 0;
    for (; k + 2 <= cnt; k += 2)
      acc = _mm_add_epi32(acc, _mm_madd_epi16(Interleave(s[k], s[k + 1]), WeightPair(w[k], w[k + 1])));
    if (k < cnt) acc = _mm_add_epi32(acc, _mm_madd_epi16(Interleave(s[k], 0), WeightPair(w[k], 0)));
    out[i] = PackSums(acc);
#else
    int32_t a = 0, r = 0, g = 0, b = 0;
    for (int32_t k = 0; k < cnt; ++k) {
      const TColor32 p = s[k];
      const int32_t wk = w[k];
      a += int32_t(p >> 24) * wk;
      r += int32_t((p >> 16) & 0xFF) * wk;
      g += int32_t((p >> 8) & 0xFF) * wk;
      b += int32_t(p & 0xFF) * wk;
    }
    out[i] = (ClampChannel(a) << 24) | (ClampChannel(r) << 16) | (ClampChannel(g) << 8) | ClampChannel(b);
#endif
  }
}

void StretchNearest(TBitmap32* dst, const TRect& dr, const TRect& clip, TBitmap32* src, const TRect& sr,
                    const TRowCombiner& comb) {
  const int32_t n = clip.Right - clip.Left;
  const auto xmap = NearestMap(dr.Left, dr.Right - dr.Left, clip.Left, n, sr.Left, sr.Right - sr.Left);
  const auto ymap =
      NearestMap(dr.Top, dr.Bottom - dr.Top, clip.Top, clip.Bottom - clip.Top, sr.Top, sr.Bottom - sr.Top);
  OverRows(comb, clip.Top, clip.Bottom, n, [&](int32_t top, int32_t bottom) {
    std::vector<TColor32> row(static_cast<size_t>(n));
    int32_t lastSy = -1;
    TColor32* lastOut = nullptr;
    for (int32_t y = top; y < bottom; ++y) {
      const int32_t sy = ymap[size_t(y - clip.Top)];
      TColor32* d = dst->GetPixelPtr(clip.Left, y);
      if (comb.Direct()) {
        if (sy == lastSy) {
          std::memcpy(d, lastOut, size_t(n) * sizeof(TColor32));
        } else {
          const TColor32* s = src->GetScanLine(sy);
          for (int32_t i = 0; i < n; ++i) d[i] = s[xmap[size_t(i)]];
        }
        lastOut = d;
      } else {
        if (sy != lastSy) {
          const TColor32* s = src->GetScanLine(sy);
          for (int32_t i = 0; i < n; ++i) row[size_t(i)] = s[xmap[size_t(i)]];
        }
        comb.Emit(d, row.data(), n);
      }
      lastSy = sy;
    }
  });
}

void StretchLinear(TBitmap32* dst, const TRect& dr, const TRect& clip, TBitmap32* src, const TRect& sr,
                   const TRowCombiner& comb) {
  const int32_t n = clip.Right - clip.Left;
  const auto xt = LinearTaps(dr.Left, dr.Right - dr.Left, clip.Left, n, sr.Left, sr.Right - sr.Left);
  const auto yt = LinearTaps(dr.Top, dr.Bottom - dr.Top, clip.Top, clip.Bottom - clip.Top, sr.Top, sr.Bottom - sr.Top);
  auto horizontal = [&](int32_t sy, TColor32* out) {
    const TColor32* s = src->GetScanLine(sy);
    const TLinearTap* t = xt.data();
    int32_t i = 0;
#ifdef __SSE2__
    // two pixels at a time, the same arithmetic as Lerp
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i bias = _mm_set1_epi16(128);
    for (; i + 2 <= n; i += 2) {
      const TLinearTap& t0 = t[i];
      const TLinearTap& t1 = t[i + 1];
      const __m128i a = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int32_t(s[t1.i0]), int32_t(s[t0.i0])), zero);
      const __m128i b = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int32_t(s[t1.i1]), int32_t(s[t0.i1])), zero);
      const int16_t f0 = int16_t(t0.f), f1 = int16_t(t1.f);
      const __m128i wf = _mm_set_epi16(f1, f1, f1, f1, f0, f0, f0, f0);
      const __m128i wg = _mm_sub_epi16(full, wf);
      __m128i r = _mm_add_epi16(_mm_mullo_epi16(a, wg), _mm_mullo_epi16(b, wf));
      r = _mm_srli_epi16(_mm_add_epi16(r, bias), 8);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r, r));
    }
#endif
    for (; i < n; ++i) out[i] = Lerp(s[t[i].i0], s[t[i].i1], t[i].f);
  };
  OverRows(comb, clip.Top, clip.Bottom, n, [&](int32_t top, int32_t bottom) {
    // Horizontally interpolated source rows, cached for the two rows in use.
    std::vector<TColor32> h0(static_cast<size_t>(n)), h1(static_cast<size_t>(n)), row(static_cast<size_t>(n));
    int32_t row0 = -1, row1 = -1;
    for (int32_t y = top; y < bottom; ++y) {
      const TLinearTap& ty = yt[size_t(y - clip.Top)];
      if (ty.i0 != row0) {
        if (ty.i0 == row1) {
          std::swap(h0, h1);
          row0 = row1;
          row1 = -1;
        } else {
          horizontal(ty.i0, h0.data());
          row0 = ty.i0;
        }
      }
      if (ty.f != 0 && ty.i1 != row1) {
        horizontal(ty.i1, h1.data());
        row1 = ty.i1;
      }
      TColor32* d = dst->GetPixelPtr(clip.Left, y);
      TColor32* out = comb.Direct() ? d : row.data();
      if (ty.f == 0) {
        std::memcpy(out, h0.data(), size_t(n) * sizeof(TColor32));
      } else {
        LerpRow(h0.data(), h1.data(), ty.f, out, n);
      }
      if (!comb.Direct()) comb.Emit(d, out, n);
    }
  });
}

void StretchKernel(TBitmap32* dst, const TRect& dr, const TRect& clip, TBitmap32* src, const TRect& sr,
                   const TRowCombiner& comb, double (*kernel)(double), double radius) {
  const int32_t n = clip.Right - clip.Left;
  const TAxisContributors cx =
      MakeContributors(dr.Left, dr.Right - dr.Left, clip.Left, n, sr.Left, sr.Right - sr.Left, kernel, radius);
  const TAxisContributors cy = MakeContributors(dr.Top, dr.Bottom - dr.Top, clip.Top, clip.Bottom - clip.Top, sr.Top,
                                                sr.Bottom - sr.Top, kernel, radius);
  // Ring of horizontally filtered source rows: rows needed by one destination row are
  // consecutive and never more than maxCount, and their start never goes back.
  const int32_t cap = std::max(cy.maxCount, 1);
  OverRows(comb, clip.Top, clip.Bottom, n, [&](int32_t top, int32_t bottom) {
    std::vector<TColor32> ring(size_t(cap) * size_t(n));
    std::vector<int32_t> tag(size_t(cap), -1);
    std::vector<TColor32> row(static_cast<size_t>(n));
    std::vector<const TColor32*> rows(static_cast<size_t>(cap));
#ifdef __SSE2__
    struct TSum {
      __m128i v;
    };
    std::vector<TSum> sums(static_cast<size_t>(n));
#else
    std::vector<int32_t> acc(size_t(n) * 4);
#endif
    for (int32_t y = top; y < bottom; ++y) {
      const size_t k = size_t(y - clip.Top);
      const int32_t first = cy.first[k], cnt = cy.count[k];
      const int32_t* w = cy.weights.data() + cy.offset[k];
      for (int32_t j = 0; j < cnt; ++j) {
        const int32_t sy = first + j;
        const size_t slot = size_t(sy % cap);
        TColor32* h = ring.data() + slot * size_t(n);
        if (tag[slot] != sy) {
          ConvolveRow(src->GetScanLine(sy), cx, h, n);
          tag[slot] = sy;
        }
        rows[size_t(j)] = h;
      }
      TColor32* d = dst->GetPixelPtr(clip.Left, y);
      TColor32* out = comb.Direct() ? d : row.data();
#ifdef __SSE2__
      const __m128i zero = _mm_setzero_si128();
      std::fill(sums.begin(), sums.end(), TSum{zero});
      __m128i* acc = &sums.data()->v;
      static_assert(sizeof(TSum) == sizeof(__m128i));
      for (int32_t j = 0; j < cnt; j += 2) {
        // two source rows at a time, four pixels at a time
        const TColor32* h0 = rows[size_t(j)];
        const TColor32* h1 = j + 1 < cnt ? rows[size_t(j + 1)] : nullptr;
        const __m128i wv = WeightPair(w[j], h1 ? w[j + 1] : 0);
        if (h1 == nullptr) h1 = h0;  // weight 0
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
          const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + i));
          const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + i));
          const __m128i lo = _mm_unpacklo_epi8(v0, v1), hi = _mm_unpackhi_epi8(v0, v1);
          __m128i* a = acc + i;
          a[0] = _mm_add_epi32(a[0], _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wv));
          a[1] = _mm_add_epi32(a[1], _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wv));
          a[2] = _mm_add_epi32(a[2], _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wv));
          a[3] = _mm_add_epi32(a[3], _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wv));
        }
        for (; i < n; ++i) acc[i] = _mm_add_epi32(acc[i], _mm_madd_epi16(Interleave(h0[i], h1[i]), wv));
      }
      for (int32_t i = 0; i < n; ++i) out[i] = PackSums(acc[i]);
#else
      std::fill(acc.begin(), acc.end(), 0);
      for (int32_t j = 0; j < cnt; ++j) {
        const TColor32* h = rows[size_t(j)];
        const int32_t wj = w[j];
        int32_t* a = acc.data();
        for (int32_t i = 0; i < n; ++i, a += 4) {
          const TColor32 p = h[i];
          a[0] += int32_t(p >> 24) * wj;
          a[1] += int32_t((p >> 16) & 0xFF) * wj;
          a[2] += int32_t((p >> 8) & 0xFF) * wj;
          a[3] += int32_t(p & 0xFF) * wj;
        }
      }
      const int32_t* a = acc.data();
      for (int32_t i = 0; i < n; ++i, a += 4)
        out[i] = (ClampChannel(a[0]) << 24) | (ClampChannel(a[1]) << 16) | (ClampChannel(a[2]) << 8) |
                 ClampChannel(a[3]);
#endif
      if (!comb.Direct()) comb.Emit(d, out, n);
    }
  });
}

}  // namespace

void BlockTransfer(TBitmap32* dst, int32_t dstX, int32_t dstY, TBitmap32* src, TRect srcRect, TDrawMode drawMode,
                   const TPixelCombineEvent& combine) {
  if (!dst || !src || dst->Empty() || src->Empty()) return;
  TRowCombiner comb;
  if (!MakeCombiner(src, drawMode, combine, comb)) return;
  // clip to the source
  if (srcRect.Left < 0) {
    dstX -= srcRect.Left;
    srcRect.Left = 0;
  }
  if (srcRect.Top < 0) {
    dstY -= srcRect.Top;
    srcRect.Top = 0;
  }
  srcRect.Right = std::min(srcRect.Right, src->Width());
  srcRect.Bottom = std::min(srcRect.Bottom, src->Height());
  // clip to the destination
  if (dstX < 0) {
    srcRect.Left -= dstX;
    dstX = 0;
  }
  if (dstY < 0) {
    srcRect.Top -= dstY;
    dstY = 0;
  }
  const int32_t w = std::min(srcRect.Right - srcRect.Left, dst->Width() - dstX);
  const int32_t h = std::min(srcRect.Bottom - srcRect.Top, dst->Height() - dstY);
  if (w <= 0 || h <= 0) return;

  if (src == dst) {
    // Same pixels: take the source area aside first so overlapping areas copy correctly.
    std::vector<TColor32> copy(size_t(w) * size_t(h));
    OverRows(comb, 0, h, w, [&](int32_t top, int32_t bottom) {
      for (int32_t y = top; y < bottom; ++y)
        std::memcpy(copy.data() + size_t(y) * w, src->GetPixelPtr(srcRect.Left, srcRect.Top + y),
                    size_t(w) * sizeof(TColor32));
    });
    OverRows(comb, 0, h, w, [&](int32_t top, int32_t bottom) {
      for (int32_t y = top; y < bottom; ++y)
        comb.Emit(dst->GetPixelPtr(dstX, dstY + y), copy.data() + size_t(y) * w, w);
    });
  } else {
    OverRows(comb, 0, h, w, [&](int32_t top, int32_t bottom) {
      for (int32_t y = top; y < bottom; ++y)
        comb.Emit(dst->GetPixelPtr(dstX, dstY + y), src->GetPixelPtr(srcRect.Left, srcRect.Top + y), w);
    });
  }
  EMMS();
}

void StretchTransfer(TBitmap32* dst, TRect dstRect, TBitmap32* src, TRect srcRect, TStretchFilter filter,
                     TDrawMode drawMode, const TPixelCombineEvent& combine) {
  if (!dst || !src || dst->Empty() || src->Empty()) return;
  if (IsRectEmpty(dstRect) || IsRectEmpty(srcRect)) return;
  if (!IntersectRect(srcRect, srcRect, src->BoundsRect()) || IsRectEmpty(srcRect)) return;
  if (dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height()) {
    BlockTransfer(dst, dstRect.Left, dstRect.Top, src, srcRect, drawMode, combine);
    return;
  }
  TRect clip;
  if (!IntersectRect(clip, dstRect, dst->BoundsRect()) || IsRectEmpty(clip)) return;
  TRowCombiner comb;
  if (!MakeCombiner(src, drawMode, combine, comb)) return;
  if (src == dst) {
    TBitmap32 copy;
    copy.Assign(src);
    StretchTransfer(dst, dstRect, &copy, srcRect, filter, drawMode, combine);
    return;
  }
  switch (filter) {
    case sfNearest: StretchNearest(dst, dstRect, clip, src, srcRect, comb); break;
    case sfLinear: StretchLinear(dst, dstRect, clip, src, srcRect, comb); break;
    case sfLinear2: StretchKernel(dst, dstRect, clip, src, srcRect, comb, KernelTent, 1.0); break;
    case sfSpline: StretchKernel(dst, dstRect, clip, src, srcRect, comb, KernelSpline, 2.0); break;
  }
  EMMS();
}

namespace {

// The source's pixels combined into the destination by the source's draw mode, as a transfer
// does: copy, blend under the master alpha, or the custom combine event.
struct TCombiner {
  const TBitmap32& Src;
  TDrawMode Mode;
  uint32_t Master;
  explicit TCombiner(const TBitmap32& s)
      : Src(s),
        Mode(s.DrawMode() == dmCustom && !s.OnPixelCombine ? dmOpaque : s.DrawMode()),
        Master(s.MasterAlpha()) {}
  bool Active() const { return !(Mode == dmBlend && Master == 0); }
  void operator()(TColor32 f, TColor32& b) const {
    switch (Mode) {
      case dmOpaque: b = f; break;
      case dmBlend:
        if (Master >= 255)
          BlendMem(f, b);
        else
          BlendMemEx(f, b, Master);
        break;
      case dmCustom: Src.OnPixelCombine(f, b, Master); break;
    }
  }
};

// A real pulled into the int32 range before rounding to the nearest integer (ties to even).
int32_t RoundSafe(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -2.0e9, 2.0e9)));
}

}  // namespace

void RotateTransfer(TBitmap32& dst, const TBitmap32& src, TRect srcRect, double angle, double cx, double cy) {
  IntersectRect(srcRect, srcRect, src.BoundsRect());
  const TCombiner combine(src);
  if (IsRectEmpty(srcRect) || dst.Empty() || !combine.Active()) return;
  const double a = std::fmod(angle, 360.0) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  for (int32_t y = 0; y < dst.Height(); ++y) {
    TColor32* d = dst.ScanLine(y);
    const double dy = y - cy;
    for (int32_t x = 0; x < dst.Width(); ++x) {
      const double dx = x - cx;
      // Inverse of the forward rotation (x' = c dx + s dy, y' = -s dx + c dy).
      const int32_t sx = RoundSafe(cx + c * dx - s * dy);
      const int32_t sy = RoundSafe(cy + s * dx + c * dy);
      if (sx < srcRect.Left || sy < srcRect.Top || sx >= srcRect.Right || sy >= srcRect.Bottom) continue;
      combine(src.GetPixel(sx, sy), d[x]);
    }
  }
  EMMS();
}

}  // namespace brm
