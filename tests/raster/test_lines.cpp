// Lines: the tool-painted segments and their clipping, the pen-position family, blended runs and
// lines, and the anti-aliased fixed-point and gamma-weighted lines.
#include <gtest/gtest.h>

#include <vector>

#include "paint_support.h"
#include "raster/blend.h"
#include "raster/line_clip.h"

using namespace brm;
using namespace brm::testpaint;

namespace {

// Pixels of a bitmap that are no longer the given background.
TPixelSet Changed(const TBitmap32& b, TColor32 background) {
  TPixelSet s;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != background) s.insert({x, y});
  return s;
}

// A painting bitmap cleared to transparent black, painting into itself with a one-pixel brush.
struct TSelfPainter : TPainter {
  TSelfPainter(int32_t w, int32_t h) : TPainter(w, h) { View.Clear(0); }
  TPixelSet Painted() const { return Changed(View, 0); }
};

constexpr TColor32 kBack = 0xFF204060u;
constexpr TColor32 kHalf = 0x80C0A020u;

}  // namespace

TEST(StrokeSegment, PaintsFromTheStartUpToTheEndAndTheEndOnlyWithLast) {
  struct Case {
    int32_t x1, y1, x2, y2;
    TPixelSet without;
    std::pair<int32_t, int32_t> end;
  } cases[] = {
      {5, 5, 2, 5, {{5, 5}, {4, 5}, {3, 5}}, {2, 5}},
      {2, 5, 5, 5, {{2, 5}, {3, 5}, {4, 5}}, {5, 5}},
      {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}, {3, 4}},
      {3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}, {3, 1}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, {4, 2}},
      {1, 0, 3, 5, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}, {3, 5}},
      {6, 6, 6, 6, {}, {6, 6}},
  };
  for (const Case& c : cases) {
    for (bool last : {false, true}) {
      TSelfPainter p(8, 8);
      int changes = 0;
      p.View.OnChange = [&](TThreadPersistent*) { ++changes; };
      p.View.StrokeSegment(c.x1, c.y1, c.x2, c.y2, 0xFF3366CCu, last);
      TPixelSet expect = c.without;
      if (last) expect.insert(c.end);
      EXPECT_EQ(p.Painted(), expect) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " last " << last;
      EXPECT_GE(changes, 1);
    }
  }
}

TEST(StrokeSegment, ClippedFormTakesTheEndWhenClippingMovedIt) {
  TSelfPainter a(8, 8);
  a.View.StrokeSegmentS(-5, 2, 3, 2, 0xFFFFFFFFu, false);
  EXPECT_EQ(a.Painted(), (TPixelSet{{0, 2}, {1, 2}, {2, 2}}));
  TSelfPainter b(8, 8);
  b.View.StrokeSegmentS(4, 2, 20, 2, 0xFFFFFFFFu, false);
  EXPECT_EQ(b.Painted(), (TPixelSet{{4, 2}, {5, 2}, {6, 2}, {7, 2}}));
  TSelfPainter c(8, 8);
  c.View.StrokeSegmentS(-5, -1, 20, -9, 0xFFFFFFFFu, true);
  EXPECT_TRUE(c.Painted().empty());
}

TEST(LineToS, DrawsEachSegmentWithoutItsEndAndMovesThePen) {
  TSelfPainter p(12, 12);
  p.View.PenColor = 0xFFFF8000u;
  p.View.MoveTo(0, 0);
  p.View.LineToS(10, 0);
  p.View.LineToS(10, 10);
  EXPECT_EQ(p.View.PenPosX, 10);
  EXPECT_EQ(p.View.PenPosY, 10);
  const TPixelSet painted = p.Painted();
  EXPECT_EQ(painted.size(), 20u);
  EXPECT_TRUE(painted.count({10, 0}));
  EXPECT_FALSE(painted.count({10, 10}));
  EXPECT_EQ(p.View.GetPixel(5, 0) & 0x00FFFFFFu, 0xFF8000u);
}

// The blended pen line leaves each segment's end alone too; the next segment starts there, so a
// corner is blended once and the polyline's final point not at all.
TEST(LineToTS, BlendsEachSegmentWithoutItsEndAndMovesThePen) {
  TBitmap32 b;
  b.SetSize(12, 12);
  b.Clear(kBack);
  b.PenColor = kHalf;
  b.MoveTo(0, 0);
  b.LineToTS(10, 0);
  b.LineToTS(10, 10);
  EXPECT_EQ(b.PenPosX, 10);
  EXPECT_EQ(b.PenPosY, 10);
  TColor32 blended = kBack;
  BlendMem(kHalf, blended);
  const TPixelSet changed = Changed(b, kBack);
  EXPECT_EQ(changed.size(), 20u);
  EXPECT_FALSE(changed.count({10, 10}));
  EXPECT_EQ(b.GetPixel(10, 0), blended);
  EXPECT_EQ(b.GetPixel(0, 0), blended);
}

TEST(LineT, BlendsEveryPixelOfTheWalkAndTheEndWithLast) {
  TBitmap32 b;
  b.SetSize(8, 8);
  b.Clear(kBack);
  b.LineT(0, 0, 4, 2, kHalf, true);
  TColor32 blended = kBack;
  BlendMem(kHalf, blended);
  EXPECT_EQ(Changed(b, kBack), (TPixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
  EXPECT_EQ(b.GetPixel(2, 1), blended);
  EXPECT_EQ(b.GetPixel(4, 2), blended);
  // Clipped: the end moved by clipping is drawn.
  TBitmap32 c;
  c.SetSize(8, 8);
  c.Clear(kBack);
  c.LineTS(5, 3, 5, 30, kHalf, false);
  EXPECT_EQ(Changed(c, kBack), (TPixelSet{{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}}));
}

TEST(LineAS, AxisLinesMatchLineTAndSlopedLinesShareWeightAcrossTheMinorAxis) {
  TBitmap32 a, t;
  for (TBitmap32* b : {&a, &t}) {
    b->SetSize(10, 10);
    b->Clear(kBack);
  }
  a.LineAS(1, 3, 8, 3, kHalf, true);
  t.LineT(1, 3, 8, 3, kHalf, true);
  EXPECT_EQ(Changed(a, kBack), Changed(t, kBack));
  EXPECT_EQ(a.GetPixel(8, 3), t.GetPixel(8, 3));

  // A 45-degree line has every weight on the line itself.
  TBitmap32 d;
  d.SetSize(10, 10);
  d.Clear(0xFF000000u);
  d.LineAS(0, 0, 5, 5, 0xFFFFFFFFu, false);
  EXPECT_EQ(Changed(d, 0xFF000000u), (TPixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  d.LineAS(0, 0, 5, 5, 0xFFFFFFFFu, true);
  EXPECT_TRUE(Changed(d, 0xFF000000u).count({5, 5}));

  // Half a pixel off at the middle of a 2:1 line: the pixel pair shares the colour.
  TBitmap32 s;
  s.SetSize(10, 10);
  s.Clear(0xFF000000u);
  s.LineAS(0, 0, 4, 2, 0xFFFFFFFFu, true);
  // First step: the fraction is one half, so the line's pixel takes the weight of 127 through
  // the gamma table and its neighbour below the weight of 128.
  TColor32 on = 0xFF000000u, across = 0xFF000000u;
  BlendMemEx(0xFFFFFFFFu, on, GammaTable[127]);
  BlendMemEx(0xFFFFFFFFu, across, GammaTable[128]);
  EXPECT_EQ(s.GetPixel(1, 0), on);
  EXPECT_EQ(s.GetPixel(1, 1), across);
  EXPECT_EQ(Changed(s, 0xFF000000u).count({4, 2}), 1u);
}

TEST(LineX, ShortSegmentsDrawNothingAndWholePixelStepsFillTheirPixels) {
  TBitmap32 b;
  b.SetSize(10, 10);
  b.Clear(0xFF000000u);
  b.LineXS(FixedFromInt(2), FixedFromInt(2), FixedFromInt(2) + 200, FixedFromInt(2), 0xFFFFFFFFu, false);
  EXPECT_TRUE(Changed(b, 0xFF000000u).empty());

  // Three whole steps along a row, then a last point of weight 0 (no fraction left).
  b.LineXS(FixedFromInt(1), FixedFromInt(4), FixedFromInt(4), FixedFromInt(4), 0xFFFFFFFFu, false);
  const TPixelSet drawn = Changed(b, 0xFF000000u);
  EXPECT_TRUE(drawn.count({1, 4}));
  EXPECT_TRUE(drawn.count({2, 4}));
  EXPECT_TRUE(drawn.count({3, 4}));
  EXPECT_FALSE(drawn.count({4, 4}));
  EXPECT_GT(BlueComponent(b.GetPixel(2, 4)), 250);
  for (auto [x, y] : drawn) EXPECT_TRUE(y == 4 || y == 5) << x << "," << y;
}

TEST(LineXS, PartlyOutsideSegmentsStayInsideTheBitmap) {
  TBitmap32 b;
  b.SetSize(6, 6);
  b.Clear(0xFF000000u);
  b.MoveToX(FixedFromInt(-20), FixedFromInt(3));
  b.LineToXS(FixedFromInt(30), FixedFromInt(3));
  EXPECT_EQ(b.PenPosXF, FixedFromInt(30));
  const TPixelSet drawn = Changed(b, 0xFF000000u);
  for (int32_t x = 0; x < 6; ++x) EXPECT_TRUE(drawn.count({x, 3})) << x;
}

TEST(LineXS, TheEndIsPaintedOnlyWithLastOrWhenClippingMovedIt) {
  // Segments along whole pixels that end on the bitmap's last column or row (inside the clip, but
  // not well inside, so the checked walk draws them): without L every pixel but the end's is
  // painted, the end point keeping no weight.
  struct Case {
    int32_t x1, y1, x2, y2;
  } cases[] = {{1, 4, 9, 4}, {4, 1, 4, 9}, {9, 4, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    TBitmap32 b;
    b.SetSize(10, 10);
    b.Clear(0xFF000000u);
    b.LineXS(FixedFromInt(c.x1), FixedFromInt(c.y1), FixedFromInt(c.x2), FixedFromInt(c.y2), 0xFFFFFFFFu, false);
    TPixelSet expect;
    const int32_t sx = c.x2 > c.x1 ? 1 : c.x2 < c.x1 ? -1 : 0, sy = c.y2 > c.y1 ? 1 : c.y2 < c.y1 ? -1 : 0;
    for (int32_t x = c.x1, y = c.y1; x != c.x2 || y != c.y2; x += sx, y += sy) expect.insert({x, y});
    EXPECT_EQ(Changed(b, 0xFF000000u), expect);
    b.Clear(0xFF000000u);
    b.LineXS(FixedFromInt(c.x1), FixedFromInt(c.y1), FixedFromInt(c.x2), FixedFromInt(c.y2), 0xFFFFFFFFu, true);
    EXPECT_TRUE(Changed(b, 0xFF000000u).count({c.x2, c.y2}));
  }

  // An end cut back by the clip is drawn as if L were set: to (15, 4) without L gives the same
  // pixels as to the clip's edge (10, 4) with L.
  for (bool across : {false, true}) {
    SCOPED_TRACE(across ? "down" : "right");
    const TFixed x2 = FixedFromInt(across ? 4 : 15), y2 = FixedFromInt(across ? 15 : 4);
    const TFixed cx = FixedFromInt(across ? 4 : 10), cy = FixedFromInt(across ? 10 : 4);
    TBitmap32 cut, edge;
    cut.SetSize(10, 10);
    cut.Clear(0xFF000000u);
    edge.SetSize(10, 10);
    edge.Clear(0xFF000000u);
    const TFixed x1 = FixedFromInt(across ? 4 : 1), y1 = FixedFromInt(across ? 1 : 4);
    cut.LineXS(x1, y1, x2, y2, 0xFFFFFFFFu, false);
    edge.LineXS(x1, y1, cx, cy, 0xFFFFFFFFu, true);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(cut.GetPixel(x, y), edge.GetPixel(x, y)) << x << "," << y;
    // Without L the same segment to the edge paints whole pixels, which the cut one does not.
    TBitmap32 plain;
    plain.SetSize(10, 10);
    plain.Clear(0xFF000000u);
    plain.LineXS(x1, y1, cx, cy, 0xFFFFFFFFu, false);
    EXPECT_NE(plain.GetPixel(across ? 4 : 5, across ? 5 : 4), cut.GetPixel(across ? 4 : 5, across ? 5 : 4));
  }
}

TEST(PixelRuns, BlendedRunsOrderAndClipStrokedRunsNeedOrder) {
  TBitmap32 b;
  b.SetSize(8, 4);
  b.Clear(kBack);
  b.BlendHorzLineS(12, 1, -3, kHalf);
  b.BlendVertLineS(2, 9, -1, kHalf);
  b.BlendHorzLineS(0, 4, 7, kHalf);  // row outside: nothing
  b.BlendHorzLine(5, 0, 4, kHalf);   // reversed: nothing
  TPixelSet expect;
  for (int32_t x = 0; x < 8; ++x) expect.insert({x, 1});
  for (int32_t y = 0; y < 4; ++y) expect.insert({2, y});
  EXPECT_EQ(Changed(b, kBack), expect);
  TColor32 once = kBack, twice = kBack;
  BlendMem(kHalf, once);
  BlendMem(kHalf, twice);
  BlendMem(kHalf, twice);
  EXPECT_EQ(b.GetPixel(5, 1), once);
  EXPECT_EQ(b.GetPixel(2, 1), twice);

  TSelfPainter p(8, 8);
  p.View.StrokeHorzLine(5, 1, 4, 0xFFFFFFFFu);
  EXPECT_TRUE(p.Painted().empty());
  p.View.StrokeVertLine(3, 2, 4, 0xFFFFFFFFu);
  EXPECT_EQ(p.Painted(), (TPixelSet{{3, 2}, {3, 3}, {3, 4}}));
}

TEST(ClipLine, CutsToInclusiveEdgesAndRejectsOutsideSegments) {
  struct Case {
    int32_t x1, y1, x2, y2;
    bool visible;
    int32_t cx1, cy1, cx2, cy2;
  } cases[] = {
      {-10, 5, 20, 5, true, 0, 5, 9, 5}, {5, -4, 5, 4, true, 5, 0, 5, 4},   {-10, -10, 20, 20, true, 0, 0, 9, 9},
      {-5, 0, -1, 9, false, 0, 0, 0, 0}, {0, 12, 9, 15, false, 0, 0, 0, 0}, {2, 3, 4, 5, true, 2, 3, 4, 5},
  };
  for (const Case& c : cases) {
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(ClipLine(x1, y1, x2, y2, 0, 0, 9, 9), c.visible) << c.x1 << "," << c.y1;
    if (c.visible) {
      EXPECT_EQ(x1, c.cx1);
      EXPECT_EQ(y1, c.cy1);
      EXPECT_EQ(x2, c.cx2);
      EXPECT_EQ(y2, c.cy2);
    }
  }
}
