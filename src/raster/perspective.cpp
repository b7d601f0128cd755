/*
 * Draws a picture as if one side receded. ApplyPerspective turns a copy so that the far edge is on
 * top, PerspectiveRows squeezes it by nearest-pixel sampling into a trapezoid, and the opposite
 * turn restores the direction.
 */
#include "raster/perspective.h"

#include <algorithm>
#include <cmath>

#include "raster/picture_turns.h"

namespace brm {

namespace {

int32_t RoundEven(double v) { return int32_t(std::nearbyint(v)); }

}  // namespace

void PerspectiveRows(TBitmap32& dst, const TBitmap32& src, int32_t nearPercent, int32_t farPercent,
                     int32_t focalPercent) {
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  const int32_t b = H - 1;
  const int32_t c = RoundEven(double(nearPercent) * (b / 2) / 100.0);
  const int32_t e = RoundEven(double(b) * farPercent / 100.0);
  const int32_t f = RoundEven(double(focalPercent) * (W / 2) / 100.0);
  const int32_t rows = b - c - e;
  // A one-row picture makes b and both margins 0, so this return also keeps the divisions by b
  // below from dividing by zero.
  if (rows < 1 || W < 1) return;
  for (int32_t l = e; l <= b - c; ++l) {
    const int32_t sy = std::clamp(RoundEven(double(l - e) * b / rows), 0, H - 1);
    // The inset shrinks from f at row 0 to nothing at row b: with b = 100, W = 100 and f = 25, row
    // 10 spans 22 to 78.
    const int32_t left = RoundEven(f - double(l) * f / b), right = RoundEven(double(l) * f / b + W - f);
    const int32_t n = right - left;
    if (n < 1) continue;
    const TColor32* from = src.ScanLine(sy);
    TColor32* to = dst.ScanLine(l);
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t x = left + k - 1;
      if (x < 0 || x >= W) continue;
      to[x] = from[std::clamp(RoundEven(double(k) * (W - 1) / n), 0, W - 1)];
    }
  }
  dst.Changed();
}

void ApplyPerspective(TBitmap32& result, const TBitmap32& source, TPerspectiveDirection direction, int32_t nearPercent,
                      int32_t farPercent, int32_t focalPercent, bool retain, TColor clear) {
  // Counter-clockwise turn that brings the far edge to the top.
  const double angle = 90.0 * (int32_t(direction) + 1);
  TBitmap32 turned;
  turned.Assign(&source);
  TurnKeepingAlpha(turned, angle, clear, false);
  result.Assign(&turned);
  // Assign has left the turned picture in result, so skipping the clear is what retains it around
  // the trapezoid.
  if (!retain) result.Clear(Color32(clear) & 0x00FFFFFFu);
  PerspectiveRows(result, turned, nearPercent, farPercent, focalPercent);
  TurnKeepingAlpha(result, -angle, clear, false);
}

}  // namespace brm
