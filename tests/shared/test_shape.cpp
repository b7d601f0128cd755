// The shape control: its constructed look, fills, patterns and figure rules, and the gradient
// styles of the gradient figures (edges, colours, palette screens, the angular styles' turn).
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/palette.h"
#include "shared/controls/shape.h"
#include "shared/shared_routines.h"
#include "surface_pixels.h"

using namespace brm;
using test::At;
using test::Rgb;

namespace {

constexpr TCanvasColor kBack = 0x336699;  // the parent behind the control

int64_t Pix(const TBitmap32& b, int32_t x, int32_t y) { return b.GetPixel(x, y) & 0x00FFFFFFu; }

}  // namespace

TEST(MVShape, NewShapeIsARaisedDoubleBorderInBlueWithABlackOutline) {
  TMVShape shape;
  EXPECT_EQ(shape.Shape(), mv3dBorder);
  EXPECT_EQ(shape.Color(), clBlueColor);
  EXPECT_EQ(shape.Color2(), clWhiteColor);
  EXPECT_EQ(shape.PenColor(), clBlackColor);
  EXPECT_EQ(shape.Pen().Width, 1);
  EXPECT_EQ(shape.GradStyle(), 2);
  shape.resize(20, 10);
  const TControlSurface& s = shape.PaintSurface(kBack);
  const int64_t black = 0, white = Rgb(255, 255, 255), gray = Rgb(128, 128, 128), blue = Rgb(0, 0, 255);
  struct Case {
    int32_t x, y;
    int64_t expect;
  } cases[] = {
      {0, 0, black}, {19, 9, black}, {0, 5, black},  {10, 9, black},  // outline
      {1, 1, white}, {1, 8, white},  {10, 1, white}, {2, 5, white},  {10, 2, white}, {18, 8, gray}, {10, 8, gray},
      {18, 5, gray}, {17, 5, gray},  {10, 7, gray},  {10, 5, blue},  {3, 3, blue},   {16, 6, blue},
  };
  for (const Case& c : cases) EXPECT_EQ(At(s, c.x, c.y), c.expect) << c.x << "," << c.y;
}

TEST(MVShape, PatternsFillTwoColouredTransparentOrNotAtAll) {
  const auto* p4 = PatternRows(4);
  ASSERT_NE(p4, nullptr);
  EXPECT_EQ(*p4, (std::array<uint8_t, 8>{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
  EXPECT_EQ(PatternRows(0), nullptr);
  EXPECT_EQ(PatternRows(49), nullptr);
  EXPECT_EQ((*PatternRows(48))[2], 0x45);

  TMVShape shape;
  shape.resize(16, 12);
  shape.SetShape(mvRectangle);
  shape.SetPen({clBlackColor, 0, psSolid});  // no outline: the fill reaches every edge
  shape.SetColor(0x0000C0);                  // red
  shape.SetColor2(0x00A000);                 // green
  shape.SetPattern(18);                      // 8F 77 77 77 88 F7 F7 F7: rows differ
  const auto& rows = *PatternRows(18);
  const TControlSurface& two = shape.PaintSurface(kBack);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      bool bit = rows[y & 7] & (0x80 >> (x & 7));
      ASSERT_EQ(At(two, x, y), bit ? Rgb(0xC0, 0, 0) : Rgb(0, 0xA0, 0)) << x << "," << y;
    }
  shape.SetTransParent(true);
  const TControlSurface& clear = shape.PaintSurface(kBack);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      bool bit = rows[y & 7] & (0x80 >> (x & 7));
      ASSERT_EQ(At(clear, x, y), bit ? -1 : Rgb(0xC0, 0, 0)) << x << "," << y;
    }
  // Pattern 7 means no fill at all, though the pattern exists.
  shape.SetTransParent(false);
  shape.SetPattern(7);
  shape.SetPen({clBlackColor, 1, psSolid});
  const TControlSurface& none = shape.PaintSurface(kBack);
  EXPECT_EQ(At(none, 0, 0), 0);
  EXPECT_EQ(At(none, 8, 6), -1);
  // Pattern 0: the plain fill in Color.
  shape.SetPattern(0);
  EXPECT_EQ(At(shape.PaintSurface(kBack), 8, 6), Rgb(0xC0, 0, 0));
}

TEST(MVShape, ClearAndHighGradStylesDrawNoFigure) {
  TMVShape shape;
  shape.resize(12, 12);
  struct Case {
    TMVShapeType type;
    uint8_t pattern;
    int32_t gradStyle;
    bool drawn;
  } cases[] = {
      {mvClear, 0, 2, false},      {mvClear, 4, 2, true},     {mvRectangle, 0, 9, false},
      {mvRectangle, 0, 10, false}, {mvRectangle, 0, 8, true}, {mvEllipse, 0, 10, true},
  };
  for (const Case& c : cases) {
    shape.SetShape(c.type);
    shape.SetPattern(c.pattern);
    shape.SetGradStyle(c.gradStyle);
    const TControlSurface& s = shape.PaintSurface(kBack);
    EXPECT_EQ(s.Drawn(6, 6), c.drawn) << int(c.type) << " " << int(c.pattern) << " " << c.gradStyle;
  }
}

TEST(MVShape, PenWidthSetsTheFigureAndBevelBoxes) {
  // Pen width 2: figure (1, 1, Width, Height), bevel (2, 2, Width - 2, Height - 2): the white
  // top line of the bevel lies on row 2 from column 2, the grey bottom line on row Height - 3.
  TMVShape shape;
  shape.resize(30, 20);
  shape.SetPen({clBlackColor, 2, psSolid});
  const TControlSurface& s = shape.PaintSurface(kBack);
  EXPECT_EQ(At(s, 10, 2), Rgb(255, 255, 255));
  EXPECT_EQ(At(s, 2, 10), Rgb(255, 255, 255));
  EXPECT_EQ(At(s, 10, 17), Rgb(128, 128, 128));
  EXPECT_EQ(At(s, 27, 10), Rgb(128, 128, 128));
  EXPECT_EQ(At(s, 10, 4), Rgb(0, 0, 255));
}

// The low-bevelled look is a groove and the high-bevelled one a ridge: two bevels, on the bevel box
// (1, 1, Width - 1, Height - 1) inset by 2 (right and bottom by 3) and inset by 3 (right and bottom
// by 4), the inner one with the outer one's colours exchanged; the ridge's outer bevel is white at
// the top left and grey at the bottom right, the groove's the other way round.
TEST(MVShape, BevelledLooksDrawTwoNestedBevelsWithExchangedColours) {
  const int64_t white = Rgb(255, 255, 255), gray = Rgb(128, 128, 128);
  struct Case {
    TMVShapeType type;
    int64_t outerTopLeft, innerTopLeft;
  } cases[] = {{mvHiBeveled, white, gray}, {mvLowBeveled, gray, white}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    TMVShape shape;
    shape.resize(30, 20);
    shape.SetShape(c.type);
    const TControlSurface& s = shape.PaintSurface(kBack);
    // Outer box (3, 3, 26, 16), inner box (4, 4, 25, 15); the lines exclude their end points.
    EXPECT_EQ(At(s, 3, 10), c.outerTopLeft);   // outer left
    EXPECT_EQ(At(s, 10, 3), c.outerTopLeft);   // outer top
    EXPECT_EQ(At(s, 4, 10), c.innerTopLeft);   // inner left
    EXPECT_EQ(At(s, 10, 4), c.innerTopLeft);   // inner top
    EXPECT_EQ(At(s, 10, 15), c.innerTopLeft);  // outer bottom
    EXPECT_EQ(At(s, 25, 10), c.innerTopLeft);  // outer right
    EXPECT_EQ(At(s, 10, 14), c.outerTopLeft);  // inner bottom
    EXPECT_EQ(At(s, 24, 10), c.outerTopLeft);  // inner right
  }
}

TEST(ShapeGradient, StylesRunFromStartToEndWithTheirWhiteEdges) {
  TBitmap32 g;
  const TCanvasColor S = 0x2040F0, E = 0xE0A010;    // (240, 64, 32) to (16, 160, 224)
  RenderShapeGradient(g, 10, 8, 2, 0, S, E, S, E);  // rows: top S, bottom near E
  EXPECT_EQ(Pix(g, 0, 0), Rgb(240, 64, 32));
  EXPECT_EQ(Pix(g, 9, 0), Rgb(255, 255, 255));  // last column stays white
  // Row y: each channel moved y steps of |S - E| / 8 toward E, truncated.
  EXPECT_EQ(Pix(g, 4, 7), Rgb(240 - 7 * 28, 64 + 7 * 12, 32 + 7 * 24));
  RenderShapeGradient(g, 10, 8, 1, 0, S, E, S, E);
  EXPECT_EQ(Pix(g, 0, 3), Rgb(240, 64, 32));
  EXPECT_EQ(Pix(g, 5, 7), Rgb(255, 255, 255));  // last row stays white
  EXPECT_EQ(Pix(g, 1, 0), Rgb(217, 73, 51));    // one step of 22.4, 9.6 and 19.2, truncated

  for (int32_t style : {0, 11, -1}) {
    RenderShapeGradient(g, 10, 8, style, 0, S, E, S, E);
    EXPECT_EQ(Pix(g, 5, 4), Rgb(255, 255, 255)) << style;
  }
  for (auto [w, h] : {std::pair{3, 8}, {10, 3}}) {
    RenderShapeGradient(g, w, h, 2, 0, S, E, S, E);
    EXPECT_EQ(Pix(g, 1, 1), Rgb(255, 255, 255));
  }
  RenderShapeGradient(g, 4, 4, 2, 0, S, E, S, E);
  EXPECT_NE(Pix(g, 1, 1), Rgb(255, 255, 255));  // 4 x 4 is the smallest painted box

  // Equal colours: one flat colour in every style (but the white edges of styles 1 and 2).
  for (int32_t style = 1; style <= 10; ++style) {
    RenderShapeGradient(g, 24, 18, style, 0, S, S, S, S);
    for (auto [x, y] : {std::pair{3, 3}, {12, 9}, {20, 15}, {0, 9}})
      EXPECT_EQ(Pix(g, x, y), Rgb(240, 64, 32)) << style << " " << x << "," << y;
  }
}

// Style 4 runs its 45-degree lines down and to the left, one step a line, the lines from the
// top edge first and then those from the right edge: every pixel of the anti-diagonal
// x + y = d takes the colour after d + 1 steps. Black to white over a 10 x 7 box moves 17 steps
// of exactly 15, so the pixel is grey 15 (x + y + 1), up to 240 in the bottom right corner.
TEST(ShapeGradient, DownLeftDiagonalsTakeOneStepEach) {
  TBitmap32 g;
  RenderShapeGradient(g, 10, 7, 4, 0, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const int32_t v = 15 * (x + y + 1);
      EXPECT_EQ(Pix(g, x, y), Rgb(v, v, v)) << x << "," << y;
    }
}

TEST(ShapeGradient, MirroredAndAngularStylesInterpolateInIntegers) {
  TBitmap32 g;
  const TCanvasColor A = 0x000000, Z = 0xFFFFFF;
  RenderShapeGradient(g, 21, 6, 7, 0, Z, A, A, Z);  // stepped colours are not used
  EXPECT_EQ(Pix(g, 0, 2), 0);
  EXPECT_EQ(Pix(g, 20, 2), 0);
  EXPECT_EQ(Pix(g, 10, 2), Rgb(255, 255, 255));
  EXPECT_EQ(Pix(g, 3, 2), Rgb(76, 76, 76));  // 3 x 255 / 10, truncated
  EXPECT_EQ(Pix(g, 17, 2), Rgb(76, 76, 76));
  RenderShapeGradient(g, 6, 21, 8, 0, Z, A, A, Z);
  EXPECT_EQ(Pix(g, 2, 3), Rgb(76, 76, 76));

  // Angle 0 starts at the top; 90 turns the wedges a quarter turn clockwise.
  for (int32_t style : {9, 10}) {
    RenderShapeGradient(g, 40, 40, style, 0, A, Z, A, Z);
    EXPECT_LT(Pix(g, 20, 3) & 0xFF, 20) << style;
    RenderShapeGradient(g, 40, 40, style, 90, A, Z, A, Z);
    EXPECT_LT(Pix(g, 36, 20) & 0xFF, 20) << style;
  }
  RenderShapeGradient(g, 40, 40, 9, 0, A, Z, A, Z);
  EXPECT_GT(Pix(g, 20, 36) & 0xFF, 235);  // opposite the start: near Color2
  RenderShapeGradient(g, 40, 40, 10, 0, A, Z, A, Z);
  EXPECT_GT(Pix(g, 36, 20) & 0xFF, 235);  // a quarter turn on: the first rise's top
  EXPECT_LT(Pix(g, 20, 36) & 0xFF, 20);   // half a turn: back at Color
}

TEST(ShapeGradient, PaletteScreensSnapOnlyTheSteppedStyles) {
  HPALETTE saved = ProgramPalette;
  ProgramPalette = std::make_shared<TLogPalette>();
  ProgramPalette->palPalEntry.assign(GreyRampPalette.begin(), GreyRampPalette.end());
  SetScreenColorCount(256);
  TBitmap32 g;
  const TCanvasColor red = 0x0000FF, blue = 0xFF0000;
  for (int32_t style = 1; style <= 10; ++style) {
    RenderShapeGradient(g, 16, 16, style, 0, red, blue, red, blue);
    bool allGrey = true;
    for (int32_t y = 0; y < 15; ++y)
      for (int32_t x = 0; x < 15; ++x) {
        int64_t p = Pix(g, x, y);
        allGrey &= ((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
      }
    if (style == 6) {  // its corners keep the unsnapped Color; the rings are snapped
      int64_t p = Pix(g, 8, 8);
      allGrey = ((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
      EXPECT_NE(Pix(g, 0, 0), Pix(g, 8, 8));
    }
    EXPECT_EQ(allGrey, style <= 6) << style;
  }
  SetScreenColorCount(0);
  ProgramPalette = saved;
}

TEST(MVShape, InnerGradientRunsTheOtherWayForSteppedStylesOnly) {
  TMVShape shape;
  shape.resize(60, 60);
  shape.SetShape(mvGradDoubleRectangle);
  shape.SetColor(0x0000FF);
  shape.SetColor2(0xFF0000);
  // Style 2: the outer gradient starts red at its top, the inner one (inset 12) blue.
  const TControlSurface& s = shape.PaintSurface(kBack);
  EXPECT_GT(At(s, 30, 3) >> 16, 200);
  EXPECT_GT(At(s, 30, 14) & 0xFF, 200);
  // The outer gradient is rectangular: it reaches into the corners of the bevel box too.
  for (const auto& [x, y] : {std::pair{4, 4}, {55, 4}}) EXPECT_GT(At(s, x, y) >> 16, 200) << x << "," << y;
  shape.SetGradStyle(7);  // integer style: both the same way, Color at the sides
  const TControlSurface& t = shape.PaintSurface(kBack);
  EXPECT_GT(At(t, 14, 30) >> 16, 200);
  EXPECT_GT(At(t, 3, 30) >> 16, 200);
}

TEST(ShapeGradient, AngularWedgesBesideTheStartTakeTheFirstStepOnBothSides) {
  // A 400 x 400 box: N = 200 round the centre (200, 200). The wedge at q spans the rays through
  // P(q) and P(q + 2); P(1) = (203, 0) and P(2) = (207, 0), P(358) = (193, 0) and P(359) = (197, 0).
  // Pixel (204, 10) lies 1.4 degrees clockwise of the start, under the wedge at 1 (t = 1) and
  // no later one; pixel (195, 10) lies 1.4 degrees before it, under the wedge at 358 (t = 1).
  // The wedges that close the circle end at the start's first degree and leave both alone.
  TBitmap32 g;
  const TCanvasColor A = 0x000000, Z = 0xFFFFFF;
  struct TCase {
    int32_t style;
    int64_t step;  // the first step, 255 x 1 / D truncated
  } cases[] = {{9, Rgb(1, 1, 1)}, {10, Rgb(2, 2, 2)}};
  for (const TCase& c : cases) {
    RenderShapeGradient(g, 400, 400, c.style, 0, A, Z, A, Z);
    EXPECT_EQ(Pix(g, 204, 10), c.step) << c.style;
    EXPECT_EQ(Pix(g, 195, 10), c.step) << c.style;
    EXPECT_EQ(Pix(g, 200, 10), 0) << c.style;  // on the start: the last wedge, t = 0
  }
}

// A pattern fills the plain figures (0 to 12, 25 and 26) by drawing the figure whatever the
// gradient style; the gradient figures (13 to 24) take no pattern fill, so with a gradient style
// that draws no figure their outline ring stays the parent's, in either pattern mode.
TEST(MVShape, APatternFillsPlainFiguresButNotGradientFigures) {
  struct Case {
    TMVShapeType type;
    bool patterned;
  } cases[] = {
      {mvRectangle, true}, {mvGrad3DBorder, false},   {mvGradDepressed, false}, {mvGradDoubleDepressed, false},
      {mvDepressed, true}, {mvDoubleDepressed, true},
  };
  for (const bool transparent : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(c.type) << (transparent ? " transparent" : " two-coloured"));
      TMVShape shape;
      shape.resize(30, 20);
      shape.SetShape(c.type);
      shape.SetGradStyle(9);
      shape.SetPattern(4);
      shape.SetTransParent(transparent);
      const TControlSurface& s = shape.PaintSurface(kBack);
      // The outline ring, the top row and the left column.
      int drawn = 0, black = 0, ring = 0;
      for (int32_t x = 0; x < 30; ++x, ++ring) drawn += At(s, x, 0) != -1, black += At(s, x, 0) == 0;
      for (int32_t y = 1; y < 20; ++y, ++ring) drawn += At(s, 0, y) != -1, black += At(s, 0, y) == 0;
      if (!c.patterned) {
        EXPECT_EQ(drawn, 0);
      } else if (transparent) {
        EXPECT_GT(drawn, 0);
      } else {
        EXPECT_EQ(black, ring);  // the figure's outline in the pen's black
      }
    }
}
