// Arrow heads: the shaft of a line painted with the current tool between the heads' bases, and
// the triangular heads filled anti-aliased, each with an optional drop shadow.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/bitmap32.h"
#include "raster/polygon32.h"
#include "raster/shapes.h"

namespace brm {

namespace {

// The direction class of the line p1-p2 (0 right, 1 down-right or up-left, 2 up-right or
// down-left, 3 left, 4 down, 5 up or no length).
uint8_t DirectionClass(TPoint p1, TPoint p2) {
  const int64_t dx = int64_t(p2.X) - p1.X, dy = int64_t(p2.Y) - p1.Y;
  if (dx == 0) return dy > 0 ? 4 : 5;
  if (dy == 0) return dx > 0 ? 0 : 3;
  return (dx > 0) == (dy > 0) ? 1 : 2;
}

void FillTriangle(TBitmap32& bmp, const int32_t head[6], TPoint offset, TColor32 color, bool edge) {
  TPolygon32 poly;
  poly.Closed = true;
  poly.FillMode = pfAlternate;
  poly.Antialiased = true;
  for (int k = 0; k < 3; ++k) poly.Add(head[2 * k] + offset.X, head[2 * k + 1] + offset.Y);
  if (edge)
    poly.Draw(bmp, color, color);
  else
    poly.DrawFill(bmp, color);
}

}  // namespace

void TBitmap32::DrawArrowHeads(TBitmap32* target, TPoint p1, TPoint p2, TColor32 color, int32_t width) {
  if (width == 0) width = 1;
  const int32_t L = std::min(p1.X, p2.X), R = std::max(p1.X, p2.X);
  const int32_t T = std::min(p1.Y, p2.Y), B = std::max(p1.Y, p2.Y);
  ArrowClass = DirectionClass(p1, p2);
  static const uint8_t kByShapeKind[6] = {0, 3, 4, 5, 1, 2};
  if (ShapeKind >= 1 && ShapeKind <= 6) ArrowClass = kByShapeKind[ShapeKind - 1];
  // From and Other of each class; the start head's tip is From, the end head's tip Other.
  TPoint from, other;
  switch (ArrowClass) {
    case 0:
      from = {L, T};
      other = {R, T};
      break;
    case 1:
      from = {L, T};
      other = {R, B};
      break;
    case 2:
      from = {L, B};
      other = {R, T};
      break;
    case 3:
      from = {L, B};
      other = {R, B};
      break;
    case 4:
      from = {L, T};
      other = {L, B};
      break;
    default:
      from = {R, T};
      other = {R, B};
      break;
  }
  if (ArrowEnds == 0 || ArrowEnds == 2) DrawArrowHead(target, from, other, from, false, color, width);
  if (ArrowEnds == 1 || ArrowEnds == 2) DrawArrowHead(target, from, other, other, true, color, width);
}

void TBitmap32::DrawArrowHead(TBitmap32* target, TPoint from, TPoint other, TPoint tip, bool isEnd, TColor32 color,
                              int32_t width) {
  if (width == 0) width = 1;
  if (ArrowClass == 5) {
    from.X -= 1;
    other.X -= 1;
    tip.X -= 1;
  } else if (ArrowClass == 3) {
    from.Y -= 1;
    other.Y -= 1;
    tip.Y -= 1;
  }
  const double S = double(width) * ArrowLength, H = S * ArrowWidth;
  const double D = std::sqrt(S * S / 4 + H * H);
  const double phi = std::atan(S / H / 2);
  double theta =
      from.X != other.X ? std::atan(double(other.Y - from.Y) / double(other.X - from.X)) : std::numbers::pi / 2;
  if (isEnd) theta -= std::numbers::pi;
  ArrowHead[0] = tip.X;
  ArrowHead[1] = tip.Y;
  ArrowHead[2] = tip.X + Round(std::cos(theta + phi) * D);
  ArrowHead[3] = tip.Y + Round(std::sin(theta + phi) * D);
  ArrowHead[4] = tip.X + Round(std::cos(theta - phi) * D);
  ArrowHead[5] = tip.Y + Round(std::sin(theta - phi) * D);
  // The shaft runs from base to base, never under a tip.
  const TPoint mid{(ArrowHead[2] + ArrowHead[4]) / 2, (ArrowHead[3] + ArrowHead[5]) / 2};
  if (ArrowEnds == 0) {
    from = mid;
  } else {
    other = mid;
    if (ArrowEnds == 2) {
      if (!isEnd) {
        FrameWork[0] = mid.X;
        FrameWork[1] = mid.Y;
      } else {
        from = {FrameWork[0], FrameWork[1]};
      }
    }
  }
  const bool shaft = !ArrowOnly && (ArrowEnds != 2 || isEnd);
  TBitmap32& dest = target ? *target : *this;
  // Without a paint context the heads are opaque and the shafts (painted by the tool) are not drawn.
  const int32_t alpha = PaintContext ? PaintContext->Alpha : 255;
  if (ShadowDirection > 0) {
    const TPoint off = ShadowOffset(ShadowDirection, ShadowDistance);
    if (shaft && PaintContext) {
      PaintContext->Alpha = 50;
      TRect none = kNoClone;
      try {
        StrokeLine(target, from.X + off.X, from.Y + off.Y, other.X + off.X, other.Y + off.Y, 0xFF000000u, none);
      } catch (...) {
        PaintContext->Alpha = alpha;
        throw;
      }
      PaintContext->Alpha = alpha;
    }
    if (ShadowDirection <= 8) FillTriangle(dest, ArrowHead, off, SetAlpha(ShadowColor, ShadowAlpha), false);
  }
  if (shaft) {
    TRect none = kNoClone;
    StrokeLine(target, from.X, from.Y, other.X, other.Y, color, none);
  }
  FillTriangle(dest, ArrowHead, {0, 0}, SetAlpha(color, alpha), true);
}

}  // namespace brm
