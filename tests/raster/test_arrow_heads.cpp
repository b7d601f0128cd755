// Arrow heads: the head's corners from the factors, which ends get heads, the shaft between the
// bases, the direction classes and the drop shadow.
#include <gtest/gtest.h>

#include <vector>

#include "paint_support.h"

using namespace brm;
using namespace brm::testpaint;

namespace {

// A painter whose stroke calls are counted: every PaintStroke lowers the fade level by one (the
// opacity stays at 255 while the level is that high).
struct TArrowPainter : TPainter {
  TArrowPainter() : TPainter(80, 60) {
    View.FadeOn = true;
    View.FadeStep = 1;
    View.FadeLevel = 100000;
  }
  int Strokes() const { return int(100000 - View.FadeLevel); }
  std::vector<int32_t> Head() const { return {View.ArrowHead, View.ArrowHead + 6}; }
};

}  // namespace

TEST(DrawArrowHeads, DefaultHeadOfWidthOneIsTwoPixelsWideAndFourLong) {
  TArrowPainter p;
  p.View.DrawArrowHeads(&p.Layer, {10, 20}, {40, 20}, 0xFFFF0000u, 1);
  EXPECT_EQ(p.View.ArrowClass, 0);
  EXPECT_EQ(p.Head(), (std::vector<int32_t>{10, 20, 14, 21, 14, 19}));
  // Width 0 counts as 1; the factors' setters ignore values that are not positive.
  TArrowPainter q;
  q.View.SetArrowLength(0);
  q.View.SetArrowWidth(-1);
  q.View.DrawArrowHeads(&q.Layer, {10, 20}, {40, 20}, 0xFFFF0000u, 0);
  EXPECT_EQ(q.Head(), p.Head());
  q.View.SetArrowLength(4);
  q.View.DrawArrowHeads(&q.Layer, {10, 20}, {40, 20}, 0xFFFF0000u, 1);
  EXPECT_EQ(q.Head(), (std::vector<int32_t>{10, 20, 18, 22, 18, 18}));
}

TEST(DrawArrowHeads, EndsDecideWhichHeadsAndHowMuchShaftIsPainted) {
  struct Case {
    uint8_t ends;
    bool only;
    int strokes;  // the shaft's pixels
    std::vector<int32_t> head;
  } cases[] = {
      // Drawn right to left (class 3), so every point moves one row up.
      {0, false, 27, {10, 19, 14, 20, 14, 18}},  // from the start head's base to the right end
      {1, false, 27, {40, 19, 36, 18, 36, 20}},  // from the left end to the end head's base
      {2, false, 23, {40, 19, 36, 18, 36, 20}},  // once, base to base
      {2, true, 0, {40, 19, 36, 18, 36, 20}},   {3, false, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TArrowPainter p;
    p.View.SetArrowEnds(c.ends);
    p.View.ArrowOnly = c.only;
    p.View.DrawArrowHeads(&p.Layer, {40, 20}, {10, 20}, 0xFF00FF00u, 1);
    SCOPED_TRACE(int(c.ends));
    EXPECT_EQ(p.Strokes(), c.strokes);
    EXPECT_EQ(p.Head(), c.head);
    EXPECT_EQ(p.Painted().empty(), c.ends == 3);
    // The heads' tips are filled; the shaft never runs under them.
    if (c.ends == 2) {
      EXPECT_EQ(p.View.FrameWork[0], 14);
      EXPECT_EQ(p.View.FrameWork[1], 19);
    }
  }
}

TEST(DrawArrowHeads, DiagonalLinePointsItsStartHeadAtTheLowerLeftEnd) {
  TArrowPainter p;
  p.View.DrawArrowHeads(&p.Layer, {50, 10}, {10, 40}, 0xFF0000FFu, 4);
  EXPECT_EQ(p.View.ArrowClass, 2);
  // S = 8, H = 16: the corners lie 16.5 pixels from the tip, about the line toward (50, 10).
  EXPECT_EQ(p.Head(), (std::vector<int32_t>{10, 40, 25, 34, 20, 27}));
  // The shaft from the base's middle (22, 30) to (50, 10): 29 pixels along x.
  EXPECT_EQ(p.Strokes(), 29);
  EXPECT_NE(p.Layer.GetPixel(50, 10), 0u);
  EXPECT_EQ(p.Layer.GetPixel(50, 11), 0u);
}

TEST(DrawArrowHeads, DirectionClassesAndTheirOverrideByShapeKind) {
  struct Case {
    TPoint p1, p2;
    int32_t shapeKind;
    uint8_t cls;
  } cases[] = {
      {{5, 5}, {30, 5}, 0, 0},
      {{5, 5}, {30, 20}, 0, 1},
      {{30, 20}, {5, 5}, 0, 1},
      {{5, 20}, {30, 5}, 0, 2},
      {{30, 5}, {5, 5}, 0, 3},
      {{5, 5}, {5, 30}, 0, 4},
      {{5, 30}, {5, 5}, 0, 5},
      {{7, 7}, {7, 7}, 0, 5},
      {{5, 5}, {30, 5}, 2, 3},
      {{5, 5}, {30, 5}, 6, 2},
      {{5, 5}, {30, 5}, 7, 0},
      // Every kind from 1 to 6 replaces a computed class that differs from its own.
      {{5, 20}, {30, 5}, 1, 0},
      {{5, 30}, {5, 5}, 1, 0},
      {{5, 20}, {30, 5}, 3, 4},
      {{5, 20}, {30, 5}, 4, 5},
      {{5, 20}, {30, 5}, 5, 1},
      {{5, 5}, {30, 20}, 6, 2},
      {{5, 20}, {30, 5}, 0, 2},
      {{5, 20}, {30, 5}, -1, 2},
  };
  for (const Case& c : cases) {
    TArrowPainter p;
    p.View.ShapeKind = c.shapeKind;
    p.View.DrawArrowHeads(&p.Layer, c.p1, c.p2, 0xFFFFFFFFu, 1);
    EXPECT_EQ(p.View.ArrowClass, c.cls) << c.p1.X << "," << c.p1.Y << " " << c.p2.X << "," << c.p2.Y << " kind "
                                        << c.shapeKind;
  }
}

TEST(DrawArrowHeads, ZeroLengthLinePointsBothHeadsVertically) {
  TArrowPainter p;
  p.View.SetArrowEnds(2);
  p.View.DrawArrowHeads(&p.Layer, {20, 20}, {20, 20}, 0xFFFFFFFFu, 1);
  // Class 5 moves the points one to the left; the start head opens downward (pi / 2) ...
  EXPECT_EQ(p.View.FrameWork[0], 19);
  EXPECT_EQ(p.View.FrameWork[1], 24);
  // ... and the end head, drawn last, upward.
  EXPECT_EQ(p.Head(), (std::vector<int32_t>{19, 20, 20, 16, 18, 16}));
}

TEST(DrawArrowHeads, ShadowPaintsAFaintShaftAndAHeadOffsetAndRestoresTheOpacity) {
  TArrowPainter p;
  p.View.FadeOn = false;  // the fade would set the opacity of every stroke
  p.Ctx->Alpha = 200;
  p.View.ShadowDirection = 5;
  p.View.ShadowDistance = 8;
  p.View.ShadowAlpha = 255;
  p.View.ShadowColor = 0xFF000000u;
  p.Layer.Clear(0xFFFFFFFFu);
  p.View.DrawArrowHeads(&p.Layer, {10, 20}, {40, 20}, 0xFFFF0000u, 1);
  EXPECT_EQ(p.Ctx->Alpha, 200);
  // The shadow shaft at alpha 50 in black, 8 right and 8 down, away from the shadow head.
  const TColor32 shaftShadow = p.Layer.GetPixel(30, 28);
  EXPECT_LT(RedComponent(shaftShadow), 255);
  EXPECT_GT(RedComponent(shaftShadow), 150);
  EXPECT_EQ(RedComponent(shaftShadow), BlueComponent(shaftShadow));
  // The shaft itself in red at opacity 200.
  EXPECT_EQ(RedComponent(p.Layer.GetPixel(30, 20)), 255);
  EXPECT_LT(BlueComponent(p.Layer.GetPixel(30, 20)), 100);
  // The head's shadow: the filled triangle near the moved tip is dark.
  EXPECT_LT(RedComponent(p.Layer.GetPixel(20, 28)), 255);
}
