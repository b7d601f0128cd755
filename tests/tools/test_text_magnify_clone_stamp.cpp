#include <gtest/gtest.h>

#include "document/painting_fixture.h"
#include "tools/tool_handlers.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;
using testing_tools::Pixels;

void TextDrag(PaintDoc& d, TPoint from, TPoint to, Qt::MouseButton b = Qt::LeftButton) {
  d.Down(from.X, from.Y, b);
  d.Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
  d.Move(to.X, to.Y);
  d.Up(to.X, to.Y, b);
}

TFloatRect LayerAt(const TBitmapLayer* l) { return l ? l->Location() : TFloatRect{-1, -1, -1, -1}; }

TEST(TextTool, AClickMakesABoxOneMIWideAndOneMgHigh) {
  PaintDoc d(80, 60);
  TBitmap32 probe;
  probe.SetSize(4, 4);
  probe.Font().Assign(d.Draw().Font());
  const int32_t w = probe.TextWidth("MI"), h = probe.TextHeight("Mg");
  ASSERT_GT(w, 0);
  d.Tool(tiText, 0);
  d.Down(10, 12);
  d.Up(10, 12);
  ASSERT_NE(d.form->FloatingLayer, nullptr);
  EXPECT_TRUE(d.form->TextLayerPending);
  const TFloatRect l = LayerAt(d.form->FloatingLayer);
  EXPECT_EQ(l.Left, 10);
  EXPECT_EQ(l.Top, 12);
  EXPECT_EQ(l.Right - l.Left, float(w));
  EXPECT_EQ(l.Bottom - l.Top, float(h));
  // The pointer takes over, so that key strokes type into the layer.
  EXPECT_EQ(d.form->CurrentTool, 6);
}

TEST(TextTool, ABoxDraggedUpAndLeftLiesWhereItWasDragged) {
  PaintDoc d(80, 60);
  d.Tool(tiText, 0);
  TextDrag(d, {50, 40}, {10, 10});
  const TFloatRect l = LayerAt(d.form->FloatingLayer);
  EXPECT_EQ(l.Left, 10);
  EXPECT_EQ(l.Top, 10);
  EXPECT_EQ(l.Right, 50);
  EXPECT_EQ(l.Bottom, 40);
  EXPECT_EQ(d.form->FloatingLayer->Bitmap()->Width(), 40);
  EXPECT_EQ(d.form->FloatingLayer->Bitmap()->Height(), 30);
}

TEST(TextTool, APressInsideDragsTheLayerAndKeepsItsText) {
  PaintDoc d(80, 60);
  d.Tool(tiText, 0);
  TextDrag(d, {10, 10}, {40, 30});
  TBitmapLayer* layer = d.form->FloatingLayer;
  d.form->TypedText = "abc";
  d.Tool(tiText, 0);
  const std::vector<TColor32> before = Pixels(d.Layer());
  TextDrag(d, {20, 20}, {26, 23});
  EXPECT_EQ(d.form->FloatingLayer, layer);
  EXPECT_EQ(d.form->TypedText, "abc");
  const TFloatRect l = LayerAt(layer);
  EXPECT_EQ(l.Left, 16);
  EXPECT_EQ(l.Top, 13);
  EXPECT_EQ(Pixels(d.Layer()), before);
}

// The text layer holds the pixels from its left and top edges up to, not including, its right
// and bottom edges: a press on its first column or row drags it, a press just past its last
// column or row starts a new box there.
TEST(TextTool, APressOnTheLayersFirstColumnOrRowDragsItAndOneJustPastItsEndStartsABox) {
  struct Case {
    TPoint press;
    bool drags;
  };
  const Case cases[] = {{{10, 20}, true}, {{20, 10}, true}, {{39, 29}, true}, {{40, 20}, false}, {{20, 30}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.press.X << "," << c.press.Y);
    PaintDoc d(80, 60);
    d.Tool(tiText, 0);
    TextDrag(d, {10, 10}, {40, 30});
    ASSERT_EQ(LayerAt(d.form->FloatingLayer), (TFloatRect{10, 10, 40, 30}));
    d.Tool(tiText, 0);
    TextDrag(d, c.press, {c.press.X + 6, c.press.Y + 4});
    const TFloatRect want =
        c.drags ? TFloatRect{16, 14, 46, 34}
                : TFloatRect{float(c.press.X), float(c.press.Y), float(c.press.X + 6), float(c.press.Y + 4)};
    EXPECT_EQ(LayerAt(d.form->FloatingLayer), want);
  }
}

// A drag of the layer ends with its release: the next press outside the layer places the text
// where the layer was dragged to and starts a new box, rather than dragging the layer on.
TEST(TextTool, AfterDraggingTheLayerAPressOutsidePlacesItsText) {
  PaintDoc d(80, 60);
  d.Tool(tiText, 0);
  TextDrag(d, {10, 10}, {30, 20});
  d.form->FloatingLayer->Bitmap()->FillRectS(0, 0, 20, 10, 0xFFFF0000u);
  d.form->TypedText = "x";
  d.Tool(tiText, 0);
  TextDrag(d, {12, 12}, {17, 15});  // the layer now covers (15, 13) to (35, 23)
  ASSERT_EQ(LayerAt(d.form->FloatingLayer).Left, 15);
  EXPECT_FALSE(d.form->DraggingMarker);
  const TColor32 outside = d.Layer().GetPixel(12, 11);
  d.Tool(tiText, 0);
  TextDrag(d, {50, 40}, {70, 50});
  EXPECT_EQ(d.Layer().GetPixel(15, 13), 0xFFFF0000u);
  EXPECT_EQ(d.Layer().GetPixel(34, 22), 0xFFFF0000u);
  EXPECT_EQ(d.Layer().GetPixel(12, 11), outside);
  EXPECT_TRUE(d.form->TypedText.empty());
  const TFloatRect l = LayerAt(d.form->FloatingLayer);
  EXPECT_EQ(l.Left, 50);
  EXPECT_EQ(l.Top, 40);
  EXPECT_EQ(l.Right, 70);
  EXPECT_EQ(l.Bottom, 50);
}

TEST(TextTool, APressOutsidePutsTheTextIntoTheLayerWithOneUndoState) {
  for (const int32_t tab : {tabImage, tabMask}) {
    PaintDoc d(80, 60);
    if (tab == tabMask) d.form->SetTabIndex(tabMask);
    d.Tool(tiText, 0);
    TextDrag(d, {10, 10}, {30, 20});
    d.form->FloatingLayer->Bitmap()->FillRectS(0, 0, 5, 5, 0xFFFF0000u);
    d.form->TypedText = "x";
    d.Tool(tiText, 0);
    const int32_t undo = d.UndoStates();
    TextDrag(d, {50, 40}, {70, 50});
    TBitmap32& target = tab == tabMask ? *d.form->MaskBitmap : d.Layer();
    // The mask keeps grey pixels: the red text becomes its intensity there.
    const TColor32 want = tab == tabMask ? target.GetPixel(12, 12) : 0xFFFF0000u;
    EXPECT_EQ(target.GetPixel(12, 12), want) << tab;
    if (tab == tabImage) {
      EXPECT_EQ(d.Layer().GetPixel(12, 12), 0xFFFF0000u);
    } else {
      EXPECT_NE(target.GetPixel(12, 12) & 0xFF, 0xFFu) << "the text reached the mask";
    }
    EXPECT_EQ(d.UndoStates(), undo + 1) << tab;
    EXPECT_TRUE(d.form->TypedText.empty());
    EXPECT_EQ(LayerAt(d.form->FloatingLayer).Left, 50);
  }
}

// On the Objects tab "Normal" makes a text object (kind 15) and "Rounded" a text on a circle
// (kind 16) over the dragged box, both waiting for their text; "Polygon" places a floating text
// layer as on the Image tab.
TEST(TextTool, OnTheObjectsTabTheVariantsMakeTextObjectsOrAFloatingLayer) {
  struct Case {
    int32_t variant, kind;  // kind -1: no object, a floating text layer
  };
  const Case cases[] = {{0, 15}, {1, 16}, {2, -1}};
  for (const Case& c : cases) {
    PaintDoc d(80, 60);
    d.form->SetTabIndex(tabObjects);
    d.Tool(tiText, c.variant);
    const int32_t before = d.form->ImgView321->Layers()->Count();
    TextDrag(d, {10, 12}, {50, 40});
    if (c.kind < 0) {
      EXPECT_NE(d.form->FloatingLayer, nullptr) << c.variant;
      EXPECT_TRUE(d.form->TextLayerPending) << c.variant;
      EXPECT_FALSE(d.form->TextObjectPending) << c.variant;
      continue;
    }
    ASSERT_EQ(d.form->ImgView321->Layers()->Count(), before + 1) << c.variant;
    const TBitmapLayer* obj = d.TopObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ObjectKind, c.kind) << c.variant;
    EXPECT_EQ(obj->OwnTab, tabObjects) << c.variant;
    EXPECT_TRUE(d.form->TextObjectPending) << c.variant;
    EXPECT_EQ(d.form->FloatingLayer, nullptr) << c.variant;
  }
}

// A document shown with a view whose buffer is 400 x 300 and a picture larger than the view.
struct ViewDoc : PaintDoc {
  ViewDoc() : PaintDoc(800, 600) {
    form->resize(700, 600);
    form->show();
    QCoreApplication::processEvents();
    form->ImgView321->setFixedSize(400 + form->ImgView321->width() - form->DisplaySize().X,
                                   300 + form->ImgView321->height() - form->DisplaySize().Y);
    QCoreApplication::processEvents();
  }
  // The window point of an image point.
  QPoint At(TPoint p) {
    const TPoint c = form->ImgView321->BitmapToControl(p);
    return form->PaintBox1->mapFrom(form->ImgView321, QPoint(c.X, c.Y));
  }
  void ImageDrag(TPoint a, TPoint b, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint qa = At(a), qb = At(b);
    Down(qa.x(), qa.y(), button);
    Move(qb.x(), qb.y());
    Up(qb.x(), qb.y(), button);
  }
};

TEST(MagnifyTool, ABoxFillsTheViewAClickZoomsOneStepAndTheViewCentresOnThePoint) {
  {
    ViewDoc d;
    ASSERT_EQ(d.form->DisplaySize(), (TPoint{400, 300}));
    d.Tool(tiMagnify, 0);
    d.ImageDrag({100, 100}, {150, 120});
    EXPECT_EQ(d.form->ZoomPosition(), 6);
    EXPECT_EQ(d.form->Zoom, 6.0f);
    EXPECT_EQ(d.form->RubberBand, nullptr);
  }
  {
    ViewDoc d;
    d.Tool(tiMagnify, 0);
    d.ImageDrag({300, 200}, {300, 200}, Qt::RightButton);
    EXPECT_EQ(d.form->ZoomPosition(), -1);
    EXPECT_FLOAT_EQ(d.form->Zoom, 0.9f);
    // The clicked point lies in the middle of the surface.
    const TPoint mid = d.form->ImgView321->BitmapToControl({300, 200});
    const QPoint atSurface = d.form->PaintBox1->mapFrom(d.form->ImgView321, QPoint(mid.X, mid.Y));
    EXPECT_NEAR(atSurface.x(), d.form->SurfaceWidth() / 2, 2);
    EXPECT_NEAR(atSurface.y(), d.form->SurfaceHeight() / 2, 2);
  }
  {
    // A left click without a box (no move between press and release) zooms in one step, centred
    // on the point.
    ViewDoc d;
    d.Tool(tiMagnify, 0);
    const QPoint q = d.At({300, 200});
    d.Down(q.x(), q.y());
    d.Up(q.x(), q.y());
    EXPECT_EQ(d.form->ZoomPosition(), 2);
    EXPECT_FLOAT_EQ(d.form->Zoom, 2.0f);
    EXPECT_EQ(d.form->RubberBand, nullptr);
    const TPoint mid = d.form->ImgView321->BitmapToControl({300, 200});
    const QPoint atSurface = d.form->PaintBox1->mapFrom(d.form->ImgView321, QPoint(mid.X, mid.Y));
    EXPECT_NEAR(atSurface.x(), d.form->SurfaceWidth() / 2, 2);
    EXPECT_NEAR(atSurface.y(), d.form->SurfaceHeight() / 2, 2);
  }
  {
    ViewDoc d;
    d.Tool(tiMagnify, 0);
    d.ImageDrag({100, 100}, {600, 500});
    EXPECT_EQ(d.form->ZoomPosition(), 1);
    const TPoint scroll = d.form->ScrollPosition();
    EXPECT_NEAR(scroll.X, 350 - d.form->SurfaceWidth() / 2, 1);
    EXPECT_NEAR(scroll.Y, 300 - d.form->SurfaceHeight() / 2, 1);
  }
}

TEST(CloneTool, TheFirstPressPlacesTheMarkerTheSecondPaints) {
  PaintDoc d(60, 50);
  d.SetTip(3);
  for (TBitmap32* b : {d.Ctx().Brush, d.Ctx().Stamp}) b->Clear(0xFFFFFFFFu);
  d.Tool(tiClone, 0);
  const std::vector<TColor32> before = Pixels(d.Layer());
  d.Down(20, 20);
  d.Up(20, 20);
  ASSERT_NE(d.form->CloneMarker, nullptr);
  EXPECT_EQ(d.host.CloneMarkerSet, d.form->CloneMarker);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Left, 8);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Right, 32);
  EXPECT_EQ(d.painting.O.ClonePoint, (TPoint{8, 8}));
  // The crosshair is picture 2 of the brush list (22 x 22 in the host).
  const TBitmap32& crosshair = *d.host.Brushes[2];
  EXPECT_EQ(d.form->CloneMarker->Bitmap()->Width(), crosshair.Width());
  EXPECT_EQ(d.form->CloneMarker->Bitmap()->Height(), crosshair.Height());
  EXPECT_EQ(d.form->CloneMarker->Bitmap()->GetPixel(5, 5), crosshair.GetPixel(5, 5));
  EXPECT_EQ(Pixels(d.Layer()), before);
  // The marker is not selected: commands on the selected objects leave it alone.
  EXPECT_FALSE(d.form->CloneMarker->Selected());
  EXPECT_TRUE(d.form->SelectedObjects().empty());
  // A stroke away from the marker paints from the source and the marker returns to the clone
  // point ("Fixed Point").
  d.Down(45, 40);
  d.Move(47, 40);
  d.Move(49, 41);
  d.Up(49, 41);
  EXPECT_NE(Pixels(d.Layer()), before);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Left, 8);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Top, 8);
  EXPECT_EQ(d.painting.Status[2], "F7 - Hide Crosshairs");
  // Without "Fixed Point" the marker stays where the stroke took it.
  d.painting.O.CloneFixedPoint = false;
  d.Down(45, 30);
  d.Move(49, 30);
  d.Up(49, 30);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Left, 12);
}

TEST(CloneTool, APressInsideTheVisibleMarkerDragsIt) {
  PaintDoc d(60, 50);
  d.Tool(tiClone, 0);
  d.Down(20, 20);
  d.Up(20, 20);
  const std::vector<TColor32> before = Pixels(d.Layer());
  d.Down(22, 22);
  d.Move(30, 28);
  d.Up(34, 30);
  EXPECT_EQ(Pixels(d.Layer()), before);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Left, 22);
  EXPECT_EQ(LayerAt(d.form->CloneMarker).Top, 18);
  EXPECT_EQ(d.painting.O.ClonePoint, (TPoint{22, 18}));
  EXPECT_FALSE(d.form->DraggingMarker);
}

TEST(CloneTool, AfterTheMarkersDocumentClosesTheNextPressMakesANewMarker) {
  PaintDoc d(60, 50);
  d.Tool(tiClone, 0);
  d.Down(20, 20);
  d.Up(20, 20);
  ASSERT_NE(d.host.CloneMarkerSet, nullptr);
  // A second document holds the shared marker too.
  auto next = std::make_unique<TChildForm>(&d.host);
  next->setAttribute(Qt::WA_DeleteOnClose, false);
  next->Painting = &d.painting;
  TBitmapLayer* layer = next->AddImageLayer();
  layer->Bitmap()->SetSize(60, 50);
  next->ActiveLayer = layer;
  next->ImgView321->SetBitmap(layer->Bitmap());
  next->CloneMarker = d.host.CloneMarkerSet;
  d.painting.Work.SetPixel(0, 0, 0xFF010203u);
  d.form.reset();
  EXPECT_EQ(d.host.CloneMarkerSet, nullptr);
  // The clone source stays.
  EXPECT_EQ(d.painting.Work.GetPixel(0, 0), 0xFF010203u);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(next->PaintBox1, &press);
  ASSERT_NE(next->CloneMarker, nullptr);
  EXPECT_EQ(d.host.CloneMarkerSet, next->CloneMarker);
  EXPECT_EQ(LayerAt(next->CloneMarker).Left, -2);
}

TEST(StampTool, TheTimerIntervalFollowsTheFlowRate) {
  struct Case {
    int32_t rate, interval;
  };
  for (const Case c : {Case{1, 1}, Case{40, 391}, Case{0, 1}, Case{5, 41}}) {
    PaintDoc d;
    d.painting.O.StampFlowRate = c.rate;
    d.Tool(tiStamp, 0);
    d.Down(10, 10);
    EXPECT_EQ(d.painting.StampInterval, c.interval) << c.rate;
    EXPECT_EQ(d.painting.StampTimerOn, c.rate >= 1) << c.rate;
    d.Up(10, 10);
    EXPECT_FALSE(d.painting.StampTimerOn) << c.rate;
  }
}

TEST(StampTool, OnTheObjectsTabEachMouseEventMakesOneStampObject) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  ASSERT_NE(d.form->StampOverlay, nullptr);
  d.form->StampOverlay->Bitmap()->SetSize(16, 12);
  d.Tool(tiStamp, 0);
  // A stamp object is a picture of the stamp (kind 0) of the overlay's size.
  TLayerCollection* l = d.form->ImgView321->Layers();
  const int32_t first = l->Count();
  auto stamps = [&] {
    for (int32_t i = first; i < l->Count(); ++i) {
      auto* b = dynamic_cast<TBitmapLayer*>(l->Items(i));
      EXPECT_TRUE(b && b->Bitmap()->Width() == 16 && b->Bitmap()->Height() == 12);
    }
    return l->Count() - first;
  };
  d.Down(10, 10);
  EXPECT_EQ(stamps(), 1);
  d.Move(12, 11);
  d.Move(15, 13);
  EXPECT_EQ(stamps(), 3);
  d.Up(15, 13);
  EXPECT_EQ(stamps(), 3);
}

// Without a button held the stamp overlay follows the pointer, centred under it.
TEST(StampTool, TheOverlayIsCentredUnderThePointer) {
  PaintDoc d;
  ASSERT_NE(d.form->StampOverlay, nullptr);
  d.form->StampOverlay->Bitmap()->SetSize(12, 9);
  d.Tool(tiStamp, 0);
  d.Move(30, 25);
  EXPECT_EQ(d.form->StampOverlay->Location(), (TFloatRect{24, 21, 36, 30}));  // 9 / 2 is 4
  EXPECT_TRUE(d.form->StampOverlay->Scaled());
  // While the button is held it stays.
  d.Down(30, 25);
  EXPECT_FALSE(d.form->StampOverlay->GetVisible()) << "hidden while stamping";
  d.Move(10, 10);
  EXPECT_EQ(d.form->StampOverlay->Location(), (TFloatRect{24, 21, 36, 30}));
  d.Up(10, 10);
  // Released, the overlay shows again and the view's layers take the mouse again.
  EXPECT_TRUE(d.form->StampOverlay->GetVisible());
  EXPECT_TRUE(d.form->ImgView321->Layers()->MouseEvents());
}

TEST(StampTool, TheTimerAsksForAStampOrPlacesOneWhileTheButtonIsHeld) {
  PaintDoc d;
  d.Tool(tiStamp, 0);
  d.painting.O.StampFlowRate = 3;
  d.Down(10, 10);
  StampTimerStep(*d.form);
  EXPECT_TRUE(d.painting.O.StampDue);
  d.Move(12, 12);
  EXPECT_FALSE(d.painting.O.StampDue);
  d.Up(12, 12);
  d.painting.O.StampDue = false;
  StampTimerStep(*d.form);
  EXPECT_FALSE(d.painting.O.StampDue) << "no stamp once the button is released";
}

// A press with the stamp tool marks the document changed, on the Image tab and the Objects tab alike.
TEST(StampTool, APressMarksTheDocumentChanged) {
  for (const int32_t tab : {int32_t(tabImage), int32_t(tabObjects)}) {
    PaintDoc d;
    if (tab != tabImage) d.form->SetTabIndex(tab);
    d.Tool(tiStamp, 0);
    d.form->Modified = false;
    d.Down(10, 10);
    EXPECT_TRUE(d.form->Modified) << "tab " << tab;
    d.Up(10, 10);
  }
}

}  // namespace
}  // namespace brm
