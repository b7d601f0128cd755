// The rubber band: drawing by shape code, drag states and cursors, point dragging, deletion and
// insertion, squaring the box, the rotatable shapes and rescaling.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "raster/rubberband_layer.h"

using namespace brm;

namespace {

TRubberbandLayer* MakeBand(TLayerCollection& layers, int32_t code, float l, float t, float r, float b) {
  auto* band = layers.Add<TRubberbandLayer>();
  band->ShapeCode = code;
  band->SetLocation(FloatRect(l, t, r, b));
  band->SetVisible(true);
  band->OldZoom = 1.0f;
  return band;
}

// Points on a zigzag; the location covers them.
void SetZigzag(TRubberbandLayer* band, int32_t n) {
  band->PointCount = n;
  for (int32_t i = 0; i < n; ++i) {
    band->Points[i] = Point(10 + i % 40 * 9, 10 + (i / 40) * 8 + (i % 2) * 4);
    band->PointsF[i] = {double(band->Points[i].X), double(band->Points[i].Y)};
  }
}

}  // namespace

TEST(RubberbandLayer, AltReleaseSquaresTheBoxOnItsLargerSide) {
  struct Case {
    TFloatRect from, to;
  } cases[] = {{FloatRect(0, 0, 40, 25), FloatRect(0, 0, 40, 40)},
               {FloatRect(0, 0, 25, 40), FloatRect(0, 0, 40, 40)},
               {FloatRect(5, 7, 35.5f, 20.9f), FloatRect(5, 7, 35.5f, 37)},
               {FloatRect(3, 3, 33, 33), FloatRect(3, 3, 33, 33)}};
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* band = MakeBand(layers, 5, c.from.Left, c.from.Top, c.from.Right, c.from.Bottom);
    band->MouseUp(mbLeft, ssAlt, 10, 10);
    EXPECT_EQ(band->Location(), c.to);
  }
}

TEST(RubberbandLayer, EllipseRepaintedAfterAResizeHasExactly360OutlinePoints) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 3, 10, 10, 90, 60);
  TBitmap32 view;
  view.SetSize(120, 120);
  band->PaintGDI(*view.Canvas());
  ASSERT_EQ(band->PointCount, 360);
  // Point 0 lies at 90 degrees (bottom middle), point 90 at 180 degrees (left middle).
  EXPECT_NEAR(band->PointsF[0].X, 50, 1e-9);
  EXPECT_NEAR(band->PointsF[0].Y, 60, 1e-9);
  EXPECT_NEAR(band->PointsF[90].X, 10, 1e-9);
  EXPECT_NEAR(band->PointsF[90].Y, 35, 1e-9);
  EXPECT_EQ(band->BasePoints[90], Point(10, 35));

  // Drag the bottom-right handle to (110, 100) and repaint.
  layers.MouseDown(mbLeft, 0, 89, 59);
  EXPECT_EQ(band->DragState, dsSizeBR);
  layers.MouseMove(0, 110, 100);
  layers.MouseUp(mbLeft, 0, 110, 100);
  EXPECT_EQ(band->Location(), FloatRect(10, 10, 110, 100));
  band->PaintGDI(*view.Canvas());
  EXPECT_EQ(band->PointCount, 360);
  EXPECT_NEAR(band->PointsF[0].X, 60, 1e-9);
  EXPECT_NEAR(band->PointsF[0].Y, 100, 1e-9);
}

TEST(RubberbandLayer, CodeZeroDrawsNothingButStillReportsItsBox) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 0, 10, 10, 50, 40);
  TBitmap32 view;
  view.SetSize(60, 60);
  view.Clear(0xFF336699u);
  band->PaintGDI(*view.Canvas());
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 60; ++x) ASSERT_EQ(view.GetPixel(x, y), 0xFF336699u) << x << "," << y;
  EXPECT_EQ(band->GetDragState(49, 39), dsSizeBR);
  EXPECT_EQ(band->GetDragState(30, 10), dsSizeT);
  EXPECT_EQ(band->GetDragState(30, 25), dsMove);
  EXPECT_EQ(band->GetDragState(70, 25), dsNone);

  // A frame code shows the striped frame and its handles.
  band->ShapeCode = 5;
  band->PaintGDI(*view.Canvas());
  EXPECT_EQ(view.GetPixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);  // handle fill: DashColor white
  EXPECT_EQ(view.GetPixel(7, 7) & 0xFFFFFF, 0x000000u);    // handle frame: FrameColor black
  EXPECT_EQ(view.GetPixel(30, 25), 0xFF336699u);
  // A hidden rubber band draws nothing.
  view.Clear(0xFF336699u);
  band->SetVisible(false);
  band->PaintGDI(*view.Canvas());
  EXPECT_EQ(view.GetPixel(10, 10), 0xFF336699u);
}

TEST(RubberbandLayer, HoverSetsResizeCursorsEvenWhenNotSelected) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 5, 10, 10, 50, 40);
  band->SetSelected(false);
  struct Case {
    int32_t x, y;
    TCursor cursor;
  } cases[] = {{49, 25, crSizeWE},   {30, 39, crSizeNS},     {10, 10, crSizeNWSE},
               {49, 10, crSizeNESW}, {30, 25, crMoveCursor}, {90, 90, crDefault}};
  for (const Case& c : cases) {
    band->MouseMove(0, c.x, c.y);
    EXPECT_EQ(band->Cursor, c.cursor) << c.x << "," << c.y;
  }
}

TEST(RubberbandLayer, PointHandlesTakeTheirPointAndOnlySelectedBandsDragThem) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 6, 10, 10, 60, 50);
  SetZigzag(band, 5);
  band->Zoom = 2.0f;
  band->ScrollX = 6;
  band->ScrollY = 4;
  // Point 2 = (28, 10) shows at (2 * 28 - 6, 2 * 10 - 4) = (50, 16).
  EXPECT_EQ(band->GetDragState(50, 16), dsPoint);
  EXPECT_EQ(band->CurrentPoint, 2);
  EXPECT_EQ(band->GetDragState(53, 19), dsMove);  // the square excludes its right and bottom
  EXPECT_EQ(band->GetDragState(60, 19), dsNone);
  band->SetSelected(false);
  band->CurrentPoint = 0;
  EXPECT_EQ(band->GetDragState(50, 16), dsMove);
  EXPECT_EQ(band->CurrentPoint, 2);
}

TEST(RubberbandLayer, DraggingAPointStoresItInImagePixels) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 6, 0, 0, 200, 200);
  SetZigzag(band, 4);
  band->Zoom = 2.0f;
  // Point 1 = (19, 14) shows at (38, 28).
  layers.MouseDown(mbLeft, 0, 38, 28);
  ASSERT_EQ(band->DragState, dsPoint);
  layers.MouseMove(0, 61, 45);
  EXPECT_EQ(band->Points[1], Point(30, 22));
  EXPECT_EQ(band->PointsF[1], (TDoublePoint{30, 22}));
  EXPECT_EQ(band->BasePoints[1], Point(15, 11));
  // The location is the points' bounding box times the zoom.
  EXPECT_EQ(band->Location(), FloatRect(20, 20, 74, 44));  // x 10..37, y 10..22
  EXPECT_EQ(band->Cursor, crHandPoint);
  layers.MouseUp(mbLeft, 0, 61, 45);
}

TEST(RubberbandLayer, ShiftReleaseDeletesAndAltReleaseInsertsPoints) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 6, 0, 0, 100, 100);
  band->PointCount = 4;
  band->Points[0] = Point(10, 10);
  band->Points[1] = Point(50, 10);
  band->Points[2] = Point(50, 50);
  band->Points[3] = Point(10, 50);
  band->CurrentPoint = 1;
  band->MouseUp(mbLeft, ssShift, 0, 0);
  ASSERT_EQ(band->PointCount, 3);
  EXPECT_EQ(band->Points[1], Point(50, 50));
  // Nearest segment to (30, 52): 1 -> 2 ((50, 50) to (10, 50)).
  band->MouseUp(mbLeft, ssAlt, 30, 52);
  ASSERT_EQ(band->PointCount, 4);
  EXPECT_EQ(band->InsertIndex, 2);
  EXPECT_EQ(band->Points[2], Point(30, 52));
  EXPECT_EQ(band->Points[3], Point(10, 50));
  // Code 7 stores the release position unconverted.
  band->ShapeCode = 7;
  band->Zoom = 2.0f;
  band->MouseUp(mbLeft, ssAlt, 20, 60);  // image (10, 30): on the closing segment 3 -> 0
  ASSERT_EQ(band->PointCount, 5);
  EXPECT_EQ(band->InsertIndex, 4);
  EXPECT_EQ(band->Points[4], Point(20, 60));
}

TEST(RubberbandLayer, LongPointListsWorkToTheirLastSlot) {
  for (int32_t n : {600, 1001}) {
    TLayerCollection layers;
    auto* band = MakeBand(layers, 6, 0, 0, 400, 300);
    SetZigzag(band, n);
    // Insertion stops at 1,001 points.
    const std::vector<TPoint> old(band->Points.begin(), band->Points.begin() + n);
    band->MouseUp(mbLeft, ssAlt, 14, 12);
    ASSERT_EQ(band->PointCount, std::min(n + 1, kMaxObjectPoints)) << n;
    std::vector<TPoint> now(band->Points.begin(), band->Points.begin() + band->PointCount);
    if (n < kMaxObjectPoints) now.erase(now.begin() + band->InsertIndex);
    EXPECT_EQ(now, old) << n;
    // Rescaling a point list that is not code 6 scales every point and its float copy.
    band->ShapeCode = 7;
    band->Zoom = 3.0f;
    band->Rescale();
    const int32_t last = band->PointCount - 1;
    EXPECT_EQ(band->Points[last], Point(band->PointCount > n ? old[size_t(n - 1)].X * 3 : old[size_t(last)].X * 3,
                                        band->PointCount > n ? old[size_t(n - 1)].Y * 3 : old[size_t(last)].Y * 3))
        << n;
    EXPECT_EQ(band->PointsF[last].X, double(band->Points[last].X)) << n;
    // Painting the whole list as code 6 reads every point.
    band->ShapeCode = 6;
    TBitmap32 view;
    view.SetSize(64, 64);
    band->PaintGDI(*view.Canvas());
  }
}

TEST(RubberbandLayer, RescaleMultipliesByTheZoomRatioAndNeedsAnOldZoom) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 2, 10, 20, 30, 40);
  band->PointCount = 2;
  band->Points[0] = Point(5, 7);
  band->Points[1] = Point(-3, 9);
  band->OldZoom = 2.0f;
  band->Zoom = 3.0f;
  band->Rescale();
  EXPECT_EQ(band->OldZoom, 3.0f);
  EXPECT_EQ(band->Location(), FloatRect(15, 30, 45, 60));
  EXPECT_EQ(band->Points[0], Point(7, 10));
  EXPECT_EQ(band->Points[1], Point(-4, 13));
  EXPECT_EQ(band->PointsF[1], (TDoublePoint{-4, 13}));

  // Without an old zoom nothing is scaled; the zoom becomes the base of the next change.
  band->OldZoom = 0.0f;
  band->Zoom = 4.0f;
  band->Rescale();
  EXPECT_EQ(band->OldZoom, 4.0f);
  EXPECT_EQ(band->Location(), FloatRect(15, 30, 45, 60));
  EXPECT_EQ(band->Points[0], Point(7, 10));

  // Code 6 keeps location and points; code 16 scales only the location.
  for (int32_t code : {6, 16}) {
    band->ShapeCode = code;
    band->Zoom = band->OldZoom * 2;
    const TFloatRect before = band->Location();
    band->Rescale();
    EXPECT_EQ(band->Points[0], Point(7, 10)) << code;
    EXPECT_EQ(band->Location().Right, code == 6 ? before.Right : before.Right * 2) << code;
  }
}

TEST(RubberbandLayer, MovingARotatableShapeMovesItsPointsByWholeImagePixels) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 16, 20, 20, 60, 60);
  band->Zoom = 2.0f;
  band->PointCount = 4;
  const TPoint corners[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  for (int32_t i = 0; i < 4; ++i) {
    band->Points[i] = corners[i];
    band->PointsF[i] = {double(corners[i].X), double(corners[i].Y)};
  }
  band->EllipseLeft = 10;
  band->EllipseTop = 10;
  layers.MouseDown(mbLeft, 0, 40, 40);  // image (20, 20)
  ASSERT_EQ(band->DragState, dsMove);
  layers.MouseMove(0, 47, 44);  // image (23, 22)
  EXPECT_EQ(band->Points[0], Point(13, 12));
  EXPECT_EQ(band->Points[2], Point(33, 32));
  EXPECT_EQ(band->BasePoints[2], Point(16, 16));
  EXPECT_EQ(band->EllipseLeft, 13);
  EXPECT_EQ(band->EllipseTop, 12);
  EXPECT_EQ(band->Location(), FloatRect(26, 24, 66, 64));
  layers.MouseUp(mbLeft, 0, 47, 44);
}

// A four-cornered rectangle band over the unrotated box (10, 10)-(50, 30), turned by `angle`.
static TRubberbandLayer* MakeTurnedBox(TLayerCollection& layers, double angle) {
  auto* band = MakeBand(layers, 16, 10, 10, 50, 30);
  band->PointCount = 4;
  band->Angle = angle;
  const TDoublePoint corners[4] = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
  for (int32_t i = 0; i < 4; ++i) band->PointsF[i] = corners[i];
  return band;
}

TEST(RubberbandLayer, ResizingARotatedRectangleTurnsItsCornersAboutTheCentre) {
  TLayerCollection layers;
  auto* band = MakeTurnedBox(layers, 90.0);
  layers.MouseDown(mbLeft, 0, 49, 20);  // right side
  ASSERT_EQ(band->DragState, dsSizeR);
  layers.MouseMove(0, 60, 20);  // the right edge and corners 1 and 2 move by 11
  EXPECT_EQ(band->PointsF[1].X, 61);
  EXPECT_EQ(band->PointsF[2].X, 61);
  EXPECT_EQ(band->PointsF[0].X, 10);
  // The box (10, 10)-(60, 30) has its centre at (35, 20); turned by 90 degrees the corner
  // (10, 10) goes to (45, -5) and (61, 30) to (25, 46).
  EXPECT_EQ(band->Points[0], Point(45, -5));
  EXPECT_EQ(band->Points[2], Point(25, 46));
  EXPECT_EQ(band->Location(), FloatRect(25, -5, 45, 46));
  layers.MouseUp(mbLeft, 0, 60, 20);
}

// A side dragged exactly onto the opposite one would leave a rectangle of no width or height:
// its corners stay where they were. One pixel short of that, they follow the drag.
TEST(RubberbandLayer, ARotatedRectangleSideStopsShortOfTheOppositeSide) {
  struct Case {
    const char* name;
    int32_t downX, downY;
    uint8_t state;
    int32_t toX, toY;
    TDoublePoint corners[4];
  };
  // The unrotated box (10, 10)-(50, 30); the last row of each pair leaves one pixel.
  const Case cases[] = {
      {"right onto left", 49, 20, dsSizeR, 9, 20, {{10, 10}, {50, 10}, {50, 30}, {10, 30}}},
      {"right one short", 49, 20, dsSizeR, 10, 20, {{10, 10}, {11, 10}, {11, 30}, {10, 30}}},
      {"left onto right", 10, 20, dsSizeL, 50, 20, {{10, 10}, {50, 10}, {50, 30}, {10, 30}}},
      {"left one short", 10, 20, dsSizeL, 49, 20, {{49, 10}, {50, 10}, {50, 30}, {49, 30}}},
      {"bottom onto top", 30, 29, dsSizeB, 30, 9, {{10, 10}, {50, 10}, {50, 30}, {10, 30}}},
      {"bottom one short", 30, 29, dsSizeB, 30, 10, {{10, 10}, {50, 10}, {50, 11}, {10, 11}}},
      {"top onto bottom", 30, 10, dsSizeT, 30, 30, {{10, 10}, {50, 10}, {50, 30}, {10, 30}}},
      {"top one short", 30, 10, dsSizeT, 30, 29, {{10, 29}, {50, 29}, {50, 30}, {10, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLayerCollection layers;
    auto* band = MakeTurnedBox(layers, 30.0);
    layers.MouseDown(mbLeft, 0, c.downX, c.downY);
    ASSERT_EQ(band->DragState, c.state);
    layers.MouseMove(0, c.toX, c.toY);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(band->PointsF[i].X, c.corners[i].X) << i;
      EXPECT_EQ(band->PointsF[i].Y, c.corners[i].Y) << i;
    }
    layers.MouseUp(mbLeft, 0, c.toX, c.toY);
  }
}

TEST(RubberbandLayer, ResizingARotatedEllipseRebuildsItsOutlineAboutTheNewCentre) {
  // The unrotated box (10, 10) 40 x 20 grows to 50 wide; the outline is rebuilt on the new box
  // (centre (35, 20)) and turned by 90 degrees: the bottom point (35, 30) goes to (25, 20), the
  // left point (10, 20) to (35, -5), the top (35, 10) to (45, 20) and the right (60, 20) to (35, 45).
  TLayerCollection layers;
  auto* band = MakeBand(layers, 16, 10, 10, 50, 30);
  band->PointCount = 360;
  band->Angle = 90.0;
  band->EllipseLeft = 10;
  band->EllipseTop = 10;
  band->EllipseWidth = 40;
  band->EllipseHeight = 20;
  layers.MouseDown(mbLeft, 0, 49, 20);  // right side
  ASSERT_EQ(band->DragState, dsSizeR);
  layers.MouseMove(0, 59, 20);
  EXPECT_EQ(band->EllipseWidth, 50);
  EXPECT_EQ(band->EllipseLeft, 10);
  EXPECT_NEAR(band->PointsF[90].X, 10, 1e-9);  // unrotated: the left point of the new box
  EXPECT_NEAR(band->PointsF[90].Y, 20, 1e-9);
  EXPECT_EQ(band->Points[0], Point(25, 20));
  EXPECT_EQ(band->Points[90], Point(35, -5));
  EXPECT_EQ(band->Points[180], Point(45, 20));
  EXPECT_EQ(band->Points[270], Point(35, 45));
  EXPECT_EQ(band->Location(), FloatRect(25, -5, 45, 45));
  layers.MouseUp(mbLeft, 0, 59, 20);
}

TEST(RubberbandLayer, MovesSnapToTheGridHalfWayRoundingUp) {
  // Pressed at (30, 20), 20 and 10 inside the box (10, 10)-(50, 30); the mouse position snaps to
  // GridX x ((X + GridX div 2) div GridX) before the box follows it.
  struct Case {
    int32_t grid, x, y;
    TFloatRect expect;
  } cases[] = {
      {10, 44, 26, FloatRect(20, 20, 60, 40)}, {10, 45, 25, FloatRect(30, 20, 70, 40)},
      {10, 44, 24, FloatRect(20, 10, 60, 30)}, {0, 44, 26, FloatRect(24, 16, 64, 36)},
      {4, 43, 22, FloatRect(24, 14, 64, 34)},
  };
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* band = MakeBand(layers, 5, 10, 10, 50, 30);
    band->SnapToGrid = true;
    band->GridX = band->GridY = c.grid;
    layers.MouseDown(mbLeft, 0, 30, 20);
    ASSERT_EQ(band->DragState, dsMove);
    layers.MouseMove(0, c.x, c.y);
    layers.MouseUp(mbLeft, 0, c.x, c.y);
    EXPECT_EQ(band->Location(), c.expect) << "grid " << c.grid << " at " << c.x << "," << c.y;
  }
}

TEST(RubberbandLayer, ChildLayerFollowsTheLocationAndIsForgottenWhenFreed) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 5, 0, 0, 20, 20);
  auto* child = layers.Add<TPositionedLayer>();
  band->SetChildLayer(child);
  band->SetLocation(FloatRect(5, 6, 25, 26));
  EXPECT_EQ(child->Location(), FloatRect(5, 6, 25, 26));
  delete child;
  EXPECT_EQ(band->ChildLayer(), nullptr);
  EXPECT_EQ(band->LayerOptions() & LOB_NO_UPDATE, 0u);
  band->SetLocation(FloatRect(0, 0, 10, 10));
}

TEST(RubberbandLayer, BezierCodeDrawsItsCurveAndPointHandlesOnThePainter) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 4, 0, 0, 60, 40);
  band->PointCount = 7;  // the Bezier code uses four points
  const TPoint pts[4] = {{5, 30}, {5, 5}, {55, 5}, {55, 30}};
  for (int32_t i = 0; i < 4; ++i) band->Points[i] = pts[i];
  band->SetShapeColor(0x0000FF);  // red
  QImage img(64, 48, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    band->PaintGDI(p);
  }
  EXPECT_EQ(band->PointCount, 4);
  // Anchor handle at (5, 30): DashColor fill (white) in a FrameColor (black) frame.
  EXPECT_EQ(img.pixel(5, 30), qRgba(255, 255, 255, 255));
  EXPECT_EQ(img.pixel(2, 27), qRgba(0, 0, 0, 255));
  // Control handle at (5, 5): FrameColor fill with a DashColor frame.
  EXPECT_EQ(img.pixel(5, 5), qRgba(0, 0, 0, 255));
  // The curve is red somewhere between the handles; far from it nothing is drawn.
  int red = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 10; x < 50; ++x) red += img.pixel(x, y) == qRgba(255, 0, 0, 255);
  EXPECT_GT(red, 20);
  EXPECT_EQ(qAlpha(img.pixel(30, 35)), 0);
}

TEST(RubberbandLayer, LineCodesDrawFromTheirPointsOrTheirBox) {
  TBitmap32 view;
  view.SetSize(60, 40);
  // Code 2: Points[0] = (2, 3) and Points[1] = (20, 3) at zoom 2 lie at (5, 7) and (41, 7).
  TLayerCollection layers;
  auto* band = MakeBand(layers, 2, 0, 0, 50, 30);
  band->SetSelected(false);
  band->Zoom = 2.0f;
  band->Points[0] = Point(2, 3);
  band->Points[1] = Point(20, 3);
  view.Clear(0xFF336699u);
  band->PaintGDI(*view.Canvas());
  for (int32_t x = 5; x < 41; ++x) EXPECT_NE(view.GetPixel(x, 7), 0xFF336699u) << x;
  EXPECT_EQ(view.GetPixel(4, 7), 0xFF336699u);
  EXPECT_EQ(view.GetPixel(20, 8), 0xFF336699u);
  // Code 1: from the box's top-right to its bottom-left, each end put on the zoom grid and moved
  // by half the zoom: box (0, 0)-(50, 30) at zoom 2 runs from (51, 1) to (-1, 29).
  band->ShapeCode = 1;
  view.Clear(0xFF336699u);
  band->PaintGDI(*view.Canvas());
  EXPECT_NE(view.GetPixel(51, 1), 0xFF336699u);
  EXPECT_NE(view.GetPixel(25, 15), 0xFF336699u);
  EXPECT_EQ(view.GetPixel(25, 1), 0xFF336699u);
}

TEST(RubberbandLayer, PolygonToDCLeavesTheBezierOfTheRawPoints) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 4, 0, 0, 60, 40);
  band->Zoom = 3.0f;  // not used: the raw points are drawn
  const TPoint pts[4] = {{5, 30}, {5, 5}, {55, 5}, {55, 30}};
  for (int32_t i = 0; i < 4; ++i) band->Points[i] = pts[i];
  band->SetShapeColor(0x00FF00);
  band->LineWidth = 2;
  TBitmap32 dc;
  dc.SetSize(64, 48);
  dc.Clear(0xFF000000u);
  band->PaintPolygonToDC(*dc.Canvas());
  int green = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) green += (dc.GetPixel(x, y) & 0xFFFFFF) == 0x00FF00;
  EXPECT_GT(green, 100);
  // The pen is LineWidth + 1 = 3 pixels wide: across the curve's flat top (x = 30, y about 11)
  // exactly three pixels are drawn.
  int thickness = 0;
  for (int32_t y = 0; y < 48; ++y) thickness += (dc.GetPixel(30, y) & 0xFFFFFF) == 0x00FF00;
  EXPECT_EQ(thickness, 3);
  EXPECT_EQ(dc.Canvas()->Pen.Width, 1);
  EXPECT_EQ(dc.Canvas()->Pen.Color, band->FrameColor);
  // Other codes leave the device context alone.
  band->ShapeCode = 6;
  dc.Clear(0xFF000000u);
  band->PaintPolygonToDC(*dc.Canvas());
  EXPECT_EQ(dc.GetPixel(5, 30), 0xFF000000u);
}

TEST(RubberbandLayer, AltReleaseInsertsOnlyWithin32000OfASegment) {
  // A segment from (0, 0) to (64000, 64000): the release point (0, Y) lies Y / sqrt 2 from its
  // line, inside the segment's box. A segment nearer than 32000 takes the point; one farther
  // off takes none, however long the band.
  struct Case {
    int32_t y;
    bool inserted;
  } const cases[] = {{45254, true}, {45255, false}, {45256, false}, {45257, false}};
  for (const Case& c : cases) {
    TLayerCollection layers;
    auto* band = MakeBand(layers, 6, 0, 0, 64000, 64000);
    band->PointCount = 2;
    band->Points[0] = Point(0, 0);
    band->Points[1] = Point(64000, 64000);
    EXPECT_EQ(band->FindNearestSegment(0, c.y), c.inserted) << c.y;
    band->MouseUp(mbLeft, ssAlt, 0, c.y);
    EXPECT_EQ(band->PointCount, c.inserted ? 3 : 2) << c.y;
    if (c.inserted) {
      EXPECT_EQ(band->Points[1], Point(0, c.y)) << c.y;
    }
  }
}

// Code 7 previews a stroke drawing embossed: only the inside of each stroke changes on the view,
// and the relief lights one side of a stroke and shades the other.
TEST(RubberbandLayer, TheEmbossedStrokePreviewPaintsOnlyInsideEachStroke) {
  TLayerCollection layers;
  auto* band = MakeBand(layers, 7, 10, 10, 90, 50);
  band->Zoom = 1.0f;
  band->SetSelected(false);  // no handles over the picture
  band->StrokePenColor = 0x000000;
  band->StrokeBrushColor = 0x0000FF;
  // Two squares, one stroke each: (20, 20)-(40, 40) and (60, 20)-(80, 40).
  band->PointCount = 8;
  const TPoint points[8] = {{20, 20}, {40, 20}, {40, 40}, {20, 40}, {60, 20}, {80, 20}, {80, 40}, {60, 40}};
  for (int32_t i = 0; i < 8; ++i) {
    band->Points[i] = points[i];
    band->PointsF[i] = {double(points[i].X), double(points[i].Y)};
  }
  band->StrokeCount = 2;
  band->StrokeLengths[0] = band->StrokeLengths[1] = 4;
  const TColor32 white = 0xFFFFFFFFu;
  TBitmap32 view;
  view.SetSize(100, 60);
  view.Clear(white);
  band->PaintGDI(*view.Canvas());
  struct Case {
    int32_t x, y;
    bool painted;
  } cases[] = {
      {30, 30, true},  {70, 30, true},   // inside each stroke
      {62, 38, true},                    // by the last point of the last stroke
      {50, 30, false},                   // between them: two strokes, not one outline of eight points
      {15, 15, false}, {85, 45, false},  // in the box, outside the strokes
      {5, 5, false},   {95, 55, false},  // outside the box
  };
  for (const Case& c : cases)
    EXPECT_EQ(view.GetPixel(c.x, c.y) != white, c.painted)
        << c.x << "," << c.y << ": " << std::hex << view.GetPixel(c.x, c.y);
  // The relief: the two opposite inner edges of a stroke differ.
  EXPECT_NE(view.GetPixel(22, 30), view.GetPixel(38, 30));
}
