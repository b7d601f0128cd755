// Brush tips: the ring ramp of each kind, the clip shapes, and tips of softness 0 and 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/brush_tip.h"

using namespace brm;

namespace {

constexpr TColor32 kMarker = 0xFF12345Eu;  // pixels a tip must not touch

int Grey(const TBitmap32& b, int32_t x, int32_t y) { return BlueComponent(b.GetPixel(x, y)); }

// A target larger than the tip, pre-filled with the marker.
struct TTip {
  TBitmap32 B;
  TTip(int32_t tw, int32_t th) {
    B.SetSize(tw, th);
    B.Clear(kMarker);
  }
};

}  // namespace

TEST(MakeBrushTip, HardBoxIsWhiteInsideABlackRingAndLeavesTheRestOfTheTarget) {
  TTip t(12, 10);
  const int32_t w = 9, h = 7;
  MakeBrushTip(t.B, 0xFFFFFFFFu, 0xFF000000u, 3, 1, 2, w, h);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const TColor32 c = t.B.GetPixel(x, y) & 0x00FFFFFFu;
      SCOPED_TRACE(testing::Message() << x << "," << y);
      if (x >= w || y >= h)
        EXPECT_EQ(t.B.GetPixel(x, y), kMarker);
      else if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        EXPECT_EQ(c, 0u);
      else
        EXPECT_EQ(c, 0xFFFFFFu);
    }
}

TEST(MakeBrushTip, FullSoftnessRampsToTheCentreOfTheBox) {
  TTip t(100, 100);
  MakeBrushTip(t.B, 0xFFFFFFFFu, 0xFF000000u, 3, 1, 257, 100, 100);
  // Steps of 255/128 from the edge, still rising at the centre (ring 49 is the innermost with
  // pixels on a tip of even size).
  EXPECT_EQ(Grey(t.B, 0, 50), 0);
  for (int32_t x = 1; x <= 49; ++x) EXPECT_GT(Grey(t.B, x, 50), Grey(t.B, x - 1, 50)) << x;
  EXPECT_EQ(Grey(t.B, 50, 50), int(49 * 255.0 / 128));
  EXPECT_EQ(Grey(t.B, 50, 50), Grey(t.B, 49, 49));
}

TEST(MakeBrushTip, EllipseKindsDifferInTheirCorners) {
  struct Case {
    int32_t kind;
    uint32_t corner;
  } cases[] = {{4, 0x000000u}, {7, 0xFFFFFFu}};
  for (const Case& c : cases) {
    TTip t(30, 30);
    MakeBrushTip(t.B, 0xFFFFFFFFu, 0xFF000000u, c.kind, 1, 2, 30, 30);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(t.B.GetPixel(0, 0) & 0x00FFFFFFu, c.corner);
    EXPECT_EQ(t.B.GetPixel(29, 29) & 0x00FFFFFFu, c.corner);
    EXPECT_EQ(t.B.GetPixel(15, 15) & 0x00FFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(t.B.GetPixel(0, 15) & 0x00FFFFFFu, 0u);  // the outer ring on the left edge
  }
}

TEST(MakeBrushTip, VerticalBarClipPaintsOnlyItsColumnsAndRows) {
  TTip t(100, 100);
  // Outer red, inner blue, so that the tip differs from the black background everywhere.
  MakeBrushTip(t.B, 0xFF0000FFu, 0xFFFF0000u, 3, 4, 2, 100, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const bool inBar = x >= 45 && x <= 54 && y <= 98;
      const TColor32 c = t.B.GetPixel(x, y) & 0x00FFFFFFu;
      if (!inBar) {
        ASSERT_EQ(c, 0u) << x << "," << y;
      } else {
        ASSERT_EQ(c, y == 0 ? 0xFF0000u : 0x0000FFu) << x << "," << y;
      }
    }
}

TEST(MakeBrushTip, RingKindsDrawTheSameRingWhateverTheirBackground) {
  TTip a(40, 40), b(40, 40);
  MakeBrushTip(a.B, 0xFFFFFFFFu, 0xFF000000u, 5, 1, 40, 40, 40);
  MakeBrushTip(b.B, 0xFFFFFFFFu, 0xFF000000u, 8, 1, 40, 40, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(a.B.GetPixel(x, y) & 0xFFFFFFu, b.B.GetPixel(x, y) & 0xFFFFFFu);
  // Outer colour outside, white along the ring (ring index 10), darker again toward the middle.
  EXPECT_EQ(Grey(a.B, 0, 20), 0);
  EXPECT_EQ(Grey(a.B, 10, 20), 255);
  EXPECT_LT(Grey(a.B, 20, 20), Grey(a.B, 10, 20));
  EXPECT_GT(Grey(a.B, 10, 20), Grey(a.B, 5, 20));
  EXPECT_EQ(Grey(a.B, 20, 20), Grey(a.B, 19, 19));
}

TEST(MakeBrushTip, SoftnessZeroAndOneAreDefined) {
  // Softness 0 ramps over the whole tip and reaches the inner colour in the middle.
  TTip z(21, 21);
  MakeBrushTip(z.B, 0xFFFFFFFFu, 0xFF000000u, 3, 1, 0, 21, 21);
  EXPECT_EQ(Grey(z.B, 0, 10), 0);
  EXPECT_EQ(Grey(z.B, 10, 10), 255);
  EXPECT_EQ(Grey(z.B, 5, 10), int(5 * 25.5));
  // Softness 1 (a zero divisor) draws a single ring in the outer colour instead of failing.
  for (int32_t kind : {3, 4, 7}) {
    TTip o(16, 16);
    MakeBrushTip(o.B, 0xFFFFFFFFu, 0xFF808080u, kind, 1, 1, 16, 16);
    EXPECT_EQ(Grey(o.B, 8, 8), 0x80) << kind;
  }
}

TEST(BezierWeight, WeightsOfTheCubicSumToOne) {
  EXPECT_EQ(IntPow(3, 2.0L), 8.0L);
  EXPECT_EQ(IntPow(1, 5.0L), 5.0L);
  EXPECT_EQ(IntPow(0, 5.0L), 5.0L);
  for (long double t : {0.0L, 0.25L, 0.5L, 0.9L, 1.0L}) {
    long double sum = 0;
    for (int32_t i = 0; i < 4; ++i) sum += BezierWeight(i, t);
    EXPECT_NEAR(double(sum), 1.0, 1e-15);
  }
  EXPECT_NEAR(double(BezierWeight(1, 0.25L)), 3 * 0.25 * 0.75 * 0.75, 1e-15);
  EXPECT_NEAR(double(BezierWeight(7, 0.5L)), 0.125, 1e-15);
}

// The ring kinds step out to the inner colour over rings 0 .. A div 4 and back over A div 4 + 1
// more, each phase in A div 4 steps (the first in min(width, height) div 2 when the softness is
// 0); a last ellipse fills the centre in the final ring's colour. Read along the middle row,
// pixel x shows ring x.
TEST(MakeBrushTip, RingKindsTurnAtAQuarterOfTheSoftness) {
  struct Case {
    int32_t softness, size;
    std::vector<int> greys;  // pixel x of the middle row, from the edge
  } cases[] = {
      // A div 4 = 1: one step each way.
      {4, 40, {0, 255, 255, 0, 0, 0}},
      {7, 40, {0, 255, 255, 0, 0, 0}},
      // A div 4 = 2: steps of 127.5.
      {8, 40, {0, 127, 255, 255, 127, 0, 0, 0}},
      {11, 40, {0, 127, 255, 255, 127, 0, 0, 0}},
      // A div 4 = 3: steps of 85.
      {12, 40, {0, 85, 170, 255, 255, 170, 85, 0, 0, 0}},
      // A div 4 = 4: steps of 63.75.
      {16, 40, {0, 63, 127, 191, 255, 255, 191, 127, 63, 0, 0, 0}},
      // A div 4 = 5: steps of 51.
      {20, 40, {0, 51, 102, 153, 204, 255, 255, 204, 153, 102, 51, 0, 0, 0}},
      // Softness 0: A = 24, six rings out in steps of 255 / 12 (half way only), then back from
      // the inner colour in steps of 255 / 6 (read up to where the rings pass the centre).
      {0, 24, {0, 21, 42, 63, 85, 106, 127, 255, 212, 170}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "softness " << c.softness);
    for (int32_t kind : {5, 8}) {
      TTip t(c.size, c.size);
      MakeBrushTip(t.B, 0xFFFFFFFFu, 0xFF000000u, kind, 1, c.softness, c.size, c.size);
      for (size_t x = 0; x < c.greys.size(); ++x)
        EXPECT_EQ(Grey(t.B, int32_t(x), c.size / 2), c.greys[x]) << "kind " << kind << ", x " << x;
    }
  }
}

TEST(MakeBrushTip, DiagonalBandClipsPaintAlongTheirDiagonalOnly) {
  // Clip 2 keeps the band between the lines y = x - 10 and y = x + 10 (top-left to bottom-right),
  // clip 3 the band 90 < x + y < 110 (bottom-left to top-right); outside, nothing is painted.
  struct Case {
    int32_t clip;
    int32_t x, y;
    bool inside;
  } cases[] = {{2, 50, 50, true},  {2, 20, 20, true}, {2, 80, 80, true},  {2, 10, 90, false}, {2, 90, 10, false},
               {2, 50, 65, false}, {3, 50, 50, true}, {3, 10, 90, true},  {3, 90, 10, true},  {3, 20, 20, false},
               {3, 80, 80, false}, {3, 50, 55, true}, {3, 95, 20, false}, {2, 20, 95, false}};
  for (const Case& c : cases) {
    TTip t(100, 100);
    MakeBrushTip(t.B, 0xFF0000FFu, 0xFFFF0000u, 3, c.clip, 2, 100, 100);
    EXPECT_EQ(t.B.GetPixel(c.x, c.y) & 0x00FFFFFFu, c.inside ? 0x0000FFu : 0u)
        << "clip " << c.clip << " at " << c.x << "," << c.y;
  }
}

TEST(MakeBrushTip, DiamondClipPaintsOnlyInsideTheDiamondThroughTheEdgeMidpoints) {
  // Clip 6 keeps |x - 50| + |y - 50| < 50 on a 100 x 100 tip: its corners are the midpoints of
  // the tip's edges; outside, nothing is painted.
  struct Case {
    int32_t x, y;
    bool inside;
  } cases[] = {{50, 50, true},  {50, 4, true},   {4, 50, true},   {96, 50, true},  {50, 96, true},
               {60, 12, true},  {40, 12, true},  {85, 60, true},  {15, 60, true},  {60, 88, true},
               {30, 12, false}, {70, 12, false}, {5, 5, false},   {95, 5, false},  {5, 95, false},
               {95, 95, false}, {20, 20, false}, {80, 80, false}, {12, 70, false}, {88, 30, false}};
  TTip t(100, 100);
  MakeBrushTip(t.B, 0xFF0000FFu, 0xFFFF0000u, 3, 6, 2, 100, 100);
  for (const Case& c : cases)
    EXPECT_EQ(t.B.GetPixel(c.x, c.y) & 0x00FFFFFFu, c.inside ? 0x0000FFu : 0u) << "at " << c.x << "," << c.y;
}
