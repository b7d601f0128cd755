/*
 * Checks how pointer positions become picture coordinates, and what presses, moves and releases
 * then leave behind on the form. The first three tests call the mapping functions directly with
 * tables of inputs and results. The others send events to a fresh painting document and read its
 * fields, so no gesture inherits state from another test. Order matters within a gesture: the
 * press fixes the anchor, and a later move may depend on the point left by the event before it.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "document/mouse_mapping.h"
#include "document/painting_fixture.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

TEST(MouseMapping, WindowToImageRoundsHalvesToEvenOnSixtyFourBitSums) {
  struct Case {
    int32_t window, scroll;
    float zoom;
    int32_t image;
  };
  // Scroll counts in window pixels and is added before the division by zoom. Half the zoom, as a
  // whole number, comes off first: 0 at zoom 1, 1 at zoom 2, 2 at zoom 4. An unrounded half at
  // zoom 1 would turn 10 + 7 into 16.5, which goes to 16 instead of 17.
  const Case cases[] = {
      {4, 0, 3.0f, 1},
      {3, 0, 2.0f, 1},
      {5, 0, 2.0f, 2},
      {2, 0, 2.0f, 0},  // (2 - 1) / 2 = 0.5 goes to 0
      {4, 0, 2.0f, 2},  // 1.5 goes to 2
      {10, 7, 1.0f, 17},
      {1, 0, 0.5f, 2},
      // 2147483000 + 2000 overflows 32 bits; the 64-bit sum is 2147484998, / 4 = 536871249.5 -> even
      {2147483000, 2000, 4.0f, 536871250},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowToImage(c.window, c.scroll, c.zoom), c.image) << c.window << " " << c.scroll << " " << c.zoom;
}

TEST(MouseMapping, GridAltCentreSquareAndDirection) {
  struct Snap {
    int32_t v, grid, out;
  };
  // A step of 0 leaves the value alone. The halfway value 6 on a step of 4 goes up to 8, and -3
  // gives 0 although -4 is nearer.
  for (const Snap& c : {Snap{5, 4, 4}, Snap{6, 4, 8}, Snap{7, 4, 8}, Snap{5, 0, 5}, Snap{-3, 4, 0}, Snap{9, 10, 10}})
    EXPECT_EQ(SnapToGridStep(c.v, c.grid), c.out) << c.v << " on " << c.grid;
  // Alt keeps the distance from the anchor to tens: 37 - 13 = 24 becomes 20, and 13 + 20 = 33.
  EXPECT_EQ(AltRound(37, 13), 33);
  EXPECT_EQ(AltRound(13, 13), 13);
  // The mirror is twice the centre minus the point: 40 - 30 = 10 and 10 - 9 = 1.
  EXPECT_EQ(CentreMirror({20, 5}, {30, 9}), (TPoint{10, 1}));
  // The longer side sets the square: sides of 4 and 10 both become 10, so the end moves to (20,
  // 20).
  EXPECT_EQ(SquareEnd({10, 10}, {14, 20}), (TPoint{20, 20}));
  EXPECT_EQ(SquareEnd({10, 10}, {25, 12}), (TPoint{25, 25}));
  struct Dir {
    TRect r;
    int32_t d;
  };
  // Codes 2 and 3 are level and upright drags. A slanted drag gives 0 when x and y run the same
  // way and 1 when they run opposite ways, so swapping its two ends keeps the code.
  for (const Dir& c : {Dir{{1, 5, 9, 5}, 2}, Dir{{4, 1, 4, 9}, 3}, Dir{{1, 9, 9, 1}, 1}, Dir{{9, 1, 1, 9}, 1},
                       Dir{{1, 1, 9, 9}, 0}, Dir{{9, 9, 1, 1}, 0}})
    EXPECT_EQ(DragDirection(c.r), c.d) << c.r.Left << "," << c.r.Top << "-" << c.r.Right << "," << c.r.Bottom;
  EXPECT_EQ(NormalizedRect({9, 8, 1, 2}), (TRect{1, 2, 9, 8}));
}

// Edges combine as bits: right 1, left 2, bottom 4, top 8. A corner sums two of them, so (90, 1)
// gives 1 + 8 = 9.
TEST(MouseMapping, AutoScrollEdgesAtTheirLimits) {
  struct Case {
    int32_t x, y, edges;
  };
  // A 100 x 80 surface: right beyond 85, left at 2 or below, bottom beyond 65, top at 2 or below.
  const Case cases[] = {{85, 40, 0}, {86, 40, 1}, {3, 40, 0}, {2, 40, 2}, {50, 65, 0},
                        {50, 66, 4}, {50, 3, 0},  {50, 2, 8}, {90, 1, 9}, {0, 70, 6}};
  for (const Case& c : cases) EXPECT_EQ(AutoScrollEdgesAt(c.x, c.y, 100, 80), c.edges) << c.x << "," << c.y;
}

TEST(MouseSurface, ZoomMapsTheDownPoint) {
  struct Case {
    int32_t slider, x;
    int32_t image;
  };
  for (const Case& c : {Case{3, 4, 1}, Case{2, 3, 1}, Case{2, 5, 2}}) {
    PaintDoc d;
    d.form->slider1->setValue(c.slider);
    d.Down(c.x, c.x, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(d.form->DownPoint, (TPoint{c.image, c.image})) << "zoom " << c.slider << " x " << c.x;
    // The Alt pick reads the picture at the mapped point.
    EXPECT_EQ(d.form->LeftColor, WinColor(d.Layer().GetPixel(c.image, c.image)));
  }
}

TEST(MouseSurface, SnappingToTheGridAndAZeroGridStoredAsOne) {
  PaintDoc d;
  d.Tool(tiNeedle, 0);
  d.painting.O.SnaptoGrid1 = true;
  d.painting.O.GridX = 4;
  d.painting.O.GridY = 0;
  // With a horizontal step of 4 and a vertical one of 1, (5, 7) snaps to (4, 7); only x moves.
  d.Down(5, 7);
  EXPECT_EQ(d.form->DownPoint, (TPoint{4, 7}));
  EXPECT_EQ(d.painting.O.GridY, 1);
  d.Up(5, 7);
  d.Down(6, 3);
  EXPECT_EQ(d.form->DownPoint, (TPoint{8, 3}));
}

TEST(MouseSurface, AltDragReportsStepsOfTenFromTheAnchor) {
  PaintDoc d;
  d.Tool(tiRectangle, 0);
  // Alt is left out of the press because an Alt press picks a colour and starts no gesture; it
  // joins from the move on.
  d.Down(13, 4);
  d.Move(37, 4, Qt::AltModifier);
  EXPECT_EQ(d.form->LastPoint.X, 33);
  // The rectangle's band reports its box from the anchor to the rounded point.
  EXPECT_EQ(d.painting.Status[1], "X:13 Y:4 W:21 H:1");
  // The release rounds its own point too: the last move had y 4, while 26 - 4 = 22 becomes 20 and
  // gives 24.
  d.Up(37, 26, Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(d.form->LastPoint, (TPoint{33, 24}));
}

TEST(MouseSurface, ShiftDrawsFromTheCentreOneMoveBehind) {
  PaintDoc d;
  d.Tool(tiRectangle, 0);
  d.Down(20, 10, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(d.painting.O.DrawfromCenter1);
  d.Move(30, 10, Qt::ShiftModifier);
  // The first move mirrors the down point itself.
  EXPECT_EQ(d.form->StartPoint, (TPoint{20, 10}));
  // Each move mirrors the point stored before it, so repeating a position lets the start catch up:
  // (30, 10) about (20, 10) gives (10, 10), and later (34, 12) gives (6, 8).
  d.Move(30, 10, Qt::ShiftModifier);
  EXPECT_EQ(d.form->StartPoint, (TPoint{10, 10}));
  d.Move(34, 12, Qt::ShiftModifier);
  EXPECT_EQ(d.form->StartPoint, (TPoint{10, 10}));
  d.Move(34, 12, Qt::ShiftModifier);
  EXPECT_EQ(d.form->StartPoint, (TPoint{6, 8}));
}

TEST(MouseSurface, AltClickPicksAColourAndNeverStartsAGesture) {
  PaintDoc d;
  const std::vector<TColor32> before = testing_tools::Pixels(d.Layer());
  const int32_t undo = d.UndoStates();
  d.Down(5, 5, Qt::LeftButton, Qt::AltModifier);
  // With no button held as far as the form knows, the moves and release below must neither paint
  // nor record an undo state.
  EXPECT_FALSE(d.form->MouseIsDown);
  EXPECT_EQ(d.form->LeftColor, WinColor(d.Layer().GetPixel(5, 5)));
  d.Move(9, 9);
  d.Move(12, 6);
  d.Up(12, 6);
  EXPECT_EQ(testing_tools::Pixels(d.Layer()), before);
  EXPECT_EQ(d.UndoStates(), undo);
}

TEST(MouseSurface, BandDragSetsAutoScrollEdgesAndTheTimer) {
  PaintDoc d;
  d.form->resize(300, 200);
  d.form->PaintBox1->setGeometry(0, 0, 100, 80);
  d.Tool(tiRectangle, 0);
  d.Down(40, 40);
  // The band is put in place by hand after the press, so the moves that follow run with one
  // present.
  d.form->RubberBand = new TRubberbandLayer(d.form->ImgView321->Layers());
  d.Move(86, 40);
  EXPECT_EQ(d.form->AutoScrollEdges, 1);
  EXPECT_TRUE(d.painting.TimerOn);
  d.Move(50, 40);
  EXPECT_EQ(d.form->AutoScrollEdges, 0);
  EXPECT_FALSE(d.painting.TimerOn);
  // This point is past two limits at once, left (2) and bottom (4), hence 6.
  d.Move(2, 66);
  EXPECT_EQ(d.form->AutoScrollEdges, 6);
}

TEST(MouseSurface, BrushOutlineFollowsThePointerCentred) {
  PaintDoc d;
  d.host.S.ShowShadow = true;
  d.form->BrushOverlay->Bitmap()->SetSize(9, 6);
  d.form->BrushOverlay->SetLocation({0, 0, 9, 6});
  d.Move(20, 15);
  // Half the 9 x 6 outline, in whole pixels, is 4 and 3, so the pointer at (20, 15) puts its
  // corner at (16, 12). With the outline switched off, the next move leaves it there.
  EXPECT_EQ(d.form->BrushOverlay->Location(), (TFloatRect{16, 12, 25, 18}));
  d.host.S.ShowShadow = false;
  d.Move(30, 25);
  EXPECT_EQ(d.form->BrushOverlay->Location(), (TFloatRect{16, 12, 25, 18}));
}

TEST(MouseSurface, FreehandBufferKeepsTheFirst1002Points) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  d.Tool(tiDrawing, 0);
  d.Down(1, 1);
  // The press stores point 0 and move i stores point i + 1. Neighbouring moves always differ, so a
  // late move overwriting the last slot would show.
  for (int32_t i = 0; i < 1100; ++i) d.Move(1 + i % 30, 1 + (i / 30) % 25);
  EXPECT_EQ(d.form->PointCount, 1002);
  // Point 1001 is the move number 1000; later moves changed nothing.
  EXPECT_EQ(d.form->Points[1001], (TPoint{1 + 1000 % 30, 1 + (1000 / 30) % 25}));
  d.Up(5, 5);
  TBitmapLayer* obj = d.TopObject();
  EXPECT_EQ(obj->ObjectKind, 13);
  // The object keeps one point fewer than the form's buffer, ending at index 1000.
  EXPECT_EQ(obj->PointCount, 1001);
  EXPECT_EQ(obj->ShapeCode, 6);
  EXPECT_EQ(obj->Points[1000], d.form->Points[1000]);
}

// With "hide the cursor while drawing" the surface shows no cursor from the press to the release;
// the release brings back the tool's own cursor, also with the tools' own cursors in use.
TEST(MouseSurface, TheCursorHiddenWhileDrawingComesBackOnRelease) {
  // The two shapes differ from each other and from the blank cursor, so a wrong or unrestored
  // cursor cannot pass.
  RegisterCursor(772, QCursor(Qt::CrossCursor));
  RegisterCursor(776, QCursor(Qt::PointingHandCursor));
  struct Case {
    int32_t tool;
    TCursor cursor;
    Qt::CursorShape shape;
  };
  for (const Case& c : {Case{tiDrawing, 772, Qt::CrossCursor}, Case{tiRectangle, 776, Qt::PointingHandCursor}}) {
    SCOPED_TRACE(c.tool);
    PaintDoc d;
    d.host.S.NoMouse = true;
    d.painting.O.NoCursor = true;
    d.host.Pressed.clear();
    d.Tool(c.tool, 0);
    d.form->CurrentTool = c.tool;  // as the tool box's button leaves it
    d.form->UpdateToolState();
    d.Down(10, 10);
    EXPECT_EQ(d.form->PaintBox1->cursor().shape(), Qt::BlankCursor);
    d.Move(14, 12);
    EXPECT_EQ(d.form->PaintBox1->cursor().shape(), Qt::BlankCursor);
    d.Up(14, 12);
    // The stored cursor number and the shape the widget really shows are checked separately, as
    // one could be restored without the other.
    EXPECT_EQ(d.form->PaintBox1Cursor, c.cursor);
    EXPECT_EQ(d.form->PaintBox1->cursor().shape(), c.shape);
  }
  // The expectations in the loop do not end the test when they fail, so the registrations are
  // still removed.
  UnregisterCursor(772);
  UnregisterCursor(776);
}

}  // namespace
}  // namespace brm
