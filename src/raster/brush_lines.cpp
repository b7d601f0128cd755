// The brush lines: a dab or a stroke of the current tool at every pixel of a straight line, and
// dabs along a cubic Bezier curve.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/bitmap32.h"
#include "raster/brush_tip.h"

namespace brm {

namespace {

// Bresenham's walk over the major axis (x when |dy| < |dx|). The minor coordinate steps when the
// error term reaches 0 if both coordinates move the same way, and only above 0 if they move in
// opposite ways, so a line and its reverse cover mirrored pixels. visit(x, y) runs at every
// pixel, both ends included; step(mx, my) runs before each move with the move's two components.
template <class Visit, class Step>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& visit, Step&& step) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool majorX = ady < adx;
  const int64_t major = majorX ? adx : ady, minor = majorX ? ady : adx;
  const bool sameSense = (dx >= 0) == (dy >= 0);
  int64_t e = 2 * minor - major;
  int32_t x = x1, y = y1;
  for (int64_t n = 0;; ++n) {
    visit(x, y);
    if (n == major) break;
    const bool minorStep = sameSense ? e >= 0 : e > 0;
    if (minorStep)
      e += 2 * minor - 2 * major;
    else
      e += 2 * minor;
    const int32_t mx = majorX ? sx : (minorStep ? sx : 0);
    const int32_t my = majorX ? (minorStep ? sy : 0) : sy;
    step(mx, my);
    x += mx;
    y += my;
  }
}

// Code of a diagonal step: 1 left-up, 2 right-down, 3 left-down, 4 right-up; 0 for an axis step.
int32_t DiagonalCode(int32_t mx, int32_t my) {
  if (mx == 0 || my == 0) return 0;
  if (mx < 0) return my < 0 ? 1 : 3;
  return my > 0 ? 2 : 4;
}

}  // namespace

void TBitmap32::DabLine(TBitmap32* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color) {
  WalkLine(
      x1, y1, x2, y2, [&](int32_t x, int32_t y) { PaintDab(target, x, y, color); }, [](int32_t, int32_t) {});
}

void TBitmap32::StrokeLine(TBitmap32* target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color,
                           TRect& cloneRect) {
  const bool moveClone = !(cloneRect.Left == -1 && cloneRect.Right == -1);
  // The clone rectangle follows the point, so it always matches the point being painted; after
  // the walk (or a failed paint) it matches the last point, where the next segment starts.
  try {
    WalkLine(
        x1, y1, x2, y2, [&](int32_t x, int32_t y) { PaintStroke(target, x, y, color, cloneRect); },
        [&](int32_t mx, int32_t my) {
          if (moveClone) OffsetRect(cloneRect, mx, my);
          if (const int32_t code = DiagonalCode(mx, my)) StrokeStep = code;
        });
  } catch (...) {
    Changed();
    throw;
  }
  Changed();
}

void TBitmap32::DabBezier(TBitmap32* target, const std::vector<TPoint>& points, TColor32 color) {
  if (points.size() < 4) return;
  long double px[4], py[4];
  for (int j = 0; j < 4; ++j) {
    px[j] = points[size_t(j)].X;
    py[j] = points[size_t(j)].Y;
  }
  // As many steps as the painting bitmap is wide or high, whatever the curve's own size.
  const int32_t m = std::max(width_, height_);
  int32_t lastX = points[0].X, lastY = points[0].Y;
  for (int32_t i = 0; i <= m; ++i) {
    if ((i & 1) == 0) continue;  // lines go to the odd steps only
    const long double t = (long double)i / m;
    long double x = 0, y = 0;
    for (int32_t j = 0; j < 4; ++j) {
      const long double w = BezierWeight(j, t);
      x += px[j] * w;
      y += py[j] * w;
    }
    const int32_t nx = int32_t(std::trunc(x)), ny = int32_t(std::trunc(y));
    DabLine(target, lastX, lastY, nx, ny, color);
    lastX = nx;
    lastY = ny;
  }
  PaintDab(target, lastX, lastY, color);
}

}  // namespace brm
