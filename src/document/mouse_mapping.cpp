/*
 * Stateless coordinate arithmetic for mouse work, where each function depends on its arguments
 * alone and integer divisions truncate toward zero.
 */
#include "document/mouse_mapping.h"

#include <algorithm>

#include "platform/arith.h"

namespace brm {

int32_t WindowToImage(int32_t window, int32_t scroll, float zoom) {
  // At zoom 4 and scroll 0, window 11 gives (11 - 2) / 4 = 2.25, so pixel 2.
  const int64_t sum = int64_t(window) + int64_t(scroll) - int64_t(Trunc(double(zoom) / 2));
  return Round(double(sum) / double(zoom));
}

int32_t SnapToGridStep(int32_t v, int32_t grid) {
  if (grid <= 0) grid = 1;
  // With grid 10, 14 becomes 10 and 15 becomes 20.
  return ((v + grid / 2) / grid) * grid;
}

// For v 47 and anchor 23 this gives 40 + 3 = 43, 20 from the anchor.
int32_t AltRound(int32_t v, int32_t anchor) { return (v / 10) * 10 + (anchor % 10); }

TPoint CentreMirror(const TPoint& down, const TPoint& last) { return {2 * down.X - last.X, 2 * down.Y - last.Y}; }

TPoint SquareEnd(const TPoint& start, const TPoint& p) {
  const int32_t d = std::max(p.X - start.X, p.Y - start.Y);
  return {start.X + d, start.Y + d};
}

int32_t AutoScrollEdgesAt(int32_t X, int32_t Y, int32_t width, int32_t height) {
  int32_t edges = 0;
  if (X > width - 15)
    edges |= 1;
  else if (X <= 2)
    edges |= 2;
  if (Y > height - 15)
    edges |= 4;
  else if (Y <= 2)
    edges |= 8;
  return edges;
}

int32_t DragDirection(const TRect& r) {
  if (r.Top == r.Bottom) return 2;
  if (r.Left == r.Right) return 3;
  const bool right = r.Right > r.Left, down = r.Bottom > r.Top;
  return right != down ? 1 : 0;
}

TRect NormalizedRect(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

TPoint ScrollRemainderAt(TPoint scroll, float zoom) {
  // Below zoom 1 the truncated zoom would be 0, and the modulo would divide by zero.
  if (zoom < 1.0f) return {1, 1};
  const int32_t z = Trunc(zoom);
  return {scroll.X % z, scroll.Y % z};
}

}  // namespace brm
