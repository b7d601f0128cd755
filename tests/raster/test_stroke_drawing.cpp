// Stroke drawings and Bezier objects: the emboss kernels, the Bezier count check, painting a
// stroke drawing flat and embossed on the view, and merging it into an image with its shadow.
#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "raster/stroke_drawing.h"

using namespace brm;

TEST(StrokeDrawing, EmbossKernelsPutMinusTwoOnTheNamedSide) {
  // (row, column) of the -2 entry of each direction, and whether its neighbours are the straight
  // or the diagonal ones.
  struct Case {
    int32_t dir, row, col;
    bool straight;
  } cases[] = {{1, 2, 3, true},  {2, 2, 1, true},  {3, 3, 2, true},  {4, 1, 2, true},
               {5, 1, 1, false}, {6, 1, 3, false}, {7, 3, 1, false}, {8, 3, 3, false}};
  for (const Case& c : cases) {
    int32_t k[25];
    ASSERT_TRUE(EmbossKernel(c.dir, k));
    int32_t sum = 0, nonZero = 0;
    for (int32_t i = 0; i < 25; ++i) {
      sum += k[i];
      nonZero += k[i] != 0;
      const int32_t r = i / 5, col = i % 5;
      const bool inner = r >= 1 && r <= 3 && col >= 1 && col <= 3 && !(r == 2 && col == 2);
      const bool straight = inner && (r == 2 || col == 2);
      const bool used = inner && straight == c.straight;
      if (r == c.row && col == c.col)
        EXPECT_EQ(k[i], -2) << c.dir;
      else
        EXPECT_EQ(k[i], used ? 1 : 0) << c.dir << " at " << r << "," << col;
    }
    EXPECT_EQ(sum, 1) << c.dir;
    EXPECT_EQ(nonZero, 4) << c.dir;
  }
  int32_t k[25] = {7};
  EXPECT_FALSE(EmbossKernel(0, k));
  EXPECT_FALSE(EmbossKernel(9, k));
  EXPECT_EQ(k[0], 7);
}

TEST(StrokeDrawing, BezierNeedsFourSevenTenPoints) {
  TBitmap32 bmp;
  bmp.SetSize(30, 30);
  for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u}) {
    const bool valid = n == 4 || n == 7 || n == 10;
    std::vector<TCanvasPoint> pts;
    for (size_t i = 0; i < n; ++i) pts.push_back({int32_t(2 + i * 2), int32_t(i % 2 ? 25 : 3)});
    try {
      TBitmapLayer::DrawBezier(*bmp.Canvas(), pts, 0xFF0000FFu, 3);
      EXPECT_TRUE(valid) << n;
      EXPECT_EQ(bmp.Canvas()->Pen.Width, 1) << n;
    } catch (const Exception& e) {
      EXPECT_FALSE(valid) << n;
      EXPECT_EQ(std::string(e.what()), "Bezier points missing.") << n;
    }
  }
}

namespace {

// A stroke drawing of one square stroke (10, 10)..(20, 20), or of an outer square with a second
// square inside it, in image pixels at zoom 1.
TBitmapLayer* MakeStrokeDrawing(TLayerCollection& layers, bool withHole = false) {
  auto* layer = layers.Add<TBitmapLayer>();
  layer->SetVisible(true);
  layer->SetSelected(false);
  layer->ObjectKind = 12;
  layer->ShapeCode = 7;
  layer->Color1 = 0xFF2050E0u;
  layer->Color2 = 0xFFE03010u;
  layer->LineWidth = 0;
  const TPoint square[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  layer->PointCount = 4;
  for (int32_t i = 0; i < 4; ++i) layer->Points[i] = square[i];
  layer->StrokeCount = 1;
  layer->StrokeLengths[0] = 4;
  if (withHole) {
    // The inner square runs the other way round: the winding number there is 0.
    const TPoint inner[4] = {{13, 13}, {13, 17}, {17, 17}, {17, 13}};
    for (int32_t i = 0; i < 4; ++i) layer->Points[4 + i] = inner[i];
    layer->PointCount = 8;
    layer->StrokeCount = 2;
    layer->StrokeLengths[1] = 4;
  }
  layer->SetLocation(FloatRect(10, 10, 21, 21));
  return layer;
}

void ExpectNear(TColor32 got, TColor32 want, int tol, const std::string& where) {
  for (int sh : {0, 8, 16})
    EXPECT_LE(std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)), tol)
        << where << std::hex << " got " << got << " want " << want;
}

// The layer's object merged on a white 40 x 40 picture, its shadow 8 away in direction `dir`.
void MergeOnWhite(TBitmap32& target, TBitmapLayer& layer, int32_t dir) {
  target.SetSize(40, 40);
  target.Clear(0xFFFFFFFFu);
  layer.RenderObject(&target, dir, 8, 255, 0xFF406080u);
}

}  // namespace

TEST(StrokeDrawing, MergingAFlatDrawingPutsItsShadowByDirectionAndDistance) {
  // Direction 5, distance 8: the shadow lies 8 right and 8 down, under the object.
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers);
  TBitmap32 target;
  MergeOnWhite(target, *layer, 5);
  struct Case {
    int32_t x, y;
    TColor32 want;
  } cases[] = {
      {15, 15, 0xFFE03010u}, {19, 19, 0xFFE03010u}, {18, 18, 0xFFE03010u},  // the object over its shadow
      {25, 25, 0xFF406080u}, {27, 27, 0xFF406080u}, {21, 18, 0xFF406080u},  // shadow only
      {28, 28, 0xFFFFFFFFu}, {17, 25, 0xFFFFFFFFu}, {9, 9, 0xFFFFFFFFu},    // neither
  };
  for (const Case& c : cases)
    ExpectNear(target.GetPixel(c.x, c.y), c.want, 2, std::to_string(c.x) + "," + std::to_string(c.y));

  // Other directions move the shadow the other ways.
  struct Dir {
    int32_t dir;
    TPoint inShadow;
  } dirs[] = {{1, {3, 15}}, {2, {27, 15}}, {3, {15, 3}}, {4, {15, 27}}, {6, {3, 27}}, {7, {27, 3}}, {8, {3, 3}}};
  for (const Dir& d : dirs) {
    MergeOnWhite(target, *layer, d.dir);
    ExpectNear(target.GetPixel(d.inShadow.X, d.inShadow.Y), 0xFF406080u, 2, "direction " + std::to_string(d.dir));
  }
}

TEST(StrokeDrawing, TheShadowCoversTheLocationsBoxWithItsLastRowAndColumn) {
  // The location (10, 10)..(15, 15) cuts into the square stroke: the shadow is cast from every
  // pixel of the strokes from 10 to 15 both ways, both ends included, moved 8 right and 8 down.
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers);
  layer->SetLocation(FloatRect(10, 10, 15, 15));
  TBitmap32 target;
  MergeOnWhite(target, *layer, 5);
  struct Case {
    int32_t x, y;
    bool shadow;
  } cases[] = {
      {20, 20, true},  {23, 20, true},  {20, 23, true},  {23, 23, true},  {18, 23, true},  {23, 18, true},
      {24, 20, false}, {20, 24, false}, {24, 24, false}, {17, 21, false}, {21, 17, false}, {23, 25, false},
  };
  for (const Case& c : cases)
    ExpectNear(target.GetPixel(c.x, c.y), c.shadow ? 0xFF406080u : 0xFFFFFFFFu, 2,
               std::to_string(c.x) + "," + std::to_string(c.y));
}

TEST(StrokeDrawing, ShadowAndObjectMergeAtTheObjectsOpacity) {
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers);
  layer->SetOpacity(128);
  TBitmap32 target;
  target.SetSize(40, 40);
  target.Clear(0xFF000000u);
  layer->RenderObject(&target, 5, 8, 255, 0xFFFFFFFFu);
  // Half of white over black, and half of the fill over black.
  ExpectNear(target.GetPixel(25, 25), 0xFF808080u, 3, "shadow");
  ExpectNear(target.GetPixel(12, 12), 0xFF701808u, 3, "object");
}

TEST(StrokeDrawing, MergingAnEmbossedDrawingDrawsNoShadow) {
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers);
  layer->ShapeCode = 8;
  layer->EmbossDirection = 1;
  TBitmap32 target;
  target.SetSize(40, 40);
  target.Clear(0xFFFFFFFFu);
  layer->RenderObject(&target, 5, 8, 255, 0xFF000000u);
  EXPECT_EQ(target.GetPixel(25, 25), 0xFFFFFFFFu);
  EXPECT_EQ(target.GetPixel(9, 15), 0xFFFFFFFFu);
  EXPECT_NE(target.GetPixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(target.DrawMode(), dmOpaque);
}

TEST(StrokeDrawing, StrokesWindingTheOtherWayLeaveAHole) {
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers, true);
  TBitmap32 target;
  target.SetSize(40, 40);
  target.Clear(0xFFFFFFFFu);
  layer->RenderObject(&target, 0, 8, 255, 0xFF000000u);
  ExpectNear(target.GetPixel(11, 11), 0xFFE03010u, 2, "ring");
  EXPECT_EQ(target.GetPixel(15, 15), 0xFFFFFFFFu);
}

TEST(StrokeDrawing, FlatDrawingAtFullOpacityIsClippedToItsStrokes) {
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers);
  layer->LineWidth = 5;
  TBitmap32 buffer;
  buffer.SetSize(40, 40);
  buffer.Clear(0xFF102030u);
  layer->DoPaint(&buffer);
  // The inner half of the wide outline shows in Color1, the fill inside it; nothing outside.
  EXPECT_EQ(buffer.GetPixel(10, 15) & 0xFFFFFF, 0x2050E0u);
  EXPECT_EQ(buffer.GetPixel(15, 15) & 0xFFFFFF, 0xE03010u);
  for (const TPoint& p : {Point(9, 15), Point(8, 15), Point(20, 15), Point(15, 21), Point(15, 8)})
    EXPECT_EQ(buffer.GetPixel(p.X, p.Y), 0xFF102030u) << p.X << "," << p.Y;
}

TEST(StrokeDrawing, FlatDrawingBelowFullOpacityBlendsOnlyInsideItsStrokes) {
  TLayerCollection layers;
  auto* layer = MakeStrokeDrawing(layers);
  layer->LineWidth = 3;
  layer->SetOpacity(128);
  TBitmap32 buffer;
  buffer.SetSize(40, 40);
  buffer.Clear(0xFF000000u);
  layer->DoPaint(&buffer);
  ExpectNear(buffer.GetPixel(15, 15), 0xFF701808u, 3, "fill");
  for (const TPoint& p : {Point(9, 15), Point(8, 15), Point(21, 15), Point(15, 21)})
    EXPECT_EQ(buffer.GetPixel(p.X, p.Y), 0xFF000000u) << p.X << "," << p.Y;
}

TEST(StrokeDrawing, EmbossedDrawingOnScreenShowsOnlyInsideItsStrokes) {
  for (int32_t opacity : {255, 100}) {
    TLayerCollection layers;
    auto* layer = MakeStrokeDrawing(layers);
    layer->ShapeCode = 8;
    layer->EmbossDirection = 3;
    layer->SetOpacity(opacity);
    TBitmap32 buffer;
    buffer.SetSize(40, 40);
    buffer.Clear(0xFF406020u);
    layer->DoPaint(&buffer);
    int changedInside = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
        if (!inside)
          EXPECT_EQ(buffer.GetPixel(x, y), 0xFF406020u) << opacity << " at " << x << "," << y;
        else
          changedInside += buffer.GetPixel(x, y) != 0xFF406020u;
      }
    EXPECT_GT(changedInside, 50) << opacity;
  }
}

TEST(StrokeDrawing, EmbossDirectionZeroLeavesTheBlurUnconvolved) {
  // A flat grey picture: every kernel gives 0 + 1 - 2 + 1 + 1 = the grey itself on flat areas,
  // so compare the blurred picture with and without a direction at an edge.
  TBitmap32 a, b;
  for (TBitmap32* bmp : {&a, &b}) {
    bmp->SetSize(12, 12);
    bmp->Clear(0xFF202020u);
    bmp->FillRectS(6, 0, 12, 12, 0xFFE0E0E0u);
  }
  BlurAndEmboss(a, 0);
  BlurAndEmboss(b, 1);
  TBitmap32 blurredOnly, copy;
  blurredOnly.SetSize(12, 12);
  blurredOnly.Clear(0xFF202020u);
  blurredOnly.FillRectS(6, 0, 12, 12, 0xFFE0E0E0u);
  copy.Assign(&blurredOnly);
  BlurAndEmboss(copy, 9);  // no kernel: the same as direction 0
  EXPECT_EQ(a.GetPixel(5, 6), copy.GetPixel(5, 6));
  EXPECT_NE(a.GetPixel(5, 6), b.GetPixel(5, 6));
  EXPECT_NE(a.GetPixel(5, 6), 0xFF202020u);  // the blur itself did run
}

TEST(StrokeDrawing, MergingABezierObjectDrawsItsFourPointsWithTheTargetsLineWidth) {
  TLayerCollection layers;
  auto* layer = layers.Add<TBitmapLayer>();
  layer->ObjectKind = 11;
  layer->Color1 = 0xFF00C000u;
  layer->Points[0] = Point(2, 20);
  layer->Points[1] = Point(2, 2);
  layer->Points[2] = Point(37, 2);
  layer->Points[3] = Point(37, 20);
  TBitmap32 target;
  target.SetSize(40, 30);
  target.Clear(0xFFFFFFFFu);
  target.Setlinewidth(3);
  layer->RenderObject(&target, 0, 0, 0, 0);
  int green = 0, top = 30, bottom = 0;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      if ((target.GetPixel(x, y) & 0xFFFFFF) == 0x00C000) {
        ++green;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(green, 60);
  EXPECT_LE(top, 8);      // the curve bulges toward its control points
  EXPECT_GE(bottom, 19);  // and ends at its anchors
  // Kinds other than 11 and 12 draw nothing, and no target is no work.
  layer->ObjectKind = 5;
  target.Clear(0xFFFFFFFFu);
  layer->RenderObject(&target, 0, 0, 0, 0);
  EXPECT_EQ(target.GetPixel(2, 20), 0xFFFFFFFFu);
  layer->RenderObject(nullptr, 5, 8, 255, 0);
}
