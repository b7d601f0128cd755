// The image and object layer: its record defaults, opacity and selection, edit tabs, painting
// by kind with the selection frame, drag states and handles, and moving, resizing and point
// editing with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"

using namespace brm;

namespace {

TBitmapLayer* MakeLayer(TLayerCollection& layers, float l, float t, float r, float b) {
  auto* layer = layers.Add<TBitmapLayer>();
  layer->SetLocation(FloatRect(l, t, r, b));
  layer->SetVisible(true);
  return layer;
}

// A buffer whose pixels all differ from anything the layers draw.
void FillBuffer(TBitmap32& buffer, int32_t w, int32_t h) {
  buffer.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      buffer.SetPixel(x, y, 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 3) << 8 | 0x21);
}

bool SameBuffer(const TBitmap32& a, const TBitmap32& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace

TEST(BitmapLayer, NewLayerHasTheRecordDefaultsAndIsHidden) {
  TLayerCollection layers;
  auto* layer = layers.Add<TBitmapLayer>();
  EXPECT_FALSE(layer->Visible());
  EXPECT_EQ(layer->LayerOptions(), LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  EXPECT_EQ(layer->Handles, 7);
  EXPECT_EQ(layer->HandleSize, 3);
  EXPECT_EQ(layer->Opacity(), 255);
  EXPECT_TRUE(layer->Selected());
  EXPECT_EQ(layer->AspectRatio, -1.0f);
  EXPECT_EQ(layer->Scale, 1.0);
  EXPECT_EQ(layer->Sides, 10);
  EXPECT_EQ(layer->RadiusPercent, 50);
  EXPECT_EQ(layer->FrameDelay, 100);
  EXPECT_EQ(layer->PointCount, 4);
  EXPECT_EQ(layer->LineWidth, 1);
  EXPECT_EQ(layer->Zoom, 1.0f);
  EXPECT_EQ(layer->Mesh.FaceCount, 0);
  EXPECT_EQ(layer->Mesh.ModelFaces[100].Vertices[3][2], 0.0f);
  // The stripe pattern: white where (row + column) mod 4 is 2 or 3.
  ASSERT_EQ(layer->StripeBitmap->Width(), 8);
  EXPECT_EQ(layer->StripeBitmap->GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(layer->StripeBitmap->GetPixel(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(layer->StripeBitmap->GetPixel(1, 2), 0xFFFFFFFFu);
  EXPECT_EQ(layer->StripeBitmap->GetPixel(4, 0), 0xFF000000u);
  // Every point slot of a full list has a float slot too.
  EXPECT_EQ(layer->PointsF.size(), layer->Points.size());
}

TEST(BitmapLayer, OpacityBelowOneIsStoredAsOneAndOnlyChangesNotify) {
  TLayerCollection layers;
  auto* layer = layers.Add<TBitmapLayer>();
  int changes = 0;
  layers.OnChange = [&](TLayerCollection*) { ++changes; };
  struct Case {
    int32_t value, stored;
    int notified;
  } cases[] = {{0, 1, 1}, {-5, 1, 0}, {1, 1, 0}, {2, 2, 1}, {255, 255, 1}, {255, 255, 0}};
  for (const Case& c : cases) {
    changes = 0;
    layer->SetOpacity(c.value);
    EXPECT_EQ(layer->Opacity(), c.stored) << c.value;
    EXPECT_EQ(changes, c.notified) << c.value;
  }
}

TEST(BitmapLayer, LayerOfAnotherTabPaintsNothingNotEvenItsFrameAndIsNeverHit) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 10, 10, 30, 30);
  layer->Bitmap()->SetSize(4, 4);
  layer->Bitmap()->Clear(0xFF20C040u);
  layer->OwnTab = 1;
  layer->CurrentTab = 4;
  TBitmap32 buffer, before;
  FillBuffer(buffer, 40, 40);
  before.Assign(&buffer);
  layer->DoPaint(&buffer);
  EXPECT_TRUE(SameBuffer(buffer, before));
  EXPECT_EQ(layers.LayerAt(20, 20, LOB_MOUSE_EVENTS), nullptr);

  layer->CurrentTab = 1;
  layer->DoPaint(&buffer);
  EXPECT_FALSE(SameBuffer(buffer, before));
  EXPECT_EQ(layers.LayerAt(20, 20, LOB_MOUSE_EVENTS), layer);
}

TEST(BitmapLayer, PictureKindsAboveSixtyArePaintedThreePixelsInside) {
  struct Case {
    int32_t kind;
    int32_t firstPainted, lastPainted;  // on the diagonal; -1 none
  } cases[] = {{0, 10, 29}, {15, 10, 29}, {70, 13, 26}, {199, 13, 26}, {60, -1, -1}, {20, -1, -1}};
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* layer = MakeLayer(layers, 10, 10, 30, 30);
    layer->SetSelected(false);
    layer->ObjectKind = c.kind;
    layer->Bitmap()->SetSize(5, 5);
    layer->Bitmap()->Clear(0xFF10E020u);
    TBitmap32 buffer;
    buffer.SetSize(40, 40);
    buffer.Clear(0xFF000000u);
    layer->DoPaint(&buffer);
    for (int32_t d = 0; d < 40; ++d) {
      const bool painted = c.firstPainted >= 0 && d >= c.firstPainted && d <= c.lastPainted;
      EXPECT_EQ(GreenComponent(buffer.GetPixel(d, d)) > 200, painted) << "kind " << c.kind << " at " << d;
    }
  }
}

TEST(BitmapLayer, SelectedLayerDrawsAStripedFrameAndEightHandles) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 10, 10, 31, 31);
  layer->ObjectKind = 60;  // draws no object, only the selection
  TBitmap32 buffer;
  buffer.SetSize(50, 50);
  buffer.Clear(0xFF808080u);
  layer->DoPaint(&buffer);
  // Handles: white squares with a black pen, centred on corners and side midpoints (20 is the
  // midpoint of 10 and 31).
  for (const TPoint& p : {Point(10, 10), Point(20, 10), Point(31, 10), Point(10, 20), Point(31, 20), Point(10, 31),
                          Point(20, 31), Point(31, 31)}) {
    EXPECT_EQ(buffer.GetPixel(p.X, p.Y) & 0xFFFFFF, 0xFFFFFFu) << p.X << "," << p.Y;
    EXPECT_EQ(buffer.GetPixel(p.X - 3, p.Y - 3) & 0xFFFFFF, 0u) << p.X << "," << p.Y;
  }
  // The frame between the handles follows the stripe pattern: black and white, no grey.
  int black = 0, white = 0;
  for (int32_t x = 15; x < 18; ++x) {
    const uint32_t c = buffer.GetPixel(x, 10) & 0xFFFFFF;
    black += c == 0;
    white += c == 0xFFFFFF;
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(buffer.GetPixel(20, 20), 0xFF808080u);
  // Nothing is drawn away from the frame and its handles.
  for (const TPoint& p : {Point(0, 0), Point(1, 1), Point(3, 3), Point(45, 45), Point(20, 45), Point(45, 20)})
    EXPECT_EQ(buffer.GetPixel(p.X, p.Y), 0xFF808080u) << p.X << "," << p.Y;
}

TEST(BitmapLayer, HandlesReactWithinFourPixelsOfTheEdgeAtHandleSizeThree) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 10, 10, 110, 60);  // edges at 10, 10, 109, 59
  struct Case {
    int32_t x, y;
    uint8_t state;
  } cases[] = {
      {113, 35, dsSizeR}, {114, 35, dsNone}, {6, 35, dsSizeL},   {5, 35, dsNone},     {60, 63, dsSizeB},
      {60, 64, dsNone},   {60, 6, dsSizeT},  {60, 5, dsNone},    {113, 63, dsSizeBR}, {6, 6, dsSizeTL},
      {113, 6, dsSizeTR}, {6, 63, dsSizeBL}, {114, 63, dsSizeB}, {60, 35, dsMove},
  };
  for (const Case& c : cases) EXPECT_EQ(layer->GetDragState(c.x, c.y), c.state) << c.x << "," << c.y;
  // Unselected: the move state stays, handles are gone.
  layer->SetSelected(false);
  EXPECT_EQ(layer->GetDragState(60, 35), dsMove);
  EXPECT_EQ(layer->GetDragState(113, 35), dsNone);
  EXPECT_EQ(layer->GetDragState(6, 6), dsNone);
  // Without side handles a side reports nothing; corners still size.
  layer->SetSelected(true);
  layer->Handles = rhCenter | rhCorners;
  EXPECT_EQ(layer->GetDragState(113, 35), dsNone);
  EXPECT_EQ(layer->GetDragState(113, 63), dsSizeBR);
}

TEST(BitmapLayer, FirstPressTakesTheAspectRatioAndShiftReleaseKeepsIt) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 0, 0, 200, 100);
  layer->Bitmap()->SetSize(200, 100);
  layers.MouseDown(mbLeft, 0, 199, 50);  // the right handle
  EXPECT_EQ(layer->AspectRatio, 0.5f);
  EXPECT_EQ(layer->DragState, dsSizeR);
  EXPECT_TRUE(layer->Dragging);
  layers.MouseMove(0, 80, 50);
  EXPECT_EQ(layer->Location(), FloatRect(0, 0, 80, 100));
  layers.MouseUp(mbLeft, ssShift, 80, 50);
  EXPECT_EQ(layer->Location(), FloatRect(0, 0, 80, 40));
  EXPECT_FALSE(layer->Dragging);
  // A later press keeps the ratio taken at the first one.
  layer->Bitmap()->SetSize(50, 100);
  layers.MouseDown(mbLeft, 0, 40, 20);
  EXPECT_EQ(layer->AspectRatio, 0.5f);
  layers.MouseUp(mbLeft, 0, 40, 20);
}

TEST(BitmapLayer, ShiftReleaseWithoutARatioLeavesTheLocation) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 0, 0, 60, 30);  // empty bitmap: no ratio at the press
  layers.MouseDown(mbLeft, 0, 30, 15);
  layers.MouseUp(mbLeft, ssShift, 30, 15);
  EXPECT_EQ(layer->AspectRatio, -1.0f);
  EXPECT_EQ(layer->Location(), FloatRect(0, 0, 60, 30));
}

TEST(BitmapLayer, HandleDragsKeepTheSizeLimits) {
  struct Case {
    int32_t pressX, pressY, toX, toY;
    float maxW;
    TFloatRect expect;
  } cases[] = {
      {109, 30, 20, 30, 0, FloatRect(10, 10, 20, 60)},      // right edge stops at MinWidth 10
      {109, 30, 300, 30, 0, FloatRect(10, 10, 300, 60)},    // no maximum below the minimum
      {109, 30, 300, 30, 150, FloatRect(10, 10, 160, 60)},  // MaxWidth 150
      {10, 30, 200, 30, 0, FloatRect(100, 10, 110, 60)},    // left edge stops 10 before the right
      {109, 59, 130, 90, 0, FloatRect(10, 10, 130, 90)},    // bottom-right corner
      {60, 30, 75, 41, 0, FloatRect(25, 21, 125, 71)},      // move by (15, 11)
  };
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* layer = MakeLayer(layers, 10, 10, 110, 60);
    layer->MaxWidth = c.maxW;
    layers.MouseDown(mbLeft, 0, c.pressX, c.pressY);
    layers.MouseMove(0, c.toX, c.toY);
    layers.MouseUp(mbLeft, 0, c.toX, c.toY);
    EXPECT_EQ(layer->Location(), c.expect) << c.pressX << "," << c.pressY << " -> " << c.toX << "," << c.toY;
  }
}

// A scaled layer is dragged on screen and moved in bitmap coordinates, through the adjusted
// location; when the view's transform leaves that location empty, a move does nothing.
TEST(BitmapLayer, ScaledMoveMapsThroughTheViewAndAnEmptyViewMovesNothing) {
  struct Case {
    int32_t scaleX, scaleY;  // 16.16, set after the press
    TFloatRect expect;
  } cases[] = {
      {2 << 16, 2 << 16, FloatRect(25, 20, 125, 70)},  // screen (30, 20) is bitmap (15, 10)
      {0, 2 << 16, FloatRect(10, 10, 110, 60)},        // no width on screen
      {2 << 16, 0, FloatRect(10, 10, 110, 60)},        // no height on screen
      {-(2 << 16), 2 << 16, FloatRect(10, 10, 110, 60)},
  };
  for (const Case& c : cases) {
    TLayerCollection layers;
    TCoordXForm view;
    view.ScaleX = view.ScaleY = 2 << 16;
    layers.CoordXForm = &view;
    auto* layer = MakeLayer(layers, 10, 10, 110, 60);
    layer->SetScaled(true);
    ASSERT_EQ(layer->GetAdjustedLocation(), FloatRect(20, 20, 220, 120));
    layers.MouseDown(mbLeft, 0, 100, 60);
    ASSERT_EQ(layer->DragState, dsMove);
    view.ScaleX = c.scaleX;
    view.ScaleY = c.scaleY;
    layers.MouseMove(0, 130, 80);
    layers.MouseUp(mbLeft, 0, 130, 80);
    EXPECT_EQ(layer->Location(), c.expect) << c.scaleX << " x " << c.scaleY;
  }
}

TEST(BitmapLayer, SnapToGridWithAZeroStepDoesNotSnap) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 10, 10, 110, 60);
  layer->SnapToGrid = true;
  layers.MouseDown(mbLeft, 0, 60, 30);
  layers.MouseMove(0, 67, 33);
  layers.MouseUp(mbLeft, 0, 67, 33);
  EXPECT_EQ(layer->Location(), FloatRect(17, 13, 117, 63));
  layer->GridX = layer->GridY = 10;
  layers.MouseDown(mbLeft, 0, 60, 30);  // snapped to (60, 30)
  layers.MouseMove(0, 74, 36);          // snapped to (70, 40)
  layers.MouseUp(mbLeft, 0, 74, 36);
  // Press (60, 30) lies (43, 17) inside; the snapped move to (70, 40) puts the corner at (27, 23).
  EXPECT_EQ(layer->Location(), FloatRect(27, 23, 127, 73));
}

namespace {

// A point-list object of the given kind with n points on a zigzag.
TBitmapLayer* MakePointObject(TLayerCollection& layers, int32_t kind, int32_t n) {
  auto* layer = MakeLayer(layers, 0, 0, 1, 1);
  layer->ObjectKind = kind;
  layer->PointCount = n;
  for (int32_t i = 0; i < n; ++i) {
    layer->Points[i] = Point(10 + i % 50 * 7, 10 + (i / 50) * 9 + (i % 2) * 3);
    layer->PointsF[i] = {double(layer->Points[i].X), double(layer->Points[i].Y)};
    layer->BasePoints[i] = layer->Points[i];
  }
  layer->SetLocation(FloatRect(10, 10, 10 + 49 * 7 + 1, 10 + (n / 50) * 9 + 4));
  return layer;
}

}  // namespace

TEST(BitmapLayer, DraggingAPointUndoesScaleThenAngleInTheFloatCopy) {
  TLayerCollection layers;
  auto* layer = MakePointObject(layers, 13, 4);
  layer->Points[0] = Point(0, 0);
  layer->Points[1] = Point(10, 0);
  layer->Points[2] = Point(10, 10);
  layer->Points[3] = Point(0, 10);
  layer->SetLocation(FloatRect(0, 0, 10, 10));
  layer->Scale = 2.0;
  layer->Angle = 90.0;
  EXPECT_EQ(layer->GetDragState(10, 10), dsPoint);
  EXPECT_EQ(layer->CurrentPoint, 2);
  layers.MouseDown(mbLeft, 0, 10, 10);
  layers.MouseMove(0, 20, 20);
  EXPECT_EQ(layer->Points[2], Point(20, 20));
  EXPECT_EQ(layer->BasePoints[2], Point(20, 20));
  // Centre (10, 10): (20, 20) halves to (15, 15), then turns by -90 degrees to (15, 5).
  EXPECT_NEAR(layer->PointsF[2].X, 15.0, 1e-9);
  EXPECT_NEAR(layer->PointsF[2].Y, 5.0, 1e-9);
  EXPECT_NEAR(layer->PointsF[0].X, 5.0, 1e-9);
  EXPECT_NEAR(layer->PointsF[0].Y, 15.0, 1e-9);
  EXPECT_EQ(layer->Location(), FloatRect(0, 0, 20, 20));
  layers.MouseUp(mbLeft, 0, 20, 20);
}

TEST(BitmapLayer, ShiftOnAPointMovesTheWholeObject) {
  TLayerCollection layers;
  auto* layer = MakePointObject(layers, 14, 3);
  layer->Points[0] = Point(10, 10);
  layer->Points[1] = Point(30, 10);
  layer->Points[2] = Point(20, 25);
  for (int32_t i = 0; i < 3; ++i) layer->PointsF[i] = {layer->Points[i].X + 0.25, double(layer->Points[i].Y)};
  layer->SetLocation(FloatRect(10, 10, 30, 25));
  layers.MouseDown(mbLeft, ssShift, 10, 10);
  EXPECT_EQ(layer->DragState, dsMove);
  EXPECT_EQ(layer->Cursor, crNone);
  layers.MouseMove(ssShift, 17, 14);
  EXPECT_EQ(layer->Location(), FloatRect(17, 14, 37, 29));
  EXPECT_EQ(layer->Points[2], Point(27, 29));
  EXPECT_EQ(layer->BasePoints[1], Point(37, 14));
  EXPECT_DOUBLE_EQ(layer->PointsF[0].X, 17.25);
  layers.MouseUp(mbLeft, 0, 17, 14);
  EXPECT_FALSE(layer->MousePressed);
}

TEST(BitmapLayer, HoverCursorsFollowTheDragState) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 10, 10, 110, 60);
  struct Case {
    int32_t x, y;
    TCursor cursor;
  } cases[] = {{60, 35, crMoveCursor}, {113, 35, crSizeWE},  {60, 6, crSizeNS},
               {6, 6, crSizeNWSE},     {113, 6, crSizeNESW}, {200, 200, crDefault}};
  for (const Case& c : cases) {
    layer->MouseMove(0, c.x, c.y);
    EXPECT_EQ(layer->Cursor, c.cursor) << c.x << "," << c.y;
  }
}

TEST(BitmapLayer, LongPointListsEditWithoutRunningPastTheirSlots) {
  for (int32_t n : {600, 1001}) {
    TLayerCollection layers;
    auto* layer = MakePointObject(layers, 13, n);
    // Dragging the last point rebuilds the float copy of every point.
    const TPoint last = layer->Points[n - 1];
    layers.MouseDown(mbLeft, 0, last.X, last.Y);
    ASSERT_EQ(layer->CurrentPoint, n - 1) << n;
    layers.MouseMove(0, last.X + 4, last.Y + 2);
    layers.MouseUp(mbLeft, 0, last.X + 4, last.Y + 2);
    EXPECT_EQ(layer->Points[n - 1], Point(last.X + 4, last.Y + 2)) << n;
    EXPECT_EQ(layer->PointsF[n - 1], (TDoublePoint{double(last.X + 4), double(last.Y + 2)})) << n;
    EXPECT_EQ(layer->PointsF[n - 2].X, double(layer->Points[n - 2].X)) << n;

    // An Alt click on a segment inserts a point, but never past 1,001.
    layer->ObjectKind = 17;
    layer->ShapeCode = 6;
    const std::vector<TPoint> old(layer->Points.begin(), layer->Points.begin() + n);
    layer->MouseUp(mbLeft, ssAlt, 12, 11);
    ASSERT_EQ(layer->PointCount, std::min(n + 1, kMaxObjectPoints)) << n;
    std::vector<TPoint> now(layer->Points.begin(), layer->Points.begin() + layer->PointCount);
    if (n < kMaxObjectPoints) {
      EXPECT_EQ(now[size_t(layer->InsertIndex)], Point(12, 11)) << n;
      now.erase(now.begin() + layer->InsertIndex);
    }
    EXPECT_EQ(now, old) << n;

    // A Shift release deletes the current point.
    const int32_t before = layer->PointCount;
    layer->CurrentPoint = before - 1;
    layer->MouseUp(mbLeft, ssShift, 0, 0);
    EXPECT_EQ(layer->PointCount, before - 1) << n;
  }
}

TEST(BitmapLayer, MovingAPointListMovesEveryPointEvenWhenEverySlotIsTaken) {
  // The drawing tool gathers up to 1,002 points, so a list can fill every slot.
  for (int32_t n : {3, kMaxObjectPoints, kObjectPointSlots}) {
    TLayerCollection layers;
    auto* layer = MakePointObject(layers, 14, n);
    const std::vector<TPoint> old(layer->Points.begin(), layer->Points.begin() + n);
    layers.MouseDown(mbLeft, ssShift, old[0].X, old[0].Y);
    ASSERT_EQ(layer->DragState, dsMove) << n;
    layers.MouseMove(ssShift, old[0].X + 5, old[0].Y + 3);
    layers.MouseUp(mbLeft, 0, old[0].X + 5, old[0].Y + 3);
    ASSERT_EQ(layer->PointCount, n);
    for (int32_t i = 0; i < n; ++i) {
      const TPoint moved = Point(old[size_t(i)].X + 5, old[size_t(i)].Y + 3);
      ASSERT_EQ(layer->Points[i], moved) << n << " point " << i;
      ASSERT_EQ(layer->BasePoints[i], moved) << n << " point " << i;
      ASSERT_EQ(layer->PointsF[i], (TDoublePoint{double(moved.X), double(moved.Y)})) << n << " point " << i;
    }
  }
}

TEST(BitmapLayer, ShiftReleaseDeletesTheCurrentPointAndMovesTheLaterOnesDown) {
  struct Case {
    int32_t current;
    std::vector<int32_t> kept;  // the original indexes left, in order
  } cases[] = {{0, {1, 2, 3, 4}}, {2, {0, 1, 3, 4}}, {4, {0, 1, 2, 3}}, {5, {0, 1, 2, 3, 4}}, {-1, {0, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* layer = MakePointObject(layers, 17, 5);
    layer->ShapeCode = 6;
    for (int32_t i = 0; i < 5; ++i) layer->PointsF[i] = {i + 0.5, -i - 0.25};
    const std::vector<TPoint> points(layer->Points.begin(), layer->Points.begin() + 5);
    layer->CurrentPoint = c.current;
    layer->MouseUp(mbLeft, ssShift, 0, 0);
    ASSERT_EQ(layer->PointCount, int32_t(c.kept.size())) << c.current;
    for (size_t k = 0; k < c.kept.size(); ++k) {
      const int32_t from = c.kept[k];
      EXPECT_EQ(layer->Points[k], points[size_t(from)]) << c.current << " slot " << k;
      EXPECT_EQ(layer->PointsF[k], (TDoublePoint{from + 0.5, -from - 0.25})) << c.current << " slot " << k;
    }
  }
}

TEST(BitmapLayer, AltClickInsertsThePointOnTheSegmentItHits) {
  TLayerCollection layers;
  auto* layer = MakePointObject(layers, 17, 4);
  layer->ShapeCode = 7;
  // The closing test spans the first and the last point: kept small so that it misses.
  layer->Points[0] = Point(10, 10);
  layer->Points[1] = Point(50, 10);
  layer->Points[2] = Point(50, 50);
  layer->Points[3] = Point(12, 14);
  layer->ScrollX = 4;
  layer->ScrollY = 2;
  layer->Zoom = 2.0f;
  // View (96, 58) plus scroll (4, 2) is (100, 60), image (50, 30): on the segment 1 -> 2 only.
  layer->MouseUp(mbLeft, ssAlt, 96, 58);
  ASSERT_EQ(layer->PointCount, 5);
  EXPECT_EQ(layer->InsertIndex, 2);
  EXPECT_EQ(layer->Points[2], Point(50, 30));
  EXPECT_EQ(layer->Points[3], Point(50, 50));
  EXPECT_EQ(layer->Points[4], Point(12, 14));
  // Far from every segment nothing is inserted.
  layer->MouseUp(mbLeft, ssAlt, 0, 200);
  EXPECT_EQ(layer->PointCount, 5);
  // When the closing test hits as well, the point goes after the last one (the last hit wins).
  layer->MouseUp(mbLeft, ssAlt, 20, 20);  // image (12, 11)
  EXPECT_EQ(layer->InsertIndex, 5);
  EXPECT_EQ(layer->Points[5], Point(12, 11));
}

TEST(BitmapLayer, AlphaHitTestsThePixelUnderTheMouse) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 0, 0, 40, 20);
  layer->AlphaHit = true;
  layer->Bitmap()->SetSize(4, 2);
  layer->Bitmap()->Clear(0);
  layer->Bitmap()->SetPixel(1, 0, 0x01000000u);  // bitmap x 1 covers view x 5..14
  EXPECT_TRUE(layer->DoHitTest(10, 3));
  EXPECT_FALSE(layer->DoHitTest(30, 3));
  EXPECT_FALSE(layer->DoHitTest(10, 15));
  EXPECT_FALSE(layer->DoHitTest(45, 3));
}

TEST(BitmapLayer, QuickDrawSwitchesToFlatUnfilledDrawingAndBack) {
  TLayerCollection layers;
  auto* layer = layers.Add<TBitmapLayer>();
  layer->ShapeCode = 8;
  layer->Bitmap()->UsePattern = true;
  layer->Bitmap()->UseGradient = true;
  layer->BeginQuickDraw();
  EXPECT_EQ(layer->ShapeCode, 7);
  EXPECT_FALSE(layer->Bitmap()->UsePattern);
  EXPECT_FALSE(layer->Bitmap()->UseGradient);
  layer->EndQuickDraw();
  EXPECT_EQ(layer->ShapeCode, 8);
  EXPECT_TRUE(layer->Bitmap()->UsePattern);
  EXPECT_TRUE(layer->Bitmap()->UseGradient);
  EXPECT_EQ(layer->LayerOptions(), LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
}

TEST(BitmapLayer, ScaledPointsTruncateTheBasePointsTimesTheZoom) {
  TLayerCollection layers;
  auto* layer = layers.Add<TBitmapLayer>();
  layer->PointCount = 2;
  layer->BasePoints[0] = Point(7, -7);
  layer->BasePoints[1] = Point(3, 10);
  layer->Zoom = 1.5f;
  layer->UpdateScaledPoints();
  EXPECT_EQ(layer->Points[0], Point(10, -10));
  EXPECT_EQ(layer->Points[1], Point(4, 15));
  EXPECT_EQ(layer->PointsF[0], (TDoublePoint{10, -10}));
}

TEST(BitmapLayer, ShapeKindsPaintInsideTheirDestinationOnly) {
  // Location (10, 12)-(40, 36) moved by the sub-pixel shift (2, 1): the destination is
  // (8, 11)-(38, 35); a 2-pixel outline centred on its edge may reach 2 pixels beyond.
  struct Case {
    int32_t kind, shapeKind;
  } cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 3}, {8, 10}};
  for (const auto& [kind, shapeKind] : cases) {
    TLayerCollection layers;
    auto* layer = MakeLayer(layers, 10, 12, 40, 36);
    layer->SetSelected(false);
    layer->ObjectKind = kind;
    layer->SubPixelX = 2;
    layer->SubPixelY = 1;
    layer->Color1 = 0xFF1030C0u;
    layer->Color2 = 0xFFC08010u;
    layer->LineWidth = 2;
    layer->Sides = 5;
    layer->Bitmap()->ShapeKind = shapeKind;  // kind 8: below 9 a 3D button, else a bevel frame
    TBitmap32 buffer, before;
    FillBuffer(buffer, 50, 50);
    before.Assign(&buffer);
    layer->DoPaint(&buffer);
    int inside = 0;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 50; ++x) {
        const bool changed = buffer.GetPixel(x, y) != before.GetPixel(x, y);
        if (x >= 6 && x <= 40 && y >= 9 && y <= 37)
          inside += changed;
        else
          EXPECT_FALSE(changed) << "kind " << kind << "/" << shapeKind << " at " << x << "," << y;
      }
    EXPECT_GT(inside, 100) << "kind " << kind << "/" << shapeKind;
  }
}

TEST(BitmapLayer, PointListsAndCurvesPaintAtTheirZoomedScrolledPoints) {
  struct Case {
    int32_t kind;
    TPoint painted, untouched;
  } cases[] = {
      {13, {16, 8}, {20, 20}},   // outline only: the segment (6, 8)-(26, 8), not the inside
      {14, {20, 20}, {30, 40}},  // filled white
      {11, {21, 18}, {20, 40}},  // the curve's middle: (6 + 3 * 26 + 3 * 26 + 6) / 8, (8 + 3 * 8 + 3 * 28 + 28) / 8
  };
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* layer = MakeLayer(layers, 0, 0, 40, 40);
    layer->SetSelected(false);
    layer->ObjectKind = c.kind;
    layer->Color1 = 0xFF1030C0u;
    layer->Zoom = 2.0f;
    layer->ScrollX = 4;
    layer->ScrollY = 2;
    layer->PointCount = 4;
    // Image (5, 5), (15, 5), (15, 15), (5, 15) show at (6, 8), (26, 8), (26, 28), (6, 28).
    const TPoint pts[4] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    for (int32_t i = 0; i < 4; ++i) layer->Points[i] = pts[i];
    TBitmap32 buffer;
    buffer.SetSize(50, 50);
    buffer.Clear(0xFF000000u);
    layer->DoPaint(&buffer);
    bool near = false;  // curve flattening may move the pixel by one
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) near |= buffer.GetPixel(c.painted.X + dx, c.painted.Y + dy) != 0xFF000000u;
    EXPECT_TRUE(near) << c.kind;
    EXPECT_EQ(buffer.GetPixel(c.untouched.X, c.untouched.Y), 0xFF000000u) << c.kind;
  }
}

TEST(BitmapLayer, BezierObjectWithoutAZoomPaintsNothingAndABadCountRaises) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 0, 0, 40, 40);
  layer->SetSelected(false);
  layer->ObjectKind = 11;
  TBitmap32 buffer;
  buffer.SetSize(50, 50);
  buffer.Clear(0xFF000000u);
  layer->Zoom = 0.0f;
  layer->DoPaint(&buffer);
  EXPECT_EQ(buffer.GetPixel(0, 0), 0xFF000000u);
  layer->Zoom = 1.0f;
  layer->PointCount = 5;
  // The buffer borrows the layer bitmap's paint context and never keeps it, also on the way out.
  layer->Bitmap()->PaintContext = new TPaintContext;
  EXPECT_THROW(layer->DoPaint(&buffer), Exception);
  EXPECT_EQ(buffer.PaintContext, nullptr);
  layer->PointCount = 4;
  layer->DoPaint(&buffer);
  EXPECT_EQ(buffer.PaintContext, nullptr);
}

TEST(BitmapLayer, ArrowRunsFromTheTopLeftToTheBottomRightOfItsDestination) {
  TLayerCollection layers;
  auto* layer = MakeLayer(layers, 5, 5, 35, 35);
  layer->SetSelected(false);
  layer->ObjectKind = 10;
  layer->Color1 = 0xFF1030C0u;
  layer->Bitmap()->Setlinewidth(3);
  TBitmap32 buffer;
  buffer.SetSize(40, 40);
  buffer.Clear(0xFF000000u);
  layer->DoPaint(&buffer);
  // ArrowEnds 0: one head with its tip at the start (5, 5); the shaft is the paint tool's, and
  // there is none here.
  EXPECT_NE(buffer.GetPixel(10, 10), 0xFF000000u);
  EXPECT_EQ(buffer.GetPixel(33, 8), 0xFF000000u);  // the other diagonal stays clear
  EXPECT_EQ(buffer.GetPixel(8, 33), 0xFF000000u);
}

namespace {

// An image control as the layer list sees it: a bitmap rectangle and a screen cursor.
class TImageOwner : public TLayerOwner {
 public:
  TCursor Cursor() const override { return crDefault; }
  void SetScreenCursor(TCursor value) override { Shown = value; }
  bool GetImageBitmapRect(TRect& rect) const override {
    rect = Rect;
    return true;
  }
  TRect Rect{0, 0, 20, 20};
  TCursor Shown = crDefault;
};

}  // namespace

TEST(BitmapLayer, CroppedLayerPaintsOnlyTheImagesPartWithItsShareOfTheSource) {
  TImageOwner owner;
  TLayerCollection layers(&owner);
  auto* layer = MakeLayer(layers, 10, 10, 30, 30);
  layer->SetSelected(false);
  layer->Cropped = true;
  layer->Bitmap()->SetSize(4, 4);
  const TColor32 columns[4] = {0xFFF01010u, 0xFF10F010u, 0xFF1010F0u, 0xFFF0F010u};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) layer->Bitmap()->SetPixel(x, y, columns[x]);
  TBitmap32 buffer;
  buffer.SetSize(40, 40);
  buffer.Clear(0xFF000000u);
  layer->DoPaint(&buffer);
  // Destination cut to (10, 10)-(20, 20), source to its first 2 x 2 pixels.
  EXPECT_GT(RedComponent(buffer.GetPixel(12, 12)), 200);
  EXPECT_GT(GreenComponent(buffer.GetPixel(18, 18)), 200);
  EXPECT_LT(RedComponent(buffer.GetPixel(18, 18)), 40);
  EXPECT_EQ(buffer.GetPixel(22, 12), 0xFF000000u);
  EXPECT_EQ(buffer.GetPixel(12, 22), 0xFF000000u);
  // Hovering shows the drag state's cursor on the owning control.
  layer->MouseMove(0, 15, 15);
  EXPECT_EQ(owner.Shown, crMoveCursor);
}
