// The magnifier's box zoom where the box fits the view a whole number of times: the zoom grows
// only while zoom x box stays below the view's shorter side.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "document/painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

// A document of 800 x 600 whose view shows 400 x 300 at zoom 1.
struct MagnifyBoundsDoc : PaintDoc {
  MagnifyBoundsDoc() : PaintDoc(800, 600) {
    form->resize(700, 600);
    form->show();
    QCoreApplication::processEvents();
    form->ImgView321->setFixedSize(400 + form->ImgView321->width() - form->DisplaySize().X,
                                   300 + form->ImgView321->height() - form->DisplaySize().Y);
    QCoreApplication::processEvents();
  }
  void BoxDrag(TPoint a, TPoint b) {
    const auto at = [this](TPoint p) {
      const TPoint c = form->ImgView321->BitmapToControl(p);
      return form->PaintBox1->mapFrom(form->ImgView321, QPoint(c.X, c.Y));
    };
    const QPoint qa = at(a), qb = at(b);
    Down(qa.x(), qa.y());
    Move(qb.x(), qb.y());
    Up(qb.x(), qb.y());
  }
};

TEST(MagnifyBounds, TheZoomStopsWhereZoomTimesBoxReachesTheView) {
  struct BoxCase {
    int32_t Width;  // of the box, in pixels at zoom 1
    int32_t Zoom;
  };
  // The shorter side of the view is 300.
  const BoxCase cases[] = {{50, 6}, {51, 6}, {49, 7}, {60, 5}, {61, 5}, {75, 4}, {300, 1}, {299, 2}, {150, 2}};
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.Width);
    MagnifyBoundsDoc d;
    ASSERT_EQ(d.form->DisplaySize(), (TPoint{400, 300}));
    ASSERT_EQ(d.form->ZoomPosition(), 1);
    d.Tool(tiMagnify, 0);
    // The box reaches one pixel past the release point.
    d.BoxDrag({50, 50}, {50 + c.Width - 1, 60});
    EXPECT_EQ(d.form->ZoomPosition(), c.Zoom);
  }
}

}  // namespace
}  // namespace brm
