// Cohen-Sutherland clipping in 64-bit arithmetic, so that fixed-point coordinates near the ends of
// the int32 range neither overflow nor lose precision.
#include "raster/line_clip.h"

namespace brm {

namespace {

enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

unsigned Outcode(int64_t x, int64_t y, int64_t minX, int64_t minY, int64_t maxX, int64_t maxY) {
  unsigned c = 0;
  if (x < minX)
    c |= kLeft;
  else if (x > maxX)
    c |= kRight;
  if (y < minY)
    c |= kTop;
  else if (y > maxY)
    c |= kBottom;
  return c;
}

// a + (b - a) * num / den, the quotient rounded to the nearest integer (halves away from zero).
int64_t Interpolate(int64_t a, int64_t b, int64_t num, int64_t den) {
  const __int128 p = (__int128)(b - a) * num;
  __int128 q = p / den;
  const __int128 r = p % den;
  const __int128 twice = (r < 0 ? -r : r) * 2;
  const __int128 ad = den < 0 ? -den : den;
  if (twice >= ad) q += ((p < 0) != (den < 0)) ? -1 : 1;
  return a + int64_t(q);
}

}  // namespace

bool ClipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t minX, int32_t minY, int32_t maxX,
              int32_t maxY) {
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  unsigned ca = Outcode(ax, ay, minX, minY, maxX, maxY), cb = Outcode(bx, by, minX, minY, maxX, maxY);
  for (int guard = 0; guard < 8; ++guard) {
    if ((ca | cb) == 0) {
      x1 = int32_t(ax);
      y1 = int32_t(ay);
      x2 = int32_t(bx);
      y2 = int32_t(by);
      return true;
    }
    if (ca & cb) return false;
    const unsigned c = ca ? ca : cb;
    int64_t x, y;
    if (c & kTop) {
      y = minY;
      x = Interpolate(ax, bx, y - ay, by - ay);
    } else if (c & kBottom) {
      y = maxY;
      x = Interpolate(ax, bx, y - ay, by - ay);
    } else if (c & kLeft) {
      x = minX;
      y = Interpolate(ay, by, x - ax, bx - ax);
    } else {
      x = maxX;
      y = Interpolate(ay, by, x - ax, bx - ax);
    }
    if (c == ca) {
      ax = x;
      ay = y;
      ca = Outcode(ax, ay, minX, minY, maxX, maxY);
    } else {
      bx = x;
      by = y;
      cb = Outcode(bx, by, minX, minY, maxX, maxY);
    }
  }
  return false;
}

}  // namespace brm
