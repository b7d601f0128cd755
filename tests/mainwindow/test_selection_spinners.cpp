// Moving and sizing the selection through the main window's selection panel and its status
// panel: the move spinner, the resize spinner and the selection size dialog on real documents.
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSpinBox>

#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_painting.h"
#include "raster/rubberband_layer.h"
#include "shared/controls/four_way_spinner.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/size_dialogs.h"

namespace brm {
namespace {

using SelectionSpinners = test::LayeredDocuments;

// The arrow codes the two spinner click handlers take. A code outside these, such as the 7 used
// below, moves nothing.
enum : int32_t { kSpinUp = 2, kSpinDown = 3, kSpinLeft = 4, kSpinRight = 5 };

// Cuts the float edges down to whole numbers, so a fraction in the location does not show in the
// comparisons.
TRect SpinnerRect(const TPositionedLayer& l) {
  const TFloatRect r = l.Location();
  return {int32_t(r.Left), int32_t(r.Top), int32_t(r.Right), int32_t(r.Bottom)};
}

// Makes the band the document's selection outline. With `scaled` false its location is in view
// pixels, otherwise in image pixels. The band copies the document's zoom, so set doc.Zoom before
// calling. A test that deletes the band must also clear doc.RubberBand, or the document keeps a
// dangling pointer.
TRubberbandLayer* SpinnerBand(TChildForm& doc, TFloatRect at, int32_t shape, bool scaled) {
  auto* band = new TRubberbandLayer(doc.ImgView321->Layers());
  band->ShapeCode = shape;
  band->SetScaled(scaled);
  band->SetLocation(at);
  band->Zoom = doc.Zoom;
  doc.RubberBand = band;
  return band;
}

// A floating selection of w x h pasted from the clipboard, moved to (x, y).
TBitmapLayer* PastedSelection(TMainForm& form, TChildForm& doc, int32_t x, int32_t y, int32_t w, int32_t h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::blue);
  auto* data = new QMimeData;
  data->setImageData(image);
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  form.RunCommand("Pasteasnewselection1");
  // Null tells the caller that the paste made no floating layer; the tests assert on it before
  // going on.
  if (!doc.FloatingLayer) return nullptr;
  doc.FloatingLayer->SetLocation({float(x), float(y), float(x + w), float(y + h)});
  return doc.FloatingLayer;
}

// Makes a selected object whose base and current points are equal. The location is fixed at (5,
// 5)-(10, 8) and is not worked out from the points, so it fits only point lists with that box.
TBitmapLayer* PointObject(TChildForm& doc, int32_t kind, std::vector<TPoint> points) {
  auto* object = new TBitmapLayer(doc.ImgView321->Layers());
  object->ObjectKind = kind;
  object->PointCount = int32_t(points.size());
  for (size_t i = 0; i < points.size(); ++i) object->Points[i] = object->BasePoints[i] = points[i];
  object->SetLocation({5, 5, 10, 8});
  object->SetSelected(true);
  return object;
}

std::string StatusOf(TMainForm& form) { return form.PaintingHost()->StatusText(1); }

// The spinner's target depends on what is there: a band, then a selected object, then the mouse
// pointer. So each part removes or deselects its target before the next one starts.
TEST_F(SelectionSpinners, TheMoveSpinnerMovesBandsByAnImagePixelAndObjectsAndThePointerByOne) {
  TChildForm* doc = NewDocument(200, 100, 1);
  ASSERT_NE(doc, nullptr);
  // A rectangle band in view pixels at zoom 2 moves by 2.
  doc->Zoom = 2.0f;
  // One image pixel is two view pixels at zoom 2, so a click takes the top edge from 20 to 22.
  TRubberbandLayer* band = SpinnerBand(*doc, {20, 20, 60, 40}, 8, false);
  form->OvcFourWaySpinner1Click(kSpinDown);
  EXPECT_EQ(SpinnerRect(*band), (TRect{20, 22, 60, 42}));
  // The status is in image pixels: 20 / 2 = 10, 22 / 2 = 11, 40 / 2 = 20 and 20 / 2 = 10.
  EXPECT_EQ(StatusOf(*form), "X:10 Y:11 W:20 H:10");
  form->OvcFourWaySpinner1Click(kSpinLeft);
  EXPECT_EQ(SpinnerRect(*band), (TRect{18, 22, 58, 42}));
  form->OvcFourWaySpinner1Click(7);  // no arrow
  EXPECT_EQ(SpinnerRect(*band), (TRect{18, 22, 58, 42}));
  delete band;
  doc->RubberBand = nullptr;

  // A region band at zoom 0.5 moves its points one image pixel down, and its location with them.
  doc->Zoom = 0.5f;
  // This band is in image pixels, so the step is a whole 1 and the zoom of 0.5 does not shrink it.
  band = SpinnerBand(*doc, {0, 0, 50, 40}, 6, true);
  band->Points[0] = {0, 0};
  band->Points[1] = {49, 0};
  band->Points[2] = {25, 39};
  band->PointCount = 3;
  form->OvcFourWaySpinner1Click(kSpinDown);
  EXPECT_EQ(band->Points[0], (TPoint{0, 1}));
  EXPECT_EQ(band->Points[2], (TPoint{25, 40}));
  // The location is taken from the moved points, not shifted: its right edge goes from 50 to 49,
  // the largest x among them. A plain shift would give (0, 1)-(50, 41).
  EXPECT_EQ(SpinnerRect(*band), (TRect{0, 1, 49, 40}));
  delete band;
  doc->RubberBand = nullptr;

  // A freehand object: its points and its location move by one.
  doc->Zoom = 1.0f;
  TBitmapLayer* line = PointObject(*doc, 13, {{5, 5}, {10, 8}});
  form->OvcFourWaySpinner1Click(kSpinRight);
  EXPECT_EQ(line->Points[0], (TPoint{6, 5}));
  EXPECT_EQ(line->Points[1], (TPoint{11, 8}));
  EXPECT_EQ(SpinnerRect(*line), (TRect{6, 5, 11, 8}));
  // While the line is selected the spinner would move it; deselecting leaves only the pointer.
  line->SetSelected(false);

  // Nothing to move: the mouse pointer moves one pixel.
  QCursor::setPos(100, 100);
  // Makes sure the platform really placed the pointer, since the next check depends on this start
  // position.
  ASSERT_EQ(QCursor::pos(), QPoint(100, 100));
  form->OvcFourWaySpinner1Click(kSpinUp);
  EXPECT_EQ(QCursor::pos(), QPoint(100, 99));
  EXPECT_EQ(SpinnerRect(*line), (TRect{6, 5, 11, 8}));
}

TEST_F(SelectionSpinners, TheResizeSpinnerMovesOneEdgeOrScalesAndTurns) {
  TChildForm* doc = NewDocument(200, 100, 1);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* floating = PastedSelection(*form, *doc, 10, 10, 30, 20);
  ASSERT_NE(floating, nullptr);
  form->OvcFourWaySpinner2Click(kSpinUp);
  // Up moves only the top edge, 10 to 9, so the height grows from 20 to 21 and the bottom edge
  // stays.
  EXPECT_EQ(SpinnerRect(*floating), (TRect{10, 9, 40, 30}));
  EXPECT_EQ(StatusOf(*form), "X:10 Y:9 W:30 H:21");
  form->OvcFourWaySpinner2Click(kSpinLeft);
  // Left pulls in the right edge, 40 to 39; the left edge stays at 10.
  EXPECT_EQ(SpinnerRect(*floating), (TRect{10, 9, 39, 30}));
  form->RunCommand("SpeedButton5");  // placed
  ASSERT_EQ(doc->FloatingLayer, nullptr);

  // A region band: down again and again stops the scale at 0.1.
  TRubberbandLayer* band = SpinnerBand(*doc, {0, 0, 50, 40}, 6, true);
  band->Points[0] = band->BasePoints[0] = {0, 0};
  band->Points[1] = band->BasePoints[1] = {49, 0};
  band->Points[2] = band->BasePoints[2] = {25, 39};
  band->PointCount = 3;
  for (int i = 0; i < 30; ++i) form->OvcFourWaySpinner2Click(kSpinDown);
  // The scale must stop at the limit however often the arrow is clicked; at zero the outline would
  // collapse into its centre. The cast rounds the stored value to double, so that extra precision
  // cannot spoil the exact comparison.
  EXPECT_EQ(double(doc->ObjectScale), 0.1);
  EXPECT_EQ(band->ShapeCode, 6);
  delete band;
  doc->RubberBand = nullptr;

  // A selected point-list object: at 360 degrees "right" gives 1, "left" has no lower limit.
  doc->ObjectScale = 1.0L;
  PointObject(*doc, 12, {{5, 5}, {10, 8}, {7, 12}});
  doc->ObjectAngle = 360.0L;
  form->OvcFourWaySpinner2Click(kSpinRight);
  // Right starts again after a full turn, giving 1 instead of 361.
  EXPECT_EQ(double(doc->ObjectAngle), 1.0);
  form->OvcFourWaySpinner2Click(kSpinLeft);
  form->OvcFourWaySpinner2Click(kSpinLeft);
  // Two steps left go 1, 0, -1: the angle does not jump to 359 when it passes zero.
  EXPECT_EQ(double(doc->ObjectAngle), -1.0);
}

TEST_F(SelectionSpinners, TheSpinnerControlReportsItsArrowsAsTheCommandsWantThem) {
  struct Case {
    int32_t x, y;
    TFourWayState state;
  } cases[] = {{12, 2, fwUp}, {12, 21, fwDown}, {2, 12, fwLeft}, {21, 12, fwRight}, {12, 12, fwNone}};
  // On a 24 x 24 control, points 2 or 21 along one axis lie near an edge and name its arrow, while
  // the middle (12, 12) names none.
  for (const Case& c : cases) EXPECT_EQ(TFourWaySpinner::StateAt(24, 24, c.x, c.y), c.state) << c.x << "," << c.y;
  // A click on the panel's move spinner moves the selection.
  TChildForm* doc = NewDocument(100, 100, 1);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* floating = PastedSelection(*form, *doc, 10, 10, 20, 20);
  ASSERT_NE(floating, nullptr);
  ASSERT_NE(form->OvcFourWaySpinner1, nullptr);
  // Goes through the control itself, so this also covers its connection to the window's click
  // handler.
  form->OvcFourWaySpinner1->Click(fwRight);
  EXPECT_EQ(SpinnerRect(*floating), (TRect{11, 10, 31, 30}));
}

// Plays the user of the size dialog: notes what it shows, then enters the chosen unit and size and
// accepts. The -1 values stay if the dialog never opened.
struct SizeDialogAnswer {
  int32_t unit = 0;
  int32_t width = 0, height = 0;
  double floatWidth = 0, floatHeight = 0;
  int32_t shownWidth = -1, shownHeight = -1;
  int opened = 0;
  std::string title;
  // The returned function holds `this`, so the object must live as long as RunModal may call it.
  std::function<int(QDialog&)> Run() {
    return [this](QDialog& d) {
      ++opened;
      auto* f = dynamic_cast<TEnlargeForm*>(&d);
      if (!f) return 2;
      title = f->windowTitle().toStdString();
      // Read before the unit is changed, so these are the values the dialog opened with.
      shownWidth = f->SpinEdit1->value();
      shownHeight = f->SpinEdit2->value();
      f->ComboBox2->setCurrentIndex(unit);
      // Units 1 and 2 are entered in the fractional boxes; the others, such as 0 for pixels and 3
      // for percent, use the whole-number boxes.
      if (unit == 1 || unit == 2) {
        f->SpinFloatEdit1->setValue(floatWidth);
        f->SpinFloatEdit2->setValue(floatHeight);
      } else {
        f->SpinEdit1->setValue(width);
        f->SpinEdit2->setValue(height);
      }
      return 1;
    };
  }
};

TEST_F(SelectionSpinners, TheSizeDialogSetsTheSelectionsSizeInItsUnits) {
  TChildForm* doc = NewDocument(400, 300, 1);
  ASSERT_NE(doc, nullptr);
  // Fixes the resolution, which the centimetre case below needs for its expected size.
  doc->RsRuler1->SetDPI(96);
  doc->RsRuler2->SetDPI(96);
  // Nothing selected: nothing opens.
  SizeDialogAnswer none;
  form->RunModal = none.Run();
  form->spSkinStatusPanel1Click();
  EXPECT_EQ(none.opened, 0);

  TBitmapLayer* floating = PastedSelection(*form, *doc, 10, 20, 200, 100);
  ASSERT_NE(floating, nullptr);
  SizeDialogAnswer percent;
  percent.unit = 3;
  // Only the width is given, yet both sides are halved: 200 x 100 becomes 100 x 50.
  percent.width = 50;
  form->RunModal = percent.Run();
  form->spSkinStatusPanel1Click();
  EXPECT_EQ(percent.title, "Enlarge Selection");
  EXPECT_EQ(percent.shownWidth, 200);
  EXPECT_EQ(SpinnerRect(*floating), (TRect{10, 20, 110, 70}));
  EXPECT_EQ(StatusOf(*form), "X:10 Y:20 W:100 H:50");

  SizeDialogAnswer centimetres;
  centimetres.unit = 2;
  centimetres.floatWidth = centimetres.floatHeight = 5;
  form->RunModal = centimetres.Run();
  form->spSkinStatusPanel1Click();
  // 5 cm at 96 dots per inch is 5 / 2.54 * 96, about 188.98, seen here as 188. The corner stays,
  // so the edges are 10 + 188 = 198 and 20 + 188 = 208.
  EXPECT_EQ(SpinnerRect(*floating), (TRect{10, 20, 198, 208}));
  form->RunCommand("SpeedButton5");

  // A band in view pixels at zoom 2 is shown and sized in image pixels.
  doc->Zoom = 2.0f;
  TRubberbandLayer* band = SpinnerBand(*doc, {0, 0, 200, 100}, 8, false);
  SizeDialogAnswer pixels;
  pixels.width = 50;
  pixels.height = 40;
  form->RunModal = pixels.Run();
  form->spSkinStatusPanel1Click();
  EXPECT_EQ(pixels.shownWidth, 100);
  EXPECT_EQ(pixels.shownHeight, 50);
  // The answer of 50 x 40 image pixels becomes 100 x 80 view pixels at zoom 2.
  EXPECT_EQ(SpinnerRect(*band), (TRect{0, 0, 100, 80}));
  // Cancel changes nothing.
  form->RunModal = [](QDialog&) { return 2; };
  form->spSkinStatusPanel1Click();
  EXPECT_EQ(SpinnerRect(*band), (TRect{0, 0, 100, 80}));
}

}  // namespace
}  // namespace brm
