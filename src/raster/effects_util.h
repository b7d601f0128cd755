// Helpers shared by the effect files (not part of the engine's interface).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"
#include "raster/bitmap32.h"

namespace brm::fx {

// Runs body(first, last) over the rows [0, h) of a picture w pixels wide on the worker pool, in
// pieces of at least about 64 K pixels (small pictures stay on the calling thread).
template <class Body>
void ForRows(int32_t h, int32_t w, Body&& body) {
  ParallelFor(h, std::max<int64_t>(1, (int64_t(1) << 16) / std::max(w, 1)),
              [&](int64_t first, int64_t last) { body(int32_t(first), int32_t(last)); });
}

// Keeps a bitmap's change notification quiet for a scope: transfers and assignments used inside
// an effect would otherwise fire OnChange, and effects leave repainting to their callers.
class TQuiet {
 public:
  explicit TQuiet(TBitmap32& b) : b_(b) { b_.BeginUpdate(); }
  ~TQuiet() { b_.EndUpdate(); }
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

 private:
  TBitmap32& b_;
};

// The pixel at (x, y) with both coordinates clamped to the bitmap (which must not be empty).
inline TColor32 Clamped(const TBitmap32& b, int32_t x, int32_t y) {
  x = std::clamp(x, 0, b.Width() - 1);
  y = std::clamp(y, 0, b.Height() - 1);
  return b.GetPixel(x, y);
}

// A floating value converted toward zero after being pulled into a range that every int32
// holds, so that far-out values (and NaN, taken as 0) convert safely.
inline int32_t SafeTrunc(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::trunc(std::clamp(v, -2.0e9, 2.0e9)));
}
// The same with rounding to the nearest integer, ties to even.
inline int32_t SafeRound(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -2.0e9, 2.0e9)));
}

constexpr uint8_t R8(TColor32 c) { return uint8_t(c >> 16); }
constexpr uint8_t G8(TColor32 c) { return uint8_t(c >> 8); }
constexpr uint8_t B8(TColor32 c) { return uint8_t(c); }
constexpr uint8_t A8(TColor32 c) { return uint8_t(c >> 24); }
constexpr TColor32 ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// One span [x1, x2) of a region on a row; x1 >= x2 means none.
struct TSpan {
  int32_t X1 = 0, X2 = 0;
};
// The span of each row 0..height-1 covered by an ellipse region of the platform's drawing layer
// in the box (clipped to width). The ellipse is convex, so each row has at most one span.
std::vector<TSpan> EllipseRowSpans(const TRect& box, int32_t width, int32_t height);

}  // namespace brm::fx
