// Shapes in the drawing style: corner order, contours, shadows, overlays and large shapes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "raster/blend.h"
#include "raster/gradient_fill.h"
#include "raster/shapes.h"
#include "test_pixels_support.h"

using namespace brm;
using brm::testpx::SamePixels;

namespace {

constexpr TColor32 kGround = 0xFFF0E8D8u;
constexpr TColor32 kArea32 = 0xFF3C78B4u;
constexpr TColor32 kLine32 = 0xFFA01E5Au;
constexpr TColor kArea = WinColor(kArea32);
constexpr TColor kLine = WinColor(kLine32);

void Ground(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  b.Clear(kGround);
}

int CountChanged(const TBitmap32& b) {
  int n = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) != kGround;
  return n;
}

using TShapeCall = std::function<void(TBitmap32&, int32_t, int32_t, int32_t, int32_t)>;

}  // namespace

TEST(Shapes, CornersInAnyOrderGiveTheSameShape) {
  struct Case {
    const char* name;
    TShapeCall draw;
  } cases[] = {
      {"opaque ellipse",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawEllipse(b, x1, y1, x2, y2, 3, kArea, kLine, 255); }},
      {"clear ellipse",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawEllipse(b, x1, y1, x2, y2, 0, kArea, kLine, 255); }},
      {"semi ellipse",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawEllipse(b, x1, y1, x2, y2, 2, kArea, kLine, 150); }},
      {"rectangle",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawRectangle(b, x1, y1, x2, y2, 2, kArea, kLine, 255); }},
      {"semi rectangle",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawRectangle(b, x1, y1, x2, y2, 3, kArea, kLine, 90); }},
      {"round rect",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawRoundRect(b, x1, y1, x2, y2, 2, kArea, kLine, 255); }},
      {"semi round rect",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawRoundRect(b, x1, y1, x2, y2, 2, kArea, kLine, 77); }},
      {"polygon", [](TBitmap32& b, int x1, int y1, int x2,
                     int y2) { DrawRegularPolygon(b, x1, y1, x2, y2, kArea32, kLine32, 7, 200, 15, 0); }},
      {"star",
       [](TBitmap32& b, int x1, int y1, int x2, int y2) { DrawStar(b, x1, y1, x2, y2, kArea32, kLine32, 5, 40, 255); }},
  };
  // The same shadowed figure on a fresh ground, corners as given.
  auto drawn = [](TBitmap32& b, const TShapeCall& draw, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Ground(b, 60, 50);
    b.ShapeRadius = 12;
    b.ShadowDirection = 5;
    b.ShadowDistance = 3;
    draw(b, x1, y1, x2, y2);
  };
  for (const Case& c : cases) {
    TBitmap32 ref;
    drawn(ref, c.draw, 8, 6, 47, 41);
    EXPECT_GT(CountChanged(ref), 500) << c.name;
    const int32_t corners[3][4] = {{47, 41, 8, 6}, {47, 6, 8, 41}, {8, 41, 47, 6}};
    for (const auto& k : corners) {
      TBitmap32 b;
      drawn(b, c.draw, k[0], k[1], k[2], k[3]);
      EXPECT_TRUE(SamePixels(ref, b)) << c.name << " " << k[0] << "," << k[1];
    }
  }
}

// A rounded rectangle's outline goes round its corners too, whatever its width and opacity: the
// outline closes the shape, so that no path of other pixels leads from the middle to the edge.
TEST(Shapes, TheRoundedRectanglesOutlineIsClosedAtTheCorners) {
  for (const int32_t w : {1, 2, 3}) {
    for (const int32_t alpha : {255, 77}) {
      SCOPED_TRACE(testing::Message() << "width " << w << ", alpha " << alpha);
      TBitmap32 b;
      Ground(b, 60, 50);
      b.ShapeRadius = 16;
      DrawRoundRect(b, 8, 6, 52, 44, w, kArea, kLine, alpha);
      const TColor32 inside = b.GetPixel(30, 25);
      ASSERT_NE(inside, kGround);
      // Walk from the middle over pixels that are neither outline nor beyond it.
      std::vector<bool> seen(size_t(b.Width() * b.Height()));
      std::vector<TPoint> todo = {{30, 25}};
      bool escaped = false;
      while (!todo.empty() && !escaped) {
        const TPoint p = todo.back();
        todo.pop_back();
        if (p.X <= 0 || p.Y <= 0 || p.X >= b.Width() - 1 || p.Y >= b.Height() - 1) {
          escaped = true;
          break;
        }
        const size_t i = size_t(p.Y * b.Width() + p.X);
        const TColor32 c = b.GetPixel(p.X, p.Y);
        if (seen[i] || (c != inside && c != kGround)) continue;
        seen[i] = true;
        for (const TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}})
          todo.push_back({p.X + d.X, p.Y + d.Y});
      }
      EXPECT_FALSE(escaped);
    }
  }
}

TEST(Shapes, StarWithInnerPercent100IsARegularPolygonOfTwicePointsCorners) {
  EXPECT_EQ(StarPoints(3, 4, 41, 37, 6, 100), EllipsePoints(3, 4, 41, 37, 12, 0));
  for (int32_t points : {3, 5, 8}) {
    TBitmap32 star, polygon;
    Ground(star, 50, 50);
    Ground(polygon, 50, 50);
    star.Setlinewidth(2);
    polygon.Setlinewidth(2);
    DrawStar(star, 4, 5, 45, 44, kArea32, kLine32, points, 100, 200);
    DrawRegularPolygon(polygon, 4, 5, 45, 44, kArea32, kLine32, 2 * points, 200, 0, 0);
    EXPECT_TRUE(SamePixels(star, polygon)) << points;
  }
  // At 50 per cent the inner corners lie at half the outer radius: the first inner corner of a
  // four-pointed star on a 40 x 40 box at 45 degrees, radius Trunc(40 / 4) = 10.
  const std::vector<TPoint> half = StarPoints(0, 0, 40, 40, 4, 50);
  ASSERT_EQ(half.size(), 10u);
  EXPECT_EQ(half[0], Point(40, 20));
  EXPECT_EQ(half[1], Point(20 + 7, 20 + 7));
  EXPECT_EQ(half[8], half[0]);
  EXPECT_EQ(half[9], half[1]);
}

TEST(Shapes, EllipsePointsRepeatTheirFirstTwo) {
  const std::vector<TPoint> p = EllipsePoints(10, 20, 40, 30, 4, 0);
  const std::vector<TPoint> expected = {{50, 35}, {30, 50}, {10, 35}, {30, 20}, {50, 35}, {30, 50}};
  EXPECT_EQ(p, expected);
  EXPECT_TRUE(EllipsePoints(0, 0, 10, 10, 0, 0).empty());
}

TEST(Shapes, HugeEllipseIsDrawnWhole) {
  // A 5000 x 5000 semi-transparent ellipse needs 2,500 + 50 contour points. Only its left part
  // lies in the strip: a contour cut short would close with a chord and leave the far side empty.
  TBitmap32 strip;
  Ground(strip, 40, 5001);
  DrawEllipse(strip, 0, 0, 5000, 5000, 4, kArea, kLine, 200);
  EXPECT_NE(strip.GetPixel(20, 2500), kGround);  // inside, near the leftmost point
  EXPECT_NE(strip.GetPixel(1, 2500), kGround);   // on the outline
  EXPECT_EQ(strip.GetPixel(0, 100), kGround);    // outside, near the top
  EXPECT_EQ(strip.GetPixel(39, 0), kGround);
  EXPECT_NE(strip.GetPixel(39, 2300), kGround);  // the edge is at x = 8 there
  // The opaque path through the canvas, with the whole figure inside the bitmap.
  TBitmap32 big;
  Ground(big, 64, 64);
  DrawEllipse(big, -2468, -2468, 2532, 2532, 2, kArea, kLine, 255);
  EXPECT_EQ(big.GetPixel(32, 32) & 0xFFFFFF, kArea32 & 0xFFFFFF);
  // Regular polygons and stars of more corners than a fixed buffer of 1,002 points holds.
  TBitmap32 many;
  Ground(many, 64, 64);
  DrawRegularPolygon(many, 0, 0, 63, 63, kArea32, kLine32, 1500, 255, 0, 0);
  DrawStar(many, 0, 0, 63, 63, kArea32, kLine32, 800, 90, 255);
  EXPECT_EQ(many.GetPixel(31, 31), kArea32);
}

TEST(Shapes, ShadowFallsInItsDirection) {
  struct Case {
    int32_t direction, dx, dy;
  } cases[] = {{1, -1, 0}, {2, 1, 0}, {3, 0, -1}, {4, 0, 1}, {5, 1, 1}, {6, -1, 1}, {7, 1, -1}, {8, -1, -1}, {9, 0, 0}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 60, 60);
    b.ShadowDirection = c.direction;
    b.ShadowDistance = 8;
    b.ShadowColor = 0xFF000000u;
    b.ShadowAlpha = 0x180;  // low 8 bits: 128
    DrawRectangle(b, 25, 25, 35, 35, 0, kArea, kLine, 255);
    TColor32 shade = kGround;  // black at alpha 128 blended over the ground
    BlendMem(0x80000000u, shade);
    EMMS();
    for (int32_t sx : {-1, 0, 1})
      for (int32_t sy : {-1, 0, 1}) {
        if (sx == 0 && sy == 0) continue;
        const bool shadow = sx == c.dx && sy == c.dy;
        const TColor32 p = b.GetPixel(30 + 11 * sx, 30 + 11 * sy);
        EXPECT_EQ(p, shadow ? shade : kGround) << c.direction << " at " << sx << "," << sy;
      }
    EXPECT_EQ(ShadowOffset(c.direction, 8), Point(8 * c.dx, 8 * c.dy));
  }
}

TEST(Shapes, OpaqueEllipseSpansOfClearAndSolidPens) {
  // With no outline the clear pen's ellipse is given (X1, Y1)..(X2 + 2, Y2 + 2) and fills one pixel
  // less on the right and bottom than a pen would cover: columns 5..15.
  TBitmap32 clear;
  Ground(clear, 30, 30);
  DrawEllipse(clear, 5, 5, 15, 15, 0, kArea, kLine, 255);
  EXPECT_EQ(clear.GetPixel(5, 10) & 0xFFFFFF, kArea32 & 0xFFFFFF);
  EXPECT_EQ(clear.GetPixel(15, 10) & 0xFFFFFF, kArea32 & 0xFFFFFF);
  EXPECT_EQ(clear.GetPixel(10, 15) & 0xFFFFFF, kArea32 & 0xFFFFFF);
  EXPECT_EQ(clear.GetPixel(16, 10), kGround);
  EXPECT_EQ(clear.GetPixel(10, 16), kGround);
  // With an outline the canvas ellipse covers (X1, Y1)..(X2 + 1, Y2 + 1): columns 5..15.
  TBitmap32 solid;
  Ground(solid, 30, 30);
  DrawEllipse(solid, 5, 5, 15, 15, 1, kArea, kLine, 255);
  EXPECT_EQ(solid.GetPixel(15, 10) & 0xFFFFFF, kLine32 & 0xFFFFFF);
  EXPECT_EQ(solid.GetPixel(16, 10), kGround);
  EXPECT_EQ(solid.GetPixel(10, 10) & 0xFFFFFF, kArea32 & 0xFFFFFF);
  EXPECT_EQ(solid.GetPixel(10, 10) >> 24, 0u);  // drawn through the canvas: alpha 0
}

TEST(Shapes, TransparentGradientPressesARelief) {
  // Alpha 0 with a gradient fill: the colours stay, lightened by the gradient's intensity - 128.
  TBitmap32 b;
  Ground(b, 40, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) b.SetPixel(x, y, Color32FromRGBA(uint8_t(3 * x + 40), uint8_t(90 + y), 150));
  TBitmap32 before;
  before.Assign(&b);
  b.UseGradient = true;
  b.PatternBitmap = std::make_unique<TBitmap32>();
  b.PatternBitmap->GradientStyle = 1;
  DrawRectangle(b, 5, 6, 30, 33, 0, WinColor(0xFF204080u), WinColor(0xFFF0E0C0u), 0);
  TBitmap32 g;
  g.SetSize(25, 27);  // semi-transparent rectangles count the outline as at least 2: no growth
  g.GradientStyle = 1;
  GradientFill(g, g, WinColor(0xFFF0E0C0u), WinColor(0xFF204080u), 55 * 25 / 100, 50 * 27 / 100);
  for (auto [x, y] : {std::pair{5, 6}, {17, 20}, {29, 32}, {12, 30}})
    EXPECT_EQ(b.GetPixel(x, y), Lighten(before.GetPixel(x, y), Intensity(g.GetPixel(x - 5, y - 6)) - 128))
        << x << "," << y;
  EXPECT_EQ(b.GetPixel(30, 20), before.GetPixel(30, 20));
  EXPECT_EQ(b.GetPixel(20, 33), before.GetPixel(20, 33));
}

TEST(Shapes, GradientOverlayCentresOnTheWorkBitmapsOwnPercentages) {
  // The centre is the work bitmap's GradientCenter in per cent of the box, truncated: (55, 50)
  // of 40 x 30 is (22, 15), (20, 80) is (8, 24). Linear styles use the centre across only.
  struct Case {
    int32_t style;
    TPoint centre;
  } cases[] = {{1, {55, 50}}, {1, {20, 80}}, {5, {55, 50}}, {6, {55, 50}}, {6, {20, 80}}};
  const TColor area = WinColor(0xFF000000u), line = WinColor(0xFFFFFFFFu);
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 50, 40);
    b.UseGradient = true;
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->GradientStyle = c.style;
    b.PatternBitmap->GradientCenter = c.centre;
    DrawRectangle(b, 5, 4, 45, 34, 0, area, line, 0);
    TBitmap32 g;
    g.SetSize(40, 30);
    g.GradientStyle = c.style;
    GradientFill(g, g, line, area, c.centre.X * 40 / 100, c.centre.Y * 30 / 100);
    for (int32_t y = 4; y < 34; ++y)
      for (int32_t x = 5; x < 45; ++x)
        ASSERT_EQ(b.GetPixel(x, y), Lighten(kGround, Intensity(g.GetPixel(x - 5, y - 4)) - 128))
            << "style " << c.style << " centre " << c.centre.X << "," << c.centre.Y << " at " << x << "," << y;
  }
}

TEST(Shapes, TinyBoxGetsNoOverlay) {
  // A box of 2 pixels or less keeps the plain fill; one pixel more takes the pattern.
  for (int32_t size : {2, 3}) {
    TBitmap32 b;
    Ground(b, 20, 20);
    b.UsePattern = true;
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->SetSize(2, 2);
    b.PatternBitmap->Clear(0xFFFFFFFFu);  // white: lays the area colour
    DrawRegularPolygon(b, 4, 4, 4 + size, 4 + size, kArea32, kLine32, 4, 100, 45, 45);
    const bool overlaid = b.GetPixel(4 + size / 2, 4 + size / 2) == kArea32;
    EXPECT_EQ(overlaid, size > 2) << size;
  }
}

TEST(Shapes, DegenerateCountsDrawNothing) {
  // No sides, no points or an inner radius of 0 per cent (which would divide by zero) leave the
  // picture as it was; one side or point more draws.
  struct Case {
    const char* name;
    std::function<void(TBitmap32&)> draw;
    bool draws;
  } cases[] = {
      {"0 sides", [](TBitmap32& b) { DrawRegularPolygon(b, 2, 2, 30, 30, kArea32, kLine32, 0, 255, 0, 0); }, false},
      {"-3 sides", [](TBitmap32& b) { DrawRegularPolygon(b, 2, 2, 30, 30, kArea32, kLine32, -3, 255, 0, 0); }, false},
      {"3 sides", [](TBitmap32& b) { DrawRegularPolygon(b, 2, 2, 30, 30, kArea32, kLine32, 3, 255, 0, 0); }, true},
      {"0 points", [](TBitmap32& b) { DrawStar(b, 2, 2, 30, 30, kArea32, kLine32, 0, 50, 255); }, false},
      {"0 percent", [](TBitmap32& b) { DrawStar(b, 2, 2, 30, 30, kArea32, kLine32, 5, 0, 255); }, false},
      {"1 percent", [](TBitmap32& b) { DrawStar(b, 2, 2, 30, 30, kArea32, kLine32, 5, 1, 255); }, true},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 34, 34);
    c.draw(b);
    EXPECT_EQ(CountChanged(b) > 0, c.draws) << c.name;
  }
}
