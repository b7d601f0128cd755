#include "shared/controls/ruler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace brm {
namespace {

std::vector<std::string> Texts(const TRulerMarks& marks) {
  std::vector<std::string> texts;
  for (const TRulerLabel& label : marks.Labels) texts.push_back(label.Text);
  return texts;
}

std::vector<int32_t> Positions(const TRulerMarks& marks) {
  std::vector<int32_t> positions;
  for (const TRulerLabel& label : marks.Labels) positions.push_back(label.Pos);
  return positions;
}

TRulerMarks Marks(TRulerUnit units, int32_t scale, int32_t dpi, int32_t startPos, int32_t length,
                  bool everyOther = false) {
  double factor = 1.0;
  return RulerMarks(units, scale, dpi, startPos, length, factor, everyOther);
}

TEST(Ruler, InchesAtNinetyDpi) {
  const TRulerMarks m = Marks(ruInch, 100, 90, 0, 200);
  EXPECT_DOUBLE_EQ(m.Spacing, 9.0);
  // Ticks every second step, the long ones on every unit.
  ASSERT_EQ(m.Ticks.size(), 12u);
  for (size_t k = 0; k < m.Ticks.size(); ++k) {
    EXPECT_EQ(m.Ticks[k].Pos, int32_t(18 * k));
    EXPECT_EQ(m.Ticks[k].Length, k % 5 == 0 ? 8 : 6) << k;
  }
  EXPECT_EQ(Texts(m), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Positions(m), (std::vector<int32_t>{90, 180}));
  EXPECT_EQ(m.HalfMarks, (std::vector<int32_t>{45, 135}));
}

TEST(Ruler, LabelsByUnitAndScale) {
  struct Case {
    TRulerUnit units;
    int32_t scale, dpi, startPos, length;
    double spacing;
    std::vector<std::string> texts;
    std::vector<int32_t> positions;
  };
  const Case cases[] = {
      // Millimetres of 3.543 pixels; positions truncated.
      {ruCenti, 100, 90, 0, 200, 9 / 2.54, {"1", "2", "3", "4", "5"}, {35, 70, 106, 141, 177}},
      {ruMilli, 100, 90, 0, 80, 9 / 2.54, {"10", "20"}, {35, 70}},
      // Zoomed in, a label step stands for half a tenth.
      {ruInch, 200, 90, 0, 300, 9, {"0.5", "1", "1.5"}, {90, 180, 270}},
      {ruInch, 350, 90, 0, 170, 90 * 3.5 / 10 / 4, {"0.25", "0.5"}, {78, 157}},
      {ruInch, 600, 90, 0, 120, 5.4, {"0.1", "0.2"}, {54, 108}},
      // Zoom-out step 5: half size.
      {ruInch, 5, 90, 0, 100, 4.5, {"1", "2"}, {45, 90}},
      {ruInch, 9, 90, 0, 20, 0.9, {"1", "2"}, {9, 18}},
      // From 10 up the scale is a percentage (these used to give no spacing at all).
      {ruInch, 10, 90, 0, 20, 0.9, {"1", "2"}, {9, 18}},
      {ruInch, 50, 90, 0, 100, 4.5, {"1", "2"}, {45, 90}},
      {ruInch, 75, 90, 0, 140, 6.75, {"1", "2"}, {67, 135}},
      // Pixels: labels every 50 of them, 5 a step.
      {ruPixel, 100, 90, 0, 120, 9 / 2.54, {"50", "100"}, {50, 100}},
      {ruPixel, 200, 90, 0, 210, 9 / 2.54, {"50", "100"}, {100, 200}},
      {ruPixel, 5, 90, 0, 110, 4.5 / 2.54, {"100", "200"}, {50, 100}},
      // Scrolled: the zero lies before the ruler; a label just before it is still written
      // (centred there, part of it shows).
      {ruInch, 100, 90, -100, 200, 9, {"1", "2", "3"}, {-10, 80, 170}},
  };
  for (const Case& c : cases) {
    const TRulerMarks m = Marks(c.units, c.scale, c.dpi, c.startPos, c.length);
    SCOPED_TRACE(testing::Message() << "units " << c.units << " scale " << c.scale << " start " << c.startPos);
    EXPECT_NEAR(m.Spacing, c.spacing, 1e-9);
    EXPECT_EQ(Texts(m), c.texts);
    EXPECT_EQ(Positions(m), c.positions);
  }
}

TEST(Ruler, FarScrolledRulerNumbersOnlyWhatShows) {
  const TRulerMarks m = Marks(ruInch, 100, 90, -1000003, 200);
  std::vector<std::string> texts;
  std::vector<int32_t> positions;
  for (const TRulerLabel& label : m.Labels) {
    EXPECT_GE(label.Pos, -300);  // steps long before the ruler are not walked
    if (label.Pos < 0) continue;
    texts.push_back(label.Text);
    positions.push_back(label.Pos);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"11112", "11113"}));
  EXPECT_EQ(positions, (std::vector<int32_t>{77, 167}));
  EXPECT_EQ(m.Ticks.back().Pos, 185);  // -1000003 + 18 x 55566, a short tick
  EXPECT_EQ(m.Ticks.back().Length, 6);
}

TEST(Ruler, PixelTicksEveryTwoPixels) {
  const TRulerMarks m = Marks(ruPixel, 100, 90, 3, 24);
  std::vector<int32_t> positions;
  for (const TRulerTick& t : m.Ticks) positions.push_back(t.Pos);
  EXPECT_EQ(positions, (std::vector<int32_t>{3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}));
  EXPECT_EQ(m.Ticks[5].Length, 8);
}

TEST(Ruler, NoSpacingDrawsNothing) {
  for (const int32_t dpi : {0, -90}) {
    const TRulerMarks m = Marks(ruCenti, 100, dpi, 0, 200);
    EXPECT_TRUE(m.Ticks.empty()) << dpi;
    EXPECT_TRUE(m.Labels.empty()) << dpi;
  }
}

TEST(Ruler, UnitFactorKeepsItsValueOutsideTheTable) {
  double factor = 1.0;
  RulerMarks(ruInch, 200, 90, 0, 100, factor, false);
  EXPECT_EQ(factor, 0.5);
  // 2000 % is not in the table: the half of the last scale stays.
  const TRulerMarks m = RulerMarks(ruInch, 2000, 90, 0, 1000, factor, false);
  EXPECT_EQ(factor, 0.5);
  EXPECT_DOUBLE_EQ(m.Spacing, 90);
  EXPECT_EQ(Texts(m), (std::vector<std::string>{"0.5"}));
  EXPECT_EQ(Positions(m), (std::vector<int32_t>{900}));
}

TEST(Ruler, UnitFactorAtEachEndOfItsScaleRanges) {
  struct Case {
    int32_t scale;
    double factor;  // 7 where the factor is left as it was
  };
  const Case cases[] = {{0, 7},      {1, 1},     {125, 1},   {126, 0.5}, {300, 0.5},  {301, 0.25},
                        {400, 0.25}, {401, 0.2}, {500, 0.2}, {501, 0.1}, {1000, 0.1}, {1001, 7}};
  for (const Case& c : cases) {
    double factor = 7;
    const TRulerMarks m = RulerMarks(ruInch, c.scale, 90, 0, 100, factor, false);
    EXPECT_EQ(factor, c.factor) << c.scale;
    // The spacing follows the factor: DPI x scale / 1000 x factor (above the zoom-out steps).
    if (c.scale >= 10) {
      EXPECT_NEAR(m.Spacing, 90.0 * c.scale / 1000 * c.factor, 1e-9) << c.scale;
    }
  }
}

TEST(Ruler, TwentyDpiCentimetresNumberEveryOtherUnit) {
  const TRulerMarks m = Marks(ruCenti, 100, 20, 0, 60, true);
  EXPECT_EQ(Texts(m), (std::vector<std::string>{"1", "3", "5", "7"}));
  EXPECT_TRUE(m.HalfMarks.empty());
  // Scrolled far: the units skipped before the ruler keep the alternation.
  const TRulerMarks whole = Marks(ruCenti, 100, 20, 0, 3060, true);
  const TRulerMarks scrolled = Marks(ruCenti, 100, 20, -3000, 60, true);
  std::vector<std::string> visible, shown;
  for (const TRulerLabel& label : whole.Labels)
    if (label.Pos >= 3000) visible.push_back(label.Text);
  for (const TRulerLabel& label : scrolled.Labels)
    if (label.Pos >= 0) shown.push_back(label.Text);
  EXPECT_EQ(shown, visible);
  EXPECT_FALSE(visible.empty());
}

TEST(Ruler, LabelTexts) {
  EXPECT_EQ(RulerLabelText(1), "1");
  EXPECT_EQ(RulerLabelText(1.5), "1.5");
  EXPECT_EQ(RulerLabelText(0.25), "0.25");
  EXPECT_EQ(RulerLabelText(30 * 0.1 / 10), "0.3");
  EXPECT_EQ(RulerLabelText(50), "50");
}

TEST(Ruler, PropertiesAndDirection) {
  TRsRuler ruler;
  EXPECT_EQ(ruler.width(), 200);
  EXPECT_EQ(ruler.height(), 33);
  EXPECT_EQ(ruler.Units(), ruCenti);
  EXPECT_EQ(ruler.DPI(), 90);
  EXPECT_EQ(ruler.Color(), TCanvasColor(0x8000000F));
  for (const int32_t bad : {0, -5}) {
    ruler.SetScale(bad);
    EXPECT_EQ(ruler.Scale(), 100);
  }
  ruler.SetScale(1);
  EXPECT_EQ(ruler.Scale(), 1);
  struct Step {
    TRulerDir to;
    int32_t w, h;
  };
  for (const Step& s : {Step{rdLeft, 33, 200}, Step{rdRight, 33, 200}, Step{rdBottom, 200, 33}, Step{rdTop, 200, 33},
                        Step{rdTop, 200, 33}}) {
    ruler.SetDirection(s.to);
    EXPECT_EQ(ruler.width(), s.w) << s.to;
    EXPECT_EQ(ruler.height(), s.h) << s.to;
  }
}

bool IsBlack(const QImage& p, int x, int y) { return (p.pixel(x, y) & 0xFFFFFF) == 0; }

TEST(Ruler, PaintsTicksHalfMarksAndLabels) {
  TRsRuler ruler;
  ruler.SetUnits(ruInch);
  ruler.SetColor(0x30A0E0);  // a strip colour unlike any line
  ruler.SetStartPos(4);
  ruler.Paint();
  const QImage& p = ruler.Picture();
  ASSERT_EQ(p.size(), QSize(200, 33));
  const int h = 33;
  // Long tick at 4 + 90, short tick at 4 + 18, nothing between.
  for (int y = h - 7; y < h; ++y) EXPECT_TRUE(IsBlack(p, 94, y)) << y;
  for (int y = h - 5; y < h; ++y) EXPECT_TRUE(IsBlack(p, 22, y)) << y;
  EXPECT_FALSE(IsBlack(p, 22, h - 7));
  EXPECT_FALSE(IsBlack(p, 13, h - 3));
  // Half mark at 4 + 45, 12 to 16 pixels in from the edge, on the strip.
  for (int y = h - 15; y <= h - 12; ++y) EXPECT_TRUE(IsBlack(p, 49, y)) << y;
  EXPECT_EQ(p.pixel(48, h - 13) & 0xFFFFFF, 0xE0A030u);
  // The label "1" is written on the strip around its position; beside it the strip is bare.
  int labelInk = 0, emptyInk = 0;
  for (int y = 3; y < h - 8; ++y) {
    for (int x = 86; x < 102; ++x) labelInk += IsBlack(p, x, y) ? 1 : 0;
    for (int x = 60; x < 76; ++x) emptyInk += IsBlack(p, x, y) ? 1 : 0;
  }
  EXPECT_GT(labelInk, emptyInk + 5);
  // The widget shows the picture, drawn again after a change.
  ruler.SetStartPos(5);
  const QImage shown = ruler.grab().toImage();
  EXPECT_TRUE(IsBlack(shown, 95, h - 7));
  EXPECT_FALSE(IsBlack(shown, 94, h - 7));
}

TEST(Ruler, RaisedEdgeUnlessFlat) {
  TRsRuler ruler;
  TRsRulerCorner corner;
  for (TPictureDrawnControl* control :
       {static_cast<TPictureDrawnControl*>(&ruler), static_cast<TPictureDrawnControl*>(&corner)}) {
    control->Paint();
    const QImage raised = control->Picture().copy();
    const int w = raised.width(), h = raised.height();
    // Light outside and white inside at the top left, dark shadow and shadow at the bottom right.
    EXPECT_EQ(raised.pixel(0, 0) & 0xFFFFFF, 0xE3E3E3u);
    EXPECT_EQ(raised.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(raised.pixel(w - 1, 2) & 0xFFFFFF, 0x696969u);
    EXPECT_EQ(raised.pixel(2, h - 1) & 0xFFFFFF, 0x696969u);
    EXPECT_EQ(raised.pixel(w - 2, 2) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(raised.pixel(2, h - 2) & 0xFFFFFF, 0xA0A0A0u);
    control->SetFlat(true);
    control->Paint();
    EXPECT_EQ(control->Picture().pixel(0, 0) & 0xFFFFFF, 0xF0F0F0u);  // the button face
    EXPECT_EQ(control->Picture().pixel(w - 1, 2) & 0xFFFFFF, 0xF0F0F0u);
  }
}

// Pixels that differ between two pictures, as (x, y) pairs.
std::vector<std::pair<int, int>> Changed(const QImage& a, const QImage& b) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) out.push_back({x, y});
  return out;
}

// Paints the ruler, then moves its hair line to `pos`: the picture before, and the pixels changed.
struct THairLineDrawn {
  QImage clean;
  std::vector<std::pair<int, int>> drawn;
};
THairLineDrawn DrawHairLine(TRsRuler& ruler, int pos) {
  ruler.Paint();
  THairLineDrawn out{ruler.Picture().copy(), {}};
  ruler.SetHairLinePos(pos);
  out.drawn = Changed(out.clean, ruler.Picture());
  return out;
}

TEST(Ruler, HairLineDrawsItselfAway) {
  for (const TRulerDir dir : {rdTop, rdBottom, rdLeft, rdRight}) {
    for (const THairLineStyle style : {hlsLine, hlsRect}) {
      SCOPED_TRACE(testing::Message() << "direction " << dir << " style " << style);
      TRsRuler ruler;
      ruler.SetDirection(dir);
      ruler.SetHairLine(true);
      ruler.SetHairLineStyle(style);
      const auto [clean, first] = DrawHairLine(ruler, 50);
      EXPECT_FALSE(first.empty());
      const QImage at50 = ruler.Picture().copy();
      ruler.SetHairLinePos(50);  // unchanged: nothing drawn
      EXPECT_TRUE(Changed(at50, ruler.Picture()).empty());
      ruler.SetHairLinePos(-1);  // removed
      EXPECT_TRUE(Changed(clean, ruler.Picture()).empty());
      EXPECT_EQ(ruler.HairLinePos(), -1);
    }
  }
}

TEST(Ruler, HairLinePixelsAndRepaint) {
  TRsRuler ruler;
  ruler.SetHairLine(true);
  const auto [clean, drawn] = DrawHairLine(ruler, 60);
  const int h = 33;
  // A grey line in not-xor mode on one column, from the label row to the strip's bottom edge.
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) {
    EXPECT_EQ(x, 60);
    EXPECT_LT(y, h - 8);
    const uint32_t before = clean.pixel(x, y) & 0xFFFFFF;
    EXPECT_EQ(ruler.Picture().pixel(x, y) & 0xFFFFFF, ~(0x808080u ^ before) & 0xFFFFFF);
  }
  EXPECT_EQ(drawn.back().second, h - 9);
  ruler.SetHairLinePos(70);
  for (const auto& [x, y] : Changed(clean, ruler.Picture())) EXPECT_EQ(x, 70);
  // A repaint forgets the line: the next position is drawn without erasing one.
  ruler.Paint();
  EXPECT_EQ(ruler.HairLinePos(), -1);
  ruler.SetHairLinePos(70);
  EXPECT_EQ(Changed(clean, ruler.Picture()).size(), drawn.size());
  // Without HairLine the position is kept but nothing is drawn.
  ruler.SetHairLine(false);
  ruler.Paint();
  const QImage plain = ruler.Picture().copy();
  ruler.SetHairLinePos(80);
  EXPECT_EQ(ruler.HairLinePos(), 80);
  EXPECT_TRUE(Changed(plain, ruler.Picture()).empty());
}

// The rectangle style inverts one rectangle from the ruler's start up to the position, across
// the band between the strip's label row and its outer edge line. H, the height of "0", is read
// from where the top ruler's line style begins (height - H - 7).
TEST(Ruler, HairLineRectanglesInvertTheirBand) {
  int H = 0;
  {
    TRsRuler ruler;
    ruler.SetHairLine(true);
    const auto drawn = DrawHairLine(ruler, 60).drawn;
    ASSERT_FALSE(drawn.empty());
    H = 33 - 7 - drawn.front().second;
    ASSERT_GT(H, 0);
  }
  const int pos = 50;
  struct Case {
    TRulerDir dir;
    QRect band;  // left, top, right and bottom, the right and bottom excluded
  };
  const Case cases[] = {
      {rdTop, QRect(QPoint(1, 33 - H - 7), QPoint(pos - 1, 33 - 8 - 1))},
      {rdBottom, QRect(QPoint(1, 8), QPoint(pos - 1, H + 7 - 1))},
      {rdLeft, QRect(QPoint(33 - H - 6, 1), QPoint(33 - 8 - 1, pos - 1))},
      {rdRight, QRect(QPoint(8, 1), QPoint(H + 6 - 1, pos - 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.dir);
    TRsRuler ruler;
    ruler.SetDirection(c.dir);
    ruler.SetHairLine(true);
    ruler.SetHairLineStyle(hlsRect);
    const auto [clean, drawn] = DrawHairLine(ruler, pos);
    EXPECT_EQ(int(drawn.size()), c.band.width() * c.band.height());
    for (const auto& [x, y] : drawn) {
      EXPECT_TRUE(c.band.contains(x, y)) << x << "," << y;
      EXPECT_EQ(ruler.Picture().pixel(x, y) & 0xFFFFFF, (clean.pixel(x, y) ^ 0xFFFFFF) & 0xFFFFFF) << x << "," << y;
    }
  }
}

TEST(RulerCorner, UnitTextsAndPaint) {
  TRsRulerCorner corner;
  EXPECT_EQ(corner.width(), 24);
  EXPECT_EQ(corner.height(), 24);
  EXPECT_EQ(corner.UnitText(), "cm");
  struct Case {
    TRulerUnit units;
    const char* text;
  };
  for (const Case& c :
       {Case{ruMilli, "mm"}, Case{ruInch, "in"}, Case{ruPixel, "px"}, Case{ruNone, ""}, Case{ruCenti, "cm"}}) {
    corner.SetUnits(c.units);
    EXPECT_EQ(corner.UnitText(), c.text);
  }
  corner.SetUnits(ruNone);
  corner.SetColor(0x30A0E0);
  corner.Paint();
  const QImage& p = corner.Picture();
  const int w = 24, h = 24;
  // The filled L of the corner, the silver and black L lines.
  int a = 0;
  for (int y = h - 1; y >= 0; --y)
    if (IsBlack(p, w - 3, y)) {
      a = h - y;
      break;
    }
  ASSERT_GT(a, 8);
  EXPECT_EQ(p.pixel(w - a + 2, h - a + 2) & 0xFFFFFF, 0xE0A030u);
  EXPECT_EQ(p.pixel(w - 8, h - 3) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_EQ(p.pixel(w - 4, h - 8) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_TRUE(IsBlack(p, w - a, h - 3));
}

TEST(Ruler, TheStripSpansTheLengthLessTwoPixelsAtEachEnd) {
  // The strip runs from 2 to the length - 2 along the ruler, whatever side it is on; the raised
  // edge's white line lies just before it and its grey shadow line just after it. `across` is a
  // line of the strip clear of its edges, its ticks, its half marks and its labels.
  struct TCase {
    TRulerDir dir;
    int across;
  } cases[] = {{rdTop, 33 - 10}, {rdBottom, 10}, {rdLeft, 33 - 10}, {rdRight, 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.dir);
    TRsRuler ruler;
    ruler.SetDirection(c.dir);
    ruler.SetUnits(ruInch);
    ruler.SetColor(0x30A0E0);
    ruler.SetStartPos(5);
    ruler.Paint();
    const QImage& p = ruler.Picture();
    const bool across = c.dir == rdTop || c.dir == rdBottom;
    const int length = across ? p.width() : p.height();
    ASSERT_EQ(length, 200);
    const auto at = [&](int along) {
      return (across ? p.pixel(along, c.across) : p.pixel(c.across, along)) & 0xFFFFFF;
    };
    for (const int along : {2, 3, length / 2 - 10, length - 4, length - 3}) EXPECT_EQ(at(along), 0xE0A030u) << along;
    EXPECT_EQ(at(1), 0xFFFFFFu);
    EXPECT_EQ(at(length - 2), 0xA0A0A0u);
  }
}

// The length of the 24 x 24 corner's legs, the height of "0" plus 6, read off the left-top
// corner's black L; the corner is painted without units in a light blue.
int CornerLegLength(TRsRulerCorner& corner) {
  corner.SetUnits(ruNone);
  corner.SetColor(0x30A0E0);
  corner.Paint();
  const int w = corner.Picture().width(), h = corner.Picture().height();
  for (int y = h - 1; y >= 0; --y)
    if (IsBlack(corner.Picture(), w - 3, y)) return h - y;
  return 0;
}

// The corner's filled L for the other three positions: two bars each, reaching 2 and 8 pixels
// from the corner's outer edges, a being the length of the corner's legs.
TEST(RulerCorner, TheFilledLOfEveryPositionReachesItsEdges) {
  TRsRulerCorner corner;
  const int w = 24, h = 24;
  const int a = CornerLegLength(corner);
  ASSERT_GT(a, 9);
  struct Case {
    TCornerPos position;
    std::vector<QPoint> filled, clear;
  } cases[] = {
      {cpRightTop, {{2, h - a}, {a - 1, h - 9}, {8, h - 3}, {a - 1, h - 3}}, {{7, h - 3}, {a, h - 5}}},
      {cpLeftBottom, {{w - a, 8}, {w - 3, a - 1}, {w - a, 2}, {w - 9, 2}}, {{w - 8, 3}, {w - a - 1, 10}}},
      {cpRightBottom, {{2, 8}, {a - 1, a - 1}, {8, 2}, {a - 1, 2}}, {{7, 3}, {a, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    corner.SetPosition(c.position);
    corner.Paint();
    const QImage& p = corner.Picture();
    for (const QPoint& at : c.filled) EXPECT_EQ(p.pixel(at) & 0xFFFFFF, 0xE0A030u) << at.x() << "," << at.y();
    for (const QPoint& at : c.clear) EXPECT_NE(p.pixel(at) & 0xFFFFFF, 0xE0A030u) << at.x() << "," << at.y();
  }
}

// The unit text of each corner position is written where its position puts it, a being the
// height of "0" plus 6 and c := (height of "0" + 4 - text width) div 2: left-top at
// (width + c - a + 1, height - a), right-top at ((a - text width) div 2 + 2, height - a),
// left-bottom at (width + c - a + 1, 8), right-bottom at ((a - text width) div 2 + 2, 8). Taken
// against the right-bottom corner's, the text of the others is the same picture moved by
// width - a - 2 across and by height - a - 8 down.
TEST(RulerCorner, TheUnitTextOfEveryPositionSitsWhereItsPositionPutsIt) {
  TRsRulerCorner corner;
  const int w = 24, h = 24;
  const int a = CornerLegLength(corner);
  ASSERT_GT(a, 9);
  // The right-bottom corner's text cell below its top line, clear of the edge; moved by each
  // position's shift it stays clear of the left-top corner's black L.
  const QRect cell(QPoint(3, 9), QPoint(a, a + 1));
  struct Place {
    TCornerPos position;
    QPoint shift;
  } places[] = {{cpRightBottom, {0, 0}},
                {cpRightTop, {0, h - a - 8}},
                {cpLeftBottom, {w - a - 2, 0}},
                {cpLeftTop, {w - a - 2, h - a - 8}}};
  for (const TRulerUnit units : {ruInch, ruCenti, ruPixel}) {
    corner.SetUnits(units);
    SCOPED_TRACE(corner.UnitText());
    std::set<std::pair<int, int>> first;
    for (const Place& place : places) {
      SCOPED_TRACE(place.position);
      corner.SetPosition(place.position);
      corner.Paint();
      const QImage& p = corner.Picture();
      const QRect area = cell.translated(place.shift);
      std::set<std::pair<int, int>> text;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          if (IsBlack(p, x, y)) text.insert({x - place.shift.x(), y - place.shift.y()});
      ASSERT_FALSE(text.empty());
      if (place.position == cpRightBottom)
        first = text;
      else
        EXPECT_EQ(text, first);
    }
  }
}

}  // namespace
}  // namespace brm
