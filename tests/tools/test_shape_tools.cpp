#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/painting_fixture.h"
#include "tools/shape_drawing.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;
using testing_tools::Pixels;

// The box of the pixels that differ between two pictures of one size, and how many differ.
struct TChange {
  TRect Box{32000, 32000, -1, -1};
  int32_t Count = 0;
};

TChange ChangeOf(const std::vector<TColor32>& before, const TBitmap32& after) {
  TChange c;
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x)
      if (before[size_t(y) * size_t(after.Width()) + size_t(x)] != after.GetPixel(x, y)) {
        ++c.Count;
        c.Box = {std::min(c.Box.Left, x), std::min(c.Box.Top, y), std::max(c.Box.Right, x), std::max(c.Box.Bottom, y)};
      }
  return c;
}

// A square brush of n x n that paints its whole square.
void SolidTip(PaintDoc& d, int32_t n) {
  d.SetTip(n);
  for (TBitmap32* b : {d.Ctx().Brush, d.Ctx().Stamp}) b->Clear(0xFFFFFFFFu);
}

void Drag(PaintDoc& d, TPoint from, TPoint to, Qt::KeyboardModifiers upMods = Qt::NoModifier) {
  d.Down(from.X, from.Y);
  d.Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
  d.Move(to.X, to.Y);
  d.Up(to.X, to.Y, Qt::LeftButton, upMods);
}

TEST(ShapeTools, EveryVariantDrawsInsideItsBoxOnTheLayer) {
  struct Case {
    int32_t tool, tag;
  };
  const Case cases[] = {{tiCircle, 0},    {tiCircle, 1},    {tiCircle, 2},    {tiCircle, 3},    {tiCircle, 4},
                        {tiRectangle, 0}, {tiRectangle, 1}, {tiRectangle, 2}, {tiRectangle, 3}, {tiRectangle, 4},
                        {tiRectangle, 5}, {tiLine, 0},      {tiLine, 1},      {tiLine, 4}};
  for (const Case& c : cases) {
    for (const bool hollow : {false, true}) {
      PaintDoc d(60, 50);
      SolidTip(d, 3);
      d.painting.O.ObjectHollow = hollow;
      d.Tool(c.tool, c.tag);
      const std::vector<TColor32> before = Pixels(d.Layer());
      Drag(d, {10, 8}, {40, 30});
      const TChange ch = ChangeOf(before, d.Layer());
      EXPECT_GT(ch.Count, 20) << c.tool << "/" << c.tag << (hollow ? " hollow" : "");
      // A brush of 3 reaches one pixel past the corners; arrow heads and the outline's mitred star
      // points spread wider.
      const int32_t slack = c.tool == tiLine && c.tag == 1 ? 8 : c.tool == tiCircle && c.tag == 2 ? 4 : 2;
      EXPECT_GE(ch.Box.Left, 10 - slack) << c.tool << "/" << c.tag;
      EXPECT_GE(ch.Box.Top, 8 - slack) << c.tool << "/" << c.tag;
      EXPECT_LE(ch.Box.Right, 40 + slack) << c.tool << "/" << c.tag;
      EXPECT_LE(ch.Box.Bottom, 30 + slack) << c.tool << "/" << c.tag;
      // The layer gives the borrowed paint context back.
      EXPECT_EQ(d.Layer().PaintContext, nullptr) << c.tool << "/" << c.tag;
      EXPECT_EQ(d.form->RubberBand, nullptr);
    }
  }
}

TEST(ShapeTools, ShapesGoIntoTheLayerOrTheMaskByTab) {
  for (const int32_t tab : {tabImage, tabMask, tabComposite}) {
    PaintDoc d;
    if (tab != tabImage) d.form->SetTabIndex(tab);
    d.Tool(tiCircle, 0);
    const std::vector<TColor32> layer = Pixels(d.Layer());
    const std::vector<TColor32> mask = d.form->MaskBitmap ? Pixels(*d.form->MaskBitmap) : std::vector<TColor32>{};
    Drag(d, {5, 5}, {30, 25});
    EXPECT_EQ(Pixels(d.Layer()) != layer, tab != tabMask) << tab;
    if (tab == tabMask) {
      EXPECT_NE(Pixels(*d.form->MaskBitmap), mask);
    }
  }
}

// On the mask a shape fills from a pattern bitmap of the mask's own, a copy of the edit view's.
TEST(ShapeTools, MaskTakesItsOwnCopyOfTheViewsPattern) {
  PaintDoc d;
  d.form->SetTabIndex(tabMask);
  TBitmap32& view = d.Draw();
  auto pattern = std::make_unique<TBitmap32>();
  pattern->SetSize(4, 4);
  pattern->Clear(0xFF808080u);
  pattern->GradientStyle = 6;
  pattern->GradientAngle = 30;
  pattern->GradientCenter = {20, 70};
  view.PatternBitmap = std::move(pattern);
  view.UseGradient = true;
  view.UsePattern = false;
  d.Tool(tiRectangle, 0);
  Drag(d, {5, 5}, {30, 25});
  const TBitmap32& mask = *d.form->MaskBitmap;
  ASSERT_TRUE(mask.PatternBitmap);
  EXPECT_NE(mask.PatternBitmap.get(), view.PatternBitmap.get());
  EXPECT_EQ(Pixels(*mask.PatternBitmap), Pixels(*view.PatternBitmap));
  EXPECT_EQ(mask.PatternBitmap->GradientStyle, 6);
  EXPECT_EQ(mask.PatternBitmap->GradientAngle, 30);
  EXPECT_EQ(mask.PatternBitmap->GradientCenter, (TPoint{20, 70}));
  EXPECT_TRUE(mask.UseGradient);
  EXPECT_FALSE(mask.UsePattern);
}

// "3D Shapes": styles above 8 are bevel frames, the others 3D buttons, and with no opacity the
// picture itself is bevelled (lighter at the top left, darker at the bottom right).
TEST(ShapeTools, ThreeDShapesByStyleAndOpacity) {
  struct Case {
    int32_t style, alpha;
    bool bevelsPicture;
  };
  for (const Case& c : {Case{9, 255, false}, Case{3, 255, false}, Case{3, 0, true}}) {
    PaintDoc d;
    d.painting.O.Style3DIndex = c.style;
    d.Tool(tiRectangle, 2);
    d.Ctx().Alpha = c.alpha;
    const std::vector<TColor32> before = Pixels(d.Layer());
    Drag(d, {5, 5}, {30, 25});
    EXPECT_EQ(d.Layer().ShapeKind, c.style);
    const TColor32 topLeft = d.Layer().GetPixel(6, 15), was = before[15 * 40 + 6];
    EXPECT_NE(topLeft, was) << c.style << " " << c.alpha;
    if (c.bevelsPicture) {
      EXPECT_GT(topLeft & 0xFF, was & 0xFF) << "lighter";
      EXPECT_LT(d.Layer().GetPixel(29, 15) & 0xFF, before[15 * 40 + 29] & 0xFF) << "darker";
      EXPECT_EQ(d.Layer().GetPixel(17, 15), before[15 * 40 + 17]) << "the middle is kept";
    }
  }
}

TEST(ShapeTools, CircleFillsAnEllipseOfItsBox) {
  PaintDoc d(80, 60);
  d.SetTip(1);
  d.Tool(tiCircle, 0);
  const std::vector<TColor32> before = Pixels(d.Layer());
  Drag(d, {10, 10}, {70, 50});
  const TChange ch = ChangeOf(before, d.Layer());
  const double area = M_PI * 30 * 20;
  EXPECT_NEAR(ch.Count, area, area * 0.08);
  EXPECT_NEAR(ch.Box.Left, 10, 1);
  EXPECT_NEAR(ch.Box.Top, 10, 1);
  EXPECT_NEAR(ch.Box.Right, 70, 1);
  EXPECT_NEAR(ch.Box.Bottom, 50, 1);
  // Filled with the other button's colour, the corners of the box left alone.
  EXPECT_EQ(d.Layer().GetPixel(40, 30) & 0xFFFFFFu, Color32(d.form->RightColor) & 0xFFFFFFu);
  EXPECT_EQ(d.Layer().GetPixel(11, 11), before[11 * 80 + 11]);
}

// The rectangle's own option panels by variant: the corner rounding for the rounded rectangle, the
// "3D Style:" list for the 3D-style rectangle only, and "Fade Style" for the faded 3D rectangle
// only (the circle tool's faded 3D ellipse shows it too).
TEST(ShapeTools, RectanglePanelsFollowTheVariant) {
  for (int32_t variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    PaintDoc d;
    d.Tool(tiRectangle, variant);
    d.form->UpdateToolState();
    const TOptionBar& bar = d.host.OptionBar();
    EXPECT_EQ(bar.Visible(osPanel3dstyle), variant == 2);
    EXPECT_EQ(bar.Visible(osRRPanel), variant == 1);
    EXPECT_EQ(bar.Visible(osRectPanel), variant == 3);
    d.Tool(tiCircle, variant);
    d.form->UpdateToolState();
    EXPECT_EQ(bar.Visible(osRectPanel), variant == 3) << "circle";
  }
}

// The border polygon's first corner: on an image layer at the view's polygon angle (right middle
// of the box at 0, bottom middle at 90, the angle a new view starts with), bottom middle on the
// mask whatever the angle.
TEST(ShapeTools, BorderPolygonStartsByTabAndPolygonAngle) {
  struct Case {
    int32_t Tab;
    int32_t Angle;  // -1: as the view was made
    bool RightMiddle;
  } const cases[] = {{tabImage, 0, true}, {tabImage, 90, false}, {tabImage, -1, false}, {tabMask, 0, false}};
  for (const Case& c : cases) {
    PaintDoc d;
    if (c.Tab == tabMask) d.form->SetTabIndex(tabMask);
    if (c.Angle >= 0) d.form->DrawBitmap()->PolygonRotation = c.Angle;
    d.host.S.Polycount = 6;
    d.painting.O.ObjectHollow = true;
    d.Tool(tiCircle, 4);
    TBitmap32& target = c.Tab == tabMask ? *d.form->MaskBitmap : d.Layer();
    const std::vector<TColor32> before = Pixels(target);
    Drag(d, {4, 4}, {24, 24});
    auto painted = [&](int32_t x, int32_t y) { return target.GetPixel(x, y) != before[size_t(y * 40 + x)]; };
    const TPoint rightMiddle{24, 14}, bottomMiddle{14, 24};
    EXPECT_EQ(painted(rightMiddle.X, rightMiddle.Y), c.RightMiddle) << c.Tab << " " << c.Angle;
    EXPECT_EQ(painted(bottomMiddle.X, bottomMiddle.Y), !c.RightMiddle) << c.Tab << " " << c.Angle;
    if (c.RightMiddle) {
      EXPECT_EQ(d.Layer().GetPixel(24, 14), Color32(d.form->LeftColor));
    }
  }
}

// Each side of the border polygon is stroked once: with see-through paint on a plain picture the
// sides of a square are point images of each other through its centre, the first side included.
TEST(ShapeTools, BorderPolygonStrokesEachSideOnce) {
  PaintDoc d(30, 30);
  SolidTip(d, 3);
  d.Layer().Clear(0xFFFFFFFFu);
  d.host.S.Intensity = 96;
  d.Ctx().Alpha = 96;
  d.host.S.Polycount = 4;
  d.form->DrawBitmap()->PolygonRotation = 0;
  d.painting.O.ObjectHollow = true;
  d.Tool(tiCircle, 4);
  Drag(d, {4, 4}, {24, 24});
  // Corners (24, 14), (14, 24), (4, 14), (14, 4); points along each side away from the corners.
  const TPoint corners[4] = {{24, 14}, {14, 24}, {4, 14}, {14, 4}};
  for (int32_t side = 0; side < 2; ++side)
    for (const int32_t step : {3, 5, 7}) {
      const TPoint a = corners[side], b = corners[side + 1];
      const TPoint p{a.X + (b.X - a.X) * step / 10, a.Y + (b.Y - a.Y) * step / 10};
      const TColor32 here = d.Layer().GetPixel(p.X, p.Y), there = d.Layer().GetPixel(28 - p.X, 28 - p.Y);
      EXPECT_NE(here, 0xFFFFFFFFu) << side << " " << step;
      EXPECT_NE(here, Color32(d.form->LeftColor)) << "the paint lets the picture show";
      EXPECT_EQ(here, there) << side << " " << step;
    }
}

TEST(ShapeTools, BorderPolygonSidesStayWithinTheKeysRange) {
  for (const int32_t stored : {0, -5, 1, 2}) EXPECT_EQ(BorderPolygonSides(stored), 3) << stored;
  EXPECT_EQ(BorderPolygonSides(40), 40);
  EXPECT_EQ(BorderPolygonSides(1000), 40);
  // A stored 0 draws the triangle that 3 draws.
  auto draw = [](int32_t polycount) {
    PaintDoc d;
    d.host.S.Polycount = polycount;
    d.painting.O.ObjectHollow = true;
    d.Tool(tiCircle, 4);
    Drag(d, {4, 4}, {34, 24});
    return Pixels(d.Layer());
  };
  const std::vector<TColor32> triangle = draw(3);
  EXPECT_EQ(draw(0), triangle);
  EXPECT_NE(draw(4), triangle);
}

TEST(ShapeTools, PolygonCornersFollowTheAngle) {
  const std::vector<TPoint> p = PolygonOutlinePoints({4, 4}, {24, 24}, 4, 0);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0], (TPoint{24, 14}));
  EXPECT_EQ(p[1], (TPoint{14, 24}));
  EXPECT_EQ(p[2], (TPoint{4, 14}));
  EXPECT_EQ(p[3], (TPoint{14, 4}));
  EXPECT_EQ(p[4], p[0]);
  EXPECT_EQ(p[5], p[1]);
  // Half sizes truncate toward zero, also for a box dragged up and left.
  const std::vector<TPoint> q = PolygonOutlinePoints({24, 24}, {3, 3}, 4, 90);
  EXPECT_EQ(q[0], (TPoint{24 - 10, 24 - 10 - 10}));
}

TEST(ShapeTools, LineEndingPastTheEdgeDrawsNothing) {
  struct Case {
    TPoint to;
    bool draws;
  };
  // The picture is 40 x 30.
  for (const Case& c : {Case{{45, 10}, false}, Case{{40, 10}, false}, Case{{20, 35}, false}, Case{{20, 30}, false},
                        Case{{39, 29}, true}, Case{{20, 10}, true}}) {
    for (const int32_t width : {1, 3}) {
      PaintDoc d;
      SolidTip(d, width);
      d.Tool(tiLine, 0);
      const std::vector<TColor32> before = Pixels(d.Layer());
      Drag(d, {5, 5}, c.to);
      EXPECT_EQ(ChangeOf(before, d.Layer()).Count > 0, c.draws) << c.to.X << "," << c.to.Y << " width " << width;
    }
  }
}

TEST(ShapeTools, LineWidthZeroReachesOnePixelFurther) {
  auto box = [](int32_t tool, int32_t tag, int32_t width) {
    PaintDoc d;
    d.host.S.LineWidth = width;
    d.painting.O.ObjectHollow = true;
    d.Tool(tool, tag);
    const std::vector<TColor32> before = Pixels(d.Layer());
    Drag(d, {5, 5}, {20, 15});
    return ChangeOf(before, d.Layer()).Box;
  };
  const TRect one = box(tiRectangle, 4, 1), zero = box(tiRectangle, 4, 0);
  EXPECT_EQ(one, (TRect{5, 5, 20, 15}));
  EXPECT_EQ(zero, (TRect{5, 5, 21, 16}));
  const TRect lineOne = box(tiLine, 0, 1), lineZero = box(tiLine, 0, 0);
  EXPECT_EQ(lineZero.Right, lineOne.Right + 1);
  EXPECT_EQ(lineZero.Bottom, lineOne.Bottom + 1);
}

TEST(ShapeTools, AutoArrowEndsFollowTheDragDirection) {
  struct Case {
    int32_t tab;
    TPoint from, to;
    int32_t ends;
  };
  const Case cases[] = {{tabImage, {30, 10}, {5, 12}, 0},    {tabImage, {5, 10}, {30, 12}, 1},
                        {tabImage, {10, 25}, {10, 5}, 0},    {tabImage, {10, 5}, {10, 25}, 1},
                        {tabMask, {5, 10}, {30, 12}, 0},     {tabMask, {30, 10}, {5, 12}, 0},
                        {tabComposite, {5, 10}, {30, 12}, 1}};
  for (const Case& c : cases) {
    PaintDoc d;
    if (c.tab != tabImage) d.form->SetTabIndex(c.tab);
    d.painting.O.ArrowEndsIndex = 3;  // "Auto"
    d.Tool(tiLine, 1);
    Drag(d, c.from, c.to);
    EXPECT_EQ(d.Draw().ArrowEnds, c.ends) << c.tab << " " << c.from.X << "->" << c.to.X;
  }
  // The other entries of the list.
  for (const auto& [index, ends] : {std::pair{0, 0}, {1, 1}, {2, 2}}) {
    PaintDoc d;
    d.painting.O.ArrowEndsIndex = index;
    d.Tool(tiLine, 1);
    Drag(d, {30, 10}, {5, 12});
    EXPECT_EQ(d.Draw().ArrowEnds, ends) << index;
  }
}

TEST(ShapeTools, OnePixelBorderLandsInTheLayerAndItsUndoState) {
  PaintDoc d;
  d.Tool(tiRectangle, 4);
  const std::vector<TColor32> before = Pixels(d.Layer());
  Drag(d, {5, 5}, {20, 15});
  const TColor32 k = Color32(d.form->LeftColor);
  for (const TPoint p : {TPoint{5, 5}, TPoint{20, 5}, TPoint{20, 15}, TPoint{5, 15}, TPoint{12, 5}, TPoint{20, 10},
                         TPoint{12, 15}, TPoint{5, 10}})
    EXPECT_EQ(d.Layer().GetPixel(p.X, p.Y), k) << p.X << "," << p.Y;
  EXPECT_EQ(d.Layer().GetPixel(12, 10), before[10 * 40 + 12]);
  EXPECT_EQ(d.Layer().GetPixel(21, 10), before[10 * 40 + 21]);
  // The undo state recorded after the gesture holds the outline.
  const TUndoNode* last = d.form->History.UndoList;
  ASSERT_NE(last, nullptr);
  while (last->Next) last = last->Next;
  TBitmap32 state;
  last->Snapshot.AssignTo(state);
  EXPECT_EQ(Pixels(state), Pixels(d.Layer()));
}

// Thin outlines on the Mask tab go into the mask, which is what the view shows there.
TEST(ShapeTools, OnePixelOutlinesOnTheMaskTabReachTheMask) {
  for (const int32_t tool : {tiRectangle, tiLine}) {
    PaintDoc d;
    d.form->SetTabIndex(tabMask);
    ASSERT_TRUE(d.form->MaskBitmap);
    d.form->LeftColor = 0x000000;
    d.Tool(tool, tool == tiRectangle ? 4 : 0);
    const std::vector<TColor32> mask = Pixels(*d.form->MaskBitmap), layer = Pixels(d.Layer());
    Drag(d, {5, 5}, {20, tool == tiRectangle ? 15 : 5});
    EXPECT_EQ(d.form->MaskBitmap->GetPixel(5, 5) & 0xFFFFFFu, 0u) << tool;
    EXPECT_EQ(d.form->MaskBitmap->GetPixel(12, 5) & 0xFFFFFFu, 0u) << tool;
    EXPECT_EQ(d.form->MaskBitmap->GetPixel(12, 2), mask[2 * 40 + 12]) << tool;
    EXPECT_EQ(Pixels(d.Layer()), layer) << tool;
  }
}

TEST(ShapeTools, ShadowLineRunsOffsetInTheShadowColourAtItsAlpha) {
  PaintDoc d;
  TBitmap32& layer = d.Layer();
  layer.ShadowDirection = 5;  // "Lower Right"
  layer.ShadowDistance = 4;
  layer.ShadowColor = 0xFF20E040u;
  layer.ShadowAlpha = 128;
  d.Tool(tiLine, 0);
  const std::vector<TColor32> before = Pixels(layer);
  Drag(d, {5, 5}, {20, 5});
  // The line itself in the stroke colour.
  EXPECT_EQ(layer.GetPixel(12, 5), Color32(d.form->LeftColor));
  // Its shadow from (9, 9) to (24, 9): the shadow colour blended at about half.
  for (const int32_t x : {9, 16, 24}) {
    const TColor32 was = before[size_t(9 * 40 + x)], now = layer.GetPixel(x, 9);
    for (const int shift : {0, 8, 16}) {
      const int32_t c = (0xFF20E040u >> shift) & 0xFF, o = (was >> shift) & 0xFF, n = (now >> shift) & 0xFF;
      EXPECT_NEAR(n, (c * 128 + o * 127) / 255.0, 2.0) << x << " channel " << shift;
    }
  }
  EXPECT_EQ(layer.GetPixel(8, 9), before[9 * 40 + 8]);
  EXPECT_EQ(layer.GetPixel(25, 9), before[9 * 40 + 25]);
  // The paint context's opacity comes back after the shadow.
  EXPECT_EQ(d.Ctx().Alpha, d.host.S.Intensity);
}

TEST(ShapeTools, GradientOutlinesFillFromAStartOnThePicture) {
  for (const bool line : {false, true}) {
    PaintDoc d(60, 40);
    d.SetTip(2);
    d.Tool(line ? tiLine : tiRectangle, line ? 4 : 5);
    const std::vector<TColor32> before = Pixels(d.Layer());
    Drag(d, {10, 8}, {40, 30});
    const TColor32 k = Color32(d.form->LeftColor) & 0xFFFFFFu;
    // Without a gradient picture to fill from, the outline takes the stroke colour at full
    // Intensity; the rest of the picture is left alone.
    EXPECT_EQ(d.Layer().GetPixel(10, 8) & 0xFFFFFFu, k) << line;
    EXPECT_EQ(d.Layer().GetPixel(40, line ? 30 : 8) & 0xFFFFFFu, k) << line;
    EXPECT_EQ(d.Layer().GetPixel(25, line ? 10 : 19), before[size_t((line ? 10 : 19) * 60 + 25)]) << line;
    // The edit view keeps the gradient picture it made.
    ASSERT_TRUE(d.Draw().PatternBitmap) << line;
    EXPECT_EQ(d.Draw().PatternBitmap->GradientStyle, 19);
  }
}

// A start outside the picture (the view can be larger than it) has no seed: nothing is filled.
TEST(ShapeTools, GradientOutlineStartingOffThePictureFillsNothing) {
  for (const bool line : {false, true}) {
    PaintDoc d;
    d.SetTip(2);
    d.Tool(line ? tiLine : tiRectangle, line ? 4 : 5);
    Drag(d, {50, 5}, {10, 20});
    const TColor32 k = Color32(d.form->LeftColor) & 0xFFFFFFu;
    int32_t filled = 0;
    for (const TColor32 c : Pixels(d.Layer())) filled += (c & 0xFFFFFFu) == k;
    EXPECT_EQ(filled, 0) << line;
  }
}

TEST(ShapeTools, SoftCircleOutlineWithShiftGivesTheBrushBack) {
  PaintDoc d(80, 60);
  d.SetTip(8);
  d.painting.O.ObjectHollow = true;
  d.Tool(tiCircle, 0);
  const std::vector<TColor32> before = Pixels(d.Layer());
  Drag(d, {10, 10}, {70, 50}, Qt::ShiftModifier);
  const TChange ch = ChangeOf(before, d.Layer());
  // An outline only, round the box: the middle is left alone.
  EXPECT_EQ(d.Layer().GetPixel(40, 30), before[30 * 80 + 40]);
  EXPECT_LT(ch.Count, int32_t(M_PI * 30 * 20));
  // The 8-pixel dabs hang right and down from each point of the ellipse.
  EXPECT_NEAR(ch.Box.Left, 10, 2);
  EXPECT_NEAR(ch.Box.Top, 10, 2);
  EXPECT_NEAR(ch.Box.Right, 70 + 7, 2);
  EXPECT_NEAR(ch.Box.Bottom, 50 + 7, 2);
  // The first brush of the list is the brush again.
  const std::vector<TColor32> tipAfter = Pixels(*d.Ctx().BrushTip());
  d.form->SetBrushBitmap(d.host.BrushImage(0));
  EXPECT_EQ(Pixels(*d.Ctx().BrushTip()), tipAfter);
}

// With "Object is Solid" the soft circle outline first fills its box with the other button's
// colour; the outline then goes round it (the middle is checked, clear of the dabs).
TEST(ShapeTools, SolidSoftCircleOutlineFillsItsBoxWithTheOtherColour) {
  struct Case {
    Qt::MouseButton button;
    TColor32 fill;
  };
  for (const Case& c : {Case{Qt::LeftButton, 0xFF4488CCu}, Case{Qt::RightButton, 0xFF996633u}}) {
    SCOPED_TRACE(c.button);
    PaintDoc d(80, 60);
    d.SetTip(8);
    d.painting.O.ObjectHollow = false;
    d.Tool(tiCircle, 0);
    d.Down(10, 10, c.button);
    d.Move(40, 30);
    d.Move(70, 50);
    d.Up(70, 50, c.button, Qt::ShiftModifier);
    for (const TPoint p : {TPoint{40, 30}, TPoint{30, 30}, TPoint{55, 25}, TPoint{40, 38}})
      EXPECT_EQ(d.Layer().GetPixel(p.X, p.Y), c.fill) << p.X << "," << p.Y;
  }
}

// The 3D tool's scene variants on the Image tab: a pending floating text is dropped, and on OK
// the scene is laid onto the layer where the dialog's first picture is lit (its intensity is the
// alpha); Cancel leaves the picture.
TEST(ShapeTools, SceneVariantsLayTheLitSceneOntoTheLayer) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    PaintDoc d(40, 30);
    d.painting.SceneOk = ok;
    d.painting.ScenePicture1.SetSize(40, 30);
    d.painting.ScenePicture1.Clear(0xFF000000u);
    d.painting.ScenePicture1.FillRectS(5, 5, 15, 12, 0xFFFFFFFFu);
    d.painting.ScenePicture2.SetSize(40, 30);
    d.painting.ScenePicture2.Clear(0xFF123456u);
    auto* text = new TBitmapLayer(d.form->ImgView321->Layers());
    d.form->FloatingLayer = text;
    d.form->TextLayerPending = true;
    const std::vector<TColor32> before = Pixels(d.Layer());
    d.Tool(tiRect3d, 4);
    Drag(d, {5, 6}, {25, 20});
    EXPECT_EQ(d.form->FloatingLayer, nullptr);
    EXPECT_FALSE(d.form->TextLayerPending);
    EXPECT_TRUE(d.painting.SceneFirstFlag);  // variant 4
    for (const TPoint p : {TPoint{5, 5}, TPoint{14, 11}, TPoint{4, 5}, TPoint{15, 11}, TPoint{30, 25}}) {
      const bool lit = ok && p.X >= 5 && p.X < 15 && p.Y >= 5 && p.Y < 12;
      EXPECT_EQ(d.Layer().GetPixel(p.X, p.Y), lit ? 0xFF123456u : before[size_t(p.Y * 40 + p.X)]) << p.X << "," << p.Y;
    }
    if (ok) {
      EXPECT_EQ(d.Draw().GetPixel(10, 8), 0xFF123456u);  // the view shows the layer again
    }
  }
}

// A filled shape on an image layer paints with the edit view's pattern, lent to the layer for that
// shape only: the layer gives it back as it gives back the paint context, and the view keeps its own.
TEST(ShapeTools, ShapesOnALayerBorrowTheViewsPatternForTheShapeOnly) {
  for (const int32_t tag : {0, 1, 3}) {
    SCOPED_TRACE(tag);
    PaintDoc d(60, 40);
    SolidTip(d, 3);
    auto pattern = std::make_unique<TBitmap32>();
    pattern->SetSize(2, 1);
    pattern->SetPixel(0, 0, 0xFF000000u);
    pattern->SetPixel(1, 0, 0xFFFFFFFFu);
    const TBitmap32* own = pattern.get();
    d.Draw().PatternBitmap = std::move(pattern);
    d.Draw().UsePattern = true;
    d.painting.O.ObjectHollow = false;
    d.Tool(tiRectangle, tag);
    Drag(d, {10, 8}, {40, 30});
    // The pattern shows: neighbouring columns inside the shape differ.
    EXPECT_NE(d.Layer().GetPixel(24, 19), d.Layer().GetPixel(25, 19));
    EXPECT_FALSE(d.Layer().PatternBitmap) << "the layer keeps a pattern";
    EXPECT_EQ(d.Layer().PaintContext, nullptr);
    ASSERT_EQ(d.Draw().PatternBitmap.get(), own);
    EXPECT_EQ(own->GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(own->GetPixel(1, 0), 0xFFFFFFFFu);
  }
}

// A shape on an image layer paints with the edit view's line width, whatever width the layer
// carried before (a layer read from a layered file keeps the width it was saved with).
TEST(ShapeTools, ShapesOnALayerTakeTheViewsLineWidth) {
  for (const int32_t tool : {tiRectangle, tiCircle})
    for (const auto& [view, layer] : {std::pair{5, 1}, {2, 9}}) {
      PaintDoc d(60, 40);
      SolidTip(d, 3);
      d.Draw().Setlinewidth(uint16_t(view));
      d.Layer().Setlinewidth(uint16_t(layer));
      d.painting.O.ObjectHollow = true;
      d.Tool(tool, 0);
      const std::vector<TColor32> before = Pixels(d.Layer());
      Drag(d, {10, 8}, {40, 30});
      // The frame's band across the middle row and the middle column: `view` pixels of the stroke
      // colour from the box's edge, the picture kept on both sides of it.
      const TColor32 k = Color32(d.form->LeftColor);
      for (int32_t i = -1; i <= view; ++i) {
        const bool band = i >= 0 && i < view;
        const int32_t x = 10 + i, y = 8 + i;
        EXPECT_EQ(d.Layer().GetPixel(x, 19), band ? k : before[size_t(19 * 60 + x)])
            << tool << " view " << view << " layer " << layer << " x " << x;
        EXPECT_EQ(d.Layer().GetPixel(25, y), band ? k : before[size_t(y * 60 + 25)])
            << tool << " view " << view << " layer " << layer << " y " << y;
      }
      EXPECT_EQ(d.Layer().PaintContext, nullptr);
    }
}

}  // namespace
}  // namespace brm
