// Drawing objects into an image layer: every kind with a drawing paints inside its rectangle
// only and shows in a transparent layer, kinds without one change nothing, and the layer's own style is given back
// afterwards.
#include <gtest/gtest.h>

#include "document/object_merge.h"
#include "raster/bitmap32.h"
#include "raster/bitmap_layer.h"
#include "raster/layers.h"

namespace brm {
namespace {

TBitmapLayer* MergeProbeObject(TLayerCollection& layers, int32_t kind, const TRect& r) {
  auto* object = new TBitmapLayer(&layers);
  object->ObjectKind = kind;
  object->Color1 = 0xFFFF0000u;
  object->Color2 = 0xFF0000FFu;
  object->Sides = 5;
  object->RadiusPercent = 50;
  object->Bitmap()->SetSize(r.Right - r.Left, r.Bottom - r.Top);
  object->Bitmap()->Clear(0xFF00FF00u);
  object->Bitmap()->ShapeKind = 1;
  object->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
  // A point list inside the rectangle for the polyline and polygon kinds.
  object->PointCount = 3;
  object->Points[0] = {r.Left + 2, r.Top + 2};
  object->Points[1] = {r.Right - 2, r.Top + 2};
  object->Points[2] = {r.Left + 2, r.Bottom - 2};
  return object;
}

TEST(ObjectMerge, EachKindDrawsInsideItsRectangleOnly) {
  const TRect r{10, 8, 34, 28};
  for (const int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 25}) {
    SCOPED_TRACE(kind);
    TLayerCollection layers;
    TBitmapLayer* object = MergeProbeObject(layers, kind, r);
    TBitmap32 A, V;
    A.SetSize(48, 40);
    A.Clear(0);
    V.SetSize(48, 40);
    EXPECT_TRUE(DrawObjectIntoLayer(*object, A, V, TObjectMergeValues{}));
    int32_t inside = 0, outside = 0, opaque = 0;
    for (int32_t y = 0; y < A.Height(); ++y)
      for (int32_t x = 0; x < A.Width(); ++x) {
        if (A.GetPixel(x, y) == 0) continue;
        // Shapes may take their right and bottom edge in, and the smoothed outline of a polygon
        // or star reaches past its corners by a pixel or two.
        if (x >= r.Left - 2 && x <= r.Right + 2 && y >= r.Top - 2 && y <= r.Bottom + 2)
          ++inside;
        else
          ++outside;
        if (A.GetPixel(x, y) >> 24 == 255) ++opaque;
      }
    EXPECT_GT(inside, 0);
    // Shown in the layer: what the canvas draws (alpha 0) is made opaque too.
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(outside, 0);
  }
}

TEST(ObjectMergeStyle, KindsWithoutDrawingChangeNothingAndTheLayerKeepsItsStyle) {
  TLayerCollection layers;
  TBitmap32 A, V;
  A.SetSize(20, 20);
  A.Clear(0x11223344u);
  V.SetSize(20, 20);
  for (const int32_t kind : {17, 18, 19, 20, 21, 22, 23, 24}) {
    TBitmapLayer* object = MergeProbeObject(layers, kind, {2, 2, 12, 12});
    EXPECT_FALSE(DrawObjectIntoLayer(*object, A, V, TObjectMergeValues{})) << kind;
  }
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(A.GetPixel(x, y), 0x11223344u);

  // A's pattern, line width and fill flags are its own again after a shape drew with the object's.
  A.Setlinewidth(7);
  A.UsePattern = true;
  A.PatternBitmap = std::make_unique<TBitmap32>();
  A.PatternBitmap->SetSize(3, 3);
  const TBitmap32* pattern = A.PatternBitmap.get();
  TBitmapLayer* ellipse = MergeProbeObject(layers, 1, {2, 2, 12, 12});
  ellipse->Bitmap()->Setlinewidth(2);
  ellipse->Bitmap()->UsePattern = false;
  EXPECT_TRUE(DrawObjectIntoLayer(*ellipse, A, V, TObjectMergeValues{}));
  EXPECT_EQ(A.linewidth(), 7);
  EXPECT_TRUE(A.UsePattern);
  EXPECT_EQ(A.PatternBitmap.get(), pattern);
  // Drawn in the object's own style (no pattern): the fill colour itself.
  EXPECT_EQ(A.GetPixel(7, 7), 0xFF0000FFu);
}

TEST(ObjectMergeStyle, FrameAndArrowKindsGiveTheLayerAndViewTheirFieldsBack) {
  TLayerCollection layers;
  TBitmap32 A, V;
  A.SetSize(30, 30);
  V.SetSize(30, 30);
  A.FrameStyle = 3;
  A.BevelDepth = 4;
  A.ShapeKind = 2;
  A.ShapeSides = 6;
  A.ShapeRadius = 7;
  A.FrameKind = 1;
  A.Hollow = true;
  V.ShapeKind = 5;
  V.ArrowEnds = 2;
  V.ArrowOnly = false;
  V.ArrowLength = 3.0f;
  V.ArrowWidth = 4.0f;

  TBitmapLayer* frame = MergeProbeObject(layers, 8, {2, 2, 20, 20});
  frame->Bitmap()->ShapeKind = 10;
  frame->Bitmap()->Hollow = false;
  EXPECT_TRUE(DrawObjectIntoLayer(*frame, A, V, TObjectMergeValues{9, 11, 8}));
  TBitmapLayer* arrow = MergeProbeObject(layers, 10, {2, 2, 20, 20});
  arrow->Bitmap()->ArrowEnds = 3;
  arrow->Bitmap()->ArrowOnly = true;
  arrow->Bitmap()->ArrowLength = 1.5f;
  arrow->Bitmap()->ArrowWidth = 2.5f;
  EXPECT_TRUE(DrawObjectIntoLayer(*arrow, A, V, TObjectMergeValues{}));

  EXPECT_EQ(A.FrameStyle, 3);
  EXPECT_EQ(A.BevelDepth, 4);
  EXPECT_EQ(A.ShapeKind, 2);
  EXPECT_EQ(A.ShapeSides, 6);
  EXPECT_EQ(A.ShapeRadius, 7);
  EXPECT_EQ(A.FrameKind, 1);
  EXPECT_TRUE(A.Hollow);
  EXPECT_EQ(V.ShapeKind, 5);
  EXPECT_EQ(V.ArrowEnds, 2);
  EXPECT_FALSE(V.ArrowOnly);
  EXPECT_EQ(V.ArrowLength, 3.0f);
  EXPECT_EQ(V.ArrowWidth, 4.0f);
}

// Kind 14 closes its point list and fills it; kind 13 leaves the last point unjoined to the first.
TEST(ObjectMergeLine, OnlyThePolygonKindJoinsTheLastPointToTheFirst) {
  const TRect r{10, 8, 34, 28};
  for (const int32_t kind : {13, 14}) {
    SCOPED_TRACE(kind);
    TLayerCollection layers;
    TBitmapLayer* object = MergeProbeObject(layers, kind, r);
    object->Bitmap()->Setlinewidth(1);
    TBitmap32 A, V;
    A.SetSize(48, 40);
    A.Clear(0);
    V.SetSize(48, 40);
    ASSERT_TRUE(DrawObjectIntoLayer(*object, A, V, TObjectMergeValues{}));
    // The closing side runs down x = left + 2 from the third point to the first.
    const int32_t x = r.Left + 2, y = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(A.GetPixel(x, y) != 0, kind == 14);
    // Inside the triangle: filled only for the polygon.
    EXPECT_EQ(A.GetPixel(x + 4, r.Top + 6) != 0, kind == 14);
  }
}

// A picture object goes onto the layer in its bitmap's own draw mode when it is fully opaque (an
// opaque bitmap replaces the pixels under it, transparent ones included); any lower opacity is a
// master alpha and blends, whatever the bitmap's mode. The bitmap's mode is its own again after.
TEST(ObjectMergePicture, OpacityBelowFullBlendsAndFullOpacityKeepsTheBitmapsMode) {
  struct Row {
    int32_t opacity;
    TDrawMode mode;
    bool replaced;  // the object's clear pixel replaces the layer's pixel
  };
  const Row rows[] = {
      {255, dmOpaque, true}, {255, dmBlend, false}, {254, dmOpaque, false}, {254, dmBlend, false}, {1, dmOpaque, false},
  };
  const TColor32 under = 0xFF112233u;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.opacity << " mode " << int(row.mode));
    TLayerCollection layers;
    TBitmapLayer* object = MergeProbeObject(layers, 0, {4, 4, 12, 12});
    object->Bitmap()->SetPixel(3, 3, 0x00000000u);
    object->Bitmap()->SetDrawMode(row.mode);
    object->SetOpacity(row.opacity);
    TBitmap32 A, V;
    A.SetSize(16, 16);
    A.Clear(under);
    V.SetSize(16, 16);
    ASSERT_TRUE(DrawObjectIntoLayer(*object, A, V, TObjectMergeValues{}));
    EXPECT_EQ(A.GetPixel(7, 7), row.replaced ? 0x00000000u : under);
    // An opaque pixel of the object: copied as it is at full opacity, mixed with the layer below it.
    const TColor32 solid = A.GetPixel(5, 5);
    if (row.opacity == 255)
      EXPECT_EQ(solid & 0xFFFFFFu, 0x00FF00u);
    else
      EXPECT_NE(solid & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(object->Bitmap()->DrawMode(), row.mode);
  }
}

// A fuzzy ellipse object is round in every fade style: merged into a layer it paints its middle
// and leaves the corners of its rectangle, outside the ellipse, as the layer had them.
TEST(ObjectMergeShape, AFuzzyEllipseLeavesTheCornersOfItsRectangle) {
  const TRect r{6, 5, 38, 31};
  const TColor32 under = 0xFF204060u;
  for (const int32_t style : {0, 1, 2, 3}) {
    SCOPED_TRACE(style);
    TLayerCollection layers;
    TBitmapLayer* object = MergeProbeObject(layers, 4, r);
    object->FadeStyle = style;
    TBitmap32 A, V;
    A.SetSize(44, 36);
    A.Clear(under);
    V.SetSize(44, 36);
    ASSERT_TRUE(DrawObjectIntoLayer(*object, A, V, TObjectMergeValues{}));
    const TPoint corners[] = {
        {r.Left, r.Top},        {r.Left + 2, r.Top + 1},    {r.Right - 1, r.Top},       {r.Right - 2, r.Top + 1},
        {r.Left, r.Bottom - 1}, {r.Left + 1, r.Bottom - 2}, {r.Right - 1, r.Bottom - 1}};
    for (const TPoint& c : corners) EXPECT_EQ(A.GetPixel(c.X, c.Y), under) << c.X << "," << c.Y;
    // Some fade styles leave the middle clear and colour the rim: the ellipse shows somewhere.
    bool painted = false;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) painted = painted || A.GetPixel(x, y) != under;
    EXPECT_TRUE(painted);
  }
}

// A 3D button object of shape code 8 or less is a button with a lit and a shaded edge; from 9 on
// it is a bevel frame of style code - 8, and style 1 is a flat band in the first colour alone.
TEST(ObjectMergeStyle, ShapeCodeNineIsTheFlatBevelFrameNotAButton) {
  struct Row {
    uint8_t shapeKind;
    bool flat;  // the top and bottom edges both in the first colour
  };
  const Row rows[] = {{7, false}, {8, false}, {9, true}, {10, false}};
  const TColor32 grey = 0xFF808080u;
  const TRect r{4, 4, 28, 24};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.shapeKind));
    TLayerCollection layers;
    TBitmapLayer* object = MergeProbeObject(layers, 8, r);
    object->Color1 = grey;
    object->Bitmap()->ShapeKind = row.shapeKind;
    object->Bitmap()->Setlinewidth(2);
    TBitmap32 A, V;
    A.SetSize(32, 28);
    A.Clear(0);
    V.SetSize(32, 28);
    ASSERT_TRUE(DrawObjectIntoLayer(*object, A, V, TObjectMergeValues{60, 11, 8}));
    const int32_t x = (r.Left + r.Right) / 2;
    const TColor32 top = A.GetPixel(x, r.Top), bottom = A.GetPixel(x, r.Bottom);
    if (row.flat) {
      EXPECT_EQ(top, grey);
      EXPECT_EQ(bottom, grey);
    } else {
      // Lit from the top left: the top edge lighter than the bottom one.
      EXPECT_GT(top & 0xFF, bottom & 0xFF);
    }
  }
}

}  // namespace
}  // namespace brm
