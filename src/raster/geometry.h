// Geometry records of the raster engine. Rectangles exclude their Right column and Bottom row.
#pragma once

#include <cstdint>

#include "platform/arith.h"

namespace brm {

using TFixed = int32_t;  // 16.16 fixed point

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};
// Equality is exact, with no tolerance for rounding, and a NaN co-ordinate makes a point unequal
// even to itself.
struct TFloatPoint {
  float X = 0, Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};
struct TFixedPoint {
  TFixed X = 0, Y = 0;
  friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Negative when Right lies left of Left; nothing here puts the edges in order.
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
struct TFloatRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};
struct TSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

enum TRectRounding { rrNearest = 0, rrOutward = 1, rrInward = 2 };

TFixed FixedFromFloat(float value);
// The shift goes through unsigned so that negative values keep their bit pattern: -1 gives -65536.
// Only -32768 to 32767 fit in the upper 16 bits.
constexpr TFixed FixedFromInt(int32_t value) { return TFixed(uint32_t(value) << 16); }
// Adding just under a half sends exact halves down: 1.5 is 98304, and 98304 + 32767 = 131071
// shifts to 1, while -1.5 gives -2.
constexpr int32_t FixedRound(TFixed value) { return int32_t(int64_t(value) + 0x7FFF) >> 16; }

constexpr TPoint Point(int32_t x, int32_t y) { return {x, y}; }
constexpr TFloatPoint FloatPoint(float x, float y) { return {x, y}; }
constexpr TFixedPoint FixedPoint(int32_t x, int32_t y) { return {FixedFromInt(x), FixedFromInt(y)}; }
constexpr TRect MakeRect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
// Takes the mode as a plain int, so an unknown number can arrive; dest then keeps its old value,
// whereas the returning form below yields zeros.
void MakeRectRounded(TRect& dest, const TFloatRect& r, int rounding);
TRect MakeRectRounded(const TFloatRect& r, TRectRounding rounding = rrNearest);
constexpr TFloatRect FloatRect(float l, float t, float r, float b) { return {l, t, r, b}; }
// A float holds whole numbers exactly up to 16777216; larger edges may be rounded.
constexpr TFloatRect FloatRectFromRect(const TRect& r) {
  return {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
}
bool IntersectRect(TRect& dest, const TRect& r1, const TRect& r2);
inline void OffsetRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}
// Reversed edges count as empty too, so this also tells a mere touch from a real overlap after
// IntersectRect returns true.
constexpr bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
// Offset of the drop shadow for a ShadowDirection: 1 left, 2 right, 3 up, 4 down, 5 down-right,
// 6 down-left, 7 up-right, 8 up-left, each by distance; (0, 0) for any other direction.
constexpr TPoint ShadowOffset(int32_t direction, int32_t distance) {
  const int32_t s = distance;
  // Y grows downwards, so up is a negative Y.
  switch (direction) {
    case 1: return {-s, 0};
    case 2: return {s, 0};
    case 3: return {0, -s};
    case 4: return {0, s};
    case 5: return {s, s};
    case 6: return {-s, s};
    case 7: return {s, -s};
    case 8: return {-s, -s};
    default: return {0, 0};
  }
}

// Left and Top belong to the rectangle, Right and Bottom do not, so neighbours sharing an edge
// never both contain a point.
constexpr bool PtInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

}  // namespace brm
