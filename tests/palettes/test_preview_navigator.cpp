/*
 * Checks the preview palette: how slider positions become a zoom, and how a click on the small
 * picture scrolls the active document. The arithmetic is tested first through free functions with
 * plain numbers, then the same path runs through the whole form. There a mouse release becomes an
 * image point by way of the preview's own scroll and scale, and that point becomes a scroll
 * position by way of the document's size and zoom. The two zooms are independent, so a test must
 * set both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include "palettes/preview_navigator.h"
#include "views/image32.h"
#include "views/range_bar.h"

using namespace brm;

namespace {

// Plays the open document: a test sets its size and zoom, and it records the last scroll request
// and how many came. The starting -999 matches no expected result, so a call that never came
// cannot pass for a right one.
class TTargetDouble : public TNavigatorTarget {
 public:
  int32_t width = 400, height = 300;
  double zoom = 1;
  int32_t calls = 0;
  TPoint scroll{-999, -999};
  int32_t MouseSurfaceWidth() const override { return width; }
  int32_t MouseSurfaceHeight() const override { return height; }
  double Zoom() const override { return zoom; }
  void SetViewScroll(int32_t h, int32_t v) override {
    ++calls;
    scroll = {h, v};
  }
};

}  // namespace

// From 1 up the position is the zoom itself. Below zero each step takes 0.05 off 1, so -10 gives 1
// - 10 * 0.05 = 0.5 and -19 still leaves 0.05.
TEST(PreviewNavigator, ZoomOfSliderPositions) {
  struct Case {
    int32_t position;
    double zoom;
  };
  for (const Case c : {Case{30, 30}, Case{2, 2}, Case{1, 1}, Case{-1, 0.95}, Case{-10, 0.5}, Case{-19, 0.05}}) {
    SCOPED_TRACE(c.position);
    EXPECT_DOUBLE_EQ(NavigatorZoom(c.position), c.zoom);
  }
}

// Where a 0 lands depends on the side the slider came from, so the order of the calls below
// matters.
TEST(PreviewNavigator, SliderSkipsZeroInTheDirectionItMoves) {
  TDropForm form;
  form.ImgView321->Bitmap()->SetSize(20, 20);
  form.slider1->setValue(0);  // down from 1
  EXPECT_EQ(form.slider1->value(), -1);
  EXPECT_DOUBLE_EQ(form.Scale, 0.95);
  EXPECT_EQ(form.Label1->text(), "-1x");
  form.slider1->setValue(0);  // up from -1
  EXPECT_EQ(form.slider1->value(), 1);
  EXPECT_DOUBLE_EQ(form.Scale, 1.0);
  EXPECT_FLOAT_EQ(form.ImgView321->Scale(), 1.0f);
  form.slider1->setValue(3);
  EXPECT_DOUBLE_EQ(form.Scale, 3.0);
  EXPECT_FLOAT_EQ(form.ImgView321->Scale(), 3.0f);
  EXPECT_EQ(form.ImgView321->ScrollBars()->Increment(), 3);
  EXPECT_EQ(form.Label1->text(), "3x");
}

TEST(PreviewNavigator, SmallBitmapsKeepTheirZoomBelowOne) {
  // 8 x 8 is the first size that zooms out; 7 pixels in either direction keeps the zoom.
  struct Case {
    int32_t w, h;
    double scale;
  };
  for (const Case c : {Case{8, 8, 0.05}, Case{5, 5, 2.0}, Case{7, 8, 2.0}, Case{8, 7, 2.0}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    TDropForm form;
    form.ImgView321->Bitmap()->SetSize(c.w, c.h);
    // Starting from 2 makes a kept zoom visible: Scale stays at 2.0 while the label still follows
    // the slider to -19.
    form.slider1->setValue(2);
    form.slider1->setValue(-19);
    EXPECT_DOUBLE_EQ(form.Scale, c.scale);
    EXPECT_EQ(form.Label1->text(), "-19x");
  }
}

TEST(PreviewNavigator, ScrollPositionsSnapToWholeImagePixels) {
  struct Case {
    double position, scale;
    int32_t snapped;
  };
  // The position is cut to whole image pixels and scaled back: 10 / 0.95 is about 10.5, and 10 *
  // 0.95 = 9.5 gives 9. The cut goes towards zero, so -7 at scale 3 gives -6, not -9.
  for (const Case c : {Case{7, 3, 6}, Case{6, 3, 6}, Case{10, 0.95, 9}, Case{0, 0.05, 0}, Case{-7, 3, -6}}) {
    SCOPED_TRACE(testing::Message() << c.position << " at " << c.scale);
    EXPECT_EQ(SnapScrollPosition(c.position, c.scale), c.snapped);
  }
}

TEST(PreviewNavigator, ImagePointUnderTheMouse) {
  struct Case {
    int32_t X, Y, horz, vert, position;
    double scale;
    TPoint expected;
  };
  // The scroll is added before dividing by the scale, and the fraction is dropped: (21 + 4) / 3
  // gives 8.
  for (const Case c : {Case{10, 21, 0, 0, 1, 1.0, {10, 21}}, Case{10, 21, 5, 3, -10, 0.5, {30, 48}},
                       Case{10, 21, 5, 3, -1, 0.95, {15, 25}}, Case{10, 21, 5, 4, 3, 3.0, {5, 8}}}) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " position " << c.position);
    EXPECT_EQ(NavigatorImagePoint(c.X, c.Y, c.horz, c.vert, c.position, c.scale), c.expected);
  }
}

// Half the visible size is taken off in whole image pixels before scaling up. For 401 wide at zoom
// 3, half of 133.7 is cut to 66, so (300 - 66) * 3 = 702.
TEST(PreviewNavigator, JumpCentresThePointAndKeepsNegativePositions) {
  struct Case {
    TPoint p;
    int32_t w, h;
    double zoom;
    TPoint expected;
  };
  for (const Case c :
       {Case{{300, 200}, 400, 300, 1, {100, 50}}, Case{{300, 200}, 400, 300, 2, {400, 250}},  // 200 x 150 visible
        Case{{300, 200}, 400, 300, 0.5, {-50, -50}},                                          // 800 x 600 visible
        Case{{5, 3}, 400, 300, 1, {-195, -147}}, Case{{300, 200}, 401, 301, 3, {702, 450}}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
    EXPECT_EQ(NavigatorJumpScroll(c.p, c.w, c.h, c.zoom), c.expected);
  }
}

TEST(PreviewNavigator, ClickScrollsTheActiveDocumentOrDoesNothing) {
  TDropForm form;
  form.ImgView321->Bitmap()->SetSize(600, 400);
  TTargetDouble target;
  TNavigatorTarget* active = nullptr;
  // The lambda captures by reference, so assigning active later changes what the form gets on its
  // next click.
  form.ActiveDocument = [&] { return active; };

  auto click = [&](int32_t x, int32_t y) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), QPointF(x, y), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(form.PaintBox1, &release);
  };
  click(50, 40);
  EXPECT_EQ(target.calls, 0);

  auto scrollTo = [&](float h, float v) {
    form.ImgView321->HorzScroll()->SetPosition(h);
    form.ImgView321->VertScroll()->SetPosition(v);
    // Reading the positions back shows that the view took them unchanged; the expected values
    // below rest on them.
    ASSERT_EQ(form.ImgView321->HorzScroll()->Position(), h);
    ASSERT_EQ(form.ImgView321->VertScroll()->Position(), v);
  };
  active = &target;
  scrollTo(0, 0);
  click(2, 1);  // near the corner: positions below zero go to the document as they are
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.scroll, (TPoint{-198, -149}));

  target.zoom = 2;
  form.slider1->setValue(2);
  scrollTo(10, 6);
  click(51, 40);  // the preview at 2x: point (30, 23); the document shows 200 x 150
  // (51 + 10) / 2 gives 30, and (30 - 100) * 2 = -140; (40 + 6) / 2 = 23, and (23 - 75) * 2 =
  // -104.
  EXPECT_EQ(target.scroll, (TPoint{-140, -104}));

  // An empty callback counts as no document, just like one that returns null, so the count stays
  // at 2.
  form.ActiveDocument = nullptr;
  click(50, 40);
  EXPECT_EQ(target.calls, 2);
}

TEST(PreviewNavigator, MinimumSizeWhileShownAndNotRolledUp) {
  TDropForm form;
  form.show();
  EXPECT_EQ(form.minimumSize(), QSize(256, 191));
  form.SetRolledUp(true);
  EXPECT_EQ(form.minimumSize(), QSize(0, 0));
  form.SetRolledUp(false);
  form.hide();
  // The form is hidden now, so being unrolled is not enough to bring the minimum size back.
  form.SetRolledUp(false);
  EXPECT_EQ(form.minimumSize(), QSize(0, 0));
}

TEST(PreviewNavigator, ShowsACopyOfThePictureAndEmptiesWithoutADocument) {
  TDropForm form;
  TBitmap32 picture;
  picture.SetSize(9, 4);
  picture.Clear(0x80C04020);
  form.slider1->setValue(-10);
  form.ShowPicture(&picture);
  picture.Clear(0xFF000000);  // the palette holds its own copy
  ASSERT_EQ(form.ImgView321->Bitmap()->Width(), 9);
  EXPECT_EQ(form.ImgView321->Bitmap()->GetPixel(8, 3), 0x80C04020u);
  // Emptying drops the picture only; the slider keeps its position for the next one.
  form.Empty();
  EXPECT_TRUE(form.ImgView321->Bitmap()->Empty());
  EXPECT_EQ(form.slider1->value(), -10);
}
