// Neighbourhood filters: convolution, emboss, box blur and the oil filters.
#include <emmintrin.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "raster/effects.h"
#include "raster/effects_util.h"

namespace brm {

using namespace fx;

bool BlurYields = false;
std::function<void()> BlurYieldHook;

namespace {

// Lets the application handle its pending events: the installed hook, else the event loop of
// the application object when there is one (never re-entered).
void YieldToApplication() {
  if (BlurYieldHook) {
    BlurYieldHook();
    return;
  }
  static bool inside = false;
  if (inside || !QCoreApplication::instance()) return;
  inside = true;
  QCoreApplication::processEvents();
  inside = false;
}

}  // namespace

namespace {

// Column indexes x - r .. x + r clamped to 0..w-1, for every x: idx[(x) * (2r+1) + k].
std::vector<int32_t> ClampedColumns(int32_t w, int32_t r) {
  std::vector<int32_t> idx(size_t(w) * size_t(2 * r + 1));
  for (int32_t x = 0; x < w; ++x)
    for (int32_t k = -r; k <= r; ++k) idx[size_t(x) * size_t(2 * r + 1) + size_t(k + r)] = std::clamp(x + k, 0, w - 1);
  return idx;
}

}  // namespace

void Convolve(TBitmap32& dst, const TBitmap32& src, const int32_t kernel[25], int32_t divisor, int32_t bias) {
  if (divisor == 0) divisor = 1;
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 0 || H <= 0) return;
  const int32_t sw = src.Width(), sh = src.Height();
  const std::vector<int32_t> cols = ClampedColumns(sw, 2);
  // Only the kernel's non-zero entries are visited, in the kernel's order.
  struct TTap {
    int32_t row, col;
    int64_t weight;
  };
  std::vector<TTap> taps;
  for (int32_t i = 0; i < 25; ++i)
    if (kernel[i] != 0) taps.push_back({i / 5, i % 5, kernel[i]});
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* rows[5];
    for (int32_t k = 0; k < 5; ++k) rows[k] = src.ScanLine(std::clamp(y + k - 2, 0, sh - 1));
    const TColor32* self = src.ScanLine(y);
    TColor32* d = dst.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) {
      const int32_t* cx = &cols[size_t(x) * 5];
      int64_t r = 0, g = 0, b = 0;
      for (const TTap& t : taps) {
        const TColor32 c = rows[t.row][cx[t.col]];
        r += R8(c) * t.weight;
        g += G8(c) * t.weight;
        b += B8(c) * t.weight;
      }
      auto channel = [&](int64_t sum) {
        const int64_t v = int64_t(bias) + sum / divisor;
        return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
      };
      d[x] = ARGB(A8(self[x]), channel(r), channel(g), channel(b));
    }
  }
}

void Emboss3x3(TBitmap32& dst, const TBitmap32& src, bool copyOnly) {
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 0 || H <= 0) return;
  const int32_t sw = src.Width(), sh = src.Height();
  // Only the blue byte of the result reaches the written grey: lower-right minus upper-left
  // plus 9 x 22.
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* s = src.ScanLine(y);
    const TColor32* up = src.ScanLine(std::max(y - 1, 0));
    const TColor32* down = src.ScanLine(std::min(y + 1, sh - 1));
    TColor32* d = dst.ScanLine(y);
    if (copyOnly) {
      for (int32_t x = 0; x < W; ++x) d[x] = Gray32(B8(s[x]));
      continue;
    }
    for (int32_t x = 0; x < W; ++x) {
      const int32_t v = int32_t(B8(down[std::min(x + 1, sw - 1)])) - int32_t(B8(up[std::max(x - 1, 0)])) + 198;
      d[x] = Gray32(uint8_t(ClampByte(v)));
    }
  }
}

// ---- Blur: 5 x 5 box average of all four channels ----

namespace {

// sum div 25 for sums 0..6375 as (sum * 5243) shr 17, exact over that range.
inline __m128i Div25(__m128i sum16) { return _mm_srli_epi16(_mm_mulhi_epu16(sum16, _mm_set1_epi16(5243)), 1); }

// One output row: rows[0..4] are the five (clamped) source rows, w their width; out gets w pixels.
// vsum is scratch of (w + 4) * 4 16-bit lanes (plus vector slack).
void BlurRow(const TColor32* const rows[5], int32_t w, uint16_t* vsum, TColor32* out) {
  // Vertical sums of the five rows, into vsum from pixel 2 on (pixels 0, 1 and w+2, w+3 repeat
  // the edges so that the horizontal step needs no clamping).
  uint16_t* vs = vsum + 8;
  const int32_t bytes = w * 4;
  int32_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= bytes; i += 16) {
    __m128i lo = zero, hi = zero;
    for (int k = 0; k < 5; ++k) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const uint8_t*>(rows[k]) + i));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(vs + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(vs + i + 8), hi);
  }
  for (; i < bytes; ++i) {
    uint16_t s = 0;
    for (int k = 0; k < 5; ++k) s = uint16_t(s + reinterpret_cast<const uint8_t*>(rows[k])[i]);
    vs[i] = s;
  }
  for (int c = 0; c < 4; ++c) {
    vsum[c] = vsum[4 + c] = vs[c];
    vs[bytes + c] = vs[bytes + 4 + c] = vs[bytes - 4 + c];
  }
  // Horizontal sums of five vertical sums, then div 25.
  int32_t x = 0;
  for (; x + 4 <= w; x += 4) {
    const uint16_t* p = vsum + size_t(x) * 4;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    for (int k = 1; k < 5; ++k) {
      a = _mm_add_epi16(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k)));
      b = _mm_add_epi16(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 + 4 * k)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(Div25(a), Div25(b)));
  }
  for (; x < w; ++x) {
    uint32_t px = 0;
    for (int c = 0; c < 4; ++c) {
      uint32_t s = 0;
      for (int k = 0; k < 5; ++k) s += vsum[size_t(x + k) * 4 + size_t(c)];
      px |= (s / 25) << (8 * c);
    }
    out[x] = px;
  }
}

// Where a pass writes on each row: the spans of the region, or everything outside them.
struct TBlurArea {
  int32_t Area;
  std::vector<TSpan> Spans;  // the region's span per row
  bool Inside() const { return Area == 1 || Area == 3; }
};

// Every pass over the whole picture at once, for a destination of the source's size: pass k
// reads the five rows of pass k - 1 around its row from a ring of five rows, so only the last
// pass touches the destination and the picture is read once, however many passes. The source
// takes each row of the result as soon as the first pass no longer reads it, so it ends as a
// copy of the destination, as after separate passes.
template <class Yield>
void BlurWhole(TBitmap32& dst, TBitmap32& src, int32_t passes, Yield&& yield) {
  const int32_t w = src.Width(), h = src.Height();
  std::vector<uint16_t> vsum(size_t(w + 4) * 4 + 16, 0);
  std::vector<TColor32> rings(size_t(passes - 1) * 5 * size_t(w));
  auto ringRow = [&](int32_t k, int32_t r) { return rings.data() + (size_t(k) * 5 + size_t(r % 5)) * size_t(w); };
  // Row r of pass k's result (k = -1: the source), clamped to the picture.
  auto row = [&](int32_t k, int32_t r) -> const TColor32* {
    r = std::clamp(r, 0, h - 1);
    return k < 0 ? src.ScanLine(r) : ringRow(k, r);
  };
  const int32_t lag = 2 * (passes - 1);  // rows by which the last pass follows the first
  int32_t copied = 0;                     // source rows that already hold the result
  for (int32_t t = 0; t < h + lag; ++t) {
    yield();
    for (int32_t k = 0; k < passes; ++k) {
      const int32_t r = t - 2 * k;
      if (r < 0 || r >= h) continue;
      const TColor32* rows[5];
      for (int32_t i = 0; i < 5; ++i) rows[i] = row(k - 1, r + i - 2);
      BlurRow(rows, w, vsum.data(), k == passes - 1 ? dst.ScanLine(r) : ringRow(k, r));
    }
    // The first pass still reads source rows up to two below its last row.
    const int32_t finished = t - lag, firstPassRow = std::min(t, h - 1);
    while (copied <= finished && copied < h && (copied + 2 <= firstPassRow || firstPassRow == h - 1)) {
      std::copy_n(dst.ScanLine(copied), w, src.ScanLine(copied));
      ++copied;
    }
  }
  for (; copied < h; ++copied) std::copy_n(dst.ScanLine(copied), w, src.ScanLine(copied));
  src.SetDrawMode(dst.DrawMode());
  src.SetMasterAlpha(dst.MasterAlpha());
  src.SetOuterColor(dst.OuterColor());
  src.SetStretchFilter(dst.StretchFilter());
}

}  // namespace

void Blur(TBitmap32& dst, TBitmap32& src, int32_t passes, int32_t area, int32_t margin) {
  TQuiet quietDst(dst);
  TQuiet quietSrc(src);
  const int32_t W = src.Width(), H = src.Height();
  // The region is made from the source's size: areas 1 and 2 the rectangle (m, m, W - 2m,
  // H - 2m), areas 3 and 4 the ellipse in it.
  TBlurArea where{area, {}};
  const int64_t m = margin;
  auto limit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const TRect box{limit(m), limit(m), limit(W - 2 * m), limit(H - 2 * m)};
  if (area == 1 || area == 2) {
    where.Spans.assign(size_t(std::max(H, 0)), TSpan{});
    for (int32_t y = std::max(box.Top, 0); y < std::min(box.Bottom, H); ++y)
      where.Spans[size_t(y)] = {std::max(box.Left, 0), std::min(box.Right, W)};
  } else if (area == 3 || area == 4) {
    where.Spans = EllipseRowSpans(box, W, H);
  }
  // Yields on the first row and then at most every 30 ms.
  auto lastYield = std::chrono::steady_clock::time_point::min();
  auto maybeYield = [&] {
    if (!BlurYields) return;
    const auto now = std::chrono::steady_clock::now();
    if (lastYield == std::chrono::steady_clock::time_point::min() || now - lastYield > std::chrono::milliseconds(30)) {
      YieldToApplication();
      lastYield = now;
    }
  };
  if (area == 0 && passes > 0 && &dst != &src && dst.Width() == W && dst.Height() == H && W > 0 && H > 0) {
    BlurWhole(dst, src, passes, maybeYield);
    return;
  }
  std::vector<uint16_t> vsum;
  std::vector<TColor32> out, ring;
  for (int32_t pass = 0; pass < passes; ++pass) {
    const int32_t w = std::min(dst.Width(), src.Width()), h = std::min(dst.Height(), src.Height());
    const int32_t sw = src.Width(), sh = src.Height();
    const bool sameSize = dst.Width() == sw && dst.Height() == sh;
    if (area >= 0 && area <= 4 && w > 0 && h > 0) {
      vsum.assign(size_t(sw + 4) * 4 + 16, 0);
      out.assign(size_t(sw), 0);
      // With equal sizes the source takes each destination row as soon as it is done (the pass
      // ends with the source a copy of the destination); the three rows before the current one
      // are kept aside for the rows still to come.
      ring.assign(size_t(sw) * 3, 0);
      auto sourceRow = [&](int32_t r, int32_t current) -> const TColor32* {
        r = std::clamp(r, 0, sh - 1);
        if (sameSize && r < current) return ring.data() + size_t(r % 3) * size_t(sw);
        return src.ScanLine(r);
      };
      for (int32_t y = 0; y < h; ++y) {
        maybeYield();
        const TColor32* rows[5];
        for (int k = 0; k < 5; ++k) rows[k] = sourceRow(y + k - 2, y);
        BlurRow(rows, sw, vsum.data(), out.data());
        TColor32* d = dst.ScanLine(y);
        if (area == 0) {
          std::copy_n(out.data(), w, d);
        } else {
          const TSpan s = y < int32_t(where.Spans.size()) ? where.Spans[size_t(y)] : TSpan{};
          const int32_t x1 = std::clamp(s.X1, 0, w), x2 = std::clamp(s.X2, x1, w);
          if (where.Inside()) {
            std::copy(out.data() + x1, out.data() + x2, d + x1);
          } else {
            std::copy(out.data(), out.data() + x1, d);
            std::copy(out.data() + x2, out.data() + w, d + x2);
          }
        }
        if (sameSize) {
          TColor32* s = src.ScanLine(y);
          std::copy_n(s, sw, ring.data() + size_t(y % 3) * size_t(sw));
          std::copy_n(d, sw, s);
        }
      }
      if (sameSize) {
        // What Assign carries besides the pixels.
        src.SetDrawMode(dst.DrawMode());
        src.SetMasterAlpha(dst.MasterAlpha());
        src.SetOuterColor(dst.OuterColor());
        src.SetStretchFilter(dst.StretchFilter());
        continue;
      }
    }
    src.Assign(&dst);
  }
}

// ---- oil filters ----

namespace {

inline uint8_t OilBrightness(TColor32 c) { return uint8_t((21u * R8(c) + 71u * G8(c) + 7u * B8(c)) / 100u); }

// One pass: every pixel takes the pixel of the window with the strictly best brightness, the
// first one found in row-major scan order; when none beats the start value it keeps its own.
// The window is searched row by row, so the best of each row is found first (value, then the
// first column) and then the best of those rows (value, then the first row). Rows are kept in a
// ring of 2 radius + 1 entries: the original colours (rows above the current one are already
// rewritten in the bitmap) with each row's best brightness and its column.
template <bool Brightest>
void OilPass(TBitmap32& b, int32_t r) {
  const int32_t W = b.Width(), H = b.Height();
  const int32_t S = int32_t(std::min<int64_t>(2 * int64_t(r) + 1, H));  // ring rows
  const size_t w = size_t(W);
  std::unique_ptr<TColor32[]> orig(new TColor32[size_t(S) * w]);
  std::unique_ptr<uint8_t[]> rowBest(new uint8_t[size_t(S) * w]);
  std::unique_ptr<int32_t[]> rowCol(new int32_t[size_t(S) * w]);
  std::unique_ptr<uint8_t[]> padded(new uint8_t[w + 2 * size_t(r)]);
  std::unique_ptr<uint8_t[]> best(new uint8_t[w]);
  std::unique_ptr<int32_t[]> chosen(new int32_t[w]);
  auto better = [](uint8_t a, uint8_t c) { return Brightest ? a > c : a < c; };
  // Takes row q of the bitmap (not yet rewritten) into the ring and finds its row bests.
  auto enter = [&](int32_t q) {
    const size_t slot = size_t(q % S);
    TColor32* o = orig.get() + slot * w;
    std::copy_n(b.ScanLine(q), W, o);
    for (int64_t i = 0; i < int64_t(W) + 2 * int64_t(r); ++i)
      padded[size_t(i)] = OilBrightness(o[std::clamp<int64_t>(i - r, 0, W - 1)]);
    uint8_t* rb = rowBest.get() + slot * w;
    int32_t* rc = rowCol.get() + slot * w;
    for (size_t x = 0; x < w; ++x) {
      rb[x] = padded[x];
      rc[x] = 0;
    }
    for (int32_t k = 1; k <= 2 * r; ++k) {
      const uint8_t* p = padded.get() + k;
      for (size_t x = 0; x < w; ++x) {
        const bool take = better(p[x], rb[x]);
        rb[x] = take ? p[x] : rb[x];
        rc[x] = take ? k : rc[x];
      }
    }
    // Window offsets become columns (edge repeats map onto the edge column).
    for (size_t x = 0; x < w; ++x) rc[x] = std::clamp<int32_t>(int32_t(x) - r + rc[x], 0, W - 1);
  };
  const uint8_t start = Brightest ? 0 : 255;
  for (int32_t q = 0; q <= std::min(r, H - 1); ++q) enter(q);
  for (int32_t y = 0; y < H; ++y) {
    if (y > 0 && int64_t(y) + r <= H - 1) enter(y + r);
    const int32_t lo = int32_t(std::max<int64_t>(int64_t(y) - r, 0));
    const int32_t hi = int32_t(std::min<int64_t>(int64_t(y) + r, H - 1));
    std::fill_n(best.get(), W, start);
    std::fill_n(chosen.get(), W, -1);
    for (int32_t row = lo; row <= hi; ++row) {
      const uint8_t* rb = rowBest.get() + size_t(row % S) * w;
      for (size_t x = 0; x < w; ++x) {
        const bool take = better(rb[x], best[x]);
        best[x] = take ? rb[x] : best[x];
        chosen[x] = take ? row : chosen[x];
      }
    }
    TColor32* out = b.ScanLine(y);
    const TColor32* self = orig.get() + size_t(y % S) * w;
    for (size_t x = 0; x < w; ++x) {
      const int32_t row = chosen[x];
      if (row < 0) {
        out[x] = self[x];
      } else {
        const size_t slot = size_t(row % S);
        out[x] = orig[slot * w + size_t(rowCol[slot * w + x])];
      }
    }
  }
}

}  // namespace

void OilFilter(TBitmap32& dst, int32_t radius) {
  if (dst.Empty()) return;
  // A window wider than the picture finds nothing more than one as wide as the picture.
  radius = std::clamp(radius, 0, std::max(dst.Width(), dst.Height()));
  OilPass<true>(dst, radius);
  OilPass<false>(dst, radius);
}

void OilPaint(TBitmap32& dst, TBitmap32& src, int32_t radius) {
  TQuiet quiet(dst);
  if (src.Empty() || dst.Empty()) return;
  if (src.DrawClipped(&dst, dst.BoundsRect(), dst.BoundsRect(), false)) OilFilter(dst, radius);
}

}  // namespace brm
