// Neighbourhood filters: convolution, emboss and the oil filters (the box blur is in
// effects_blur.cpp). Convolution and emboss share their rows out over the worker pool.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "raster/effects.h"
#include "raster/effects_util.h"

namespace brm {

using namespace fx;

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
  if (&dst == &src) {
    // Every row reads the picture as it was, not rows already rewritten.
    TBitmap32 input;
    input.Assign(&src);
    Convolve(dst, input, kernel, divisor, bias);
    return;
  }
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
  ForRows(H, W, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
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
  });
}

void Emboss3x3(TBitmap32& dst, const TBitmap32& src, bool copyOnly) {
  if (&dst == &src) {
    TBitmap32 input;
    input.Assign(&src);
    Emboss3x3(dst, input, copyOnly);
    return;
  }
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 0 || H <= 0) return;
  const int32_t sw = src.Width(), sh = src.Height();
  // Only the blue byte of the result reaches the written grey: lower-right minus upper-left
  // plus 9 x 22.
  ForRows(H, W, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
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
  });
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
