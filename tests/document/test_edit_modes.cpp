/*
 * Checks how the document form moves between its tabs and what becomes of edits still pending at
 * that moment: floating selections and text, a 3D object with its lamp, and an unfinished curve.
 * Tests build a fresh PaintDoc, put layers straight into the form's pointers instead of going
 * through the tools, then call SetTabIndex, CommitPendingEdits or MergePendingEdits. Results are
 * read back from layer pixels, the undo count, the view's layer count and what the painting and
 * host doubles recorded. Undo and layer counts are compared with a baseline taken after the setup,
 * so that order matters when a test is changed.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;
using testing_tools::Pixels;

// A layer of the view standing for a pending piece, filled with one colour.
TBitmapLayer* Piece(PaintDoc& d, TFloatRect place, TColor32 color) {
  auto* l = new TBitmapLayer(d.form->ImgView321->Layers());
  // The casts drop fractions, so {2, 2, 10, 8} gives a bitmap of 8 x 6 pixels, while SetLocation
  // still receives the unrounded place.
  l->Bitmap()->SetSize(int32_t(place.Right - place.Left), int32_t(place.Bottom - place.Top));
  l->Bitmap()->Clear(color);
  l->SetLocation(place);
  return l;
}

TEST(EditModes, MaskBackToImageAppliesTheMaskToTheLayerAlpha) {
  PaintDoc d;
  d.form->SetTabIndex(tabMask);
  ASSERT_TRUE(d.form->MaskBitmap);
  EXPECT_EQ(d.form->MaskBitmap->GetPixel(3, 3), 0xFFFFFFFFu);  // opaque layer, white mask
  d.form->MaskBitmap->SetPixel(3, 3, 0xFF404040u);
  d.form->MaskBitmap->SetPixel(4, 3, 0xFF000000u);
  // Only the colour bits are kept, because the mask is expected to replace the alpha and leave
  // red, green and blue alone.
  const TColor32 colour = d.Layer().GetPixel(3, 3) & 0xFFFFFFu;
  d.form->SetTabIndex(tabImage);
  EXPECT_EQ(d.form->TabIndex(), tabImage);
  // The grey level of the mask becomes the alpha: 0x40 in each channel gives alpha 0x40, black
  // gives 0, and the untouched white at (5, 3) stays at 255.
  EXPECT_EQ(d.Layer().GetPixel(3, 3), 0x40000000u | colour);
  EXPECT_EQ(d.Layer().GetPixel(4, 3) >> 24, 0u);
  EXPECT_EQ(d.Layer().GetPixel(5, 3) >> 24, 255u);
  // Back on the Mask tab the mask is rebuilt from that alpha.
  d.form->SetTabIndex(tabMask);
  EXPECT_EQ(d.form->MaskBitmap->GetPixel(3, 3), 0xFF404040u);
  EXPECT_EQ(d.form->MaskBitmap->GetPixel(4, 3), 0xFF000000u);
}

TEST(EditModes, EachModeEnablesItsTools) {
  struct Case {
    int32_t tab;
    // Tools that a case names in neither list are not checked for that mode.
    std::vector<int32_t> on, off;
    bool bands;
  };
  const Case cases[] = {
      {tabObjects,
       {tiDrawing, tiNeedle, tiPointer, tiFill, tiStamp, tiLight, tiRect3d},
       {tiSelector, tiClone, tiSpecial, tiErase, tiEffect, tiPutty},
       true},
      {tabMask, {tiSelector, tiClone, tiSpecial, tiErase, tiEffect, tiPutty, tiDrawing}, {}, true},
      {tabComposite, {tiMagnify}, {tiDrawing, tiPointer, tiLight, tiPutty}, false},
      {tabInternet,
       {tiDrawing, tiRectangle, tiCircle, tiPointer, tiLine},
       {tiNeedle, tiText, tiSelector, tiFill, tiStamp, tiLight, tiRect3d},
       false},
  };
  for (const Case& c : cases) {
    // A new document for each case keeps the tool states set by one mode from leaking into the
    // next.
    PaintDoc d;
    d.form->SetTabIndex(c.tab);
    for (int32_t t : c.on) EXPECT_TRUE(d.painting.ToolEnabled[t]) << "tab " << c.tab << " tool " << t;
    for (int32_t t : c.off) EXPECT_FALSE(d.painting.ToolEnabled[t]) << "tab " << c.tab << " tool " << t;
    EXPECT_EQ(d.host.BandsVisible, c.bands) << c.tab;
  }
}

TEST(EditModes, InternetModeSetsUpSlicesAndTheLineTool) {
  PaintDoc d(40, 30);
  // The shadow and the line tool's tag start at values the mode has to change, so the checks below
  // can't pass on defaults.
  d.host.S.ShowShadow = true;
  d.host.Tags[tiLine] = 3;
  d.form->SetTabIndex(tabInternet);
  EXPECT_FALSE(d.host.S.ShowShadow);
  EXPECT_TRUE(d.host.ToolButtonDown(tiLine));
  EXPECT_EQ(d.host.Tags[tiLine], 0);
  EXPECT_TRUE(d.painting.Buttons["HorzBtn"]);
  ASSERT_NE(d.form->SliceRoot, nullptr);
  // Slice corners are inclusive: a 40 x 30 picture gives a root slice ending at (39, 29).
  EXPECT_EQ((TRect{d.form->SliceRoot->X1, d.form->SliceRoot->Y1, d.form->SliceRoot->X2, d.form->SliceRoot->Y2}),
            (TRect{0, 0, 39, 29}));
  EXPECT_EQ(d.painting.Glyphs[tiLine], "Line1");
}

TEST(EditModes, ObjectsModeResetsToolsThatDoNotWorkThere) {
  PaintDoc d;
  d.Tool(tiErase, 2);
  // Rectangle starts at 4 and must return to 0 with its glyph renamed, while circle at 2 must
  // survive with no glyph recorded for it.
  d.host.Tags[tiRectangle] = 4;
  d.host.Tags[tiCircle] = 2;
  d.form->SetTabIndex(tabObjects);
  EXPECT_TRUE(d.host.ToolButtonDown(tiDrawing));
  EXPECT_EQ(d.form->CurrentTool, 0);
  EXPECT_EQ(d.host.Tags[tiRectangle], 0);
  EXPECT_EQ(d.painting.Glyphs[tiRectangle], "Rectangle1");
  EXPECT_EQ(d.host.Tags[tiCircle], 2);  // only the border variant is reset
  EXPECT_EQ(d.painting.Glyphs.count(tiCircle), 0u);
}

TEST(EditModes, ObjectsOfOtherTabsStayShownEnteringObjectsFromInternet) {
  PaintDoc d;
  d.form->SetTabIndex(tabInternet);
  d.Tool(tiRectangle, 0);
  d.Down(3, 3);
  d.Move(15, 12);
  d.Up(15, 12);
  TBitmapLayer* area = d.TopObject();
  // The area remembers the tab it was drawn on in OwnTab. CurrentTab is a separate field, which
  // must follow the switch to Objects.
  ASSERT_EQ(area->OwnTab, tabInternet);
  d.form->SetTabIndex(tabObjects);
  EXPECT_TRUE(area->LayerOptions() & LOB_VISIBLE);
  EXPECT_EQ(area->CurrentTab, tabObjects);
  // The Image tab hides it.
  d.form->SetTabIndex(tabImage);
  EXPECT_FALSE(area->LayerOptions() & LOB_VISIBLE);
}

TEST(EditModes, PointerToolKeepsImageObjectsAnd3DObjectWithItsLamp) {
  PaintDoc d;
  d.Tool(tiPointer, 6);
  d.form->Object3DLayer = Piece(d, {2, 2, 8, 8}, 0xFF00FF00u);
  d.form->LightLayer = Piece(d, {20, 2, 24, 6}, 0xFFFFFF00u);
  d.form->CommitPendingEdits();
  EXPECT_NE(d.form->Object3DLayer, nullptr);
  EXPECT_NE(d.form->LightLayer, nullptr);
  EXPECT_FALSE(d.painting.Called("Merge 0 delete"));
  // With another tool the objects are merged and the 3D object drawn.
  d.Tool(tiDrawing, 0);
  // The baseline is read after the tool change, so only states added by the second commit are
  // counted.
  const int32_t undo = d.UndoStates();
  d.painting.MergeFinds = true;
  d.form->CommitPendingEdits();
  EXPECT_EQ(d.form->Object3DLayer, nullptr);
  EXPECT_EQ(d.form->LightLayer, nullptr);
  EXPECT_TRUE(d.painting.Called("Merge 0 delete"));
  EXPECT_EQ(d.UndoStates(), undo + 2);  // the 3D object and the merged objects
  EXPECT_EQ(d.Layer().GetPixel(4, 4), 0xFF00FF00u);
  EXPECT_TRUE(d.form->Modified);
  EXPECT_TRUE(d.host.ButtonEnabled[3]);
}

TEST(EditModes, FloatingSelectionOnTheObjectsTabCostsOneUndoStateAndIsFreedUndrawn) {
  for (int32_t tab : {tabObjects, tabInternet}) {
    PaintDoc d;
    d.form->SetTabIndex(tab);
    d.form->FloatingLayer = Piece(d, {2, 2, 10, 8}, 0xFFFF0000u);
    // Counted with the piece already on the view, so one fewer afterwards shows that the commit
    // removed its layer.
    const int32_t layers = d.form->ImgView321->Layers()->Count();
    const std::vector<TColor32> before = Pixels(d.Layer());
    const int32_t undo = d.UndoStates();
    d.form->CommitPendingEdits();
    EXPECT_EQ(d.UndoStates(), undo + 1) << tab;
    EXPECT_EQ(d.form->FloatingLayer, nullptr);
    EXPECT_EQ(d.form->ImgView321->Layers()->Count(), layers - 1);
    // The undo state is added even though no pixel of the layer changes on these two tabs.
    EXPECT_EQ(Pixels(d.Layer()), before);
  }
}

TEST(EditModes, FloatingSelectionOnTheImageTabIsDrawnWithTheIntensity) {
  PaintDoc d;
  d.host.S.Intensity = 128;
  d.form->FloatingLayer = Piece(d, {2.9f, 2.2f, 10.9f, 8.2f}, 0xFFFF0000u);
  const TColor32 under = d.Layer().GetPixel(3, 3), outside = d.Layer().GetPixel(1, 1);
  d.form->CommitPendingEdits();
  // Place truncated to (2, 2); the red blends half way into the layer.
  const TColor32 got = d.Layer().GetPixel(3, 3);
  // Intensity 128 is about half of 255, so an underlying red of 100 should come out near (255 +
  // 100) / 2 = 177. The piece has no blue, so blue is simply halved. The tolerance of 2 absorbs
  // rounding in the blend.
  EXPECT_NEAR(int((got >> 16) & 0xFF), (255 + int((under >> 16) & 0xFF)) / 2, 2);
  EXPECT_NEAR(int(got & 0xFF), int(under & 0xFF) / 2, 2);
  EXPECT_EQ(d.Layer().GetPixel(1, 1), outside);
  EXPECT_EQ(d.form->FloatingLayer, nullptr);
}

// Picking the text tool again (or saving) while a text is floating places the text: it is not
// left on the view, seen but outside the picture.
TEST(EditModes, FloatingTextIsPlacedWhileTheTextToolIsDown) {
  PaintDoc d;
  d.Tool(tiText, 2);
  TBitmapLayer* text = Piece(d, {2, 2, 10, 8}, 0xFF0000FFu);
  d.form->FloatingLayer = text;
  // A floating text uses the same FloatingLayer pointer as a selection; this flag marks it as text
  // and must be cleared once it is placed.
  d.form->TextLayerPending = true;
  const int32_t layers = d.form->ImgView321->Layers()->Count();
  const int32_t undo = d.UndoStates();
  d.form->CommitPendingEdits();
  EXPECT_EQ(d.form->FloatingLayer, nullptr);
  EXPECT_FALSE(d.form->TextLayerPending);
  EXPECT_EQ(d.form->ImgView321->Layers()->Count(), layers - 1);
  EXPECT_EQ(d.UndoStates(), undo + 1);
  EXPECT_EQ(d.Layer().GetPixel(4, 4), 0xFF0000FFu);
  EXPECT_TRUE(d.form->Modified);
}

TEST(EditModes, MergePendingEditsKeepsThePieces) {
  PaintDoc d;
  d.form->slider1->setValue(3);
  d.Layer().ShadowDistance = 4;
  TBitmapLayer* floating = Piece(d, {2, 2, 10, 8}, 0xFFFF0000u);
  d.form->FloatingLayer = floating;
  const int32_t undo = d.UndoStates();
  d.form->MergePendingEdits();
  // Unlike a commit, a merge draws the piece into the layer but leaves the same layer object
  // floating.
  EXPECT_EQ(d.form->FloatingLayer, floating);
  EXPECT_EQ(d.UndoStates(), undo + 1);
  EXPECT_EQ(d.Layer().GetPixel(5, 5), 0xFFFF0000u);
  // The slider's 3 times the layer's shadow distance of 4 gives 12, set on the floating piece's
  // own bitmap.
  EXPECT_EQ(floating->Bitmap()->ShadowDistance, 12);
}

// A curve left pending on the document: a blue Bezier band of four points.
TRubberbandLayer* PendingCurve(PaintDoc& d) {
  auto* band = new TRubberbandLayer(d.form->ImgView321->Layers());
  band->ShapeCode = 4;
  band->Points[0] = {2, 10};
  band->Points[1] = {10, 2};
  band->Points[2] = {20, 18};
  band->Points[3] = {30, 10};
  band->SetShapeColor(0x0000FF);
  // The form holds the band from here on. A commit frees it, so the returned pointer may be used
  // afterwards only when the band was merged.
  d.form->RubberBand = band;
  return band;
}

TEST(EditModes, UnfinishedCurveIsPaintedAndFreed) {
  PaintDoc d;
  PendingCurve(d);
  const std::vector<TColor32> before = Pixels(d.Layer());
  const int32_t undo = d.UndoStates();
  d.form->CommitPendingEdits();
  EXPECT_EQ(d.form->RubberBand, nullptr);
  EXPECT_EQ(d.UndoStates(), undo + 1);
  // The brush went along the curve from (2, 10) to (30, 10), and nowhere far from it.
  bool nearStart = false, nearEnd = false;
  const std::vector<TColor32> after = Pixels(d.Layer());
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    // Turns the index back into a position, assuming rows of 40 pixels: index 410 is (10, 10). The
    // 40 must match the default width of PaintDoc.
    const int32_t x = int32_t(i % 40), y = int32_t(i / 40);
    nearStart = nearStart || (x <= 4 && y >= 6 && y <= 14);
    nearEnd = nearEnd || (x >= 28 && y >= 6 && y <= 14);
    // A Bezier curve stays within the hull of its points, here y from 2 to 18, so 24 leaves 6
    // pixels for the brush's reach.
    EXPECT_LE(y, 24) << x;
  }
  EXPECT_TRUE(nearStart);
  EXPECT_TRUE(nearEnd);
}

TEST(EditModes, Pending3DObjectLeavingTheImageTabGoesIntoTheLayerWithOneUndoState) {
  PaintDoc d;
  d.form->Object3DLayer = Piece(d, {4.4f, 5.6f, 10.4f, 9.6f}, 0xFF10E020u);
  const int32_t undo = d.UndoStates();
  d.form->SetTabIndex(tabObjects);
  EXPECT_EQ(d.form->Object3DLayer, nullptr);
  // Rounded place (4, 6)-(10, 10).
  EXPECT_EQ(d.Layer().GetPixel(4, 6), 0xFF10E020u);
  EXPECT_EQ(d.Layer().GetPixel(9, 9), 0xFF10E020u);
  // The right edge is exclusive: column 9 is painted and column 10 is not.
  EXPECT_NE(d.Layer().GetPixel(10, 9), 0xFF10E020u);
  EXPECT_EQ(d.Draw().GetPixel(4, 6), 0xFF10E020u);
  EXPECT_EQ(d.UndoStates(), undo + 1);
}

TEST(EditModes, ActivatingChangesOnlyWhatIsPendingInTheBand) {
  PaintDoc d;
  d.form->Activating = true;
  d.form->FloatingLayer = Piece(d, {2, 2, 10, 8}, 0xFFFF0000u);
  d.form->SetTabIndex(tabObjects);
  // No tool was switched on or off, so the mode's setup did not run while Activating was set, and
  // with no band present the floating piece stays pending too.
  EXPECT_TRUE(d.painting.ToolEnabled.empty());
  EXPECT_NE(d.form->FloatingLayer, nullptr);
  // The band has no shape or points set; its presence alone makes the next tab change commit.
  d.form->RubberBand = new TRubberbandLayer(d.form->ImgView321->Layers());
  d.form->SetTabIndex(tabImage);
  EXPECT_EQ(d.form->RubberBand, nullptr);
  EXPECT_EQ(d.form->FloatingLayer, nullptr);  // committed with the band
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// Painting the pending curve is an edit: whether it is committed (the band freed) or merged (the
// band kept, its curve done), the document becomes modified, and the Save button follows.
TEST(EditModes, PaintingThePendingCurveMarksTheDocumentModified) {
  for (const bool commit : {true, false}) {
    PaintDoc d;
    TRubberbandLayer* band = PendingCurve(d);
    // Both flags are cleared after the setup, so only painting the curve can set them again.
    d.form->Modified = false;
    d.host.ButtonEnabled[3] = false;
    const int32_t undo = d.UndoStates();
    if (commit)
      d.form->CommitPendingEdits();
    else
      d.form->MergePendingEdits();
    EXPECT_EQ(d.UndoStates(), undo + 1) << commit;
    EXPECT_TRUE(d.form->Modified) << commit;
    EXPECT_TRUE(d.host.ButtonEnabled[3]) << commit;
    if (commit) {
      EXPECT_EQ(d.form->RubberBand, nullptr);
    } else {
      ASSERT_EQ(d.form->RubberBand, band);
      // Shape code 0 marks the kept band as having no curve left to paint.
      EXPECT_EQ(band->ShapeCode, 0);
    }
  }
}

}  // namespace
}  // namespace brm
