// Faded rectangle frames, faded ellipses and the 3D button's bevel rings.
#include <gtest/gtest.h>

#include <set>

#include "raster/blend.h"
#include "raster/paint_context.h"
#include "raster/shapes.h"

using namespace brm;

namespace shapes_fuzzy_test {

constexpr TColor32 kGround = 0xFF5C7A96u;
constexpr TColor32 kEdge = 0xFFE0402Au;
constexpr TColor32 kArea = 0xFF3CB478u;

void Ground(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  b.Clear(kGround);
}

uint32_t Rgb(TColor32 c) { return c & 0xFFFFFFu; }

uint32_t Over(TColor32 c, int32_t alpha, TColor32 under) {
  TColor32 p = under;
  BlendMem(SetAlpha(c, alpha), p);
  EMMS();
  return Rgb(p);
}

TEST(FuzzyRectangle, FramesStepTheirLevelFromTheEdge) {
  // linewidth 3: three frames, step 255 / 3 = 85. Styles 2 and 3 draw no body.
  struct Case {
    int32_t style, levels[3];
  } cases[] = {{2, {85, 170, 255}}, {3, {255, 85, 0}}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 30, 30);
    b.Setlinewidth(3);
    FuzzyRectangle(b, 5, 6, 24, 25, kEdge, kArea, c.style, 200);
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(Rgb(b.GetPixel(12, 6 + k)), Over(kEdge, c.levels[k], kGround)) << c.style << " top " << k;
      EXPECT_EQ(Rgb(b.GetPixel(24 - k, 12)), Over(kEdge, c.levels[k], kGround)) << c.style << " right " << k;
    }
    EXPECT_EQ(Rgb(b.GetPixel(12, 15)), Rgb(kGround)) << c.style;
    EXPECT_EQ(b.GetPixel(12, 15) >> 24, 200u);  // the whole box, both ends, takes the alpha
    EXPECT_EQ(b.GetPixel(24, 25) >> 24, 200u);
    EXPECT_EQ(b.GetPixel(25, 25), kGround);
  }
}

TEST(FuzzyRectangle, DoubleStyleRisesAndFallsOverTheBody) {
  // Style 1, linewidth 4: step 63.75; the level starts at Nearest(127.5) = 128 and rises by 127.5,
  // turns at 255.5 and falls: frames at 128, 255, 128 and 0. Style 1 paints the body from
  // (X1 + 1, Y1 + 1), so the outermost frame lies on the picture and the others on the body.
  TBitmap32 b;
  Ground(b, 30, 30);
  b.Setlinewidth(4);
  FuzzyRectangle(b, 5, 6, 24, 25, kEdge, kArea, 1, 255);
  const int32_t levels[4] = {128, 255, 128, 0};
  for (int32_t k = 0; k < 4; ++k) {
    const TColor32 under = k == 0 ? kGround : kArea;
    EXPECT_EQ(Rgb(b.GetPixel(14, 6 + k)), Over(kEdge, levels[k], under)) << "top " << k;
    EXPECT_EQ(Rgb(b.GetPixel(5 + k, 15)), Over(kEdge, levels[k], under)) << "left " << k;
  }
  EXPECT_EQ(Rgb(b.GetPixel(14, 15)), Rgb(kArea));
  EXPECT_EQ(b.GetPixel(14, 15) >> 24, 255u);
  EXPECT_EQ(b.GetPixel(4, 15), kGround);
}

TEST(FuzzyRectangle, StylesOutsideTheRangeFadeAsSingle) {
  TBitmap32 a, b;
  Ground(a, 30, 30);
  Ground(b, 30, 30);
  FuzzyRectangle(a, 5, 6, 24, 25, kEdge, kArea, 0, 255);
  FuzzyRectangle(b, 5, 6, 24, 25, kEdge, kArea, 9, 255);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
  EXPECT_EQ(Rgb(a.GetPixel(12, 15)), Rgb(kArea));  // style 0 paints the body
  EXPECT_EQ(Rgb(a.GetPixel(12, 6)), Rgb(kEdge));   // level 255 at the edge
}

TEST(FuzzyRectangle, TheBodyIsAGradientOnlyWhenAskedAndAWorkGradientIsThere) {
  // Style 0 paints a flat body unless UseGradient is set and the pattern bitmap holds a gradient
  // style; a gradient style without UseGradient, or UseGradient without a pattern bitmap (or
  // with gradient style 0), keeps the flat body.
  struct Case {
    bool useGradient, hasWork;
    int32_t workStyle;
    bool gradient;
  } cases[] = {{false, true, 1, false}, {true, false, 0, false}, {true, true, 0, false}, {true, true, 1, true}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 40, 40);
    b.Setlinewidth(2);
    b.UseGradient = c.useGradient;
    if (c.hasWork) {
      b.PatternBitmap = std::make_unique<TBitmap32>();
      b.PatternBitmap->GradientStyle = c.workStyle;
    }
    FuzzyRectangle(b, 5, 5, 34, 34, kEdge, kArea, 0, 255);
    int32_t flat = 0;
    for (int32_t y = 10; y <= 30; ++y)
      for (int32_t x = 10; x <= 30; ++x) flat += Rgb(b.GetPixel(x, y)) == Rgb(kArea);
    if (c.gradient)
      EXPECT_LT(flat, 21 * 21) << c.useGradient << " " << c.hasWork << " " << c.workStyle;
    else
      EXPECT_EQ(flat, 21 * 21) << c.useGradient << " " << c.hasWork << " " << c.workStyle;
  }
}

TEST(FuzzyRectangle, ATranslucentGradientBodyMixesByThePaintContextAndStaysInItsBox) {
  // Below full opacity every pixel G of the work gradient goes onto the picture pixel P under it
  // as CombineReg(G, P, the tool's opacity), or as Lighten(P, Intensity(G) - 128) when that
  // opacity is 0; without a paint context the shape's own alpha weighs it. Nothing outside the
  // box (5, 5)-(34, 34), both ends included, changes.
  struct Case {
    bool context;
    int32_t toolAlpha;
  } cases[] = {{false, 0}, {true, 200}, {true, 0}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 40, 40);
    b.Setlinewidth(2);  // three frames: the body shows from inset 3 on
    b.UseGradient = true;
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->GradientStyle = 1;
    TPaintContext context;
    context.Alpha = c.toolAlpha;
    if (c.context) b.PaintContext = &context;
    FuzzyRectangle(b, 5, 5, 34, 34, kEdge, kArea, 0, 128);
    b.PaintContext = nullptr;
    const TBitmap32& work = *b.PatternBitmap;
    ASSERT_EQ(work.Width(), 30);
    ASSERT_EQ(work.Height(), 30);
    for (int32_t y = 8; y <= 31; ++y)
      for (int32_t x = 8; x <= 31; ++x) {
        const TColor32 G = work.GetPixel(x - 5, y - 5);
        const TColor32 want = !c.context         ? CombineReg(G, kGround, 128)
                              : c.toolAlpha != 0 ? CombineReg(G, kGround, uint32_t(c.toolAlpha))
                                                 : Lighten(kGround, Intensity(G) - 128);
        EMMS();
        ASSERT_EQ(Rgb(b.GetPixel(x, y)), Rgb(want)) << c.context << " " << c.toolAlpha << " at " << x << "," << y;
        ASSERT_EQ(b.GetPixel(x, y) >> 24, 128u);
      }
    for (int32_t i = 0; i < 40; ++i) {
      EXPECT_EQ(b.GetPixel(35, i), kGround) << "right of the box, row " << i;
      EXPECT_EQ(b.GetPixel(i, 35), kGround) << "below the box, column " << i;
      EXPECT_EQ(b.GetPixel(4, i), kGround) << "left of the box, row " << i;
    }
  }
}

TEST(FuzzyEllipse, FadesTheEdgeColourAndSetsAlphaInsideOnly) {
  TBitmap32 b;
  Ground(b, 50, 50);
  b.Setlinewidth(4);
  FuzzyEllipse(b, 5, 5, 44, 44, kArea, kEdge, 0, false, 180);
  // "Single": the mask is white in the middle, so the edge colour covers the centre.
  EXPECT_EQ(Rgb(b.GetPixel(25, 25)), Rgb(kEdge));
  EXPECT_EQ(b.GetPixel(25, 25) >> 24, 180u);
  EXPECT_EQ(b.GetPixel(6, 6), kGround);  // box corner, outside the ellipse
  // "Reverse Single": no body, the middle keeps the picture and the rim takes the edge colour.
  TBitmap32 r;
  Ground(r, 50, 50);
  r.Setlinewidth(4);
  FuzzyEllipse(r, 5, 5, 44, 44, kArea, kEdge, 2, false, 255);
  EXPECT_EQ(Rgb(r.GetPixel(25, 25)), Rgb(kGround));
  EXPECT_NE(Rgb(r.GetPixel(6, 25)), Rgb(kGround));
}

TEST(DrawButton3D, BevelRingsOfTheKinds) {
  // linewidth 2: two outer rings at alpha 255 and Trunc(255 - 127.5) = 127; inner rings at
  // inset 8 in the same (kind 1) or swapped (kind 2) colours.
  const TColor32 light = Lighten(kArea, 80);
  struct Case {
    int32_t kind;
    bool swapped;
  } cases[] = {{1, false}, {2, true}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 40, 40);
    b.Setlinewidth(2);
    b.ShapeKind = c.kind;
    DrawButton3D(b, 2, 3, 37, 36, kArea, kEdge, 255);
    EXPECT_EQ(Rgb(b.GetPixel(20, 3)), Rgb(light)) << c.kind;                       // top, outer ring
    EXPECT_EQ(Rgb(b.GetPixel(37, 20)), Rgb(kEdge)) << c.kind;                      // right, outer ring
    EXPECT_EQ(Rgb(b.GetPixel(20, 4)), Over(light, 127, kArea)) << c.kind;          // second ring over the body
    EXPECT_EQ(Rgb(b.GetPixel(20, 11)), Rgb(c.swapped ? kEdge : light)) << c.kind;  // inner top
    EXPECT_EQ(Rgb(b.GetPixel(20, 20)), Rgb(kArea)) << c.kind;                      // body in the area colour
    EXPECT_EQ(b.GetPixel(20, 20) >> 24, 255u);
  }
}

TEST(DrawButton3D, EllipticButtonIsShadedInsideItsEllipseOnly) {
  // Kind 4: an outer and an inner ellipse, each a gradient between the face colour darkened and
  // lightened by 40; every pixel inside the outer ellipse takes the alpha, nothing else changes.
  // A stepped gradient may swing one small step past its target colour, hence the slack of 2.
  const TColor32 dark = Lighten(kEdge, -40), light = Lighten(kEdge, 40);
  auto within = [&](TColor32 c) {
    for (int sh : {0, 8, 16}) {
      const int v = int((c >> sh) & 0xFF), lo = int((dark >> sh) & 0xFF), hi = int((light >> sh) & 0xFF);
      if (v < lo - 2 || v > hi + 2) return false;
    }
    return true;
  };
  TBitmap32 b;
  Ground(b, 50, 50);
  b.Setlinewidth(2);
  b.ShapeKind = 4;
  DrawButton3D(b, 5, 5, 44, 44, kArea, kEdge, 180);
  int32_t inside = 0;
  std::set<uint32_t> shades;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 50; ++x) {
      const TColor32 c = b.GetPixel(x, y);
      if (c == kGround) continue;
      ++inside;
      shades.insert(Rgb(c));
      ASSERT_EQ(c >> 24, 180u) << x << "," << y;
      ASSERT_TRUE(within(c)) << std::hex << c << " at " << std::dec << x << "," << y;
    }
  // The ellipse (5, 5)-(44, 44), right and bottom excluded, covers about pi x 19.5^2 pixels.
  EXPECT_GT(inside, 1100);
  EXPECT_LT(inside, 1300);
  EXPECT_GT(shades.size(), 10u);
  for (auto [x, y] : {std::pair{6, 6}, {43, 6}, {6, 43}, {43, 43}, {44, 25}})
    EXPECT_EQ(b.GetPixel(x, y), kGround) << x << "," << y;
  EXPECT_EQ(b.GetPixel(25, 25) >> 24, 180u);
}

TEST(FuzzyEllipse, AGradientBodyKeepsToTheEllipse) {
  // A gradient body at full opacity is copied into the ellipse only, whatever the work bitmap's
  // draw mode: the box's corners outside the ellipse keep the picture while the rim inside shows
  // the gradient. Below full opacity an opaque work bitmap keeps to the ellipse as well.
  struct Case {
    TDrawMode mode;
    int32_t alpha;
  } const cases[] = {{dmOpaque, 255}, {dmBlend, 255}, {dmOpaque, 128}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 50, 50);
    b.Setlinewidth(4);
    b.UseGradient = true;
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->GradientStyle = 1;
    b.PatternBitmap->SetDrawMode(c.mode);
    FuzzyEllipse(b, 5, 5, 44, 44, kArea, kEdge, 0, false, c.alpha);
    for (auto [x, y] : {std::pair{5, 5}, {6, 6}, {44, 5}, {43, 43}, {5, 44}})
      EXPECT_EQ(b.GetPixel(x, y), kGround) << int(c.mode) << " " << c.alpha << " at " << x << "," << y;
    EXPECT_NE(Rgb(b.GetPixel(5, 25)), Rgb(kGround)) << int(c.mode) << " " << c.alpha;
    EXPECT_EQ(b.GetPixel(25, 25) >> 24, uint32_t(c.alpha)) << int(c.mode);
  }
}

TEST(FuzzyEllipse, APatternBodyMixesTheAreaColourByTheAlphaOverTheEdgeColourOnlyWhenSolidAndFull) {
  // A white pattern lays the area colour over the ellipse, weighed by the alpha. Only a solid
  // ellipse at full alpha first gets a body in the edge colour, which the overlay then mixes
  // with; otherwise it mixes with the picture. "Reverse Single" leaves the middle without edge
  // tint; only a solid ellipse takes the alpha.
  struct Case {
    bool hollow;
    int32_t alpha;
    TColor32 under;
    uint32_t alphaAfter;
  } const cases[] = {
      {false, 128, kGround, 128}, {false, 255, kEdge, 255}, {true, 128, kGround, 255}, {true, 255, kGround, 255}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 50, 50);
    b.Setlinewidth(4);
    b.Hollow = c.hollow;
    b.UsePattern = true;
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->SetSize(2, 2);
    b.PatternBitmap->Clear(0xFFFFFFFFu);
    FuzzyEllipse(b, 5, 5, 44, 44, kArea, kEdge, 2, false, c.alpha);
    const uint32_t body = Rgb(CombineReg(kArea, c.under, uint32_t(c.alpha)));
    EMMS();
    for (auto [x, y] : {std::pair{25, 25}, {18, 30}, {30, 18}}) {
      EXPECT_EQ(Rgb(b.GetPixel(x, y)), body) << c.hollow << " " << c.alpha << " at " << x << "," << y;
      EXPECT_EQ(b.GetPixel(x, y) >> 24, c.alphaAfter) << c.hollow << " " << c.alpha;
    }
    EXPECT_EQ(b.GetPixel(6, 6), kGround) << c.hollow << " " << c.alpha;  // box corner, outside
  }
}

}  // namespace shapes_fuzzy_test
