// Drawing through the device-context stand-in: only touched pixels change, and they get alpha 0.
#include "platform/canvas.h"
#include "platform/sys_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brm {
namespace {

constexpr uint32_t kFill = 0xFF123456u;  // an opaque colour every test starts from

// A buffer filled with kFill and a canvas over it.
struct Surface {
  int w, h;
  std::vector<uint32_t> px;
  TCanvas canvas;
  Surface(int width, int height, uint32_t fill = kFill)
      : w(width), h(height), px(static_cast<size_t>(width) * height, fill), canvas(px.data(), width, height) {}
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  bool Touched(int x, int y) const { return At(x, y) != kFill; }
  int CountTouched() const {
    int n = 0;
    for (uint32_t p : px) n += p != kFill;
    return n;
  }
  // Bounding box of the changed pixels (Right and Bottom exclusive); all zero when none.
  TCanvasRect TouchedBox() const {
    TCanvasRect r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Touched(x, y)) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    if (r.Right == 0) return {};
    return r;
  }
  // Every changed pixel has alpha 0 (the untouched ones are kFill by definition).
  void ExpectTouchedHaveAlphaZero() const {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Touched(x, y)) {
          ASSERT_EQ(At(x, y) >> 24, 0u) << "at " << x << "," << y;
        }
  }
};

void ExpectBox(const TCanvasRect& got, const TCanvasRect& want) {
  EXPECT_EQ(got.Left, want.Left);
  EXPECT_EQ(got.Top, want.Top);
  EXPECT_EQ(got.Right, want.Right);
  EXPECT_EQ(got.Bottom, want.Bottom);
}

// TColor (red low) -> pixel colour part (red high).
constexpr uint32_t Px(uint32_t tcolor) { return ((tcolor & 0xFF) << 16) | (tcolor & 0xFF00) | ((tcolor >> 16) & 0xFF); }

// ---------------------------------------------------------------------------------------------
// Text

TEST(CanvasText, TextOutSetsAlphaZeroOnTouchedPixelsOnly) {
  Surface s(120, 40);
  s.canvas.Font.Color = 0x0000FF;  // red
  s.canvas.TextOut(5, 6, "Hello, world");
  const TCanvasSize ext = s.canvas.TextExtent("Hello, world");
  ASSERT_GT(s.CountTouched(), 20);
  s.ExpectTouchedHaveAlphaZero();
  // Aliased: every touched pixel is exactly the text colour.
  for (uint32_t p : s.px)
    if (p != kFill) {
      EXPECT_EQ(p, Px(0x0000FF));
    }
  // Inside the text cell at (5, 6).
  const TCanvasRect box = s.TouchedBox();
  EXPECT_GE(box.Left, 5);
  EXPECT_GE(box.Top, 6);
  EXPECT_LE(box.Right, 5 + ext.cx + 1);
  EXPECT_LE(box.Bottom, 6 + ext.cy);
}

TEST(CanvasText, OpaqueTextFillsTheCellWithTheBrushColour) {
  Surface s(120, 40);
  s.canvas.TransparentText = false;
  s.canvas.Brush.Color = 0x00FF00;
  s.canvas.Font.Color = 0x000000;
  s.canvas.TextOut(10, 4, "Mg");
  const TCanvasSize ext = s.canvas.TextExtent("Mg");
  ExpectBox(s.TouchedBox(), {10, 4, 10 + ext.cx, 4 + ext.cy});
  EXPECT_EQ(s.CountTouched(), ext.cx * ext.cy);
  s.ExpectTouchedHaveAlphaZero();
  int black = 0, green = 0;
  for (uint32_t p : s.px) {
    black += p == 0x000000u;
    green += p == Px(0x00FF00);
  }
  EXPECT_EQ(black + green, ext.cx * ext.cy);
  EXPECT_GT(black, 5);
}

TEST(CanvasText, ExtentIsPositiveAndGrowsWithSize) {
  Surface s(1, 1);
  s.canvas.Font.Name = "MS Sans Serif";
  int lastW = 0, lastH = 0;
  for (int size : {6, 8, 12, 20, 36}) {
    s.canvas.Font.Size = size;
    const TCanvasSize e = s.canvas.TextExtent("Sample text");
    EXPECT_GT(e.cx, lastW) << size;
    EXPECT_GT(e.cy, lastH) << size;
    lastW = e.cx;
    lastH = e.cy;
  }
  s.canvas.Font.Size = 8;
  EXPECT_GT(s.canvas.TextHeight("x"), 8);  // 8 points = 11 pixels of character height
  EXPECT_LT(s.canvas.TextHeight("x"), 20);
  EXPECT_EQ(s.canvas.TextWidth(""), 0);
}

TEST(CanvasText, WindowsFontNamesMapToInstalledSubstitutes) {
  Surface s(1, 1);
  s.canvas.Font.Size = 20;
  // Metric-compatible substitutes give the same advances as the fonts they stand for.
  const std::pair<const char*, const char*> pairs[] = {
      {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
  for (const auto& [windowsName, installed] : pairs) {
    s.canvas.Font.Name = windowsName;
    const TCanvasSize a = s.canvas.TextExtent("The quick brown fox");
    s.canvas.Font.Name = installed;
    const TCanvasSize b = s.canvas.TextExtent("The quick brown fox");
    EXPECT_EQ(a.cx, b.cx) << windowsName;
    EXPECT_EQ(a.cy, b.cy) << windowsName;
  }
  // Every name reaches an installed family, whatever fontconfig chose for it.
  for (const char* name : {"MS Sans Serif", "Arial", "Times New Roman", "Courier New", "No Such Font"}) {
    TCanvasFont f;
    f.Name = name;
    const std::string family = CanvasFontFamily(f);
    EXPECT_TRUE(family.rfind("Liberation", 0) == 0 || family.rfind("DejaVu", 0) == 0) << name << " -> " << family;
  }
  TCanvasFont arial;
  arial.Name = "Arial";
  EXPECT_EQ(CanvasFontFamily(arial), "Liberation Sans");
  s.canvas.Font.Name = "Courier New";
  EXPECT_EQ(s.canvas.TextWidth("iiii"), s.canvas.TextWidth("MMMM"));
  s.canvas.Font.Name = "Arial";
  EXPECT_LT(s.canvas.TextWidth("iiii"), s.canvas.TextWidth("MMMM"));
}

TEST(CanvasText, HeightInPixelsNegativeIsCharacterHeightPositiveIsCell) {
  Surface s(1, 1);
  s.canvas.Font.Name = "Arial";
  s.canvas.Font.Height = -20;
  const int charCell = s.canvas.TextHeight("Mg");
  EXPECT_GT(charCell, 20);
  s.canvas.Font.Height = 20;
  const int cell = s.canvas.TextHeight("Mg");
  EXPECT_LE(cell, 20);
  EXPECT_GE(cell, 18);
  // Size in points at 96 dpi: 15 points are 20 pixels of character height.
  s.canvas.Font.Height = 0;
  s.canvas.Font.Size = 15;
  EXPECT_EQ(s.canvas.TextHeight("Mg"), charCell);
}

TEST(CanvasText, StylesChangeTheGlyphs) {
  Surface plain(200, 40), bold(200, 40), under(200, 40);
  for (Surface* s : {&plain, &bold, &under}) s->canvas.Font.Size = 14;
  bold.canvas.Font.Style = fsBold;
  under.canvas.Font.Style = fsUnderline;
  plain.canvas.TextOut(2, 2, "Bold text");
  bold.canvas.TextOut(2, 2, "Bold text");
  under.canvas.TextOut(2, 2, "Bold text");
  EXPECT_GT(bold.CountTouched(), plain.CountTouched());
  EXPECT_GT(under.CountTouched(), plain.CountTouched());
}

TEST(CanvasText, RotatedTextRunsUpwardFromItsOrigin) {
  Surface s(80, 200);
  s.canvas.Font.Size = 14;
  s.canvas.Font.Angle = 900;
  s.canvas.TextOut(20, 180, "Rotated text");
  const TCanvasRect box = s.TouchedBox();
  ASSERT_GT(s.CountTouched(), 20);
  s.ExpectTouchedHaveAlphaZero();
  EXPECT_GT(box.Bottom - box.Top, 2 * (box.Right - box.Left));
  // Counter-clockwise by 90 degrees: the text climbs from y = 180 and its cell lies to the
  // right of x = 20 turned upward, i.e. above the baseline side at x 20..20 + height.
  EXPECT_LE(box.Bottom, 182);
  EXPECT_LT(box.Top, 120);
  EXPECT_GE(box.Left, 18);
  EXPECT_LE(box.Right, 20 + s.canvas.TextHeight("R") + 2);
}

TEST(CanvasText, AlignmentPlacesTheCellAroundThePoint) {
  Surface probe(1, 1);
  probe.canvas.Font.Size = 14;
  const TCanvasTextMetrics m = probe.canvas.TextMetrics();
  EXPECT_GT(m.Ascent, m.Descent);
  EXPECT_EQ(m.Height, probe.canvas.TextHeight("x"));
  EXPECT_GT(m.AveCharWidth, 0);
  const TCanvasSize ext = probe.canvas.TextExtent("Cell");
  struct Case {
    uint32_t align;
    int left, top;  // expected top-left of the cell for the point (100, 50)
  } cases[] = {
      {TA_LEFT | TA_TOP, 100, 50},
      {TA_RIGHT | TA_TOP, 100 - ext.cx, 50},
      {TA_CENTER | TA_BOTTOM, 100 - ext.cx / 2, 50 - ext.cy},
      {TA_LEFT | TA_BASELINE, 100, 50 - m.Ascent},
  };
  for (const Case& c : cases) {
    Surface s(200, 100);
    s.canvas.Font.Size = 14;
    s.canvas.TransparentText = false;  // the filled cell shows where it went
    s.canvas.TextAlign = c.align;
    s.canvas.TextOut(100, 50, "Cell");
    ExpectBox(s.TouchedBox(), {c.left, c.top, c.left + ext.cx, c.top + ext.cy});
  }
}

TEST(CanvasText, AntiAliasedTextBlendsEdgesAndStillSetsAlphaZero) {
  Surface s(120, 40, 0xFFFFFFFFu);
  s.canvas.Font.Size = 14;
  s.canvas.Font.AntiAlias = true;
  s.canvas.TextOut(4, 4, "Smooth");
  int grey = 0, touched = 0;
  for (uint32_t p : s.px) {
    if (p == 0xFFFFFFFFu) continue;
    ++touched;
    EXPECT_EQ(p >> 24, 0u);
    if ((p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF) ++grey;
  }
  EXPECT_GT(touched, 20);
  EXPECT_GT(grey, 0);
}

TEST(CanvasText, AliasedTurnedTextAndItsFilledCellWriteOnlyTheirTwoColours) {
  // Without anti-aliasing, text at any angle writes hard pixels: the filled cell of the opaque
  // background mode has no blended edge along its slanted sides, and neither have the glyphs.
  for (int32_t angle : {300, 450, 1350}) {
    Surface s(160, 160);
    s.canvas.Font.Size = 16;
    s.canvas.Font.AntiAlias = false;
    s.canvas.Font.Angle = angle;
    s.canvas.Font.Color = 0x0000FF;   // red
    s.canvas.Brush.Color = 0x00FF00;  // green
    s.canvas.TransparentText = false;
    s.canvas.TextOut(70, 80, "Slanted");
    ASSERT_GT(s.CountTouched(), 200) << angle;
    int text = 0;
    for (uint32_t p : s.px) {
      if (p == kFill) continue;
      text += p == Px(0x0000FF);
      ASSERT_TRUE(p == Px(0x0000FF) || p == Px(0x00FF00)) << std::hex << p << " at angle " << std::dec << angle;
    }
    EXPECT_GT(text, 20) << angle;
  }
}

TEST(CanvasText, TextRectMeasuresAlignsWrapsAndClips) {
  Surface s(200, 100);
  s.canvas.Font.Name = "Arial";
  s.canvas.Font.Size = 10;
  const int lineH = s.canvas.TextHeight("Mg");
  const int wordW = s.canvas.TextWidth("alpha");

  TCanvasRect calc{10, 10, 1000, 10};
  int h = s.canvas.TextRect(calc, DT_CALCRECT | DT_SINGLELINE, "alpha beta");
  EXPECT_EQ(h, lineH);
  EXPECT_EQ(calc.Right - calc.Left, s.canvas.TextWidth("alpha beta"));
  EXPECT_EQ(calc.Bottom - calc.Top, lineH);
  EXPECT_EQ(s.CountTouched(), 0);  // measuring draws nothing

  // Word break: a rectangle one word wide gives one line per word.
  TCanvasRect narrow{0, 0, wordW + 2, 0};
  h = s.canvas.TextRect(narrow, DT_CALCRECT | DT_WORDBREAK, "alpha alpha alpha");
  EXPECT_EQ(h, 3 * lineH);
  EXPECT_LE(narrow.Right, wordW + 2);
  // A text exactly as wide as the rectangle stays on one line; one pixel less breaks it.
  const int pairW = s.canvas.TextWidth("alpha beta");
  const struct { int width, lines; } exact[] = {{pairW, 1}, {pairW - 1, 2}};
  for (const auto& c : exact) {
    TCanvasRect r{0, 0, c.width, 0};
    EXPECT_EQ(s.canvas.TextRect(r, DT_CALCRECT | DT_WORDBREAK, "alpha beta"), c.lines * lineH) << c.width;
  }
  // Line breaks split lines without DT_SINGLELINE.
  TCanvasRect two{0, 0, 200, 0};
  EXPECT_EQ(s.canvas.TextRect(two, DT_CALCRECT, "one\r\ntwo"), 2 * lineH);

  // A single line centred vertically starts half the spare height down, rounded toward minus
  // infinity also when the line is taller than the box; the result is the line's bottom.
  const struct { int spare, top; } vcentre[] = {{5, 2}, {4, 2}, {1, 0}, {0, 0}, {-1, -1}, {-5, -3}};
  for (const auto& c : vcentre) {
    TCanvasRect r{0, 7, 200, 7 + lineH + c.spare};
    EXPECT_EQ(s.canvas.TextRect(r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER, "HHHH"), c.top + lineH) << c.spare;
  }

  // Centred in a box: the ink is centred horizontally.
  TCanvasRect box{0, 0, 200, 40};
  s.canvas.TextRect(box, DT_CENTER | DT_SINGLELINE | DT_VCENTER, "HHHH");
  const TCanvasRect ink = s.TouchedBox();
  EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 100.0, 3.0);
  EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 20.0, lineH / 2.0);
  s.ExpectTouchedHaveAlphaZero();

  // Without DT_NOCLIP the text stays inside the rectangle.
  Surface c(200, 40);
  c.canvas.Font = s.canvas.Font;
  TCanvasRect small{0, 0, 20, 40};
  c.canvas.TextRect(small, DT_LEFT, "WWWWWWWW");
  EXPECT_LE(c.TouchedBox().Right, 20);
  Surface n(200, 40);
  n.canvas.Font = s.canvas.Font;
  n.canvas.TextRect(small, DT_LEFT | DT_NOCLIP, "WWWWWWWW");
  EXPECT_GT(n.TouchedBox().Right, 20);

  // Right alignment ends at the rectangle's right edge.
  Surface r(200, 40);
  r.canvas.Font = s.canvas.Font;
  TCanvasRect right{0, 0, 150, 40};
  r.canvas.TextRect(right, DT_RIGHT | DT_SINGLELINE, "HHH");
  EXPECT_LE(r.TouchedBox().Right, 150);
  EXPECT_GE(r.TouchedBox().Right, 145);
}

TEST(CanvasText, TextRectPrefixCharacters) {
  Surface s(10, 10);
  s.canvas.Font.Size = 10;
  TCanvasRect a{0, 0, 500, 0}, b{0, 0, 500, 0};
  s.canvas.TextRect(a, DT_CALCRECT | DT_SINGLELINE, "&File && more");
  s.canvas.TextRect(b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, "File & more");
  EXPECT_EQ(a.Right, b.Right);
}

TEST(CanvasText, ExpandedTabsReachTheNextStopOfEightCharactersOnTheirLine) {
  // A tab becomes the blanks up to the next multiple of eight characters, counted from the start
  // of its own line, and always at least one: the text measures as wide as the same text written
  // with those blanks.
  Surface s(10, 10);
  s.canvas.Font.Name = "Arial";
  s.canvas.Font.Size = 10;
  auto width = [&](const char* text, uint32_t flags) {
    TCanvasRect r{0, 0, 1000, 0};
    s.canvas.TextRect(r, DT_CALCRECT | flags, text);
    return r.Right;
  };
  const struct {
    const char *tabbed, *spaced;
    uint32_t flags;
  } cases[] = {
      {"\tX", "        X", DT_SINGLELINE},
      {"abc\tX", "abc     X", DT_SINGLELINE},
      {"abcdefg\tX", "abcdefg X", DT_SINGLELINE},
      {"abcdefgh\tX", "abcdefgh        X", DT_SINGLELINE},
      {"a\t\tX", "a               X", DT_SINGLELINE},
      // The second line is the wider one; its tab stops start again at its own first character.
      {"a\n\tX", "a\n        X", 0},
      {"ab\r\nWW\tWWWW", "ab\r\nWW      WWWW", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(width(c.tabbed, c.flags | DT_EXPANDTABS), width(c.spaced, c.flags)) << c.spaced;
    EXPECT_GT(width(c.spaced, c.flags), width("X", 0)) << c.spaced;
  }
}

// ---------------------------------------------------------------------------------------------
// Lines

TEST(CanvasLines, LineToExcludesItsEndPointAndMovesThePen) {
  Surface s(20, 20);
  s.canvas.Pen.Color = 0x0000FF;
  s.canvas.MoveTo(2, 5);
  s.canvas.LineTo(12, 5);
  EXPECT_EQ(s.canvas.PenPos.X, 12);
  EXPECT_EQ(s.canvas.PenPos.Y, 5);
  ExpectBox(s.TouchedBox(), {2, 5, 12, 6});
  EXPECT_EQ(s.CountTouched(), 10);
  EXPECT_EQ(s.At(2, 5), Px(0x0000FF));
  // Diagonal: one pixel per step, end excluded.
  s.canvas.MoveTo(0, 10);
  s.canvas.LineTo(8, 18);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(s.Touched(i, 10 + i)) << i;
  EXPECT_FALSE(s.Touched(8, 18));
  s.ExpectTouchedHaveAlphaZero();
}

TEST(CanvasLines, PenStylesOfOnePixelPens) {
  struct Case {
    TPenStyle style;
    int onPixelsOf48;
  } cases[] = {{psSolid, 48}, {psDash, 36}, {psDot, 24}, {psDashDot, 24}, {psDashDotDot, 30}, {psClear, 0}};
  for (const Case& c : cases) {
    Surface s(60, 3);
    s.canvas.Pen.Style = c.style;
    s.canvas.MoveTo(0, 1);
    s.canvas.LineTo(48, 1);
    EXPECT_EQ(s.CountTouched(), c.onPixelsOf48) << int(c.style);
  }
  // Opaque background mode fills the gaps with the background colour.
  Surface s(60, 3);
  s.canvas.Pen.Style = psDot;
  s.canvas.TransparentText = false;
  s.canvas.BackgroundColor = 0x00FF00;
  s.canvas.MoveTo(0, 1);
  s.canvas.LineTo(48, 1);
  EXPECT_EQ(s.CountTouched(), 48);
  EXPECT_EQ(s.At(3, 1), Px(0x00FF00));
  EXPECT_EQ(s.At(0, 1), 0u);
}

TEST(CanvasLines, WidePenIsCentredOnThePath) {
  Surface s(40, 40);
  s.canvas.Pen.Width = 5;
  s.canvas.MoveTo(10, 20);
  s.canvas.LineTo(30, 20);
  const TCanvasRect box = s.TouchedBox();
  EXPECT_EQ(box.Top, 18);
  EXPECT_EQ(box.Bottom, 23);
  for (int y = 18; y < 23; ++y) EXPECT_TRUE(s.Touched(20, y)) << y;
  s.ExpectTouchedHaveAlphaZero();
}

TEST(CanvasLines, HugeCoordinatesAreWalkedOnlyWhereVisible) {
  Surface s(50, 50);
  s.canvas.MoveTo(-1000000000, -1000000000);
  s.canvas.LineTo(1000000000, 1000000000);
  EXPECT_EQ(s.CountTouched(), 50);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(s.Touched(i, i));
  s.canvas.Pen.Width = 3;
  s.canvas.MoveTo(-2000000000, 10);
  s.canvas.LineTo(2000000000, 10);
  EXPECT_TRUE(s.Touched(0, 10));
  EXPECT_TRUE(s.Touched(49, 11));
  // Shapes far larger than the buffer cover it (or the part of it they reach) without trouble.
  const int32_t big = 2000000000;
  Surface r(30, 30);
  r.canvas.Pen.Style = psClear;
  r.canvas.Polygon({{-big, -big}, {big, -big}, {0, big}});
  EXPECT_EQ(r.CountTouched(), 900);
  Surface e(30, 30);
  e.canvas.Ellipse(-big, -big, big, big);
  EXPECT_EQ(e.CountTouched(), 900);
  Surface pie(30, 30);
  pie.canvas.Pie(-big, -big, big, big, 0, big, big, 0);  // the lower right quarter
  EXPECT_GT(pie.CountTouched(), 0);
  pie.ExpectTouchedHaveAlphaZero();
  Surface arc(30, 30);
  arc.canvas.Pen.Width = 3;
  arc.canvas.Arc(-big, -big, big, big, big, 0, 0, -big);
  arc.canvas.PolyBezier({{-big, 0}, {0, big}, {big, -big}, {big, big}});
  Surface copy(30, 30);
  copy.canvas.StretchCopy({-big, -big, big, big}, r.canvas, {0, 0, 30, 30});
  EXPECT_EQ(copy.CountTouched(), 900);
}

TEST(CanvasLines, PolylineAndBezierStayInsideTheirPoints) {
  Surface s(60, 60);
  s.canvas.Polyline({{5, 5}, {50, 5}, {50, 50}});
  EXPECT_TRUE(s.Touched(5, 5));
  EXPECT_TRUE(s.Touched(50, 5));
  EXPECT_TRUE(s.Touched(50, 49));
  EXPECT_FALSE(s.Touched(50, 50));
  Surface b(60, 60);
  b.canvas.PolyBezier({{5, 50}, {5, 5}, {50, 5}, {50, 50}});
  const TCanvasRect box = b.TouchedBox();
  EXPECT_GE(box.Left, 4);
  EXPECT_LE(box.Right, 52);
  EXPECT_GT(box.Top, 5);  // the curve stays below its control points
  EXPECT_LT(box.Top, 20);
  b.ExpectTouchedHaveAlphaZero();
}

// ---------------------------------------------------------------------------------------------
// Shapes

TEST(CanvasShapes, BoundingBoxesExcludeRightColumnAndBottomRow) {
  enum Kind { kRect, kEllipse, kRound, kFill, kPie };
  struct Case {
    Kind kind;
    int penWidth;
    TPenStyle penStyle;
    TCanvasRect want;
  } cases[] = {
      {kRect, 1, psSolid, {10, 12, 30, 25}},
      {kEllipse, 1, psSolid, {10, 12, 30, 25}},
      {kRound, 1, psSolid, {10, 12, 30, 25}},
      {kFill, 1, psSolid, {10, 12, 30, 25}},
      {kPie, 1, psSolid, {10, 12, 30, 25}},
      // Without a pen the platform's shapes fill one pixel less to the right and bottom.
      {kRect, 1, psClear, {10, 12, 29, 24}},
      {kEllipse, 1, psClear, {10, 12, 29, 24}},
      {kRound, 1, psClear, {10, 12, 29, 24}},
      // Wide pens are centred on the outline; inside-frame pens stay in the box.
      {kRect, 3, psSolid, {9, 11, 31, 26}},
      {kEllipse, 3, psSolid, {9, 11, 31, 26}},
      {kRect, 4, psSolid, {8, 10, 31, 26}},
      {kRect, 3, psInsideFrame, {10, 12, 30, 25}},
      {kEllipse, 3, psInsideFrame, {10, 12, 30, 25}},
  };
  for (const Case& c : cases) {
    Surface s(50, 50);
    s.canvas.Pen.Width = c.penWidth;
    s.canvas.Pen.Style = c.penStyle;
    s.canvas.Brush.Color = 0x00FF00;
    switch (c.kind) {
      case kRect: s.canvas.Rectangle(10, 12, 30, 25); break;
      case kEllipse: s.canvas.Ellipse(10, 12, 30, 25); break;
      case kRound: s.canvas.RoundRect(10, 12, 30, 25, 6, 6); break;
      case kFill: s.canvas.FillRect({10, 12, 30, 25}); break;
      case kPie: s.canvas.Pie(10, 12, 30, 25, 40, 18, 40, 18); break;
    }
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " width " << c.penWidth << " style " << int(c.penStyle));
    ExpectBox(s.TouchedBox(), c.want);
    s.ExpectTouchedHaveAlphaZero();
  }
}

TEST(CanvasShapes, RectangleOutlinesWithPenAndFillsWithBrush) {
  Surface s(30, 30);
  s.canvas.Pen.Color = 0x0000FF;
  s.canvas.Brush.Color = 0xFF0000;
  s.canvas.Rectangle(5, 5, 15, 12);
  EXPECT_EQ(s.At(5, 5), Px(0x0000FF));
  EXPECT_EQ(s.At(14, 11), Px(0x0000FF));
  EXPECT_EQ(s.At(10, 5), Px(0x0000FF));
  EXPECT_EQ(s.At(6, 6), Px(0xFF0000));
  EXPECT_EQ(s.At(13, 10), Px(0xFF0000));
  EXPECT_EQ(s.CountTouched(), 10 * 7);
  // Clear brush: outline only.
  Surface h(30, 30);
  h.canvas.Brush.Style = bsClear;
  h.canvas.Rectangle(5, 5, 15, 12);
  EXPECT_EQ(h.CountTouched(), 2 * 10 + 2 * 5);
  EXPECT_FALSE(h.Touched(8, 8));
  // Reversed corners draw the same rectangle.
  Surface r(30, 30);
  r.canvas.Brush.Style = bsClear;
  r.canvas.Rectangle(15, 12, 5, 5);
  EXPECT_EQ(r.px, h.px);
}

TEST(CanvasShapes, EllipseAreaAndColours) {
  Surface s(100, 100);
  s.canvas.Pen.Color = 0x0000FF;
  s.canvas.Brush.Color = 0x00FF00;
  s.canvas.Ellipse(10, 10, 90, 90);
  const double area = M_PI * 40 * 40;
  EXPECT_NEAR(s.CountTouched(), area, area * 0.03);
  EXPECT_EQ(s.At(50, 50), Px(0x00FF00));
  EXPECT_EQ(s.At(10, 50), Px(0x0000FF));  // left edge, middle row
  EXPECT_EQ(s.At(50, 10), Px(0x0000FF));  // top edge, middle column
  EXPECT_FALSE(s.Touched(11, 11));        // corners of the box stay untouched
  EXPECT_FALSE(s.Touched(88, 88));
  // The outline of a one-pixel pen is a thin ring: about the perimeter.
  int ring = 0;
  for (uint32_t p : s.px) ring += p == Px(0x0000FF);
  EXPECT_NEAR(ring, 2 * M_PI * 40, 2 * M_PI * 40 * 0.35);
  // Symmetric left to right and top to bottom.
  for (int y = 10; y < 90; ++y)
    for (int x = 10; x < 90; ++x) {
      ASSERT_EQ(s.Touched(x, y), s.Touched(99 - x, y)) << x << "," << y;
      ASSERT_EQ(s.Touched(x, y), s.Touched(x, 99 - y)) << x << "," << y;
    }
}

TEST(CanvasShapes, PieCoversItsSector) {
  Surface s(100, 100);
  s.canvas.Brush.Color = 0x00FF00;
  // Counter-clockwise from the radial to the right (0 degrees) to the one upward (90 degrees):
  // the top-right quarter.
  s.canvas.Pie(10, 10, 90, 90, 100, 50, 50, 0);
  EXPECT_TRUE(s.Touched(70, 30));
  EXPECT_FALSE(s.Touched(30, 30));
  EXPECT_FALSE(s.Touched(30, 70));
  EXPECT_FALSE(s.Touched(70, 70));
  const double area = M_PI * 40 * 40 / 4;
  EXPECT_NEAR(s.CountTouched(), area, area * 0.12);
  s.ExpectTouchedHaveAlphaZero();
}

TEST(CanvasShapes, ArcDrawsOnlyTheCurve) {
  Surface s(100, 100);
  s.canvas.Arc(10, 10, 90, 90, 100, 50, 0, 50);  // upper half
  const TCanvasRect box = s.TouchedBox();
  EXPECT_EQ(box.Top, 10);
  EXPECT_LE(box.Bottom, 52);
  EXPECT_NEAR(s.CountTouched(), M_PI * 40, 25);
}

TEST(CanvasShapes, PolygonUsesAlternateFill) {
  Surface s(100, 100);
  s.canvas.Pen.Style = psClear;
  s.canvas.Brush.Color = 0x00FF00;
  // A pentagram: its middle pentagon is crossed twice and stays empty under alternate filling.
  std::vector<TCanvasPoint> star;
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back(
        {static_cast<int>(std::lround(50 + 45 * std::cos(a))), static_cast<int>(std::lround(50 + 45 * std::sin(a)))});
  }
  s.canvas.Polygon(star);
  EXPECT_FALSE(s.Touched(50, 52));
  EXPECT_TRUE(s.Touched(50, 15));  // inside the top point
  s.ExpectTouchedHaveAlphaZero();
  // With a pen the outline goes through the vertex pixels.
  Surface t(20, 20);
  t.canvas.Polygon({{2, 2}, {12, 2}, {12, 10}, {2, 10}});
  ExpectBox(t.TouchedBox(), {2, 2, 13, 11});
}

TEST(CanvasShapes, FrameRectIsOnePixelInBrushColour) {
  Surface s(30, 30);
  s.canvas.Brush.Color = 0x0000FF;
  s.canvas.FrameRect({3, 4, 13, 10});
  ExpectBox(s.TouchedBox(), {3, 4, 13, 10});
  EXPECT_EQ(s.CountTouched(), 2 * 10 + 2 * 4);
  EXPECT_EQ(s.At(12, 9), Px(0x0000FF));
}

TEST(CanvasShapes, SetPixelWritesColourWithAlphaZero) {
  Surface s(4, 4);
  s.canvas.SetPixel(1, 2, 0x112233);
  EXPECT_EQ(s.At(1, 2), 0x00332211u);
  s.canvas.SetPixel(-1, 2, 0);
  s.canvas.SetPixel(4, 0, 0);
  EXPECT_EQ(s.CountTouched(), 1);
  // System colours are resolved (clWindow is white).
  s.canvas.SetPixel(0, 0, static_cast<TCanvasColor>(0x80000005));
  EXPECT_EQ(s.At(0, 0), 0x00FFFFFFu);
  // The other form of the same index (top byte 0xFF) is the same system colour.
  s.canvas.SetPixel(1, 0, static_cast<TCanvasColor>(0xFF000005u));
  EXPECT_EQ(s.At(1, 0), 0x00FFFFFFu);
  // An installed resolver answers both forms.
  SetSysColorResolver([](TCanvasColor) -> TCanvasColor { return 0x0000FF; });
  s.canvas.SetPixel(2, 0, static_cast<TCanvasColor>(0xFF00000Fu));
  s.canvas.SetPixel(3, 0, static_cast<TCanvasColor>(0x8000000Fu));
  SetSysColorResolver(nullptr);
  EXPECT_EQ(s.At(2, 0), 0x00FF0000u);
  EXPECT_EQ(s.At(3, 0), 0x00FF0000u);
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
}

// ---------------------------------------------------------------------------------------------
// Brushes

TEST(CanvasBrushes, HatchesRepeatEveryEightPixelsAndLeaveTheBackground) {
  struct Case {
    TBrushStyle style;
    int perCell;
  } cases[] = {{bsHorizontal, 8}, {bsVertical, 8}, {bsFDiagonal, 8},
               {bsBDiagonal, 8},  {bsCross, 15},   {bsDiagCross, 16}};
  for (const Case& c : cases) {
    Surface s(32, 32);
    s.canvas.Brush.Style = c.style;
    s.canvas.Brush.Color = 0x0000FF;
    s.canvas.FillRect({0, 0, 32, 32});
    SCOPED_TRACE(int(c.style));
    EXPECT_EQ(s.CountTouched(), 16 * c.perCell);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        ASSERT_EQ(s.Touched(x, y), s.Touched(x + 8, y));
        ASSERT_EQ(s.Touched(x, y), s.Touched(x, y + 8));
        if (s.Touched(x, y)) {
          ASSERT_EQ(s.At(x, y), Px(0x0000FF));
        }
      }
  }
  // Orientation: forward diagonal runs down to the right, backward diagonal up to the right.
  Surface f(16, 16), b(16, 16);
  f.canvas.Brush.Style = bsFDiagonal;
  b.canvas.Brush.Style = bsBDiagonal;
  f.canvas.FillRect({0, 0, 16, 16});
  b.canvas.FillRect({0, 0, 16, 16});
  EXPECT_TRUE(f.Touched(3, 3) && f.Touched(4, 4));
  EXPECT_TRUE(b.Touched(4, 3) && b.Touched(3, 4));
  // The hatch is anchored at the canvas origin, not at the shape.
  Surface a(32, 32), o(32, 32);
  a.canvas.Brush.Style = o.canvas.Brush.Style = bsCross;
  a.canvas.FillRect({0, 0, 32, 32});
  o.canvas.FillRect({3, 5, 32, 32});
  for (int y = 5; y < 32; ++y)
    for (int x = 3; x < 32; ++x) ASSERT_EQ(a.At(x, y), o.At(x, y));
  // Opaque background mode paints the gaps in the background colour.
  Surface q(16, 16);
  q.canvas.Brush.Style = bsHorizontal;
  q.canvas.TransparentText = false;
  q.canvas.FillRect({0, 0, 16, 16});
  EXPECT_EQ(q.CountTouched(), 256);
  EXPECT_EQ(q.At(1, 1), 0x00FFFFFFu);
}

TEST(CanvasBrushes, PatternTilesFromTheCanvasOrigin) {
  Surface s(20, 20);
  s.canvas.Brush.Style = bsPattern;
  s.canvas.Brush.Pattern = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0x00FFFFFFu, 0xFF000000u, 0xFF101010u};
  s.canvas.Brush.PatternWidth = 3;
  s.canvas.Brush.PatternHeight = 2;
  s.canvas.Ellipse(2, 3, 18, 17);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!s.Touched(x, y) || s.At(x, y) == 0) continue;  // outline in black
      ASSERT_EQ(s.At(x, y), s.canvas.Brush.Pattern[(y % 2) * 3 + x % 3] & 0x00FFFFFFu) << x << "," << y;
    }
  // Polygons and pies use the same tiling.
  Surface p(20, 20);
  p.canvas.Brush = s.canvas.Brush;
  p.canvas.Pen.Style = psClear;
  p.canvas.Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  EXPECT_EQ(p.CountTouched(), 400);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(p.At(x, y), s.canvas.Brush.Pattern[(y % 2) * 3 + x % 3] & 0x00FFFFFFu);
  // A pattern with too few pixels paints nothing.
  Surface bad(8, 8);
  bad.canvas.Brush.Style = bsPattern;
  bad.canvas.Brush.PatternWidth = 8;
  bad.canvas.Brush.PatternHeight = 8;
  bad.canvas.Brush.Pattern.assign(10, 0);
  bad.canvas.FillRect({0, 0, 8, 8});
  EXPECT_EQ(bad.CountTouched(), 0);
}

// ---------------------------------------------------------------------------------------------
// Regions and clipping

TEST(CanvasRegions, CombinationsContainmentAndBounds) {
  const TRegion a = TRegion::FromRect({0, 0, 10, 10});
  const TRegion b = TRegion::FromRect({5, 5, 15, 15});
  EXPECT_TRUE(a.Contains(9, 9));
  EXPECT_FALSE(a.Contains(10, 9));
  EXPECT_TRUE(a.Unite(b).Contains(14, 14));
  EXPECT_TRUE(a.Intersect(b).Contains(5, 5));
  EXPECT_FALSE(a.Intersect(b).Contains(4, 5));
  EXPECT_FALSE(a.Subtract(b).Contains(7, 7));
  EXPECT_TRUE(a.Subtract(b).Contains(2, 7));
  const TCanvasRect u = a.Unite(b).Bounds();
  ExpectBox(u, {0, 0, 15, 15});
  EXPECT_TRUE(TRegion().IsEmpty());
  EXPECT_TRUE(TRegion::FromRect({5, 5, 5, 9}).IsEmpty());
  EXPECT_TRUE(a.Subtract(a).IsEmpty());
  ExpectBox(TRegion().Bounds(), {0, 0, 0, 0});
  ExpectBox(a.Translated(3, -2).Bounds(), {3, -2, 13, 8});

  const TRegion e = TRegion::FromEllipse({0, 0, 20, 10});
  ExpectBox(e.Bounds(), {0, 0, 20, 10});
  EXPECT_TRUE(e.Contains(10, 5));
  EXPECT_FALSE(e.Contains(0, 0));
  EXPECT_FALSE(e.Contains(19, 9));
  const TRegion rr = TRegion::FromRoundRect({0, 0, 20, 20}, 8, 8);
  ExpectBox(rr.Bounds(), {0, 0, 20, 20});
  EXPECT_FALSE(rr.Contains(0, 0));
  EXPECT_TRUE(rr.Contains(0, 10));
  EXPECT_TRUE(rr.Contains(10, 0));
  const TRegion tri = TRegion::FromPolygon({{0, 0}, {20, 0}, {0, 20}});
  EXPECT_TRUE(tri.Contains(2, 2));
  EXPECT_FALSE(tri.Contains(15, 15));
  // Alternate and winding fills differ on a self-overlapping outline.
  const std::vector<TCanvasPoint> twice = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FALSE(TRegion::FromPolygon(twice, false).Contains(5, 5));
  EXPECT_TRUE(TRegion::FromPolygon(twice, true).Contains(5, 5));
}

TEST(CanvasRegions, ClipRegionLimitsEveryKindOfDrawing) {
  const TRegion clip = TRegion::FromEllipse({5, 5, 35, 25}).Subtract(TRegion::FromRect({15, 0, 20, 40}));
  auto check = [&](const char* what, auto draw, bool copiesAlpha = false) {
    Surface s(40, 30);
    s.canvas.SetClipRegion(clip);
    s.canvas.Brush.Color = 0x00FF00;
    draw(s.canvas);
    SCOPED_TRACE(what);
    EXPECT_GT(s.CountTouched(), 0);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (!clip.Contains(x, y)) {
          ASSERT_FALSE(s.Touched(x, y)) << x << "," << y;
        }
    if (!copiesAlpha) s.ExpectTouchedHaveAlphaZero();
  };
  check("fill", [](TCanvas& c) { c.FillRect({0, 0, 40, 30}); });
  check("rectangle", [](TCanvas& c) { c.Rectangle(0, 0, 40, 30); });
  check("ellipse", [](TCanvas& c) { c.Ellipse(0, 0, 40, 30); });
  check("line", [](TCanvas& c) {
    c.MoveTo(0, 15);
    c.LineTo(40, 15);
  });
  check("wide line", [](TCanvas& c) {
    c.Pen.Width = 7;
    c.MoveTo(0, 15);
    c.LineTo(40, 15);
  });
  check("polygon", [](TCanvas& c) { c.Polygon({{0, 0}, {40, 0}, {40, 30}}); });
  check("text", [](TCanvas& c) {
    c.TransparentText = false;
    c.Font.Size = 16;
    c.TextOut(0, 5, "WWWWWW");
  });
  check("region", [](TCanvas& c) { c.FillRegion(TRegion::FromRect({0, 0, 40, 30})); });
  check("pixels", [](TCanvas& c) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) c.SetPixel(x, y, 0xFF);
  });
  check(
      "copy",
      [](TCanvas& c) {
        std::vector<uint32_t> other(40 * 30, 0xFFABCDEFu);
        TCanvas src(other.data(), 40, 30);
        c.CopyRect({0, 0, 40, 30}, src, {0, 0, 40, 30});
      },
      true);
  // After ClearClip everything can be drawn again; an empty clip region draws nothing.
  Surface s(10, 10);
  s.canvas.SetClipRegion(TRegion());
  s.canvas.FillRect({0, 0, 10, 10});
  s.canvas.TextOut(0, 0, "X");
  EXPECT_EQ(s.CountTouched(), 0);
  s.canvas.ClearClip();
  s.canvas.FillRect({0, 0, 10, 10});
  EXPECT_EQ(s.CountTouched(), 100);
}

TEST(CanvasRegions, FillRegionUsesTheBrush) {
  Surface s(20, 20);
  s.canvas.Brush.Color = 0x0000FF;
  const TRegion r = TRegion::FromRect({2, 2, 6, 6}).Unite(TRegion::FromRect({10, 10, 12, 15}));
  s.canvas.FillRegion(r);
  EXPECT_EQ(s.CountTouched(), 16 + 10);
  EXPECT_EQ(s.At(11, 14), Px(0x0000FF));
  s.canvas.Brush.Style = bsClear;
  s.canvas.FillRegion(TRegion::FromRect({0, 0, 20, 20}));
  EXPECT_EQ(s.CountTouched(), 26);
}

// ---------------------------------------------------------------------------------------------
// Copies

// Pixels numbered by position, alpha included, so that every copied word is recognisable.
void Number(Surface& s) {
  for (size_t i = 0; i < s.px.size(); ++i) s.px[i] = 0x80000000u + static_cast<uint32_t>(i);
}

TEST(CanvasCopies, OverlappingCopiesWithinOneCanvas) {
  struct Case {
    TCanvasRect dst, src;
  } cases[] = {
      {{3, 2, 13, 12}, {0, 0, 10, 10}},  // down and right
      {{0, 0, 10, 10}, {3, 2, 13, 12}},  // up and left
      {{1, 0, 11, 10}, {0, 0, 10, 10}},  // one column right
      {{0, 1, 10, 11}, {0, 0, 10, 10}},  // one row down
      {{5, 5, 20, 20}, {0, 0, 15, 15}},  // clipped at the right and bottom
      {{-4, -3, 6, 7}, {0, 0, 10, 10}},  // clipped at the left and top
      {{0, 5, 16, 6}, {0, 0, 16, 1}},    // the top row alone
      {{2, 0, 12, 10}, {0, -9, 10, 1}},  // a source above the canvas: only its last row, row 0, lies in it
  };
  for (const Case& c : cases) {
    Surface s(16, 14);
    Number(s);
    const std::vector<uint32_t> before = s.px;
    s.canvas.CopyRect(c.dst, s.canvas, c.src);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 16; ++x) {
        const int sx = x - c.dst.Left + c.src.Left, sy = y - c.dst.Top + c.src.Top;
        const bool inDst = x >= c.dst.Left && x < c.dst.Right && y >= c.dst.Top && y < c.dst.Bottom;
        const bool inSrc = sx >= 0 && sx < 16 && sy >= 0 && sy < 14;
        const uint32_t want =
            inDst && inSrc ? before[static_cast<size_t>(sy * 16 + sx)] : before[static_cast<size_t>(y * 16 + x)];
        ASSERT_EQ(s.At(x, y), want) << x << "," << y << " dst " << c.dst.Left << "," << c.dst.Top;
      }
  }
}

TEST(CanvasCopies, SourceOutsideItsBufferLeavesDestinationAlone) {
  Surface src(4, 4);
  Number(src);
  Surface dst(8, 8);
  dst.canvas.CopyRect({0, 0, 8, 8}, src.canvas, {-2, -2, 6, 6});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(dst.At(x, y), inside ? src.At(x - 2, y - 2) : kFill) << x << "," << y;
    }
}

TEST(CanvasCopies, StretchNearestAndMirrored) {
  Surface src(4, 2);
  Number(src);
  Surface up(8, 4);
  up.canvas.StretchCopy({0, 0, 8, 4}, src.canvas, {0, 0, 4, 2});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(up.At(x, y), src.At(x / 2, y / 2));
  Surface down(2, 1);
  down.canvas.StretchCopy({0, 0, 2, 1}, src.canvas, {0, 0, 4, 2});
  EXPECT_EQ(down.At(0, 0), src.At(1, 1));
  EXPECT_EQ(down.At(1, 0), src.At(3, 1));
  // A destination with its left and right exchanged mirrors the picture.
  Surface mx(4, 2);
  mx.canvas.StretchCopy({4, 0, 0, 2}, src.canvas, {0, 0, 4, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mx.At(x, y), src.At(3 - x, y));
  Surface my(4, 2);
  my.canvas.StretchCopy({0, 2, 4, 0}, src.canvas, {0, 0, 4, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(my.At(x, y), src.At(x, 1 - y));
  // Mirroring in place flips the canvas.
  Surface self(5, 3);
  Number(self);
  const std::vector<uint32_t> before = self.px;
  self.canvas.StretchCopy({5, 0, 0, 3}, self.canvas, {0, 0, 5, 3});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(self.At(x, y), before[static_cast<size_t>(y * 5 + 4 - x)]);
}

TEST(CanvasCopies, RasterOperations) {
  const uint32_t s = 0xFF0F0F0Fu, d = 0x803C3C3Cu;
  struct Case {
    uint32_t rop, want;
  } cases[] = {
      {SRCCOPY, s},     {SRCPAINT, s | d},        {SRCAND, s & d},          {SRCINVERT, s ^ d},
      {NOTSRCCOPY, ~s}, {BLACKNESS, 0x00000000u}, {WHITENESS, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    Surface src(2, 2, s), dst(2, 2, d);
    dst.canvas.CopyRect({0, 0, 2, 2}, src.canvas, {0, 0, 2, 2}, c.rop);
    EXPECT_EQ(dst.At(1, 1), c.want) << std::hex << c.rop;
  }
}

// ---------------------------------------------------------------------------------------------
// Degenerate canvases and operations

TEST(CanvasDegenerate, ZeroSizeCanvasesAndFullyClippedOperationsDoNothing) {
  uint32_t guard[4] = {1, 2, 3, 4};
  for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, -3}}) {
    TCanvas c(guard, w, h);
    c.Rectangle(-5, -5, 5, 5);
    c.Ellipse(0, 0, 10, 10);
    c.FillRect({0, 0, 10, 10});
    c.FrameRect({0, 0, 10, 10});
    c.MoveTo(0, 0);
    c.LineTo(10, 10);
    c.Pen.Width = 4;
    c.LineTo(0, 0);
    c.Polygon({{0, 0}, {5, 0}, {5, 5}});
    c.Pie(0, 0, 10, 10, 10, 5, 5, 0);
    c.TextOut(0, 0, "text");
    TCanvasRect r{0, 0, 10, 10};
    c.TextRect(r, DT_LEFT, "text");
    c.SetPixel(0, 0, 0);
    c.FillRegion(TRegion::FromRect({0, 0, 10, 10}));
    c.CopyRect({0, 0, 2, 2}, c, {0, 0, 2, 2});
    EXPECT_GT(c.TextExtent("text").cx, 0);  // measuring needs no pixels
  }
  EXPECT_EQ(guard[0], 1u);
  EXPECT_EQ(guard[3], 4u);
  TCanvas none(nullptr, 10, 10);
  EXPECT_EQ(none.Width(), 0);
  none.FillRect({0, 0, 10, 10});

  // Shapes entirely outside the buffer, empty rectangles and copies from empty canvases.
  Surface s(10, 10);
  s.canvas.Rectangle(20, 20, 30, 30);
  s.canvas.Ellipse(-30, -30, -20, -20);
  s.canvas.FillRect({5, 5, 5, 9});
  s.canvas.Rectangle(3, 3, 3, 3);
  s.canvas.TextOut(50, 50, "far away");
  s.canvas.TextOut(-500, 3, "far away");
  TCanvas empty(nullptr, 0, 0);
  s.canvas.CopyRect({0, 0, 10, 10}, empty, {0, 0, 10, 10});
  s.canvas.StretchCopy({0, 0, 10, 10}, s.canvas, {0, 0, 0, 0});
  EXPECT_EQ(s.CountTouched(), 0);
}

}  // namespace
}  // namespace brm
