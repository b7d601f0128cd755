// Distortion and glare effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/blend.h"
#include "raster/effects.h"
#include "raster/gradient_fill.h"
#include "raster/paint_context.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

struct TMotionCase {
  int angle, ux, uy;
};

TEST(MotionBlur, LinearCopiesGoTheWayOfTheAngle) {
  const TMotionCase cases[] = {{0, 1, 0},     {29, 1, 0},   {30, 1, -1},  {59, 1, -1},  {60, 0, -1}, {119, 0, -1},
                               {120, -1, -1}, {150, -1, 0}, {209, -1, 0}, {210, -1, 1}, {240, 0, 1}, {299, 0, 1},
                               {300, 1, 1},   {329, 1, 1},  {330, 1, 0},  {359, 1, 0},  {-5, 1, 0}};
  for (const TMotionCase& c : cases) {
    TBitmap32 dst, work, scratch;
    Fill(dst, 9, 9, [](int, int) { return clBlack32; });
    // One opaque white pixel in the middle of a transparent work copy.
    Fill(work, 9, 9, [](int x, int y) { return x == 4 && y == 4 ? clWhite32 : 0u; });
    work.SetDrawMode(dmBlend);
    MotionBlur(dst, work, scratch, 1, c.angle, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool copy = (x == 4 + c.ux && y == 4 + c.uy) || (x == 4 + 2 * c.ux && y == 4 + 2 * c.uy);
        EXPECT_EQ(dst.GetPixel(x, y), copy ? clWhite32 : clBlack32) << "angle " << c.angle << " at " << x << "," << y;
      }
  }
}

TEST(MotionBlur, ZoomDrawsShrinkingCopiesInsideTheFrame) {
  TBitmap32 dst, work, scratch;
  Fill(dst, 20, 20, [](int, int) { return clBlack32; });
  Fill(work, 20, 20, [](int, int) { return RGB(255, 0, 0); });
  MotionBlur(dst, work, scratch, 2, 0, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 18 && y >= 2 && y < 18;
      EXPECT_EQ(dst.GetPixel(x, y), inside ? RGB(255, 0, 0) : clBlack32) << x << "," << y;
    }
}

TEST(MotionBlur, SpinAtAngleZeroCopiesTheWorkCopyOpaque) {
  TBitmap32 dst, work, scratch;
  Fill(dst, 6, 5, [](int, int) { return clBlack32; });
  FillNoise(work, 6, 5, 8);
  TBitmap32 original;
  original.Assign(&work);
  scratch.Assign(&dst);
  MotionBlur(dst, work, scratch, 1, 0, 2);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(dst.Bits()[i], original.Bits()[i] | 0xFF000000u);
  EXPECT_EQ(Pixels(work), Pixels(dst));
  EXPECT_EQ(Pixels(scratch), Pixels(dst));
}

TEST(RotateAboutCenter, QuarterTurnOfASquareAndTheSourceLeftWhite) {
  TBitmap32 dst, src, scratch;
  Fill(src, 3, 3, [](int x, int y) { return TColor32(y * 3 + x + 1); });
  TBitmap32 original;
  original.Assign(&src);
  dst.SetSize(3, 3);
  dst.Clear(0);
  scratch.SetSize(3, 3);
  scratch.Clear(0);
  RotateAboutCenter(dst, src, scratch, 90);
  // Counter-clockwise on the screen: the right column becomes the top row.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), original.GetPixel(2 - y, x) | 0xFF000000u) << x << "," << y;
  for (TColor32 c : Pixels(src)) EXPECT_EQ(c, clWhite32);
  // 450 degrees is the same turn.
  Fill(src, 3, 3, [](int x, int y) { return TColor32(y * 3 + x + 1); });
  TBitmap32 again;
  again.SetSize(3, 3);
  RotateAboutCenter(again, src, scratch, 450);
  EXPECT_EQ(Pixels(again), Pixels(dst));
}

TEST(Ripple, AmplitudeZeroReproducesTheSourceInsideTheEllipseOnly) {
  TBitmap32 dst, src;
  FillNoise(src, 30, 20, 2);
  Fill(dst, 30, 20, [](int, int) { return 0x01020304u; });
  Ripple(dst, src, 0, 7, 30.0f, false, {0, 0, 30, 20});
  int inside = 0, outside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const TColor32 c = dst.GetPixel(x, y);
      if (c == 0x01020304u) {
        ++outside;
      } else {
        EXPECT_EQ(c, src.GetPixel(x, y)) << x << "," << y;
        ++inside;
      }
    }
  EXPECT_GT(inside, 300);  // the ellipse (2, 2, 29, 19) covers most of the picture
  EXPECT_GT(outside, 60);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x01020304u);
  EXPECT_EQ(dst.GetPixel(15, 10), src.GetPixel(15, 10));
}

TEST(Ripple, WavesStayInsideTheEllipseAndReadInsideTheBitmap) {
  for (bool reflect : {false, true}) {
    TBitmap32 dst, src;
    FillNoise(src, 40, 40, 3);
    Fill(dst, 40, 40, [](int, int) { return 0x01020304u; });
    Ripple(dst, src, 6, 5, 0.0f, reflect, {5, 5, 35, 35});
    int changed = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const TColor32 c = dst.GetPixel(x, y);
        if (x < 7 || y < 7 || x >= 34 || y >= 34) {
          EXPECT_EQ(c, 0x01020304u) << x << "," << y;
        }
        changed += c != 0x01020304u && c != src.GetPixel(x, y);
      }
    EXPECT_GT(changed, 100) << reflect;
  }
}

TEST(Ripple, WaveMovesTheSourceAndWrapsPastTheStart) {
  // Rectangle (0, 0, 20, 20): centre (9.5, 9.5), no aspect correction, wavelength 4.
  TBitmap32 src;
  Fill(src, 20, 20, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  TBitmap32 dst;
  Fill(dst, 20, 20, [](int, int) { return 0u; });
  Ripple(dst, src, 3, 4, 0.0f, false, {0, 0, 20, 20});
  EXPECT_EQ(dst.GetPixel(13, 9), src.GetPixel(14, 10));  // (14.07, 10.07)
  // Amplitude 8 at (4, 10): x comes out at -3.44, Nearest -3, and wraps to 20 - 3 - 1.
  Ripple(dst, src, 8, 4, 0.0f, false, {0, 0, 20, 20});
  EXPECT_EQ(dst.GetPixel(4, 10), src.GetPixel(16, 3));
  // Amplitude 5 at (5, 5) lands on (0.20, 0.20): the rectangle's first column and row are inside
  // it and are read as they are, not wrapped to its far side.
  Ripple(dst, src, 5, 4, 0.0f, false, {0, 0, 20, 20});
  EXPECT_EQ(dst.GetPixel(5, 5), src.GetPixel(0, 0));
  // Reflect scales the offset from the centre by |sin w| x amplitude: (11.96, 11.26).
  Ripple(dst, src, 3, 4, 0.0f, true, {0, 0, 20, 20});
  EXPECT_EQ(dst.GetPixel(13, 12), src.GetPixel(12, 11));
}

TEST(Ripple, NegativeWavelengthRunsTheWaveBackwards) {
  // sin(d / (2 x -l) x 2 pi + p) = -sin(d / (2 l) x 2 pi - p): a negative wavelength is the
  // positive one with phase and amplitude turned round (reflect uses |sin|, so only the phase).
  for (bool reflect : {false, true}) {
    TBitmap32 src, a, b;
    FillNoise(src, 31, 23, 4);
    Fill(a, 31, 23, [](int, int) { return 0u; });
    b.Assign(&a);
    Ripple(a, src, 4, -6, 40.0f, reflect, {0, 0, 31, 23});
    Ripple(b, src, reflect ? 4 : -4, 6, -40.0f, reflect, {0, 0, 31, 23});
    EXPECT_EQ(Pixels(a), Pixels(b)) << reflect;
  }
}

TEST(Displace, MagnifiesTheMiddleAboutTwoTimes) {
  TBitmap32 dst, map;
  // Each map pixel tells where it came from.
  Fill(map, 21, 21, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  Displace(dst, map, -100);
  ASSERT_EQ(map.Width(), 21);
  EXPECT_EQ(map.GetPixel(10, 10), 0xFF000A0Au);  // the centre stays
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      const TColor32 c = map.GetPixel(x, y);
      const int sx = int(c & 0xFF), sy = int((c >> 8) & 0xFF);
      const double r = std::hypot(x - 10, y - 10), rs = std::hypot(sx - 10, sy - 10);
      EXPECT_NEAR(rs, r / 2, 1.5) << x << "," << y;
    }
}

TEST(Displace, WritesIntoTheContextsWorkPictureWhenThereIsOne) {
  TBitmap32 dst, map;
  dst.PaintContext = new TPaintContext;
  dst.PaintContext->Work2 = new TBitmap32;
  dst.PaintContext->Work2->SetSize(5, 5);
  Fill(map, 5, 5, [](int x, int y) { return RGB(x * 50, y * 50, 0); });
  Displace(dst, map, 0);  // a bulge of size 0 pulls every pixel to the centre
  for (TColor32 c : Pixels(map)) EXPECT_EQ(c, RGB(100, 100, 0));
  EXPECT_EQ(Pixels(*dst.PaintContext->Work2), Pixels(map));
}

TEST(Whirlpool, StrengthZeroStillTurnsAndMirrorsAcrossTheDiagonal) {
  TBitmap32 dst, src;
  Fill(src, 21, 21, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  dst.SetSize(21, 21);
  Whirlpool(dst, src, 0, 0, 10, 10);
  EXPECT_EQ(dst.StrokeStep, 1);
  EXPECT_EQ(dst.GetPixel(10, 10), src.GetPixel(10, 10));
  EXPECT_EQ(dst.GetPixel(11, 10), src.GetPixel(10, 11));  // sine for x, cosine for y
  EXPECT_EQ(dst.GetPixel(10, 12), src.GetPixel(12, 10));
  EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(0, 0));  // outside the circle
  EXPECT_EQ(dst.GetPixel(20, 20), src.GetPixel(20, 20));
  Whirlpool(dst, src, 3, 1, 10, 10);
  EXPECT_EQ(dst.StrokeStep, -1);
  // Centres below 1 are raised to 1.
  TBitmap32 a, b;
  a.SetSize(21, 21);
  b.SetSize(21, 21);
  Whirlpool(a, src, 2, 0, -40, 0);
  Whirlpool(b, src, 2, 0, 1, 1);
  EXPECT_EQ(Pixels(a), Pixels(b));
}

TEST(Whirlpool, PixelsOnTheRadiusTurnAndPixelsPastItStay) {
  // Centre (10, 10), R = 10, strength 0: A = t pi / 8 + the pixel's own angle.
  TBitmap32 src, dst;
  Fill(src, 21, 21, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  dst.SetSize(21, 21);
  Whirlpool(dst, src, 0, 0, 10, 10);
  const struct {
    int x, y, sx, sy;
  } cases[] = {
      {19, 10, 13, 18},  // r = 9: 9 sin(0.9 pi / 8) = 3.1, 9 cos = 8.4
      {20, 10, 14, 19},  // r = 10 = R, t = 1: turned by pi / 8, 10 sin = 3.8, 10 cos = 9.2
      {20, 11, 20, 11},  // r = sqrt(101), just past the radius: copied
  };
  for (const auto& c : cases) EXPECT_EQ(dst.GetPixel(c.x, c.y), src.GetPixel(c.sx, c.sy)) << c.x << ", " << c.y;
}

TEST(Whirlpool, StrengthAndDirectionTurnTheAngle) {
  // (14, 10) about (10, 10) with R = 10: r = 4, t = 0.4, strength 4: A = 0.35 pi x step, so
  // the source is (10 + Nearest(4 sin A), 10 + Nearest(4 cos A)).
  TBitmap32 src;
  Fill(src, 21, 21, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  for (int direction : {0, 1}) {
    TBitmap32 dst;
    dst.SetSize(21, 21);
    Whirlpool(dst, src, 4, direction, 10, 10);
    EXPECT_EQ(dst.GetPixel(14, 10), src.GetPixel(direction == 1 ? 6 : 14, 12)) << direction;
  }
}

TEST(Displace, SourcesOutsideTheMapGiveOpaqueBlack) {
  // Amount 0.3 on 21 x 21: R = 6.3; at r = 6 the bulge reaches 63 pixels out.
  TBitmap32 dst, map;
  Fill(map, 21, 21, [](int x, int y) { return RGB(x, y, 7, 9); });
  Displace(dst, map, 0.3);
  EXPECT_EQ(map.GetPixel(16, 10), clBlack32);
  EXPECT_EQ(map.GetPixel(10, 4), clBlack32);
  EXPECT_EQ(map.GetPixel(10, 10), RGB(10, 10, 7, 9));
}

TEST(Pinch, RadiusZeroCopiesAllButRowAndColumnZero) {
  TBitmap32 dst, src;
  FillNoise(src, 12, 9, 6);
  Fill(dst, 12, 9, [](int, int) { return 0x0BADBEEFu; });
  Pinch(dst, src, 6, 4, 0, 0.5, 30);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), x == 0 || y == 0 ? 0x0BADBEEFu : src.GetPixel(x, y)) << x << "," << y;
}

TEST(Pinch, InsideTheRadiusReadsOneUpAndLeftOfTheMappedPoint) {
  // Amount 0 and no twist map every point onto itself; the pixel then comes from one up and
  // one left of it.
  TBitmap32 dst, src;
  Fill(src, 12, 12, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  Fill(dst, 12, 12, [](int, int) { return 0u; });
  Pinch(dst, src, 6, 6, 1.0, 0, 0);
  EXPECT_EQ(dst.GetPixel(6, 6), src.GetPixel(5, 5));
  EXPECT_EQ(dst.GetPixel(8, 5), src.GetPixel(7, 4));
  EXPECT_EQ(dst.GetPixel(11, 11), src.GetPixel(11, 11));  // beyond the radius
}

TEST(Pinch, AmountAndTwistMoveTheSource) {
  // 12 x 12 about (6, 6), radius factor 1: r0 = 5. At (8, 6): e = 0.4, sin(e pi / 2) = 0.588.
  TBitmap32 src;
  Fill(src, 12, 12, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  TBitmap32 dst;
  Fill(dst, 12, 12, [](int, int) { return 0u; });
  // Twist 90: g = 0.36 x pi / 2, the point turns to (7.69, 7.07), read one up and left.
  Pinch(dst, src, 6, 6, 1.0, 0, 90);
  EXPECT_EQ(dst.GetPixel(8, 6), src.GetPixel(7, 6));
  // Amount 1: k = 1 / 0.588, the point moves out to (9.40, 6).
  Fill(dst, 12, 12, [](int, int) { return 0u; });
  Pinch(dst, src, 6, 6, 1.0, 1.0, 0);
  EXPECT_EQ(dst.GetPixel(8, 6), src.GetPixel(8, 5));
  // Amounts beyond 1 are limited to 1.
  TBitmap32 more;
  Fill(more, 12, 12, [](int, int) { return 0u; });
  Pinch(more, src, 6, 6, 1.0, 7.5, 0);
  EXPECT_EQ(Pixels(more), Pixels(dst));
}

TEST(CurlEdge, LeftEdgeCurlsBackOverABackgroundStrip) {
  TBitmap32 dst, src;
  Fill(src, 100, 60, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  Fill(dst, 100, 60, [](int, int) { return 0u; });
  const TColor32 bg = RGB(1, 2, 3);
  CurlEdge(dst, src, 0, 20, 255, bg, false, false);
  // Height 60: d = 15, l = 19, fold at 34; columns up to 20 are background, past 34 copied,
  // and the curl puts source columns 0..13 at 34 down to 21.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x <= 20; ++x) EXPECT_EQ(dst.GetPixel(x, y), bg);
    for (int x = 35; x < 100; ++x) EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y));
    EXPECT_EQ(dst.GetPixel(34, y), src.GetPixel(0, y));
    EXPECT_EQ(dst.GetPixel(33, y), src.GetPixel(1, y));
    EXPECT_EQ(dst.GetPixel(21, y), src.GetPixel(13, y));
  }
}

// Small curls of the left edge: the size is at least 2, and the curl is at most
// trunc((height div 2) / 1.3) deep. d = min(trunc(size / 1.3), that), l = trunc(1.3 d),
// columns 0 .. l + 1 take the background, source columns j < trunc(l / 1.3) curl to f - trunc(j s)
// with f = d + l, and columns past f are copied.
TEST(CurlEdge, SmallSizesAreRaisedToTwoAndDeepCurlsLimitedByTheHeight) {
  struct Case {
    int32_t size, height;
    int32_t lastBackground;  // columns 0 .. this are background
    int32_t curlAt[2];       // the columns holding source columns 0 and 1 (-1: none)
    int32_t firstCopied;     // columns from this on are copied
  } cases[] = {
      {-4, 40, 2, {-1, -1}, 3},  // raised to 2: d = 1, l = 1, no curl column
      {0, 40, 2, {-1, -1}, 3},   // raised to 2
      {1, 40, 2, {-1, -1}, 3},   // raised to 2
      {2, 40, 2, {-1, -1}, 3},   // d = 1, l = 1, f = 2
      {3, 40, 3, {4, -1}, 5},    // d = 2, l = 2, f = 4
      {4, 40, 4, {6, 5}, 7},     // d = 3, l = 3, f = 6, step 1.3
      {20, 6, 3, {4, -1}, 5},    // limit trunc(3 / 1.3) = 2: as size 3
  };
  for (const Case& c : cases) {
    TBitmap32 dst, src;
    Fill(src, 30, c.height, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x + 1); });
    Fill(dst, 30, c.height, [](int, int) { return 0u; });
    const TColor32 bg = RGB(1, 2, 3);
    CurlEdge(dst, src, 0, c.size, 255, bg, false, false);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x <= c.lastBackground; ++x) EXPECT_EQ(dst.GetPixel(x, y), bg) << c.size << " at " << x;
      for (int k = 0; k < 2; ++k)
        if (c.curlAt[k] >= 0) {
          EXPECT_EQ(dst.GetPixel(c.curlAt[k], y), src.GetPixel(k, y)) << c.size << " curl " << k;
        }
      for (int x = c.firstCopied; x < 30; ++x)
        EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y)) << c.size << " at " << x;
    }
  }
}

TEST(CurlEdge, RightAndBottomEdgesFoldBeforeTheirBackgroundStrip) {
  TBitmap32 src;
  Fill(src, 100, 60, [](int x, int y) { return 0xFF000000u | TColor32(y << 8) | TColor32(x); });
  const TColor32 bg = RGB(1, 2, 3);
  // Right edge, width 100: d = 15, l = 19, fold at 65; the curl runs over columns 65..79 and
  // takes source columns 99, 98, ...; columns from 80 on stay background.
  TBitmap32 dst;
  Fill(dst, 100, 60, [](int, int) { return 0u; });
  CurlEdge(dst, src, 1, 20, 255, bg, false, false);
  for (int y = 0; y < 60; y += 7) {
    for (int x = 0; x < 65; ++x) EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y));
    EXPECT_EQ(dst.GetPixel(65, y), src.GetPixel(99, y));
    EXPECT_EQ(dst.GetPixel(66, y), src.GetPixel(98, y));
    for (int x = 80; x < 100; ++x) EXPECT_EQ(dst.GetPixel(x, y), bg) << x;
  }
  // Bottom edge, height 60: fold at row 25; rows 25..40 take source rows 59, 58, ...; rows from
  // 41 on are background.
  Fill(dst, 100, 60, [](int, int) { return 0u; });
  CurlEdge(dst, src, 3, 20, 255, bg, false, false);
  for (int x = 0; x < 100; x += 9) {
    for (int y = 0; y < 25; ++y) EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y));
    EXPECT_EQ(dst.GetPixel(x, 25), src.GetPixel(x, 59));
    EXPECT_EQ(dst.GetPixel(x, 26), src.GetPixel(x, 58));
    EXPECT_EQ(dst.GetPixel(x, 40), src.GetPixel(x, 44));
    for (int y = 41; y < 60; ++y) EXPECT_EQ(dst.GetPixel(x, y), bg) << y;
  }
}

TEST(CurlEdge, TopEdgeShadesTheCurlAndMixesItByOpacity) {
  // Height 60, size 20: d = 15, l = 19, fold 34, step 19.5 / 19, shading factor 25.5, half 7.
  // Rows 0..20 background, rows 21..34 curl (row 21 + n takes source row 19 - trunc(n x step)
  // with k = trunc(n x step)), rows from 35 copied.
  TBitmap32 src;
  FillNoise(src, 10, 60, 21);
  const TColor32 bg = RGB(250, 5, 5);
  for (int opacity : {255, 128}) {
    TBitmap32 dst;
    Fill(dst, 10, 60, [](int, int) { return 0u; });
    CurlEdge(dst, src, 2, 20, opacity, bg, false, true);
    auto curl = [&](int x, int row, int sourceRow, int k) {
      TColor32 c = CombineReg(bg, src.GetPixel(x, sourceRow), uint32_t(25.5 * std::abs(7 - k)));
      if (opacity < 255) c = CombineReg(c, src.GetPixel(x, row), uint32_t(opacity));
      return c;
    };
    for (int x = 0; x < 10; ++x) {
      for (int y = 0; y <= 20; ++y) EXPECT_EQ(dst.GetPixel(x, y), bg) << y;
      EXPECT_EQ(dst.GetPixel(x, 21), curl(x, 21, 19, 0)) << opacity;
      EXPECT_EQ(dst.GetPixel(x, 22), curl(x, 22, 18, 1)) << opacity;
      EXPECT_EQ(dst.GetPixel(x, 28), curl(x, 28, 12, 7)) << opacity;
      EXPECT_EQ(dst.GetPixel(x, 34), curl(x, 34, 6, 13)) << opacity;
      for (int y = 35; y < 60; ++y) EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y)) << y;
    }
  }
}

TEST(CurlEdge, EverySideLeavesTheFarSideCopiedAndShadesWithTheBackground) {
  for (int side = 0; side < 4; ++side) {
    TBitmap32 dst, src;
    FillNoise(src, 80, 80, uint32_t(side));
    Fill(dst, 80, 80, [](int, int) { return 0u; });
    CurlEdge(dst, src, side, 30, 128, RGB(9, 9, 9), true, true);
    // The pixel farthest from the curled edge is a plain copy.
    const int fx = side == 0 ? 79 : side == 1 ? 0 : 40, fy = side == 2 ? 79 : side == 3 ? 0 : 40;
    EXPECT_EQ(dst.GetPixel(fx, fy), src.GetPixel(fx, fy)) << side;
  }
}

TEST(Melt, RepeatsFromASeedAndKeepsThePalette) {
  TBitmap32 a, b, work;
  Fill(a, 15, 12, [](int x, int y) { return (x / 3 + y / 4) % 2 ? RGB(200, 0, 0) : RGB(0, 0, 200); });
  b.Assign(&a);
  struct TGauge : TEffectGauge {
    int max = -1, progress = 0;
    void SetMaxValue(int32_t v) override { max = v; }
    void AddProgress(int32_t s) override { progress += s; }
  } gauge;
  RandSeed = 99;
  Melt(a, work, 3, &gauge);
  RandSeed = 99;
  Melt(b, work, 3, nullptr);
  EXPECT_EQ(Pixels(a), Pixels(b));
  EXPECT_EQ(gauge.max, 36);
  EXPECT_EQ(gauge.progress, 36);
  for (TColor32 c : Pixels(a)) EXPECT_TRUE(c == RGB(200, 0, 0) || c == RGB(0, 0, 200));
}

TEST(Melt, EqualNeighbourPairsTakeThePixelBetweenThem) {
  // One column: every row is visited whatever the random steps are, and all reads come from the
  // pass's copy, so the result is fixed. Luminances (truncated): 59, 22, 59, 117, 0.
  const TColor32 red = RGB(200, 0, 0), blue = RGB(0, 0, 200), olive = RGB(0, 101, 0), green = RGB(0, 200, 0),
                 black = RGB(0, 0, 0);
  const TColor32 column[5] = {red, blue, olive, green, black};
  TBitmap32 dst, work;
  Fill(dst, 1, 5, [&](int, int y) { return column[y]; });
  RandSeed = 3;
  Melt(dst, work, 1, nullptr);
  // Row 1: above and below both 59 (red 59.8 and olive 59.3 truncate alike), so both take blue.
  // Row 3: below is 0 and the outside left neighbour counts 0, so the pixel below takes green.
  // The outside neighbours (left 0, right 1, above 2, below 3) never pair with each other.
  const TColor32 expected[5] = {blue, blue, blue, green, green};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(dst.GetPixel(0, y), expected[y]) << y;
}

TEST(Glare, RaysRepeatFromTheSeedAndLightTheCentre) {
  TBitmap32 src, a, b;
  Fill(src, 40, 30, [](int, int) { return RGB(10, 20, 30, 0); });
  a.SetSize(40, 30);
  b.SetSize(40, 30);
  RandomizeSource = [] { return 777u; };
  Glare(a, src, clWhite32, 20, 15, 10, 64, 32);
  Glare(b, src, clWhite32, 20, 15, 10, 64, 32);
  RandomizeSource = nullptr;
  EXPECT_EQ(Pixels(a), Pixels(b));
  EXPECT_EQ(a.GetPixel(20, 15), clWhite32);
  for (TColor32 c : Pixels(a)) EXPECT_EQ(c >> 24, 255u);
  // Far from the centre the picture shows through brightened.
  const TColor32 far = a.GetPixel(0, 0);
  EXPECT_GE(int((far >> 16) & 0xFF), 10);
  EXPECT_LT(int((far >> 16) & 0xFF), 255);
  // No rays: nothing drawn.
  TBitmap32 c;
  Fill(c, 4, 4, [](int, int) { return 5u; });
  Glare(c, src, clWhite32, 2, 2, 10, 0, 32);
  for (TColor32 p : Pixels(c)) EXPECT_EQ(p, 5u);
}

TEST(Glare, EveryPixelFollowsTheRayRule) {
  // The rule worked by hand: ray lengths and hues drawn from the seeded generator, then each
  // pixel from its place on the ray ring and its distance from the centre.
  const int W = 33, H = 27, cx = 12, cy = 15, radius = 9, n = 7, spread = 90;
  const TColor32 base = RGB(200, 120, 40);
  TBitmap32 src, dst;
  FillNoise(src, W, H, 11);
  dst.SetSize(W, H);
  RandomizeSource = [] { return 4242u; };
  Glare(dst, src, base, cx, cy, radius, n, spread);
  RandomizeSource = nullptr;

  RandSeed = 4242u;
  double hue, sat, lig;
  RGBToHSL(200 / 255.0, 120 / 255.0, 40 / 255.0, hue, sat, lig);
  std::vector<double> len(n), col[3];
  for (auto& c : col) c.resize(n);
  auto uniform = [] { return Random(2147483647) / 2147483647.0; };
  for (int i = 0; i < n; ++i) {
    double p = 0;
    for (int k = 0; k < 6; ++k) p += uniform();
    len[i] = p / 6;
    hue += (uniform() - 0.5) * spread / 360.0;
    while (hue < 0) hue += 1;
    while (hue >= 1) hue -= 1;
    double rgb[3];
    HSLToRGB(hue, sat, lig, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c) col[c][i] = std::trunc(rgb[c] * 255);
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double ty = double(y - cy) / radius, tx = double(x - cx) / radius;
      const double v = (std::atan2(ty, tx) / (2 * 3.14159265358979323846) + 0.51) * n;
      const int i = int(std::floor(v)) % n, j = (i + 1) % n;
      const double f = v - std::floor(v);
      const double C = 0.9 / (std::sqrt(tx * tx + ty * ty) + 0.001);
      const double D = std::clamp(C, 0.0, 1.0);
      const double L = (1 - f) * len[i] + f * len[j];
      const double G = std::clamp(C * L * L, 0.0, 1.0);
      const TColor32 s = src.GetPixel(x, y);
      const int sv[3] = {int((s >> 16) & 0xFF), int((s >> 8) & 0xFF), int(s & 0xFF)};
      int out[3];
      for (int c = 0; c < 3; ++c) {
        const double k = (1 - f) * col[c][i] + f * col[c][j];
        const int value = C > 1 ? std::clamp(int(std::trunc(C * k)), 0, 255) : int(std::trunc(sv[c] * (1 - D) + D * k));
        out[c] = std::clamp(int(std::trunc(G * 255 + value)), 0, 255);
      }
      EXPECT_EQ(dst.GetPixel(x, y), RGB(out[0], out[1], out[2])) << x << "," << y;
    }
}

struct TGradientCall {
  int style = -1, angle = -1, cx = -1, cy = -1;
  TColor c1 = -1, c2 = -1;
  int calls = 0;
};
TGradientCall gLastGradient;

void WhiteGradient(TBitmap32& bmp, TBitmap32&, TColor c1, TColor c2, int32_t cx, int32_t cy) {
  gLastGradient = {bmp.GradientStyle, bmp.GradientAngle, cx, cy, c1, c2, gLastGradient.calls + 1};
  bmp.Clear(clWhite32);
}

TEST(MakeTile, HalvesSwapUnderTheMaskAndTheMaskIsAskedOfTheGradientFill) {
  EffectsGradientFill = WhiteGradient;
  gLastGradient = {};
  TBitmap32 dst, work;
  Fill(dst, 8, 6, [](int, int) { return clBlack32; });
  Fill(work, 8, 6, [](int x, int y) { return RGB(x * 30, y * 40, 0); });
  MakeTile(dst, work, 255, 0);
  EXPECT_EQ(gLastGradient.calls, 1);
  EXPECT_EQ(gLastGradient.style, 8);
  EXPECT_EQ(gLastGradient.angle, 0);
  EXPECT_EQ(gLastGradient.c1, 0);
  EXPECT_EQ(gLastGradient.c2, 0xFFFFFF);
  EXPECT_EQ(gLastGradient.cx, 1);
  EXPECT_EQ(gLastGradient.cy, 3);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.GetPixel(x, y), RGB(((x + 4) % 8) * 30, y * 40, 0)) << x << "," << y;
  EXPECT_EQ(dst.DrawMode(), dmBlend);
  EXPECT_EQ(dst.MasterAlpha(), 255u);

  MakeTile(dst, work, 255, 2);
  EXPECT_EQ(gLastGradient.style, 6);
  EXPECT_EQ(gLastGradient.c1, 0xFFFFFF);
  EXPECT_EQ(gLastGradient.c2, 0x111111);
  EXPECT_EQ(gLastGradient.cx, 4);

  // Kind 3 asks for no mask; the vertical step also draws from the unchanged work copy, so at
  // full strength it covers the horizontal one.
  gLastGradient = {};
  Fill(dst, 8, 6, [](int, int) { return clBlack32; });
  Fill(work, 8, 6, [](int x, int y) { return RGB(x * 30, y * 40, 0); });
  MakeTile(dst, work, 255, 3);
  EXPECT_EQ(gLastGradient.calls, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.GetPixel(x, y), RGB(x * 30, ((y + 3) % 6) * 40, 0));
  EffectsGradientFill = &GradientFill;
}

TEST(MakeTile, VerticalKindSwapsTopAndBottomUnderAnUprightMask) {
  EffectsGradientFill = WhiteGradient;
  gLastGradient = {};
  TBitmap32 dst, work;
  Fill(dst, 8, 6, [](int, int) { return clBlack32; });
  Fill(work, 8, 6, [](int x, int y) { return RGB(x * 30, y * 40, 0); });
  MakeTile(dst, work, 255, 1);
  EXPECT_EQ(gLastGradient.calls, 1);
  EXPECT_EQ(gLastGradient.style, 8);
  EXPECT_EQ(gLastGradient.angle, 90);
  EXPECT_EQ(gLastGradient.c1, 0);
  EXPECT_EQ(gLastGradient.c2, 0xFFFFFF);
  EXPECT_EQ(gLastGradient.cx, 4);
  EXPECT_EQ(gLastGradient.cy, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.GetPixel(x, y), RGB(x * 30, ((y + 3) % 6) * 40, 0)) << x << "," << y;
  EffectsGradientFill = &GradientFill;
}

TEST(MakeTile, StrengthIsLimitedToZeroToTwoFiftyFive) {
  // A negative strength lays nothing over the picture; one above 255 lays the halves fully.
  auto tile = [](int strength) {
    TBitmap32 dst, work;
    Fill(dst, 8, 6, [](int, int) { return clBlack32; });
    Fill(work, 8, 6, [](int x, int y) { return RGB(x * 30, y * 40, 0); });
    MakeTile(dst, work, strength, 3);
    return std::make_pair(Pixels(dst), dst.MasterAlpha());
  };
  const auto none = tile(-5), full = tile(1000);
  EXPECT_EQ(none.first, tile(0).first);
  EXPECT_EQ(none.second, 0u);
  EXPECT_EQ(full.first, tile(255).first);
  EXPECT_EQ(full.second, 255u);
}

}  // namespace
