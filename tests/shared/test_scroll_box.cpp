// The scroll box: its own fill, positions held within the scroll range, the automatic range
// from its children, and scrolling on release of the thumb only.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>
#include <QVariant>

#include "shared/controls/scroll_box.h"
#include "shared/surface_pixels.h"

using namespace brm;

namespace {
using brm::test::At;
}  // namespace

TEST(MVScrollBox, PaintsItsColourWithTheTopBlueBitOrLetsOnPaintDraw) {
  TMVScrollBox box;
  EXPECT_EQ(box.width(), 185);
  EXPECT_EQ(box.height(), 41);
  EXPECT_EQ(box.BorderStyle(), bsSingle);
  EXPECT_TRUE(box.AutoScroll());
  struct Case {
    TCanvasColor color;
    int64_t expect;
  } cases[] = {{0x000000, 0x000080},  // black paints navy
               {0x302010, 0x1020B0},  // (16, 32, 48): blue 48 | 128
               {0x00FF00, 0x00FF80},
               {0x900000, 0x000090}};  // blue already at or above 128
  for (const Case& c : cases) {
    box.SetColor(c.color);
    box.PaintCanvas();
    EXPECT_EQ(At(box.Surface(), 5, 5), c.expect) << std::hex << c.color;
  }
  box.OnPaint = [&box](QObject* sender) {
    EXPECT_EQ(sender, &box);
    box.Canvas()->SetPixel(3, 4, 0x0000FF);
  };
  box.PaintCanvas();
  EXPECT_EQ(At(box.Surface(), 3, 4), 0xFF0000);
  EXPECT_EQ(At(box.Surface(), 5, 5), -1);  // nothing else is painted
}

TEST(MVScrollBox, PositionStaysWithinTheCalculatedRange) {
  TMVScrollBox box;
  QWidget child(&box);
  child.setGeometry(0, 0, 20, 20);
  TControlScrollBar& h = box.HorzScrollBar();
  h.SetRange(600);
  EXPECT_FALSE(box.AutoScroll());  // setting Range by hand turns the automatic range off
  const int32_t calc = h.CalcRange();
  EXPECT_EQ(calc, 600 - h.ControlSize(true, false));
  struct Case {
    int32_t set, expect;
  } cases[] = {{50, 50}, {-1, 0}, {calc, calc}, {calc + 1, calc}, {100000, calc}};
  for (const Case& c : cases) {
    h.SetPosition(c.set);
    EXPECT_EQ(h.Position(), c.expect) << c.set;
  }
  h.SetPosition(40);
  EXPECT_EQ(child.x(), -40);  // the contents moved with the position
  h.SetRange(10);             // smaller than the client: no range, position forced back
  EXPECT_EQ(h.CalcRange(), 0);
  EXPECT_EQ(h.Position(), 0);
  EXPECT_EQ(child.x(), 0);
  h.SetRange(600);
  h.ScrollMessage(scLineDown, 0);
  EXPECT_EQ(h.Position(), 8);
  h.ScrollMessage(scBottom, 0);
  EXPECT_EQ(h.Position(), h.CalcRange());
  h.ScrollMessage(scTrack, 5);
  EXPECT_EQ(h.Position(), h.CalcRange());
}

// Contents that fit the client area show no scroll bar, even when they fit by less than a bar's
// width; contents one pixel taller than the client area show the vertical bar alone, its range
// that one pixel.
TEST(MVScrollBox, ContentsThatFitShowNoScrollBar) {
  TMVScrollBox box;
  box.resize(200, 200);  // a single border: a client area of 198 x 198
  const int32_t bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
  ASSERT_GT(bar - 1, 3);  // the contents below fit by less than a bar takes
  TControlScrollBar &h = box.HorzScrollBar(), &v = box.VertScrollBar();
  struct Case {
    int32_t width, height, horzRange, vertRange;
  } cases[] = {{195, 195, 0, 0}, {198, 198, 0, 0}, {50, 199, 0, 1}, {199, 50, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    h.SetRange(0);
    v.SetRange(0);
    h.SetRange(c.width);
    v.SetRange(c.height);
    EXPECT_EQ(h.CalcRange(), c.horzRange);
    EXPECT_EQ(v.CalcRange(), c.vertRange);
    EXPECT_EQ(box.ScrollBarWidget(sbHorizontal)->isVisibleTo(&box), c.horzRange > 0);
    EXPECT_EQ(box.ScrollBarWidget(sbVertical)->isVisibleTo(&box), c.vertRange > 0);
  }
}

TEST(MVScrollBox, AutomaticRangeCountsPlainAndRightAlignedChildren) {
  TMVScrollBox box;
  box.resize(100, 100);
  QWidget plain(&box), right(&box), left(&box);
  plain.setGeometry(30, 5, 250, 10);
  right.setGeometry(0, 0, 40, 10);
  right.setProperty("align", 4);
  left.setGeometry(0, 0, 70, 10);
  left.setProperty("align", 3);
  box.VertScrollBar().Margin = 0;
  box.HorzScrollBar().Margin = 7;
  box.CalcAutoRange();
  EXPECT_EQ(box.HorzScrollBar().Range(), 30 + 250 + 40 + 7);
  EXPECT_EQ(box.VertScrollBar().Range(), 15);
  box.SetAutoScroll(false);
  EXPECT_EQ(box.HorzScrollBar().Range(), 0);
  EXPECT_EQ(box.VertScrollBar().Range(), 0);
}

TEST(MVScrollBox, DraggingTheThumbScrollsOnlyOnRelease) {
  TMVScrollBox box;
  box.resize(100, 100);
  QWidget child(&box);
  child.setGeometry(0, 0, 20, 20);
  box.HorzScrollBar().SetRange(400);
  QScrollBar* bar = box.ScrollBarWidget(sbHorizontal);
  bar->setSliderDown(true);
  bar->setSliderPosition(60);
  EXPECT_EQ(box.HorzScrollBar().Position(), 0);
  EXPECT_EQ(child.x(), 0);
  bar->setSliderDown(false);
  EXPECT_EQ(box.HorzScrollBar().Position(), 60);
  EXPECT_EQ(child.x(), -60);
}
