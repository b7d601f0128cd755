// Coverage fill, fill rules, outline and growth of the polygon rasteriser.
#include <gtest/gtest.h>

#include <cmath>

#include "raster/polygon32.h"

using namespace brm;

namespace polygon32_test {

constexpr TColor32 kGround = 0xFF204060u;
constexpr TColor32 kInk = 0xFFE0A050u;

void Ground(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  b.Clear(kGround);
}

TPolygon32 Square(int32_t l, int32_t t, int32_t r, int32_t b, TPolyFillMode mode = pfAlternate) {
  TPolygon32 p;
  p.Antialiased = true;
  p.FillMode = mode;
  p.Add(l, t);
  p.Add(r, t);
  p.Add(r, b);
  p.Add(l, b);
  return p;
}

// Share of kInk in a pixel, from its red channel (kGround 0x20, kInk 0xE0).
double InkShare(TColor32 c) { return (RedComponent(c) - 0x20) / double(0xE0 - 0x20); }

TEST(Polygon32, SquareOnPixelCornersCoversItsPixelsExactly) {
  TBitmap32 b;
  Ground(b, 14, 14);
  Square(2, 3, 12, 11).DrawFill(b, kInk);
  for (int32_t y = 0; y < 14; ++y)
    for (int32_t x = 0; x < 14; ++x) {
      const bool in = x >= 2 && x < 12 && y >= 3 && y < 11;
      EXPECT_EQ(b.GetPixel(x, y) & 0xFFFFFF, (in ? kInk : kGround) & 0xFFFFFF) << x << "," << y;
    }
}

TEST(Polygon32, EdgePixelsGetTheirShareOfTheArea) {
  TBitmap32 b;
  Ground(b, 10, 10);
  TPolygon32 p;
  p.Antialiased = true;
  // Half a pixel in from column 2, a quarter in from row 2.
  p.Add(TFixedPoint{FixedFromFloat(2.5f), FixedFromFloat(2.25f)});
  p.Add(TFixedPoint{FixedFromInt(8), FixedFromFloat(2.25f)});
  p.Add(TFixedPoint{FixedFromInt(8), FixedFromInt(8)});
  p.Add(TFixedPoint{FixedFromFloat(2.5f), FixedFromInt(8)});
  p.DrawFill(b, kInk);
  EXPECT_NEAR(InkShare(b.GetPixel(2, 5)), 0.5, 0.02);
  EXPECT_NEAR(InkShare(b.GetPixel(5, 2)), 0.75, 0.02);
  EXPECT_NEAR(InkShare(b.GetPixel(2, 2)), 0.375, 0.02);
  EXPECT_NEAR(InkShare(b.GetPixel(5, 5)), 1.0, 0.005);
  EXPECT_EQ(b.GetPixel(8, 5), kGround);
}

TEST(Polygon32, ColourAlphaScalesTheCoverage) {
  TBitmap32 b;
  Ground(b, 6, 6);
  Square(0, 0, 6, 6).DrawFill(b, SetAlpha(kInk, 64));
  EXPECT_NEAR(InkShare(b.GetPixel(3, 3)), 64 / 255.0, 0.02);
}

TEST(Polygon32, FillRulesOfTwoOverlappingContours) {
  // Two squares running the same way overlap in [6, 10): alternate leaves the overlap empty,
  // winding fills it.
  for (TPolyFillMode mode : {pfAlternate, pfWinding}) {
    TBitmap32 b;
    Ground(b, 16, 4);
    TPolygon32 p = Square(2, 0, 10, 4, mode);
    p.NewLine();
    p.Add(6, 0);
    p.Add(14, 0);
    p.Add(14, 4);
    p.Add(6, 4);
    p.DrawFill(b, kInk);
    EXPECT_EQ(b.GetPixel(3, 1), kInk);
    EXPECT_EQ(b.GetPixel(12, 1), kInk);
    EXPECT_EQ(b.GetPixel(8, 1), mode == pfWinding ? kInk : kGround) << int(mode);
  }
}

TEST(Polygon32, GrowingAndOutlineBands) {
  TBitmap32 b;
  Ground(b, 30, 30);
  Square(10, 10, 20, 20, pfWinding).Grow(FixedFromInt(2), 0.99f)->DrawFill(b, kInk);
  EXPECT_EQ(b.GetPixel(8, 15), kInk);
  EXPECT_EQ(b.GetPixel(21, 21), kInk);  // the corner stays square with a sharp edge
  EXPECT_EQ(b.GetPixel(7, 15), kGround);
  EXPECT_EQ(b.GetPixel(22, 15), kGround);

  // The outline grown by 1 is a band 2 pixels wide centred on the edge, hollow inside.
  TBitmap32 r;
  Ground(r, 30, 30);
  Square(10, 10, 20, 20, pfWinding).Outline()->Grow(FixedFromInt(1), 0.99f)->DrawFill(r, kInk);
  for (int32_t x : {9, 10, 19, 20}) EXPECT_EQ(r.GetPixel(x, 15), kInk) << x;
  for (int32_t x : {8, 11, 15, 18, 21}) EXPECT_EQ(r.GetPixel(x, 15), kGround) << x;
}

TEST(Polygon32, AliasedFillTakesPixelsWhoseCentreIsInside) {
  TBitmap32 b;
  Ground(b, 10, 3);
  TPolygon32 p;
  p.Add(TFixedPoint{FixedFromFloat(1.4f), 0});
  p.Add(TFixedPoint{FixedFromFloat(5.6f), 0});
  p.Add(TFixedPoint{FixedFromFloat(5.6f), FixedFromInt(3)});
  p.Add(TFixedPoint{FixedFromFloat(1.4f), FixedFromInt(3)});
  p.DrawFill(b, kInk);
  EXPECT_EQ(b.GetPixel(0, 1), kGround);
  EXPECT_EQ(b.GetPixel(1, 1), kInk);  // centre 1.5 inside
  EXPECT_EQ(b.GetPixel(5, 1), kInk);  // centre 5.5 inside
  EXPECT_EQ(b.GetPixel(6, 1), kGround);
}

}  // namespace polygon32_test
