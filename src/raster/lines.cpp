// The line routines: lines painted with the current tool, blended lines, anti-aliased fixed-point
// lines, the gamma-weighted anti-aliased line and the pen-position family.
#include <cmath>
#include <cstdlib>

#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/line_clip.h"

namespace brm {

namespace {

// Calls Changed when a drawing routine ends, also when an exception passes.
struct TChangedOnExit {
  TBitmap32& B;
  ~TChangedOnExit() { B.Changed(); }
};

// The walk shared by StrokeSegment and LineT for sloped segments: |major| points from (x1, y1),
// the end point excluded; the error starts at |major| div 2 and the minor coordinate moves when
// it exceeds |major|.
template <class Plot>
void WalkSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot&& plot) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool majorX = adx > ady;
  const int64_t major = majorX ? adx : ady, minor = majorX ? ady : adx;
  int64_t e = major / 2;
  int32_t x = x1, y = y1;
  for (int64_t n = 0; n < major; ++n) {
    plot(x, y);
    if (majorX)
      x += sx;
    else
      y += sy;
    e += minor;
    if (e > major) {
      if (majorX)
        y += sy;
      else
        x += sx;
      e -= major;
    }
  }
}

bool Inside(const TBitmap32& b, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < b.Width() && y < b.Height(); }

// A segment without its end point: axis-parallel ones as one run from the start toward the end
// (horz(x1, y, x2) or vert(x, y1, y2) with the smaller coordinate first), sloped ones by the walk.
template <class Horz, class Vert, class Plot>
void DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Horz&& horz, Vert&& vert, Plot&& plot) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  if (dx == 0) {
    if (dy > 0)
      vert(x1, y1, y2 - 1);
    else if (dy < 0)
      vert(x1, y2 + 1, y1);
  } else if (dy == 0) {
    if (dx > 0)
      horz(x1, y1, x2 - 1);
    else
      horz(x2 + 1, y1, x1);
  } else {
    WalkSegment(x1, y1, x2, y2, plot);
  }
}

}  // namespace

void TBitmap32::StrokeSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last) {
  TChangedOnExit changed{*this};
  DrawSegment(
      x1, y1, x2, y2, [&](int32_t a, int32_t y, int32_t b) { StrokeHorzLine(a, y, b, color); },
      [&](int32_t x, int32_t a, int32_t b) { StrokeVertLine(x, a, b, color); },
      [&](int32_t x, int32_t y) { PaintStroke(nullptr, x, y, color, kNoClone); });
  if (last) PaintStroke(nullptr, x2, y2, color, kNoClone);
}

void TBitmap32::StrokeSegmentS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last) {
  const int32_t ex = x2, ey = y2;
  if (Empty() || !ClipLine(x1, y1, x2, y2, 0, 0, width_ - 1, height_ - 1)) {
    Changed();
    return;
  }
  if (x2 != ex || y2 != ey) last = true;
  StrokeSegment(x1, y1, x2, y2, color, last);
}

void TBitmap32::LineT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last) {
  TChangedOnExit changed{*this};
  DrawSegment(
      x1, y1, x2, y2, [&](int32_t a, int32_t y, int32_t b) { BlendHorzLine(a, y, b, color); },
      [&](int32_t x, int32_t a, int32_t b) { BlendVertLine(x, a, b, color); },
      [&](int32_t x, int32_t y) {
        if (Inside(*this, x, y)) BlendMem(color, *GetPixelPtr(x, y));
      });
  EMMS();
  if (last) SetPixelTS(x2, y2, color);
}

void TBitmap32::LineTS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last) {
  const int32_t ex = x2, ey = y2;
  if (Empty() || !ClipLine(x1, y1, x2, y2, 0, 0, width_ - 1, height_ - 1)) {
    Changed();
    return;
  }
  if (x2 != ex || y2 != ey) last = true;
  LineT(x1, y1, x2, y2, color, last);
}

namespace {

// The anti-aliased walk of LineX and LineXS: n whole steps of one pixel along the segment, then
// a last point weighted by the fraction of a pixel left. plot takes 24.8 coordinates.
template <class Plot>
void WalkFixed(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool last, Plot&& plot) {
  const int64_t nx = int64_t(x2) - x1, ny = int64_t(y2) - y1;
  int64_t ax = int64_t(x1) + 127, ay = int64_t(y1) + 127;
  const int64_t bx = int64_t(x2) + 127, by = int64_t(y2) + 127;
  int64_t hyp = Round(std::sqrt(double(nx) * double(nx) + double(ny) * double(ny)));
  if (last) hyp += 65536;
  if (hyp < 256) return;
  const int64_t n = hyp >> 16;
  int64_t stepX = nx, stepY = ny;
  if (n > 0) {
    stepX = Round(double(nx) * 65536.0 / double(hyp));
    stepY = Round(double(ny) * 65536.0 / double(hyp));
    for (int64_t i = 0; i < n; ++i) {
      plot(int32_t(ax >> 8), int32_t(ay >> 8), color);
      ax += stepX;
      ay += stepY;
    }
  }
  // The alpha scaled by the fraction of a step that is left over.
  const uint32_t alpha = uint32_t((uint64_t(color >> 24) * uint64_t(hyp - (n << 16))) << 8) & 0xFF000000u;
  plot(int32_t((ax + bx - stepX) >> 9), int32_t((ay + by - stepY) >> 9), (color & 0x00FFFFFFu) | alpha);
}

}  // namespace

void TBitmap32::LineX(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool last) {
  TChangedOnExit changed{*this};
  // Points outside are dropped: the checked writer costs little next to the spreading itself.
  WalkFixed(x1, y1, x2, y2, color, last, [&](int32_t x, int32_t y, TColor32 c) { SetPixelAAS(x, y, c); });
  EMMS();
}

void TBitmap32::LineXS(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool last) {
  const TFixed ex = x2, ey = y2;
  const int32_t maxX = int32_t(std::min<int64_t>(int64_t(width_) << 16, INT32_MAX));
  const int32_t maxY = int32_t(std::min<int64_t>(int64_t(height_) << 16, INT32_MAX));
  if (Empty() || !ClipLine(x1, y1, x2, y2, -65536, -65536, maxX, maxY)) {
    Changed();
    return;
  }
  if (x2 != ex || y2 != ey) last = true;
  const int64_t limX = (int64_t(width_) << 16) - 0x20000, limY = (int64_t(height_) << 16) - 0x20000;
  auto within = [](int64_t v, int64_t lim) { return v >= 0 && v <= lim; };
  if (within(x1, limX) && within(x2, limX) && within(y1, limY) && within(y2, limY)) {
    LineX(x1, y1, x2, y2, color, false);
    return;
  }
  TChangedOnExit changed{*this};
  WalkFixed(x1, y1, x2, y2, color, last, [&](int32_t x, int32_t y, TColor32 c) { SetPixelAAS(x, y, c); });
  EMMS();
}

void TBitmap32::LineAS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color, bool last) {
  if (x1 == x2 || y1 == y2) {
    LineT(x1, y1, x2, y2, color, last);
    return;
  }
  TChangedOnExit changed{*this};
  auto blendEx = [&](int32_t x, int32_t y, uint32_t w) {
    if (Inside(*this, x, y)) BlendMemEx(color, *GetPixelPtr(x, y), w);
  };
  if (Inside(*this, x1, y1)) BlendMem(color, *GetPixelPtr(x1, y1));
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool majorX = adx >= ady;
  const int64_t major = majorX ? adx : ady, minor = majorX ? ady : adx;
  const uint32_t adjust = uint32_t((minor << 16) / major);
  const int64_t steps = last ? major : major - 1;
  uint32_t acc = 0;
  int32_t x = x1, y = y1;
  for (int64_t n = 0; n < steps; ++n) {
    const uint32_t sum = acc + adjust;
    acc = sum & 0xFFFFu;
    if (sum > 0xFFFFu) {  // the fraction wrapped: the minor coordinate steps
      if (majorX)
        y += sy;
      else
        x += sx;
    }
    if (majorX)
      x += sx;
    else
      y += sy;
    const uint32_t w = acc >> 8;
    blendEx(x, y, GammaTable[w ^ 255]);
    if (majorX)
      blendEx(x, y + sy, GammaTable[w]);
    else
      blendEx(x + sx, y, GammaTable[w]);
  }
  EMMS();
}

void TBitmap32::LineToS(int32_t x, int32_t y) {
  StrokeSegmentS(PenPosX, PenPosY, x, y, PenColor, false);
  PenPosX = x;
  PenPosY = y;
}

void TBitmap32::LineToTS(int32_t x, int32_t y) {
  LineTS(PenPosX, PenPosY, x, y, PenColor, false);
  PenPosX = x;
  PenPosY = y;
}

void TBitmap32::LineToXS(TFixed x, TFixed y) {
  LineXS(PenPosXF, PenPosYF, x, y, PenColor, false);
  PenPosXF = x;
  PenPosYF = y;
}

}  // namespace brm
