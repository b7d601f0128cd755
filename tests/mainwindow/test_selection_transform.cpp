// Scaling and turning a document's selection outline or its selected point-list objects: absolute
// from the base points, about the centre, other object kinds untouched.
#include "commands/selection_transform.h"
#include "mainwindow/layered_document_fixture.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using SelectionTransform = test::LayeredDocuments;

TRubberbandLayer* Outline(TChildForm& doc, std::vector<TPoint> points, int32_t shape = 0) {
  auto* band = new TRubberbandLayer(doc.ImgView321->Layers());
  band->ShapeCode = shape;
  band->PointCount = int32_t(points.size());
  for (size_t i = 0; i < points.size(); ++i) band->BasePoints[i] = band->Points[i] = points[i];
  doc.RubberBand = band;
  return band;
}

std::vector<TPoint> PointsOf(const TRubberbandLayer& band) {
  return {band.Points.begin(), band.Points.begin() + band.PointCount};
}

TEST_F(SelectionTransform, AQuarterTurnOfARectangleOutlineTurnsItAboutItsCentre) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  TRubberbandLayer* band = Outline(*doc, {{10, 10}, {30, 10}, {30, 20}, {10, 20}});
  ScaleRotateSelectedObjects(*doc, 1, 90);
  EXPECT_EQ(PointsOf(*band), (std::vector<TPoint>{{25, 5}, {25, 25}, {15, 25}, {15, 5}}));
  EXPECT_EQ(band->Location(), (TFloatRect{15, 5, 25, 25}));
  // Scale 1 and angle 0 give the base points back; at zoom 2 the location is in view pixels.
  doc->Zoom = 2;
  ScaleRotateSelectedObjects(*doc, 1, 0);
  EXPECT_EQ(PointsOf(*band), (std::vector<TPoint>{{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  EXPECT_EQ(band->Location(), (TFloatRect{20, 20, 60, 40}));
  // Scaled after turning, about the same centre.
  ScaleRotateSelectedObjects(*doc, 2, 90);
  EXPECT_EQ(PointsOf(*band), (std::vector<TPoint>{{30, -5}, {30, 35}, {10, 35}, {10, -5}}));
}

TEST_F(SelectionTransform, CallsAreAbsoluteAndTheDrawingDirectionDoesNotMoveTheCentre) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  TRubberbandLayer* band = Outline(*doc, {{3, 7}, {41, 2}, {37, 33}, {12, 29}, {5, 18}}, 6);
  ScaleRotateSelectedObjects(*doc, 1.5, 30);
  ScaleRotateSelectedObjects(*doc, 1.5, 60);
  const std::vector<TPoint> twice = PointsOf(*band);
  ScaleRotateSelectedObjects(*doc, 1.5, 60);
  EXPECT_EQ(PointsOf(*band), twice);
  // A rectangle drawn from right to left turns about the same centre.
  TRubberbandLayer* reversed = Outline(*doc, {{30, 20}, {10, 20}, {10, 10}, {30, 10}});
  ScaleRotateSelectedObjects(*doc, 1, 90);
  EXPECT_EQ(reversed->Location(), (TFloatRect{15, 5, 25, 25}));
}

// A freehand region holds as many points as it has slots: turning a full one turns every point
// and leaves the rest of the outline (its zoom, its current point) as it was.
TEST_F(SelectionTransform, AFullRegionOutlineTurnsEveryPointAndKeepsItsOtherState) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  std::vector<TPoint> points;
  for (int32_t i = 0; i < kObjectPointSlots; ++i) points.push_back({10 + i % 40, 10 + i / 40});
  TRubberbandLayer* band = Outline(*doc, points, 6);
  band->Zoom = 1.0f;
  band->CurrentPoint = 3;
  // The box (10, 10)-(49, 35) has its centre at (29.5, 22.5): half a turn takes (x, y) to
  // (59 - x, 45 - y).
  ScaleRotateSelectedObjects(*doc, 1, 180);
  ASSERT_EQ(band->PointCount, kObjectPointSlots);
  const std::vector<TPoint> turned = PointsOf(*band);
  for (size_t i : {size_t(0), size_t(500), points.size() - 1})
    EXPECT_EQ(turned[i], (TPoint{59 - points[i].X, 45 - points[i].Y})) << i;
  EXPECT_EQ(band->Zoom, 1.0f);
  EXPECT_EQ(band->CurrentPoint, 3);
  ScaleRotateSelectedObjects(*doc, 1, 0);
  EXPECT_EQ(PointsOf(*band), points);
  EXPECT_EQ(band->Zoom, 1.0f);
  EXPECT_EQ(band->CurrentPoint, 3);
}

TEST_F(SelectionTransform, OnlySelectedPointListObjectsChangeScaledThenTurned) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  auto object = [&](int32_t kind) {
    auto* layer = new TBitmapLayer(doc->ImgView321->Layers());
    layer->ObjectKind = kind;
    layer->PointCount = 3;
    const TPoint points[3] = {{10, 10}, {30, 10}, {20, 30}};
    for (int32_t i = 0; i < 3; ++i) layer->BasePoints[size_t(i)] = layer->Points[size_t(i)] = points[i];
    layer->SetLocation(TFloatRect{10, 10, 30, 30});
    return layer;
  };
  TBitmapLayer* freehand = object(13);
  TBitmapLayer* rectangle = object(5);
  ScaleRotateSelectedObjects(*doc, 2, 90);
  // Centre (20, 20): (10, 10) scales to (0, 0) and turns clockwise on the screen to (40, 0).
  EXPECT_EQ(freehand->Points[0], (TPoint{40, 0}));
  EXPECT_EQ(freehand->Points[2], (TPoint{0, 20}));
  EXPECT_EQ(freehand->Location(), (TFloatRect{0, 0, 40, 40}));
  EXPECT_EQ(freehand->Scale, 2);
  EXPECT_EQ(freehand->Angle, 90);
  EXPECT_EQ(rectangle->Points[0], (TPoint{10, 10}));
  EXPECT_EQ(rectangle->Location(), (TFloatRect{10, 10, 30, 30}));
}

}  // namespace
}  // namespace brm
