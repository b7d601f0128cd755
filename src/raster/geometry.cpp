/*
 * Turns float coordinates into integer or 16.16 form and intersects integer rectangles.
 */
#include "raster/geometry.h"

#include <cmath>

namespace brm {

// Scaling is done in double, so the product is exact before it is rounded: 1.5 gives 98304.
TFixed FixedFromFloat(float value) { return TFixed(std::nearbyint(double(value) * 65536.0)); }

void MakeRectRounded(TRect& dest, const TFloatRect& r, int rounding) {
  switch (rounding) {
    case rrNearest: dest = {Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom)}; break;
    case rrOutward:
      dest = {int32_t(std::floor(r.Left)), int32_t(std::floor(r.Top)), int32_t(std::ceil(r.Right)),
              int32_t(std::ceil(r.Bottom))};
      break;
    case rrInward:
      dest = {int32_t(std::ceil(r.Left)), int32_t(std::ceil(r.Top)), int32_t(std::floor(r.Right)),
              int32_t(std::floor(r.Bottom))};
      // Rounding inwards can cross the edges: 0.2 to 0.8 gives Left 1 and Right 0, so the width
      // collapses to 0 at 1.
      if (dest.Right < dest.Left) dest.Right = dest.Left;
      if (dest.Bottom < dest.Top) dest.Bottom = dest.Top;
      break;
    default: break;  // unknown modes leave the destination untouched
  }
}

TRect MakeRectRounded(const TFloatRect& r, TRectRounding rounding) {
  TRect result;
  MakeRectRounded(result, r, rounding);
  return result;
}

bool IntersectRect(TRect& dest, const TRect& r1, const TRect& r2) {
  dest.Left = r1.Left > r2.Left ? r1.Left : r2.Left;
  dest.Top = r1.Top > r2.Top ? r1.Top : r2.Top;
  dest.Right = r1.Right < r2.Right ? r1.Right : r2.Right;
  dest.Bottom = r1.Bottom < r2.Bottom ? r1.Bottom : r2.Bottom;
  // Touching rectangles count as meeting: 0..5 and 5..9 give 5..5 and true, a result without area.
  if (dest.Right >= dest.Left && dest.Bottom >= dest.Top) return true;
  dest = {0, 0, 0, 0};
  return false;
}

}  // namespace brm
