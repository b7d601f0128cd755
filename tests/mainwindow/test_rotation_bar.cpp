// The rotation bar on a document: a floating cut-out turns from its unturned copy, a selection
// outline turns about its centre, point-list objects turn and other kinds stay.
#include <QSlider>

#include "commands/rotation_bar.h"
#include "document/tool_state.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using RotationBar = test::LayeredDocuments;

// Copies the pixels out, so the snapshot stays comparable after the layer's bitmap has been
// resized and refilled. The width is widened to 64 bits before the multiplication.
std::vector<TColor32> BarPixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

// The bar gives an absolute angle. If a step started from the previous step's result, 30, 45 and
// 90 would add up and resampling losses would pile up; the exact comparisons below hold only when
// turning starts from the unturned picture.
TEST_F(RotationBar, ACutOutTurnsFromItsUnturnedCopyAndComesBackIdentical) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  auto* cutout = new TBitmapLayer(doc->ImgView321->Layers());
  cutout->Bitmap()->SetSize(9, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 9; ++x) cutout->Bitmap()->SetPixel(x, y, Pixel(1, x, y));
  // The rectangle has the bitmap's own size, 16 - 7 = 9 by 11 - 6 = 5, so the cut-out is shown
  // unstretched.
  cutout->SetLocation(TFloatRect{7, 6, 16, 11});
  doc->FloatingLayer = cutout;
  const std::vector<TColor32> before = BarPixels(*cutout->Bitmap());
  for (const int32_t p : {30, 45, 90}) TrackBar4Change(*doc, p);
  EXPECT_EQ(cutout->Bitmap()->Width(), 5);
  EXPECT_EQ(cutout->Bitmap()->Height(), 9);
  // The old top right pixel (8, 0) is now at the top left, so a positive angle turns the picture
  // counterclockwise.
  EXPECT_EQ(cutout->Bitmap()->GetPixel(0, 0), Pixel(1, 8, 0));
  // A cut-out keeps its top left corner (7, 6) rather than its centre: the swapped size gives 7 +
  // 5 = 12 and 6 + 9 = 15.
  EXPECT_EQ(cutout->Location(), (TFloatRect{7, 6, 12, 15}));
  TrackBar4Change(*doc, 0);
  EXPECT_EQ(BarPixels(*cutout->Bitmap()), before);
}

// The four points are never filled in here, so the corners have to come from the location, which
// is in view pixels. At zoom 2 it stands for (10, 10)-(30, 20) in the image, with its centre at
// (20, 15).
TEST_F(RotationBar, AnOutlineTurnsAboutItsCentreFromItsRectangle) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->PointCount = 4;
  band->SetLocation(TFloatRect{20, 20, 60, 40});
  doc->RubberBand = band;
  doc->Zoom = 2;
  form->DocumentHost()->OptionBar()[osCutPanel].Visible = true;
  TrackBar4Change(*doc, 90);
  EXPECT_EQ(band->ShapeCode, 16);
  // Corner (10, 10) lies (-10, -5) from the centre. A clockwise quarter turn makes that (5, -10),
  // which gives (25, 5); the points are in image pixels.
  EXPECT_EQ(band->Points[0], (TPoint{25, 5}));
  EXPECT_EQ(band->Points[2], (TPoint{15, 25}));
  // The turned points span (15, 5)-(25, 25), and zoom 2 doubles that for the location.
  EXPECT_EQ(band->Location(), (TFloatRect{30, 10, 50, 50}));
}

TEST_F(RotationBar, OnTheObjectsTabPointListObjectsTurnAndOtherKindsStay) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  ASSERT_EQ(doc->TabIndex(), tabObjects);
  // Builds a flat line from (10, 20) to (30, 20), centred at (20, 20). Base and current points
  // start equal, so a turn shows up as a difference from the numbers given here.
  auto object = [&](int32_t kind) {
    auto* layer = new TBitmapLayer(doc->ImgView321->Layers());
    layer->ObjectKind = kind;
    layer->PointCount = 2;
    layer->BasePoints[0] = layer->Points[0] = {10, 20};
    layer->BasePoints[1] = layer->Points[1] = {30, 20};
    layer->SetLocation(TFloatRect{10, 20, 30, 20});
    return layer;
  };
  TBitmapLayer* rectangle = object(5);
  TrackBar4Change(*doc, 90);
  EXPECT_EQ(rectangle->Points[0], (TPoint{10, 20}));
  TBitmapLayer* freehand = object(13);
  TrackBar4Change(*doc, 90);
  // The left end lies (-10, 0) from the centre and turns to (0, -10), hence (20, 10); the right
  // end goes to (20, 30) in the same way.
  EXPECT_EQ(freehand->Points[0], (TPoint{20, 10}));
  EXPECT_EQ(freehand->Points[1], (TPoint{20, 30}));
  // Checked again because this second call did turn something: the rectangle must not be carried
  // along with the freehand object.
  EXPECT_EQ(rectangle->Points[0], (TPoint{10, 20}));
}

// The option bar's rotate panel: its bar turns the active document's cut-out, reports the angle
// in the status panel and its hint, shows with the option bar, and puts objects into quick
// drawing while pressed.
TEST_F(RotationBar, TheRotatePanelsBarTurnsTheActiveDocumentsCutOut) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(form->Trackbar4, nullptr);
  EXPECT_EQ(form->Trackbar4->minimum(), 0);
  // The range stops at 359, since 360 would show the same position as 0.
  EXPECT_EQ(form->Trackbar4->maximum(), 359);
  auto* cutout = new TBitmapLayer(doc->ImgView321->Layers());
  cutout->Bitmap()->SetSize(9, 5);
  cutout->Bitmap()->Clear(0xFF102030u);
  cutout->SetLocation(TFloatRect{7, 6, 16, 11});
  doc->FloatingLayer = cutout;
  // Changing the value makes the slider emit its change signal, so this runs the window's own
  // handler instead of calling TrackBar4Change directly.
  form->Trackbar4->setValue(90);
  EXPECT_EQ(cutout->Bitmap()->Width(), 5);
  EXPECT_EQ(cutout->Bitmap()->Height(), 9);
  EXPECT_EQ(form->PaintingHost()->StatusText(1), "90 degrees");
  EXPECT_EQ(form->Trackbar4->toolTip().toStdString(), "90");
  EXPECT_EQ(form->PaintingHost()->Options().RotationBar, 90);
  form->Trackbar4->setValue(0);
  EXPECT_EQ(cutout->Bitmap()->Width(), 9);

  // Set by hand first, so that both the switch to quick drawing on press and the return on release
  // can be seen.
  cutout->Bitmap()->UseGradient = true;
  // The signals are emitted directly, so press and release are tested without a mouse and without
  // changing the bar's value.
  emit form->Trackbar4->sliderPressed();
  EXPECT_FALSE(cutout->Bitmap()->UseGradient);
  emit form->Trackbar4->sliderReleased();
  EXPECT_TRUE(cutout->Bitmap()->UseGradient);

  form->DocumentHost()->OptionBar()[osRotatePanel].Visible = true;
  // The option bar entry is only a flag; the panel follows it when the command states are updated.
  // isVisibleTo gives the panel's state relative to the window, even if the window itself is not
  // on screen.
  form->UpdateCommandStates();
  EXPECT_TRUE(form->RotatePanel->isVisibleTo(form.get()));
  form->DocumentHost()->OptionBar()[osRotatePanel].Visible = false;
  form->UpdateCommandStates();
  EXPECT_FALSE(form->RotatePanel->isVisibleTo(form.get()));
}

// With the circle tool's border polygon the bar only sets the angle the next polygon starts at:
// the cut-out stays as it is; with another circle variant the bar turns it again.
TEST_F(RotationBar, WithTheBorderPolygonTheBarSetsOnlyThePolygonAngle) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  TBitmap32& view = *doc->ImgView321->Bitmap();
  EXPECT_EQ(view.PolygonRotation, 90);
  auto* cutout = new TBitmapLayer(doc->ImgView321->Layers());
  cutout->Bitmap()->SetSize(9, 5);
  cutout->Bitmap()->Clear(0xFF102030u);
  cutout->SetLocation(TFloatRect{7, 6, 16, 11});
  doc->FloatingLayer = cutout;
  TMainDocumentHost& host = *form->DocumentHost();
  // Tag 4 selects the border polygon among the circle tool's variants.
  host.SetToolButtonTag(tiCircle, 4);
  host.PressToolButton(tiCircle);
  form->Trackbar4->setValue(45);
  EXPECT_EQ(view.PolygonRotation, 45);
  form->Trackbar4->setValue(30);
  // The angle is replaced, not added to: 30 after 45 gives 30, not 75.
  EXPECT_EQ(view.PolygonRotation, 30);
  EXPECT_EQ(cutout->Bitmap()->Width(), 9);
  EXPECT_EQ(cutout->Location(), (TFloatRect{7, 6, 16, 11}));
  EXPECT_EQ(form->PaintingHost()->StatusText(1), "30 degrees");

  // Changing the tag alone is enough, without pressing the button again. The next move of the bar
  // turns the cut-out and leaves the polygon angle at its last value, 30.
  host.SetToolButtonTag(tiCircle, 1);
  form->Trackbar4->setValue(90);
  EXPECT_EQ(view.PolygonRotation, 30);
  EXPECT_EQ(cutout->Bitmap()->Width(), 5);
}

}  // namespace
}  // namespace brm
