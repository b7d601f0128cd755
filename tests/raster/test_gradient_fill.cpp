#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/geometry.h"
#include "raster/gradient.h"
#include "raster/gradient_fill.h"

namespace brm {
namespace gradient_fill_test {

constexpr TColor32 kBackground = 0xFF5A6B7Cu;

// Colour part of a pixel word for an RGB TColor.
constexpr TColor32 Word(TColor rgb) {
  return ((uint32_t(rgb) & 0xFF) << 16) | (uint32_t(rgb) & 0xFF00) | ((uint32_t(rgb) >> 16) & 0xFF);
}

int MaxChannelDiff(TColor32 a, TColor32 b) {
  return std::max({std::abs(RedComponent(a) - RedComponent(b)), std::abs(GreenComponent(a) - GreenComponent(b)),
                   std::abs(BlueComponent(a) - BlueComponent(b))});
}

// A bitmap of the given size and style, filled with a marker colour.
void Prepare(TBitmap32& bmp, int32_t w, int32_t h, int32_t style, int32_t angle = 0) {
  bmp.SetSize(w, h);
  bmp.Clear(kBackground);
  bmp.GradientStyle = style;
  bmp.GradientAngle = angle;
}

void Fill(TBitmap32& bmp, TColor c1, TColor c2, int32_t cxPercent, int32_t cyPercent) {
  GradientFill(bmp, bmp, c1, c2, cxPercent * bmp.Width() / 100, cyPercent * bmp.Height() / 100);
}

TEST(GradientFill, StylesThatDrawNothingLeaveTheBitmap) {
  for (int32_t style : {0, 2, 3, 7, 11, 12, 13, 41, 100, -1}) {
    TBitmap32 bmp;
    Prepare(bmp, 20, 10, style);
    for (int32_t i = 0; i < 200; ++i) bmp.Bits()[i] = TColor32(i) * 0x01020304u;
    Fill(bmp, 0x0000FF, 0xFF0000, 50, 50);
    for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(bmp.Bits()[i], TColor32(i) * 0x01020304u) << "style " << style;
  }
}

TEST(GradientFill, MulDiv64Truncates) {
  EXPECT_EQ(MulDiv64(179, 255, 180), 253);
  EXPECT_EQ(MulDiv64(179, -255, 180), -253);
  EXPECT_EQ(MulDiv64(100000, 100000, 100000), 100000);  // the product passes 32 bits
  EXPECT_EQ(MulDiv64(5, 5, 0), 0);
}

// Style 1 at angle 0 with the centre at 50 percent: vertical bands from Color1 at the left edge
// to Color2 at the right; angle 180 exchanges the colours, 360 turns them back. The 3-pixel
// lines overlap, so an edge column may hold the colour of the line one or two steps in.
TEST(GradientFill, LinearAtAngleZero) {
  const TColor c1 = 0x102030, c2 = 0xF0E0D0;
  struct Case {
    int32_t w, h, angle;
    TColor left, right;
  };
  const Case cases[] = {
      {200, 50, 0, c1, c2}, {256, 20, 0, c1, c2}, {120, 7, 180, c2, c1}, {300, 3, 360, c1, c2}, {512, 2, 180, c2, c1}};
  for (const Case& c : cases) {
    TBitmap32 bmp;
    Prepare(bmp, c.w, c.h, 1, c.angle);
    Fill(bmp, c1, c2, 50, 50);
    for (int32_t y = 0; y < c.h; ++y) {
      EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, y), Word(c.left)), 2) << c.w << " angle " << c.angle;
      EXPECT_LE(MaxChannelDiff(bmp.GetPixel(c.w - 1, y), Word(c.right)), 2) << c.w << " angle " << c.angle;
      for (int32_t x = 0; x < c.w; ++x) ASSERT_EQ(bmp.GetPixel(x, y), bmp.GetPixel(x, 0)) << x << "," << y;
    }
    // The bands run steadily from one colour to the other.
    for (int32_t x = 1; x < c.w; ++x) {
      const TColor32 a = bmp.GetPixel(x - 1, 0), b = bmp.GetPixel(x, 0);
      if (c.left == c1)
        ASSERT_LE(RedComponent(a), RedComponent(b)) << x;
      else
        ASSERT_GE(RedComponent(a), RedComponent(b)) << x;
    }
  }
}

// With the default centre of 55 percent the right edge gets only 50/55 of the way; with the
// centre left of the middle the colour reaches Color2 early and swings around it.
TEST(GradientFill, LinearCentreScalesTheSteps) {
  TBitmap32 bmp;
  Prepare(bmp, 200, 10, 1, 0);
  GradientFill(bmp, bmp, 0x000000, 0xFFFFFF, 110, 5);
  const int expected = int(255.0 * 50 / 55);  // 231
  EXPECT_NEAR(RedComponent(bmp.GetPixel(199, 5)), expected, 1);
  EXPECT_EQ(bmp.GetPixel(0, 5), 0x00000000u);

  Prepare(bmp, 200, 10, 1, 0);
  GradientFill(bmp, bmp, 0x000000, 0xFFFFFF, 40, 5);  // p = 20: k = 1.3
  const int right = RedComponent(bmp.GetPixel(199, 5));
  EXPECT_GE(right, 250);  // swings around white at the end
  int firstWhiteish = -1;
  for (int32_t x = 0; x < 200 && firstWhiteish < 0; ++x)
    if (RedComponent(bmp.GetPixel(x, 5)) >= 250) firstWhiteish = x;
  EXPECT_LT(firstWhiteish, 170);  // reached well before the right edge
}

// The linear styles draw their 257 lines with a 3-pixel round-ended pen on a 256 x 256 scratch.
// Drawn here with the drawing surface's own pen, step by step, the result matches but for the
// odd edge pixel of a slanted line (one line's colour step).
void LinearThroughTheCanvas(TBitmap32& out, int32_t style, int32_t A, TColor c1, TColor c2, int32_t cx) {
  TColor S = c1, E = c2;
  if (A >= 180) {
    std::swap(S, E);
    A -= 180;
  }
  long double cur[3], goal[3], step[3];
  const int32_t w = std::max(out.Width(), 110);
  const long double p = (long double)cx / w * 100, k = p > 50 ? 50 / p : 1 + (50 - p) / 100;
  for (int i = 0; i < 3; ++i) {
    cur[i] = (S >> (8 * i)) & 255;
    goal[i] = (E >> (8 * i)) & 255;
    step[i] = std::fabs(cur[i] - goal[i]) * k / 256;
  }
  auto stepOnce = [&] {
    for (int i = 0; i < 3; ++i) {
      if (cur[i] < goal[i])
        cur[i] += step[i];
      else if (cur[i] > goal[i])
        cur[i] -= step[i];
      cur[i] = std::clamp<long double>(cur[i], 0, 255);
    }
  };
  TBitmap32 scratch;
  scratch.SetSize(256, 256);
  TCanvas& c = *scratch.Canvas();
  c.Pen.Width = 3;
  c.Pen.Color = S;
  c.Brush.Color = S;
  c.Rectangle(0, 0, 256, 256);
  const double a1 = A * M_PI / 180, a2 = (A + 180) * M_PI / 180;
  const int32_t dx1 = Trunc(std::sin(a1) * 256), dy1 = Trunc(-std::cos(a1) * 256);
  const int32_t dx2 = Trunc(std::sin(a2) * 256), dy2 = Trunc(-std::cos(a2) * 256);
  for (int32_t i = -128; i <= 128; ++i) {
    c.Pen.Color = int32_t(cur[0]) | (int32_t(cur[1]) << 8) | (int32_t(cur[2]) << 16);
    const int32_t bx = A <= 90 ? 128 + i : 128 - i, by = 128 + i;
    c.MoveTo(bx, by);
    c.LineTo(bx + dx1, by + dy1);
    c.MoveTo(bx, by);
    c.LineTo(bx + dx2, by + dy2);
    if (style == 8) {
      if (i == 0)
        for (int j = 0; j < 3; ++j) goal[j] = (S >> (8 * j)) & 255;
      stepOnce();
    }
    stepOnce();
  }
  out.Canvas()->StretchCopy({0, 0, out.Width(), out.Height()}, c, {0, 0, 256, 256});
}

TEST(GradientFill, LinearMatchesLinesDrawnOnTheCanvas) {
  for (int32_t style : {1, 8})
    for (int32_t angle : {0, 30, 45, 90, 135, 200, 300}) {
      TBitmap32 fill, drawn;
      Prepare(fill, 256, 256, style, angle);
      Prepare(drawn, 256, 256, style, angle);
      GradientFill(fill, fill, 0x3080F0, 0xE01020, 128, 128);
      LinearThroughTheCanvas(drawn, style, angle, 0x3080F0, 0xE01020, 128);
      int32_t differing = 0;
      for (int32_t i = 0; i < 256 * 256; ++i) {
        if (fill.Bits()[i] == drawn.Bits()[i]) continue;
        ++differing;
        ASSERT_LE(MaxChannelDiff(fill.Bits()[i], drawn.Bits()[i]), 2) << style << " angle " << angle;
      }
      EXPECT_LE(differing, 256 * 256 / 100) << style << " angle " << angle;
    }
}

// With the centre in the middle (k = 1) and channel steps of exactly 0.5 (0 to 128 over 256
// lines), the last of the 257 lines, drawn at the far edge, has exactly the end colour for
// style 1 and exactly the start colour again for style 8; the line before it is one unit short.
TEST(GradientFill, TheLastLineReachesItsColourExactlyAtTheFarEdge) {
  const TColor c1 = 0x000000, c2 = 0x808080;
  struct Case {
    int32_t style, angle;
    bool bottomRow;  // the far edge: the bottom row, else the right column
    TColor edge;
  } cases[] = {{1, 0, false, c2},  {1, 90, true, c2}, {1, 180, false, c1},
               {1, 270, true, c1}, {8, 0, false, c1}, {8, 90, true, c1}};
  for (const Case& c : cases) {
    TBitmap32 bmp;
    Prepare(bmp, 256, 256, c.style, c.angle);
    Fill(bmp, c1, c2, 50, 50);
    for (int32_t k : {0, 100, 255}) {
      const TColor32 p = c.bottomRow ? bmp.GetPixel(k, 255) : bmp.GetPixel(255, k);
      EXPECT_EQ(p & 0xFFFFFF, Word(c.edge)) << "style " << c.style << " angle " << c.angle << " at " << k;
    }
  }
}

// Style 8 at 90 degrees: Color1 at the top and bottom, Color2 in the middle band. (Bitmaps
// narrower than 110 pixels measure the centre against 110: 50 percent of those is less.)
TEST(GradientFill, ReflectedAtNinetyDegrees) {
  const TColor c1 = 0x00FF00, c2 = 0xFF0080;
  for (int32_t h : {256, 128, 101}) {
    TBitmap32 bmp;
    Prepare(bmp, 120, h, 8, 90);
    Fill(bmp, c1, c2, 50, 50);
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, 0), Word(c1)), 4) << h;
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, h - 1), Word(c1)), 4) << h;
    int32_t nearest = 0;
    for (int32_t y = 1; y < h; ++y)
      if (MaxChannelDiff(bmp.GetPixel(0, y), Word(c2)) < MaxChannelDiff(bmp.GetPixel(0, nearest), Word(c2)))
        nearest = y;
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, nearest), Word(c2)), 4) << h;
    EXPECT_LE(std::abs(nearest - h / 2), h / 16 + 1) << h;
    // Horizontal bands, symmetric about the middle to within the two steps of a line.
    for (int32_t y = 0; y < h; ++y) {
      ASSERT_EQ(bmp.GetPixel(0, y), bmp.GetPixel(119, y));
      EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, y), bmp.GetPixel(0, h - 1 - y)), 8) << h << " row " << y;
    }
  }
}

// Figures filled without outline leave out their box's right column and bottom row, so the
// rings around (50, 50) centre on pixel 49.5.
TEST(GradientFill, EllipsesAroundTheMiddleOfASquare) {
  const TColor c1 = 0x0000FF, c2 = 0xFF0000;
  TBitmap32 bmp;
  Prepare(bmp, 101, 101, 6);
  GradientFill(bmp, bmp, c1, c2, 50, 50);
  for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {0, 100}, {100, 100}}) EXPECT_EQ(bmp.GetPixel(x, y), Word(c2));
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(49, 49), Word(c1)), 5);  // 255 / 52 a ring
  // Rings: the colour depends on the distance from the centre only (within a step).
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(49, 19), bmp.GetPixel(19, 49)), 5);
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(49, 19), bmp.GetPixel(79, 49)), 5);
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(49, 19), bmp.GetPixel(49, 79)), 5);
  EXPECT_GT(RedComponent(bmp.GetPixel(49, 19)), RedComponent(bmp.GetPixel(49, 10)));
  for (int32_t i = 0; i < 101 * 101; ++i) ASSERT_EQ(bmp.Bits()[i] >> 24, 0u) << "alpha of a painted pixel";
}

// Style 5 on a bitmap twice as wide as high: ring k is inset by Trunc(2k) on the left and right
// and by Trunc(k / 2) at the top and bottom. Colours step by 10 per ring from Color2 (0) to
// Color1, so each pixel tells which ring painted it last. The last ring's box is turned inside
// out; like any rectangle it covers the same pixels as its corners put in order.
TEST(GradientFill, RectanglesFollowTheAspectRatio) {
  TBitmap32 bmp;
  Prepare(bmp, 40, 20, 5);
  GradientFill(bmp, bmp, 0x0000D2, 0x000000, 20, 10);  // box -1..41 x -1..21: 21 steps of 10
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      int32_t ring = 0;
      for (int32_t k = 0; k <= 11; ++k) {
        const int32_t x1 = -1 + 2 * k, x2 = 41 - 2 * k, y1 = -1 + k / 2, y2 = 21 - k / 2;
        // Without outline: columns min..max-2, rows likewise.
        if (x >= std::min(x1, x2) && x <= std::max(x1, x2) - 2 && y >= std::min(y1, y2) && y <= std::max(y1, y2) - 2)
          ring = k;
      }
      ASSERT_EQ(bmp.GetPixel(x, y), TColor32(10 * ring) << 16) << x << "," << y;
    }
}

// Off the middle, the steps are sized for the larger half of the box but only the smaller half
// is drawn: the centre stops short of Color1 (30 of 46 steps here).
TEST(GradientFill, RoundedRectanglesAroundAnOffCentrePoint) {
  TBitmap32 bmp;
  Prepare(bmp, 60, 40, 4);
  GradientFill(bmp, bmp, 0xFFFFFF, 0x000000, 15, 30);
  EXPECT_EQ(bmp.GetPixel(59, 0), 0x00000000u);  // far corner: the outer colour
  EXPECT_NEAR(RedComponent(bmp.GetPixel(15, 29)), 255 * 29 / 46, 6);
  for (int32_t x = 16; x < 60; ++x) ASSERT_LE(RedComponent(bmp.GetPixel(x, 29)), RedComponent(bmp.GetPixel(x - 1, 29)));
  for (int32_t y = 0; y < 29; ++y) ASSERT_LE(RedComponent(bmp.GetPixel(15, y)), RedComponent(bmp.GetPixel(15, y + 1)));
}

// The row painter of the concentric styles matches drawing every figure on the canvas, pixel
// for pixel. The conical one matches the pie slices but for the pixels on the wedge edges: away
// from the centre (where wedges are narrower than a pixel) hardly any pixel is more than three
// wedges off, none more than the eight-wedge seam where the last wedges overlap the first.
TEST(GradientFill, RowPainterMatchesFigureByFigureDrawing) {
  struct Case {
    int32_t style, w, h, cx, cy, angle;
  };
  const Case cases[] = {
      {4, 37, 23, 18, 11, 0},  {4, 64, 64, 40, 20, 0},   {4, 50, 20, 60, -5, 0},      {5, 37, 23, 18, 11, 0},
      {5, 80, 16, 10, 12, 0},  {5, 16, 80, 8, 79, 0},    {6, 37, 23, 18, 11, 0},      {6, 64, 48, 0, 48, 0},
      {6, 9, 9, 4, 4, 0},      {6, 3, 1, 1, 0, 0},       {4, 1, 1, 0, 0, 0},          {5, 2, 7, 1, 3, 0},
      {9, 120, 90, 60, 45, 0}, {9, 120, 90, 30, 70, 37}, {10, 100, 100, 50, 50, -20}, {10, 90, 60, 80, 10, 400},
  };
  for (const Case& c : cases) {
    TBitmap32 fast, slow;
    Prepare(fast, c.w, c.h, c.style, c.angle);
    Prepare(slow, c.w, c.h, c.style, c.angle);
    GradientFill(fast, fast, 0x3080F0, 0xE01020, c.cx, c.cy);
    GradientFillFigures(slow, *slow.Canvas(), 0x3080F0, 0xE01020, c.cx, c.cy);
    if (c.style <= 6) {
      for (int32_t i = 0; i < c.w * c.h; ++i)
        ASSERT_EQ(fast.Bits()[i], slow.Bits()[i]) << "style " << c.style << " " << c.w << "x" << c.h << " pixel " << i;
      continue;
    }
    // Largest channel change (208, red) over 180 or 90 wedges.
    const double wedge = c.style == 9 ? 208.0 / 180 : 208.0 / 90;
    int32_t counted = 0, off = 0, worst = 0;
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        if (std::hypot(x + 0.5 - c.cx, y + 0.5 - c.cy) < 12) continue;
        ++counted;
        const int32_t d = MaxChannelDiff(fast.GetPixel(x, y), slow.GetPixel(x, y));
        if (d > 3 * wedge + 1) ++off;
        worst = std::max(worst, d);
      }
    EXPECT_LE(off, counted / 50) << "style " << c.style << " " << c.w << "x" << c.h;
    EXPECT_LE(worst, 8 * wedge + 2) << "style " << c.style << " " << c.w << "x" << c.h;
  }
}

// Style 9 at angle 0 around the middle: Color1 at the top, nearly Color2 at the bottom, the left
// half mirroring the right to within a degree, except at the seam just right of the start ray:
// the last eight wedges, painted over the first, keep Color1 there for another seven degrees.
TEST(GradientFill, ConicalHalvesAroundTheMiddle) {
  const TColor c1 = 0x000000, c2 = 0x00B4FF;  // red 255, green 180
  TBitmap32 bmp;
  Prepare(bmp, 200, 160, 9, 0);
  GradientFill(bmp, bmp, c1, c2, 100, 80);
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(100, 0), Word(c1)), 3);
  const TColor32 bottom = bmp.GetPixel(99, 159);
  EXPECT_NEAR(RedComponent(bottom), 253, 3);  // 179/180 of the way
  EXPECT_NEAR(GreenComponent(bottom), 179, 3);
  // Mirror images to within a degree (1.4 units of red) and the rounding of the sweep points.
  for (int32_t y = 0; y < 160; y += 7)
    for (int32_t x = 0; x < 100; x += 3) {
      const double fromTop = std::atan2(99.5 - (x + 0.5), 79.5 - (y + 0.5)) * 180 / M_PI;
      if (y < 80 && fromTop < 9) continue;
      if (std::hypot(99.5 - (x + 0.5), 79.5 - (y + 0.5)) < 15) continue;  // wedges thinner than a pixel
      ASSERT_LE(MaxChannelDiff(bmp.GetPixel(x, y), bmp.GetPixel(199 - x, y)), 6) << x << "," << y;
    }
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(106, 7), Word(c1)), 1);  // 5 degrees right of the top
  // Style 10: four quarters, Color1 at top and bottom, Color2 toward the sides.
  Prepare(bmp, 200, 160, 10, 0);
  GradientFill(bmp, bmp, c1, c2, 100, 80);
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(100, 0), Word(c1)), 6);
  EXPECT_LE(MaxChannelDiff(bmp.GetPixel(100, 159), Word(c1)), 6);
  EXPECT_GE(RedComponent(bmp.GetPixel(199, 80)), 230);
}

// A centre far outside the bitmap takes the figure-by-figure drawing; it still fills.
TEST(GradientFill, ConicalCentreFarOutside) {
  TBitmap32 bmp, ref;
  Prepare(bmp, 40, 30, 9, 10);
  Prepare(ref, 40, 30, 9, 10);
  GradientFill(bmp, bmp, 0x0000FF, 0x00FF00, 900, -700);
  GradientFillFigures(ref, *ref.Canvas(), 0x0000FF, 0x00FF00, 900, -700);
  for (int32_t i = 0; i < 40 * 30; ++i) ASSERT_EQ(bmp.Bits()[i], ref.Bits()[i]);
}

// A centre millions of pixels away (never set by the program) is pulled in to a bounded
// distance instead of costing millions of figures; the concentric styles still fill the bitmap
// (the conical ones paint what their pie's ellipse covers, which from far out may be nothing).
TEST(GradientFill, CentreFarAwayStaysBounded) {
  for (int32_t style : {4, 5, 6, 9, 10}) {
    TBitmap32 bmp;
    Prepare(bmp, 40, 10, style);
    GradientFill(bmp, bmp, 0x0000FF, 0xFF0000, INT32_MIN, INT32_MAX);
    if (style <= 6) {
      for (int32_t i = 0; i < 400; ++i) ASSERT_EQ(bmp.Bits()[i] >> 24, 0u) << style;
    }
    GradientFill(bmp, bmp, 0x0000FF, 0xFF0000, 2000000000, 2000000000);
  }
}

TEST(GradientFill, PatternStyles) {
  const TColor c1 = 0x0000FF, c2 = 0xFF0000;
  {  // 40: gsrectanglelr, Color1 in the lower right corner (the nearest pattern pixel is one
     // entry in from the corner when shrinking).
    TBitmap32 bmp;
    Prepare(bmp, 90, 70, 40);
    Fill(bmp, c1, c2, 55, 50);
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(89, 69), Word(c1)), 2);
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, 0), Word(c2)), 2);
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(0, 69), Word(c2)), 2);  // max(255 - x, 255 - y)
    EXPECT_LE(MaxChannelDiff(bmp.GetPixel(89, 0), Word(c2)), 2);
    EXPECT_GT(RedComponent(bmp.GetPixel(80, 60)), RedComponent(bmp.GetPixel(70, 60)));
    Prepare(bmp, 256, 256, 40);
    Fill(bmp, c1, c2, 55, 50);
    EXPECT_EQ(bmp.GetPixel(255, 255), Word(c1));
  }
  {  // 23: gsLinearH, horizontal bands, each row the nearest pattern row.
    TBitmap32 bmp;
    Prepare(bmp, 5, 64, 23);
    Fill(bmp, 0x000000, 0xFFFFFF, 55, 50);
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(bmp.GetPixel(x, y), Gray32(uint8_t(4 * y + 2), 0)) << y;
  }
  {  // 14: gsRadialC stretched; the pattern ignores the centre.
    TBitmap32 a, b;
    Prepare(a, 50, 50, 14);
    Prepare(b, 50, 50, 14);
    GradientFill(a, a, c1, c2, 0, 0);
    GradientFill(b, b, c1, c2, 45, 10);
    for (int32_t i = 0; i < 2500; ++i) ASSERT_EQ(a.Bits()[i], b.Bits()[i]);
    EXPECT_LE(MaxChannelDiff(a.GetPixel(25, 25), Word(c1)), 10);  // within four pattern pixels of the middle
    EXPECT_LE(MaxChannelDiff(a.GetPixel(0, 0), Word(c2)), 6);     // the pattern's corner is entry 255
  }
  {  // System colours are resolved before use.
    TBitmap32 a, b;
    Prepare(a, 16, 16, 6);
    Prepare(b, 16, 16, 6);
    GradientFill(a, a, clBtnFace, 0x000000, 8, 8);
    GradientFill(b, b, ColorToRGB(clBtnFace), 0x000000, 8, 8);
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(a.Bits()[i], b.Bits()[i]);
  }
}

// Every style on every small size, with centres inside and far outside, and targets of another
// size: nothing reads or writes outside the bitmaps (the sanitizers watch).
TEST(GradientFill, AnySizeAnyCentre) {
  const int32_t sizes[][2] = {{0, 0}, {1, 1}, {1, 5}, {5, 1}, {2, 3}, {17, 9}, {0, 7}, {7, 0}};
  const int32_t centres[][2] = {{50, 50}, {0, 0}, {100, 100}, {-300, 250}, {1000, -1000}};
  for (int32_t style = 0; style <= 41; ++style)
    for (const auto& s : sizes)
      for (const auto& c : centres) {
        // The pattern styles ignore the centre: one centre does for them.
        if (style >= 14 && &c != &centres[0]) continue;
        TBitmap32 bmp;
        Prepare(bmp, s[0], s[1], style, style * 37);
        Fill(bmp, 0x123456, 0xFEDCBA, c[0], c[1]);
        TBitmap32 small, large;
        small.SetSize(1, 2);
        large.SetSize(40, 30);
        GradientFill(bmp, small, 0x123456, 0xFEDCBA, c[0], c[1]);
        GradientFill(bmp, large, 0x123456, 0xFEDCBA, c[0], c[1]);
        TBitmap32 empty;
        GradientFill(bmp, empty, 0x123456, 0xFEDCBA, c[0], c[1]);
      }
  // Every drawing style paints every pixel of a 2 x 2 bitmap (alpha 0 where it painted); on a
  // single pixel the conical styles' pie box ends before the pixel, as the platform's would.
  for (int32_t style : {1, 4, 5, 6, 8, 9, 10, 14, 27, 40}) {
    TBitmap32 bmp;
    Prepare(bmp, 2, 2, style);
    Fill(bmp, 0x123456, 0xFEDCBA, 50, 50);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bmp.Bits()[i] >> 24, 0u) << style;
    Prepare(bmp, 1, 1, style);
    Fill(bmp, 0x123456, 0xFEDCBA, 50, 50);
    if (style != 9 && style != 10) {
      EXPECT_EQ(bmp.GetPixel(0, 0) >> 24, 0u) << style;
    }
  }
}

}  // namespace gradient_fill_test
}  // namespace brm
