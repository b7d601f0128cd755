/*
 * Drives the selection, shape and line tools through a test document and checks the band that a
 * press, drag and release leave behind. Most tests pick a tool and variant first, then call Down,
 * Move and Up with window coordinates, while most expected values are image pixels, so zoomed
 * cases convert through a helper. The band on the form is the shared state: the press creates it,
 * the drag fills it, and the release keeps it, frees it or, for a selection by filling, yields a
 * floating layer instead. The recording host shows menus, status text, the scroll timer and tool
 * switches.
 */
#include <gtest/gtest.h>

#include <QPoint>
#include <QScrollBar>
#include <vector>

#include "document/rubber_bands.h"
#include "painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;
using testing_tools::Pixels;

// The window coordinate that maps to image coordinate v at an integer zoom (no scroll).
int32_t WindowAt(int32_t v, int32_t zoom) { return v * zoom + zoom / 2; }

// Zoom 1 leaves the slider alone and relies on a new document starting there, which the assertion
// confirms. A failed ASSERT returns from this helper only, so the calling test runs on at the
// wrong zoom.
void SetZoom(PaintDoc& d, int32_t zoom) {
  if (zoom != 1) d.form->slider1->setValue(zoom);
  ASSERT_EQ(d.form->Zoom, float(zoom));
}

TEST(RubberBands, RegionPointsAreCoarsenedByZoom) {
  struct Case {
    int32_t zoom, x, stored;
  };
  // From zoom 4 up even coordinates, below multiples of 4, both toward zero.
  for (const Case& c :
       {Case{1, 7, 4}, Case{2, 7, 4}, Case{3, 7, 4}, Case{4, 7, 6}, Case{8, 7, 6}, Case{1, 8, 8}, Case{4, 9, 8}}) {
    // At zoom 1, 7 drops to 4, the multiple of 4 below it; at zoom 4 it drops only to 6, the even
    // number below it. The pair 8 and 9 shows that a value already on the grid stays and an odd
    // one loses 1.
    EXPECT_EQ(CoarseRegionPoint({c.x, c.x}, float(c.zoom)), (TPoint{c.stored, c.stored})) << c.zoom << " " << c.x;
    // The same through the scissor's region variant dragged on the document.
    PaintDoc d(60, 40);
    SetZoom(d, c.zoom);
    d.Tool(tiSelector, 2);
    d.Down(0, 0);
    // The pointer aims at the middle of the zoomed pixel: x = 7 at zoom 4 is window 30, and 30 / 4
    // gives 7 again. The y is 10 further on so that the point differs from the press at (0, 0) in
    // both axes and is taken.
    d.Move(WindowAt(c.x, c.zoom), WindowAt(c.x + 10, c.zoom));
    ASSERT_NE(d.form->RubberBand, nullptr);
    EXPECT_EQ(d.form->RubberBand->ShapeCode, 6);
    // The press fills entries 0 and 1, so the first dragged point is entry 2.
    ASSERT_EQ(d.form->RubberBand->PointCount, 3) << c.zoom << " " << c.x;
    EXPECT_EQ(d.form->RubberBand->Points[2].X, c.stored) << c.zoom << " " << c.x;
    d.Up(WindowAt(c.x, c.zoom), WindowAt(c.x + 10, c.zoom));
  }
}

TEST(RubberBands, RegionTakesOnlyPointsThatDifferInBothAxes) {
  PaintDoc d;
  d.Tool(tiSelector, 2);
  d.Down(8, 8);
  ASSERT_NE(d.form->RubberBand, nullptr);
  // The down point is held twice.
  EXPECT_EQ(d.form->RubberBand->PointCount, 2);
  // Each x is a multiple of 4, so coarsening can't hide the movement; the points are refused only
  // because y stays 8.
  for (int32_t x : {12, 16, 20, 28}) d.Move(x, 8);
  EXPECT_EQ(d.form->RubberBand->PointCount, 2) << "a horizontal drag adds no point";
  d.Move(28, 20);
  // (28, 20) is compared with the last point held, still (8, 8), and not with the refused (28, 8),
  // from which it differs in y alone.
  EXPECT_EQ(d.form->RubberBand->PointCount, 3);
  d.Move(28, 24);  // only y differs
  EXPECT_EQ(d.form->RubberBand->PointCount, 3);
  d.Up(28, 24);
}

TEST(RubberBands, AFullRegionTakesNoMorePoints) {
  PaintDoc d;
  d.Tool(tiSelector, 2);
  d.Down(0, 0);
  // Points that alternate between (4, 4) and (8, 8) each differ from the last in both axes.
  for (int32_t m = 0; m <= 1100; ++m) d.Move(m % 2 ? 8 : 4, m % 2 ? 8 : 4);
  const TRubberbandLayer& band = *d.form->RubberBand;
  // Two entries from the press plus 1000 accepted moves make 1002, although the loop sends 1101.
  EXPECT_EQ(band.PointCount, 1002);
  // Points 2 .. 1001 are moves 0 .. 999; the later moves are dropped.
  EXPECT_EQ(band.Points[1001], (TPoint{8, 8}));
  // Entry k holds move k - 2: entry 1001 is move 999, odd and so (8, 8), and entry 1000 is move
  // 998, even and so (4, 4).
  EXPECT_EQ(band.Points[1000], (TPoint{4, 4}));
  d.Up(4, 4);
  // The release at (4, 4) differs from the last held point (8, 8) in both axes, yet the full list
  // doesn't grow.
  EXPECT_EQ(d.form->RubberBand->PointCount, 1002);
}

TEST(RubberBands, RegionSelectionIsPlacedInImagePixels) {
  PaintDoc d(80, 60);
  SetZoom(d, 2);
  d.Tool(tiSelector, 2);
  d.Down(WindowAt(12, 2), WindowAt(12, 2));
  d.Move(WindowAt(30, 2), WindowAt(24, 2));
  d.Move(WindowAt(48, 2), WindowAt(40, 2));
  d.Up(WindowAt(48, 2), WindowAt(40, 2));
  ASSERT_NE(d.form->RubberBand, nullptr);
  const TFloatRect l = d.form->RubberBand->Location();
  // The box spans the coarsened points exactly, with no extra pixel at the far edges, and isn't
  // multiplied by the zoom of 2. The middle point (30, 24) is held as (28, 24) and lies inside it.
  EXPECT_EQ((TRect{int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)}), (TRect{12, 12, 48, 40}));
  // The float copy follows the points.
  EXPECT_EQ(d.form->RubberBand->PointsF[3].X, 48.0);
  EXPECT_EQ(d.form->RubberBand->PointsF[3].Y, 40.0);
  EXPECT_TRUE(d.form->RubberBand->Selected());
}

TEST(RubberBands, HomePositionStartsRectanglesAtTheOrigin) {
  struct Case {
    int32_t tool, tag;
    bool home;
  };
  // The ellipse variant of tiSelector starts at the origin as well, while tiCircle keeps the
  // pressed point, so the rule goes by tool and not by the band's outline.
  for (const Case& c : {Case{tiRectangle, 4, true}, Case{tiSelector, 0, true}, Case{tiMagnify, 0, true},
                        Case{tiPointer, 0, true}, Case{tiCircle, 0, false}, Case{tiSelector, 1, true}}) {
    PaintDoc d;
    d.painting.O.UseHomePosition = true;
    d.Tool(c.tool, c.tag);
    d.Down(10, 12);
    EXPECT_EQ(d.form->StartPoint, c.home ? (TPoint{0, 0}) : (TPoint{10, 12})) << c.tool << " " << c.tag;
    EXPECT_TRUE(d.form->Modified);
    d.Move(20, 20);
    d.Up(20, 20);
    // Checked after the release, when the rectangle selection still holds its band and its first
    // corner must be the origin, not (10, 12).
    if (c.tool == tiSelector && c.tag == 0) {
      ASSERT_NE(d.form->RubberBand, nullptr);
      EXPECT_EQ(d.form->RubberBand->Points[0], (TPoint{0, 0}));
    }
  }
}

TEST(RubberBands, DraggingShowsTheBandWithItsBoxAndStatus) {
  struct Case {
    int32_t tool, tag, zoom;
    int32_t code;
    TRect location;  // while dragging from image (5, 6) to (14, 25)
  };
  // The far edges include the last pixel: 14 and 25 give 15 and 26 at zoom 1. Boxes are then
  // scaled, so zoom 2 gives 5 * 2 = 10 on the left and 15 * 2 = 30 on the right.
  const Case cases[] = {
      {tiRectangle, 0, 1, 8, {5, 6, 15, 26}},
      {tiRectangle, 0, 2, 8, {10, 12, 30, 52}},  // boxes are kept in view pixels
      {tiCircle, 0, 2, 3, {10, 12, 30, 52}},
      {tiSelector, 1, 1, 3, {5, 6, 15, 26}},
      {tiLine, 1, 2, 2, {5, 6, 15, 26}},  // lines stay in image pixels
  };
  for (const Case& c : cases) {
    PaintDoc d(60, 60);
    SetZoom(d, c.zoom);
    d.Tool(c.tool, c.tag);
    d.Down(WindowAt(5, c.zoom), WindowAt(6, c.zoom));
    ASSERT_NE(d.form->RubberBand, nullptr);
    EXPECT_FALSE(d.form->RubberBand->Visible()) << "hidden until dragged";
    d.Move(WindowAt(14, c.zoom), WindowAt(25, c.zoom));
    // The band is examined before the release, since a release can free it and leave this
    // reference dangling.
    const TRubberbandLayer& band = *d.form->RubberBand;
    EXPECT_EQ(band.ShapeCode, c.code);
    EXPECT_TRUE(band.Visible());
    const TFloatRect l = band.Location();
    EXPECT_EQ((TRect{int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)}), c.location)
        << c.tool << " zoom " << c.zoom;
    // The size counts both end pixels, 14 - 5 + 1 = 10 and 25 - 6 + 1 = 20, and stays in image
    // pixels at each zoom, even where the box is in view pixels.
    EXPECT_EQ(d.painting.Status[1], "X:5 Y:6 W:10 H:20");
    if (c.code == 2) {
      EXPECT_EQ(band.Points[1], (TPoint{14, 25}));
    }
    d.Up(WindowAt(14, c.zoom), WindowAt(25, c.zoom));
  }
}

TEST(RubberBands, DraggingNearTheEdgesStartsTheAutoScroll) {
  PaintDoc d(400, 300);
  d.form->PaintBox1->resize(300, 240);
  const int32_t w = d.form->SurfaceWidth(), h = d.form->SurfaceHeight();
  // The view must be large enough for its middle, and for the press at 20, to lie clear of the
  // edge zones.
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 40);
  d.Tool(tiRectangle, 0);
  d.Down(20, 20);
  struct Case {
    int32_t x, y, edges;
  };
  // The edges are bits that add up: 1 for the right and 4 for the bottom make 5 in that corner,
  // and the top left corner gives 10. The middle case follows an edge case, so it also shows that
  // the timer is switched off again.
  for (const Case& c :
       {Case{w - 5, 20, 1}, Case{w / 2, h - 5, 4}, Case{w - 5, h - 5, 5}, Case{w / 2, h / 2, 0}, Case{1, 1, 10}}) {
    d.Move(c.x, c.y);
    EXPECT_EQ(d.form->AutoScrollEdges, c.edges) << c.x << "," << c.y;
    EXPECT_EQ(d.painting.TimerOn, c.edges != 0) << c.x << "," << c.y;
  }
  d.Up(1, 1);
}

// A release on the finished selection band, or on the floating piece, ends the auto-scroll its
// drag may have started; the right button opens the selection menu at the pointer's place on the
// screen: the band's menu for the band, the piece's own for the piece. The piece is selected
// again, shown with mouse events and no longer drawn over the view, and the status bar tells
// where it lies and how large it is.
TEST(RubberBands, AReleaseOnTheSelectionStopsTheScrollAndOpensItsMenu) {
  PaintDoc d(60, 60);
  d.Tool(tiSelector, 0);
  d.Down(5, 6);
  d.Move(14, 25);
  d.Up(14, 25);
  ASSERT_NE(d.form->RubberBand, nullptr);
  TRubberbandLayer& band = *d.form->RubberBand;
  const QPoint screen = d.form->ImgView321->mapToGlobal(QPoint(8, 9));
  struct Case {
    Qt::MouseButton button;
    std::vector<testing_tools::TPaintingHostDouble::MenuCall> menus;
  };
  // The flag in a menu call tells the two menus apart: false for the band's, true for the piece's.
  // A left release must record no call.
  for (const Case& c : {Case{Qt::LeftButton, {}}, Case{Qt::RightButton, {{false, {screen.x(), screen.y()}}}}}) {
    d.painting.Menus.clear();
    d.painting.TimerOn = true;  // as a drag along the view's edge leaves it
    band.MouseUp(c.button == Qt::LeftButton ? mbLeft : mbRight, 0, 8, 9);
    EXPECT_FALSE(d.painting.TimerOn) << c.button;
    EXPECT_EQ(d.painting.Menus, c.menus) << c.button;
  }

  // A piece lifted by the selection by filling.
  for (int32_t y = 30; y < 40; ++y)
    for (int32_t x = 30; x < 40; ++x) d.Layer().SetPixel(x, y, 0xFF102030u);
  d.Tool(tiSelector, 3);
  d.Down(33, 33);
  d.Up(33, 33);
  TBitmapLayer* piece = d.form->FloatingLayer;
  ASSERT_NE(piece, nullptr);
  // Fractions show that the status is rounded: 10.4 becomes 10, 20.6 becomes 21, the width 31.6
  // becomes 32 and the height 14.9 becomes 15. Cutting them off would give 20, 31 and 14 for the
  // last three.
  piece->SetLocation({10.4f, 20.6f, 42.0f, 35.5f});
  for (const Case& c : {Case{Qt::LeftButton, {}}, Case{Qt::RightButton, {{true, {screen.x(), screen.y()}}}}}) {
    d.painting.Menus.clear();
    d.painting.Status.clear();
    d.painting.TimerOn = true;
    // Selection and options are set to the opposite of what is expected before each release, so
    // the checks below can't pass on state left by the previous round.
    piece->SetSelected(false);
    piece->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY);
    piece->MouseUp(c.button == Qt::LeftButton ? mbLeft : mbRight, 0, 8, 9);
    EXPECT_FALSE(d.painting.TimerOn) << c.button;
    EXPECT_EQ(d.painting.Menus, c.menus) << c.button;
    EXPECT_TRUE(piece->Selected()) << c.button;
    EXPECT_EQ(piece->LayerOptions(), LOB_VISIBLE | LOB_MOUSE_EVENTS) << c.button;
    EXPECT_EQ(d.painting.Status[1], "X:10 Y:21 W:32 H:15") << c.button;
  }
}

TEST(RubberBands, RectangleSelectionStaysWithItsCornersAndThePointer) {
  PaintDoc d;
  d.Tool(tiSelector, 0);
  d.Down(5, 6);
  d.Move(14, 25);
  d.Up(14, 25);
  ASSERT_NE(d.form->RubberBand, nullptr);
  const TRubberbandLayer& band = *d.form->RubberBand;
  EXPECT_EQ(band.ShapeCode, 8);
  ASSERT_EQ(band.PointCount, 4);
  // Clockwise from the top left. The corners are the pointer's own pixels, so the far one is (14,
  // 25), not the (15, 26) of the box shown while dragging.
  const TPoint corners[4] = {{5, 6}, {14, 6}, {14, 25}, {5, 25}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(band.Points[size_t(i)], corners[i]) << i;
    EXPECT_EQ(band.PointsF[size_t(i)].X, corners[i].X) << i;
    EXPECT_EQ(band.PointsF[size_t(i)].Y, corners[i].Y) << i;
  }
  EXPECT_TRUE(band.Selected());
  EXPECT_EQ(d.host.Pressed.back(), tiPointer);
  EXPECT_EQ(d.form->CurrentTool, 6);
  EXPECT_EQ(d.form->ToolVariant, 6);
  // The band takes the grid of the main window.
  EXPECT_EQ(band.GridX, d.painting.O.GridX);
}

TEST(RubberBands, EllipseSelectionKeepsItsLocation) {
  PaintDoc d;
  d.Tool(tiSelector, 1);
  d.Down(5, 6);
  d.Move(14, 25);
  // Copied by value before the release, so that a later change of the band's location would show
  // up in the comparison.
  const TFloatRect during = d.form->RubberBand->Location();
  d.Up(14, 25);
  ASSERT_NE(d.form->RubberBand, nullptr);
  EXPECT_EQ(d.form->RubberBand->ShapeCode, 3);
  EXPECT_EQ(d.form->RubberBand->Location(), during);
}

TEST(RubberBands, SelectionPixelPhaseFollowsScrollAndZoom) {
  struct Case {
    int32_t zoom, scroll;
    TPoint phase;
  };
  // The phase is the scroll position modulo the zoom: 10 % 3 = 1, 10 % 4 = 2, and 0 at zooms 1 and
  // 2.
  for (const Case& c : {Case{3, 10, {1, 1}}, Case{2, 10, {0, 0}}, Case{4, 10, {2, 2}}, Case{1, 10, {0, 0}}}) {
    PaintDoc d(400, 300);
    d.form->resize(300, 200);
    SetZoom(d, c.zoom);
    d.form->SetScrollPosition({c.scroll, c.scroll});
    // Guards the cases: had the scroll bars limited the position, the expected phases would no
    // longer follow from 10.
    ASSERT_EQ(d.form->ScrollPosition(), (TPoint{c.scroll, c.scroll}));
    d.Tool(tiSelector, 0);
    d.Down(20, 20);
    d.Move(60, 50);
    d.Up(60, 50);
    ASSERT_NE(d.form->RubberBand, nullptr);
    EXPECT_EQ((TPoint{d.form->RubberBand->SubPixelX, d.form->RubberBand->SubPixelY}), c.phase) << c.zoom;
  }
}

TEST(RubberBands, ScissorOnTheObjectsTabLeavesNoSelection) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  d.Tool(tiSelector, 0);
  d.Down(5, 6);
  ASSERT_NE(d.form->RubberBand, nullptr);
  d.Move(14, 25);
  d.Up(14, 25);
  EXPECT_EQ(d.form->RubberBand, nullptr);
  // The release must not end as a finished selection does, with variant tool 6 current and the
  // pointer button pressed last. The empty check comes before back(), which has no valid result on
  // an empty list.
  EXPECT_EQ(d.form->CurrentTool == 6 && !d.host.Pressed.empty() && d.host.Pressed.back() == tiPointer, false);
}

TEST(RubberBands, SelectingByFillingMakesAFloatingRegion) {
  PaintDoc d;
  // A plain square of one colour on the picture.
  for (int32_t y = 5; y < 15; ++y)
    for (int32_t x = 5; x < 15; ++x) d.Layer().SetPixel(x, y, 0xFF102030u);
  d.Tool(tiSelector, 3);
  d.Down(8, 8);
  EXPECT_EQ(d.form->RubberBand, nullptr) << "no band for the selection by filling";
  d.Up(8, 8);
  ASSERT_NE(d.form->FloatingLayer, nullptr);
  EXPECT_EQ(d.form->FloatingLayer->ShapeCode, 16);
  const TBitmap32& region = *d.form->FloatingLayer->Bitmap();
  // The square covers 5 to 14 in both axes, so the lifted region is 10 pixels wide and high, cut
  // to the colour area and not to the layer.
  EXPECT_EQ(region.Width(), 10);
  EXPECT_EQ(region.Height(), 10);
  // The main window's work bitmap must end up with the same pixels as the floating region.
  EXPECT_EQ(Pixels(d.painting.Work), Pixels(region));
}

TEST(RubberBands, SelectShapeAsksTheMainWindow) {
  PaintDoc d;
  d.Tool(tiSelector, 12);
  d.Down(5, 6);
  d.Move(14, 25);
  d.Up(14, 25);
  EXPECT_TRUE(d.painting.Called("SelectShape"));
  ASSERT_NE(d.form->RubberBand, nullptr);
}

TEST(RubberBands, CurvedLineStaysAsAnEditableCurve) {
  for (const int32_t tab : {tabImage, tabMask, tabComposite}) {
    PaintDoc d;
    if (tab != tabImage) d.form->SetTabIndex(tab);
    d.Tool(tiLine, 3);
    // Taken after the tab switch, so that the comparison at the end is with the layer that is
    // active on that tab.
    const std::vector<TColor32> before = Pixels(d.Layer());
    d.Down(5, 6);
    d.Move(20, 12);
    d.Up(24, 16);
    ASSERT_NE(d.form->RubberBand, nullptr) << tab;
    const TRubberbandLayer& band = *d.form->RubberBand;
    EXPECT_EQ(band.ShapeCode, 4);
    ASSERT_EQ(band.PointCount, 4);
    // The end is the release point (24, 16), not the last move (20, 12). The two points between
    // mix the ends: start x with end y, then end x with start y.
    const TPoint expected[4] = {{5, 6}, {5, 16}, {24, 6}, {24, 16}};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(band.Points[size_t(i)], expected[i]) << i;
    // The float copy that bends the curve holds the start, the far corner and the end.
    for (int32_t i : {0, 2, 3}) {
      EXPECT_EQ(band.PointsF[size_t(i)].X, double(expected[i].X)) << i;
      EXPECT_EQ(band.PointsF[size_t(i)].Y, double(expected[i].Y)) << i;
    }
    EXPECT_EQ(band.ShapeColor(), d.form->LeftColor);
    EXPECT_TRUE(band.Selected());
    EXPECT_EQ(Pixels(d.Layer()), before) << "the curve is not drawn yet";
  }
  // Other lines free their band.
  PaintDoc d;
  // Variant 0 stands for the lines that need no further editing: their band is gone once the
  // button is up.
  d.Tool(tiLine, 0);
  d.Down(5, 6);
  d.Move(20, 12);
  d.Up(24, 16);
  EXPECT_EQ(d.form->RubberBand, nullptr);
}

}  // namespace
}  // namespace brm
