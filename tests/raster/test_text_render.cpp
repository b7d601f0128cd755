// Text rendering: sizes and lines, supersampling levels, extrusion, outline, masks, circle text
// and note pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "raster/blend.h"
#include "raster/text_render.h"
#include "test_pixels_support.h"

using namespace brm;
using brm::testpx::SamePixels;

namespace {

constexpr TColor32 kText = 0xFF2A7BC4u;
constexpr TColor32 kBack = 0xFFE8D4B0u;

void Styled(TBitmap32& b, int32_t w = 10, int32_t h = 10) {
  b.SetSize(w, h);
  b.Clear(0);
  b.Font().SetName("Arial");
  b.Font().SetSize(18);
}

// Rows in which some pixel is not fully transparent.
std::pair<int32_t, int32_t> InkRows(const TBitmap32& b) {
  int32_t top = -1, bottom = -1;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) >> 24) {
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

}  // namespace

TEST(RenderText, AtTheOriginSizesTheBitmapToTheText) {
  struct Case {
    const char* text;
    int32_t lines;
  } cases[] = {{"Hello", 1}, {"A\rB", 2}, {"A\rB\r", 3}, {"Wide line\rx", 2}, {"", 1}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Styled(b);
    TBitmap32 m;
    Styled(m);
    const int32_t lh = m.TextHeight("Mg");
    ASSERT_GT(lh, 0);
    int32_t f = 0;
    std::string text = c.text, rest = text;
    for (;;) {
      const size_t cr = rest.find('\r');
      if (cr == std::string::npos) {
        f = std::max(f, m.TextWidth(rest + " "));
        break;
      }
      f = std::max(f, m.TextWidth(rest.substr(0, cr + 1) + " "));
      rest = rest.substr(cr + 1);
    }
    RenderText(b, 0, 0, text, 0, kText, kBack, true);
    EXPECT_EQ(b.Width(), f) << c.text;
    EXPECT_EQ(b.Height(), c.lines * lh) << c.text;
  }
}

TEST(RenderText, EachLineGoesOneMgHeightLower) {
  TBitmap32 b;
  Styled(b);
  const int32_t lh = b.TextHeight("Mg");
  RenderText(b, 0, 0, "A\rB", 0, kText, kBack, true);
  bool first = false, second = false;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) == kText) (y < lh ? first : second) = true;
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  // Opaque background where no glyph is, opacity 128 halves every pixel's weight.
  TBitmap32 o;
  Styled(o);
  RenderText(o, 0, 0, "A", 0, kText, kBack, false);
  EXPECT_EQ(o.GetPixel(o.Width() - 1, 0), kBack);
}

TEST(RenderText, SupersamplingAveragesBlocksAndLimitsItsLevel) {
  // Level 3: the line drawn 8 times larger, each pixel the mean blue of its 8 x 8 block.
  TBitmap32 b;
  Styled(b, 200, 60);
  b.TextAntiAlias = 3;
  RenderText(b, 1, 1, "Ab", 0, kText, kBack, true);
  TBitmap32 big;
  TCanvasFont f = b.Font().Data();
  f.Size <<= 3;
  big.SetFont(f);
  const TSize ext = big.TextExtent("Ab");
  big.SetSize(((ext.cx >> 3) + 1) << 3, ext.cy);
  big.Clear(0);
  big.Font().SetColor(0xFFFFFF);
  big.Textout(0, 0, "Ab");
  int partial = 0;
  for (int32_t y = 0; y < ext.cy / 8; ++y)
    for (int32_t x = 0; x < big.Width() / 8; ++x) {
      uint32_t sum = 0;
      for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i) sum += big.GetPixel(8 * x + i, 8 * y + j) & 0xFF;
      const uint32_t a = sum / 64;
      TColor32 expected = 0;  // the line pixel blended onto the cleared bitmap
      BlendMem(SetAlpha(kText, int32_t(a)), expected);
      EXPECT_EQ(b.GetPixel(1 + x, 1 + y), expected) << x << "," << y;
      partial += a > 0 && a < 255;
    }
  EXPECT_GT(partial, 10);

  struct Case {
    int32_t level, same;
  } cases[] = {{9, 4}, {5, 4}, {-1, 0}, {-20, 0}};
  for (const Case& c : cases) {
    TBitmap32 x, y;
    Styled(x, 150, 50);
    Styled(y, 150, 50);
    x.TextAntiAlias = c.level;
    y.TextAntiAlias = c.same;
    RenderText(x, 2, 2, "Mg", 0, kText, kBack, true);
    RenderText(y, 2, 2, "Mg", 0, kText, kBack, true);
    EXPECT_TRUE(SamePixels(x, y)) << c.level;
  }
}

TEST(RenderText, SupersampledLinesOfEveryLengthStayInsideTheirPictures) {
  // Lines of 1 to 16 letters at every level give line pictures of many sizes, some filling
  // their buffers to the last byte; each line inks the bitmap, and a longer line reaches at
  // least as far right as a shorter one.
  for (int32_t level = 1; level <= 4; ++level) {
    int32_t lastRight = -1;
    for (int32_t n = 1; n <= 16; ++n) {
      TBitmap32 b;
      Styled(b, 400, 40);
      b.Font().SetSize(10);
      b.TextAntiAlias = level;
      RenderText(b, 0, 0, std::string(size_t(n), 'n'), 0, kText, kBack, true);
      int32_t right = -1;
      for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
          if (b.GetPixel(x, y) >> 24) right = std::max(right, x);
      EXPECT_GE(right, 0) << "level " << level << ", " << n << " letters";
      EXPECT_GE(right, lastRight) << "level " << level << ", " << n << " letters";
      lastRight = right;
    }
  }
}

TEST(RenderText, ExtrusionSetsItsOffsetAndPutsTheFaceBelow) {
  const TExtrusion e = ExtrusionOf({1, -1}, 20);
  EXPECT_EQ(e.StepX, -1);
  EXPECT_EQ(e.StepY, 1);
  EXPECT_EQ(e.OffsetX, 20);
  EXPECT_EQ(e.OffsetY, 20);
  EXPECT_EQ(e.Count, 20);
  EXPECT_EQ(e.StartX, 20);
  EXPECT_EQ(e.StartY, 0);

  TBitmap32 b;
  Styled(b);
  b.TextExtrude = true;
  b.TextExtrudeOffset[0] = 3;
  b.TextExtrudeOffset[1] = 4;
  b.ShadowColor = 0xFF604020u;
  RenderText(b, 0, 0, "I", 0, kText, kBack, true);
  EXPECT_EQ(b.TextExtrudeOffset[0], 20);
  EXPECT_EQ(b.TextExtrudeOffset[1], 20);
  // Measured with the old offsets: the first rendering after a change is 4 rows taller only.
  EXPECT_EQ(b.Height(), b.TextHeight("Mg") + 4);
  int32_t faceTop = -1, sideTop = -1;
  for (int32_t y = 0; y < b.Height() && (faceTop < 0 || sideTop < 0); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor32 p = b.GetPixel(x, y);
      if (p == kText && faceTop < 0) faceTop = y;
      if ((p >> 24) == 255 && p != kText && sideTop < 0) sideTop = y;
    }
  TBitmap32 plain;
  Styled(plain);
  RenderText(plain, 0, 0, "I", 0, kText, kBack, true);
  const int32_t plainTop = InkRows(plain).first;
  EXPECT_EQ(faceTop, plainTop + 20);  // the face is written 20 pixels below the top
  EXPECT_GE(sideTop, 0);
  EXPECT_LT(sideTop, faceTop);
}

TEST(RenderText, ExtrusionDirectionsWithAZeroComponent) {
  struct Case {
    TPoint dir;
    int32_t depth, ox, oy;
  } cases[] = {{{0, 1}, 20, 0, 20}, {{1, 0}, 20, 20, 0}, {{0, -1}, 7, 0, 7},  {{-1, 0}, 7, 7, 0},
               {{0, 0}, 20, 0, 0},  {{1, -1}, 0, 0, 0},  {{2, -1}, 10, 10, 5}};
  for (const Case& c : cases) {
    const TExtrusion e = ExtrusionOf(c.dir, c.depth);
    EXPECT_EQ(e.OffsetX, c.ox) << c.dir.X << "," << c.dir.Y;
    EXPECT_EQ(e.OffsetY, c.oy) << c.dir.X << "," << c.dir.Y;
    TBitmap32 b;
    Styled(b);
    b.TextExtrude = true;
    b.TextExtrudeDir = c.dir;
    b.TextExtrudeDepth = c.depth;
    RenderText(b, 0, 0, "H\rH", 0, kText, kBack, false);
    EXPECT_EQ(b.TextExtrudeOffset[0], c.ox);
    EXPECT_EQ(b.TextExtrudeOffset[1], c.oy);
  }
}

// Directions whose step is not whole: the offsets are the absolute values of A and B truncated
// toward zero, and the start keeps the exact (signed) values.
TEST(RenderText, ExtrusionOffsetsTruncateTowardZero) {
  struct Case {
    TPoint dir;
    int32_t depth;
    int32_t ox, oy, count;
    double startX, startY;
  } cases[] = {
      {{3, 2}, 5, 5, 6, 6, 5.0, 20.0 / 3},       // step (1, 4/3): B = 6.67
      {{-3, -2}, 5, 5, 6, 6, 0.0, 0.0},          // step (1, -4/3): B = -6.67
      {{2, -3}, 5, 6, 5, 6, 20.0 / 3, 0.0},      // step (-4/3, 1): A = -6.67
      {{-2, 3}, 7, 9, 7, 9, 0.0, 7.0},           // step (4/3, 1): A = 9.33
      {{3, -2}, 2, 2, 2, 2, 2.0, 0.0},           // step (1, 4/3): B = 2.67
      {{-3, 1}, 10, 10, 3, 10, 0.0, -10.0 / 3},  // step (1, -1/3): B = -3.33
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir.X << "," << c.dir.Y << " depth " << c.depth);
    const TExtrusion e = ExtrusionOf(c.dir, c.depth);
    EXPECT_EQ(e.OffsetX, c.ox);
    EXPECT_EQ(e.OffsetY, c.oy);
    EXPECT_EQ(e.Count, c.count);
    EXPECT_DOUBLE_EQ(e.StartX, c.startX);
    EXPECT_DOUBLE_EQ(e.StartY, c.startY);
    TBitmap32 b;
    Styled(b);
    b.TextExtrude = true;
    b.TextExtrudeDir = c.dir;
    b.TextExtrudeDepth = c.depth;
    RenderText(b, 0, 0, "H", 0, kText, kBack, false);
    EXPECT_EQ(b.TextExtrudeOffset[0], c.ox);
    EXPECT_EQ(b.TextExtrudeOffset[1], c.oy);
  }
}

// Each line is placed c pixels right of where a left-aligned line is: 0 on the left, f div 2 -
// (line width div 2) centred, and f - line width - the width of a blank on the right, where f is
// the widest line measured with its carriage return and a blank. Anti-aliased lines go to the
// same place.
TEST(RenderText, AlignedLinesTakeTheirOffsetFromTheWidestLine) {
  const std::string lines[] = {"I", "l", "WW"};
  const std::string text = lines[0] + "\r" + lines[1] + "\r" + lines[2];
  TBitmap32 m;
  Styled(m);
  const int32_t lh = m.TextHeight("Mg");
  const int32_t blank = m.TextWidth(" ");
  ASSERT_GT(blank, 0);
  const int32_t f =
      std::max({m.TextWidth(lines[0] + "\r "), m.TextWidth(lines[1] + "\r "), m.TextWidth(lines[2] + " ")});
  // The leftmost column with ink in line k's rows.
  const auto leftInk = [lh](const TBitmap32& b, int k) {
    for (int32_t x = 0; x < b.Width(); ++x)
      for (int32_t y = k * lh; y < (k + 1) * lh && y < b.Height(); ++y)
        if (b.GetPixel(x, y) >> 24) return x;
    return -1;
  };
  for (int32_t level : {0, 2}) {
    TBitmap32 left;
    Styled(left);
    left.TextAntiAlias = level;
    RenderText(left, 0, 0, text, 0, kText, kBack, true);
    ASSERT_EQ(left.Width(), f);
    for (TTextDir dir : {mvCenter, mvRight}) {
      TBitmap32 b;
      Styled(b);
      b.TextAntiAlias = level;
      b.Settextdir(dir);
      RenderText(b, 0, 0, text, 0, kText, kBack, true);
      for (int k = 0; k < 3; ++k) {
        const int32_t w = m.TextWidth(lines[k]);
        const int32_t c = dir == mvCenter ? f / 2 - w / 2 : f - w - blank;
        const int32_t x0 = leftInk(left, k);
        ASSERT_GE(x0, 0) << lines[k];
        EXPECT_EQ(leftInk(b, k), x0 + c) << "level " << level << ", " << (dir == mvCenter ? "centred " : "right ")
                                         << lines[k];
      }
    }
  }
}

// Text drawn once in a first style, then again with one input changed, draws exactly what a fresh
// rendering with nothing remembered draws, for every input that shapes or colours a line.
TEST(RenderText, ADrawingAfterAChangeEqualsAFreshOne) {
  struct Inputs {
    TColor32 text = kText, back = kBack;
    bool transparent = true;
  };
  struct Case {
    const char* change;
    void (*style)(TBitmap32&);
    void (*inputs)(Inputs&);
  };
  const auto none = [](Inputs&) {};
  const auto same = [](TBitmap32&) {};
  const Case cases[] = {
      {"nothing", same, none},
      {"font size", [](TBitmap32& b) { b.Font().SetSize(20); }, none},
      {"font name", [](TBitmap32& b) { b.Font().SetName("DejaVu Serif"); }, none},
      {"bold", [](TBitmap32& b) { b.Font().SetStyle(fsBold); }, none},
      {"pixel height", [](TBitmap32& b) { b.Font().SetHeight(-30); }, none},
      {"centred", [](TBitmap32& b) { b.Settextdir(mvCenter); }, none},
      {"right", [](TBitmap32& b) { b.Settextdir(mvRight); }, none},
      {"text colour", same, [](Inputs& in) { in.text = 0xFF10E020u; }},
      {"opacity", same, [](Inputs& in) { in.text = 0x8010E020u; }},
      {"background", same, [](Inputs& in) { in.transparent = false; }},
      {"outline", [](TBitmap32& b) { b.TextOutline = true; }, none},
      {"outline on a background", [](TBitmap32& b) { b.TextOutline = true; },
       [](Inputs& in) { in.transparent = false, in.back = 0xFF102030u; }},
      {"extrusion", [](TBitmap32& b) { b.TextExtrude = true; }, none},
      {"extrusion direction",
       [](TBitmap32& b) {
         b.TextExtrude = true;
         b.TextExtrudeDir = {-2, 1};
       },
       none},
      {"extrusion depth",
       [](TBitmap32& b) {
         b.TextExtrude = true;
         b.TextExtrudeDepth = 5;
       },
       none},
      {"extrusion colour",
       [](TBitmap32& b) {
         b.TextExtrude = true;
         b.ShadowColor = 0xFF40C040u;
       },
       none},
      {"extrusion fading",
       [](TBitmap32& b) {
         b.TextExtrude = true;
         b.FadeOn = true;
       },
       none},
      {"supersampled", [](TBitmap32& b) { b.TextAntiAlias = 2; }, none},
      {"supersampled colour", [](TBitmap32& b) { b.TextAntiAlias = 2; }, [](Inputs& in) { in.text = 0xFF0000FFu; }},
      {"gradient", [](TBitmap32& b) { b.UseGradient = true, b.GradientStyle = 1; }, none},
      {"gradient angle",
       [](TBitmap32& b) {
         b.UseGradient = true, b.GradientStyle = 1;
         b.GradientAngle = 90;
       },
       [](Inputs& in) { in.transparent = false; }},
  };
  const std::string first = "Wg\rline two\r", text = first + "x";
  for (const Case& c : cases) {
    // The first style draws the text without the key, then the changed style draws it with.
    TBitmap32 typed;
    Styled(typed);
    Inputs in;
    RenderText(typed, 0, 0, first, 0, in.text, in.back, in.transparent);
    RenderText(typed, 0, 0, text, 0, in.text, in.back, in.transparent);
    c.style(typed);
    c.inputs(in);
    RenderText(typed, 0, 0, text, 0, in.text, in.back, in.transparent);

    ClearTextLayoutCache();
    TBitmap32 fresh;
    Styled(fresh);
    c.style(fresh);
    RenderText(fresh, 0, 0, text, 0, in.text, in.back, in.transparent);
    EXPECT_TRUE(SamePixels(typed, fresh)) << c.change;
    // Both drawn again (an extrusion takes the offsets of the last one), now from what is
    // remembered, still alike.
    RenderText(typed, 0, 0, text, 0, in.text, in.back, in.transparent);
    ClearTextLayoutCache();
    TBitmap32 again;
    Styled(again);
    c.style(again);
    RenderText(again, 0, 0, text, 0, in.text, in.back, in.transparent);
    RenderText(again, 0, 0, text, 0, in.text, in.back, in.transparent);
    EXPECT_TRUE(SamePixels(typed, again)) << c.change << ", again";
  }
}

// A measured extent is the bitmap's own for every font and text, also after the font changes.
TEST(CachedTextExtent, MeasuresAsTheBitmapDoes) {
  TBitmap32 b;
  Styled(b);
  for (const char* text : {"Mg", "Mg", "a\r ", "", " "})
    EXPECT_EQ(CachedTextExtent(b, text), b.TextExtent(text)) << text;
  b.Font().SetSize(30);
  EXPECT_EQ(CachedTextExtent(b, "Mg"), b.TextExtent("Mg"));
  b.Font().SetStyle(fsBold | fsItalic);
  EXPECT_EQ(CachedTextExtent(b, "Mg"), b.TextExtent("Mg"));
  b.Font().SetName("DejaVu Sans Mono");
  EXPECT_EQ(CachedTextExtent(b, "il"), b.TextExtent("il"));
  TBitmap32 canvasless;  // measured on the stock canvas
  canvasless.SetFont(b.Font());
  EXPECT_EQ(CachedTextExtent(canvasless, "il"), b.TextExtent("il"));
}

TEST(RenderText, FillSourceIsReadWithinItsHeight) {
  // Extruded lines are taller than their share of the fill source: three lines of "Mg" height +
  // 20 read 40 rows more than the source holds.
  TBitmap32 b;
  Styled(b);
  b.UseGradient = true;
  b.GradientStyle = 1;
  b.TextExtrude = true;
  RenderText(b, 0, 0, "A\rB\rC", 0, kText, kBack, false);
  int faces = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) faces += b.GetPixel(x, y) == kText;
  EXPECT_GT(faces, 30);
  // Without extrusion the untouched pixels show the gradient, opaque, from its first row.
  TBitmap32 g;
  Styled(g);
  g.UseGradient = true;
  g.GradientStyle = 1;
  RenderText(g, 0, 0, "A\rB", 0, kText, kBack, false);
  EXPECT_EQ(g.GetPixel(g.Width() - 1, 0) >> 24, 255u);
  EXPECT_NE(g.GetPixel(g.Width() - 1, 0), kBack);
}

TEST(RenderText, TransparentOutlineMakesLettersHolesInARim) {
  TBitmap32 b;
  Styled(b);
  b.Font().SetSize(40);
  b.TextOutline = true;
  RenderText(b, 0, 0, "I", 0, kText, kBack, true);
  int rim = 0, other = 0, rowsWithHoles = 0;
  for (int32_t y = 0; y < b.Height(); ++y) {
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor32 p = b.GetPixel(x, y);
      if (p == kText) {
        ++rim;
        if (first < 0) first = x;
        last = x;
      } else if (p != 0) {
        ++other;
      }
    }
    // Between the rim's two sides the letter itself is a transparent hole.
    bool hole = false;
    for (int32_t x = first + 1; first >= 0 && x < last; ++x) hole |= b.GetPixel(x, y) == 0;
    rowsWithHoles += hole;
  }
  EXPECT_GT(rim, 50);
  EXPECT_GT(rowsWithHoles, 10);
  EXPECT_EQ(other, 0);
}

TEST(RenderTextMask, TransparentLeavesEverythingOutsideTheGlyphsClear) {
  TBitmap32 b;
  Styled(b, 120, 60);
  RenderTextMask(b, "Mask text", 0, kText, kBack, true);
  int glyph = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      const TColor32 p = b.GetPixel(x, y);
      if (p != 0) {
        EXPECT_EQ(p & 0xFFFFFF, kText & 0xFFFFFF);
        ++glyph;
      }
    }
  EXPECT_GT(glyph, 30);
  RenderTextMask(b, "Mask text", 0, kText, kBack, false);
  EXPECT_EQ(b.GetPixel(0, 59), kBack);
}

TEST(DrawRotatedChar, WritesOnlyTheFirstCharacterAndMeasures) {
  TBitmap32 a, b;
  Styled(a, 60, 60);
  Styled(b, 60, 60);
  a.Clear(0xFF000000u);
  b.Clear(0xFF000000u);
  DrawRotatedChar(a, 20, 40, 450, "WXYZ", false);
  DrawRotatedChar(b, 20, 40, 450, "W", false);
  EXPECT_TRUE(SamePixels(a, b));
  EXPECT_NE(InkRows(a).first, -1);
  a.TextBounds[0] = a.TextBounds[1] = 32000;
  a.TextBounds[2] = a.TextBounds[3] = 0;
  DrawRotatedChar(a, 15, 30, 0, "Q", true);
  DrawRotatedChar(a, 25, 12, 0, "Q", true);
  EXPECT_EQ(a.TextBounds[0], 15);
  EXPECT_EQ(a.TextBounds[1], 12);
  EXPECT_EQ(a.TextBounds[2], 25);
  EXPECT_EQ(a.TextBounds[3], 30);
}

TEST(DrawFilledText, ModeOneCentresTheTextAtTheTop) {
  TBitmap32 b;
  Styled(b, 200, 200);
  // Measuring widens the bounds by the anchor points and draws nothing.
  b.Clear(0xFF000000u);
  TRect bounds;
  DrawFilledText(b, 80, 0, "CIRCLE", 1, kText, kBack, true, bounds);
  EXPECT_EQ(b.GetPixel(100, 30), 0xFF000000u);
  EXPECT_LT(bounds.Top, 100 - 60);
  EXPECT_LT(bounds.Left, 100);
  EXPECT_GT(bounds.Right, 100);
  DrawFilledText(b, 80, 0, "CIRCLE", 1, kText, kBack, false, bounds);
  EXPECT_EQ(bounds, MakeRect(32000, 32000, 0, 0));  // only measuring widens them
  int64_t sx = 0, n = 0;
  int32_t maxY = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      const TColor32 p = b.GetPixel(x, y);
      if (p != kBack && (p >> 24) > 128) {
        sx += x;
        ++n;
        maxY = std::max(maxY, y);
      }
    }
  ASSERT_GT(n, 50);
  EXPECT_NEAR(double(sx) / n, 100.0, 6.0);
  EXPECT_LT(maxY, 100 - 40);
  EXPECT_EQ(b.GetPixel(100, 100), kBack);  // untouched background: the area colour, opaque
  // A character wider than the diameter, and a radius of 0, are placed without a fault.
  for (int32_t r : {3, 0}) {
    TRect small;
    DrawFilledText(b, r, 30, "WW", 0, kText, kBack, true, small);
    EXPECT_LE(small.Left, small.Right);
    EXPECT_LE(std::abs(small.Left - 100), r + 1);
  }
}

TEST(DrawNoteText, ShortTextStaysBesideThePicture) {
  TBitmap32 b;
  Styled(b, 400, 300);
  b.Font().SetSize(10);
  b.Clear(0xFFFFFFFFu);
  std::string rest = "x";
  DrawNoteText(b, 100, 120, "Short note", rest);
  EXPECT_TRUE(rest.empty());
  int left = 0, outside = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x)
      if (b.GetPixel(x, y) != 0xFFFFFFFFu) (x >= 104 && x < 192 && y < 120 ? left : outside)++;
  EXPECT_GT(left, 10);
  EXPECT_EQ(outside, 0);
}

TEST(DrawNoteText, LongTextFlowsUnderThePictureAndIntoTheSecondColumn) {
  TBitmap32 b;
  Styled(b, 300, 200);
  b.Font().SetSize(10);
  b.Clear(0xFFFFFFFFu);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word" + std::to_string(i) + " ";
  std::string rest = "x";
  DrawNoteText(b, 80, 40, text, rest);
  int beside = 0, under = 0, right = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 300; ++x)
      if (b.GetPixel(x, y) != 0xFFFFFFFFu) {
        if (x >= 84 && x < 142 && y < 40)
          ++beside;
        else if (x < 142 && y >= 44)
          ++under;
        else if (x >= 154)
          ++right;
      }
  EXPECT_GT(beside, 10);
  EXPECT_GT(under, 10);
  EXPECT_GT(right, 10);
  EXPECT_TRUE(rest.empty());
}

// Extruded text drawn, then drawn again with one extrusion input changed, draws what a rendering
// with nothing remembered draws: fading, the extrusion colour, depth and direction each shape the
// line picture on their own (both drawn once more, as the size takes the last offsets).
TEST(RenderText, AnExtrudedLineWithOneExtrusionInputChangedEqualsAFreshOne) {
  struct Change {
    const char* name;
    void (*apply)(TBitmap32&);
  };
  const Change changes[] = {
      {"fading", [](TBitmap32& b) { b.FadeOn = !b.FadeOn; }},
      {"colour", [](TBitmap32& b) { b.ShadowColor = 0xFF40C040u; }},
      {"depth", [](TBitmap32& b) { b.TextExtrudeDepth = 5; }},
      {"direction",
       [](TBitmap32& b) {
         b.TextExtrudeDir = {-2, 1};
       }},
  };
  const std::string text = "Wg\rline";
  for (const bool fading : {false, true})
    for (const Change& c : changes) {
      SCOPED_TRACE(testing::Message() << c.name << (fading ? ", fading before" : ""));
      auto extruded = [&](TBitmap32& b) {
        Styled(b);
        b.TextExtrude = true;
        b.ShadowColor = 0xFF804020u;
        b.FadeOn = fading;
      };
      ClearTextLayoutCache();
      TBitmap32 typed;
      extruded(typed);
      RenderText(typed, 0, 0, text, 0, kText, kBack, true);
      c.apply(typed);
      RenderText(typed, 0, 0, text, 0, kText, kBack, true);
      RenderText(typed, 0, 0, text, 0, kText, kBack, true);
      ClearTextLayoutCache();
      TBitmap32 fresh;
      extruded(fresh);
      c.apply(fresh);
      RenderText(fresh, 0, 0, text, 0, kText, kBack, true);
      ClearTextLayoutCache();
      RenderText(fresh, 0, 0, text, 0, kText, kBack, true);
      EXPECT_TRUE(SamePixels(typed, fresh));
    }
}

// Under a gradient a line is coloured by its place in the text: two equal lines each show their
// own part of the gradient, drawn afresh or again.
TEST(RenderText, EqualLinesUnderAGradientTakeEachTheirOwnPartOfIt) {
  ClearTextLayoutCache();
  TBitmap32 b;
  Styled(b);
  b.UseGradient = true;
  b.GradientStyle = 1;
  b.GradientAngle = 90;
  for (int32_t round = 0; round < 2; ++round) {
    RenderText(b, 0, 0, "Ab\rAb", 0, kText, kBack, false);
    const int32_t h = b.Height() / 2;
    int32_t differ = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < b.Width(); ++x) differ += b.GetPixel(x, y) != b.GetPixel(x, y + h);
    EXPECT_GT(differ, b.Width()) << "round " << round;
  }
}

TEST(DrawFilledText, OneCharacterIsMeasuredAtItsOwnAnchorWhateverWasMeasuredBefore) {
  // The bounds start afresh on every call: a single character's bounds are its one anchor point,
  // even on a bitmap that has just measured a long text all round the circle.
  struct Case {
    int32_t angle;
  } cases[] = {{0}, {90}, {180}, {270}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Styled(b, 200, 200);
    b.Clear(0xFF000000u);
    TRect wide, one;
    DrawFilledText(b, 80, 0, "A LONG TEXT ALL ROUND THE CIRCLE", 0, kText, kBack, true, wide);
    DrawFilledText(b, 80, c.angle, "I", 0, kText, kBack, true, one);
    EXPECT_EQ(one.Left, one.Right) << c.angle;
    EXPECT_EQ(one.Top, one.Bottom) << c.angle;
    EXPECT_NEAR(one.Left, 100, 82) << c.angle;
    EXPECT_NEAR(one.Top, 100, 82) << c.angle;
  }
}
