// The object stack commands and the layers palette's Objects panel on real documents of the main
// window: send to back, delete, merging into the active layer (with and without deleting), the
// palette's merge of a tab, stepping, nudging, adjusting, the background toggle, the document's
// object menu and its arrow keys.
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>

#include "codecs/picture_io.h"
#include "document/object_merge.h"
#include "document/painting_host.h"
#include "document/slice_tree.h"
#include "files/image_pack.h"
#include "mainwindow/layered_document_fixture.h"
#include "raster/rubberband_layer.h"
#include "shared/controls/four_way_spinner.h"

namespace brm {
namespace {

using ObjectStack = test::LayeredDocuments;

// An object of the kind on the tab, placed at r, selected or not, in opaque colours.
TBitmapLayer* StackObject(TChildForm& doc, int32_t kind, TRect r, int32_t tab, bool selected) {
  // The new layer joins the view's layer collection on top of those already there, so objects
  // created one after another stack in that order.
  auto* object = new TBitmapLayer(doc.ImgView321->Layers());
  object->ObjectKind = kind;
  object->OwnTab = tab;
  // The tab shown is recorded apart from the object's own tab, so a test can place an object on a
  // tab that isn't open, as the Internet areas below are.
  object->CurrentTab = doc.TabIndex();
  object->Color1 = 0xFFFF0000u;
  object->Color2 = 0xFF0000FFu;
  object->LineWidth = 1;
  // The right and bottom edges are exclusive here: {2, 2, 12, 12} gives a 10 by 10 bitmap. The
  // lower bound of 1 keeps a bitmap for an empty rectangle.
  object->Bitmap()->SetSize(std::max(1, r.Right - r.Left), std::max(1, r.Bottom - r.Top));
  // Green differs from both object colours, so a merged pixel tells its source: a picture object
  // (kind 0) leaves green, a drawn shape leaves Color1 or Color2.
  object->Bitmap()->Clear(0xFF00FF00u);
  object->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
  object->SetSelected(selected);
  return object;
}

// The document's view layers above the two overlays.
std::vector<TCustomLayer*> StackAboveOverlays(TChildForm& doc) {
  // Indexes 0 and 1 are the overlays, so the list starts at 2 and runs from the lowest layer to
  // the topmost. It is empty when the view holds nothing else.
  std::vector<TCustomLayer*> out;
  TLayerCollection* layers = doc.ImgView321->Layers();
  for (int32_t i = 2; i < layers->Count(); ++i) out.push_back(layers->Items(i));
  return out;
}

// Compares addresses only and never reads through the pointer, so it can be asked about a layer
// that a command has already deleted.
bool StackHolds(TChildForm& doc, const TCustomLayer* layer) {
  const std::vector<TCustomLayer*> all = StackAboveOverlays(doc);
  return std::find(all.begin(), all.end(), layer) != all.end();
}

// A document on the Objects tab whose active layer is fully transparent.
TChildForm* ObjectsDocument(test::LayeredDocuments& f, int32_t w, int32_t h) {
  // Null comes back when the document can't be made or the Objects tab doesn't come up, so each
  // caller asserts on the result before using it.
  TChildForm* doc = f.NewDocument(w, h, 2);
  if (!doc) return nullptr;
  // Starting from pixels of 0 lets the tests take any other value in the active layer as drawn by
  // a merge.
  doc->ActiveLayer->Bitmap()->Clear(0);
  f.Palette().spSkinSpeedButton8Click();
  // Objects are chosen with the pointer (another tool deselects them).
  if (auto* box = dynamic_cast<TDockableForm*>(f.form->DockableForm)) box->PressTool(tiPointer);
  return doc->TabIndex() == tabObjects ? doc : nullptr;
}

// Each selected object ends at index 2, taken from the lowest up, so a group comes out reversed.
// With 3 and 4 selected, 2 3 4 becomes 3 2 4 and then 4 3 2. With none selected the order stays.
TEST_F(ObjectStack, SendToBackPutsTheSelectedObjectsLowestAboveTheOverlays) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  TLayerCollection* layers = doc->ImgView321->Layers();
  TCustomLayer* overlay0 = layers->Items(0);
  TCustomLayer* overlay1 = layers->Items(1);
  // The expected orders count from index 2, so they hold only if the view starts with nothing but
  // the overlays.
  ASSERT_EQ(layers->Count(), 2) << "the view holds more than the two overlays";
  struct Case {
    std::vector<int32_t> selected;  // of objects 2, 3, 4
    std::vector<int32_t> order;     // from index 2 up
  };
  for (const Case& c : {Case{{4}, {4, 2, 3}}, Case{{3, 4}, {4, 3, 2}}, Case{{}, {2, 3, 4}}}) {
    std::map<int32_t, TBitmapLayer*> at;
    for (int32_t n : {2, 3, 4}) at[n] = StackObject(*doc, 5, {n, n, n + 10, n + 10}, tabObjects, false);
    for (int32_t n : c.selected) at[n]->SetSelected(true);
    Palette().SpeedButton12->click();
    EXPECT_EQ(layers->Items(0), overlay0);
    EXPECT_EQ(layers->Items(1), overlay1);
    std::vector<TCustomLayer*> expected;
    for (int32_t n : c.order) expected.push_back(at[n]);
    EXPECT_EQ(StackAboveOverlays(*doc), expected) << c.selected.size();
    while (layers->Count() > 2) layers->Delete(2);
  }
}

TEST_F(ObjectStack, DeleteTakesOnlyTheSelectedObjectsOfTheTabShown) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* kept = StackObject(*doc, 5, {1, 1, 9, 9}, tabObjects, false);
  // Selected like the ones to be deleted, so only its tab can keep it in the view.
  TBitmapLayer* area = StackObject(*doc, 5, {1, 1, 9, 9}, tabInternet, true);
  StackObject(*doc, 5, {2, 2, 9, 9}, tabObjects, true);
  TBitmapLayer* light = StackObject(*doc, 30, {2, 2, 9, 9}, tabObjects, true);
  // The document keeps its own pointer to the lamp's layer. Deleting the layer would leave that
  // pointer dangling, hence the check on both the stack and the pointer.
  doc->LightLayer = light;
  StackObject(*doc, 1, {3, 3, 9, 9}, tabObjects, true);
  Palette().SpeedButton7->click();
  // The lamp is no object; the Internet area belongs to another tab.
  EXPECT_EQ(StackAboveOverlays(*doc), (std::vector<TCustomLayer*>{kept, area, light}));
  EXPECT_EQ(doc->LightLayer, light);
  // Nothing selected: nothing goes.
  Palette().SpeedButton7->click();
  // The same three remain: the unselected rectangle, the Internet area and the lamp.
  EXPECT_EQ(StackAboveOverlays(*doc).size(), 3u);
}

// A merged line joins the corners of its rectangle that its code names; code 5 and any code not
// listed give the falling diagonal.
TEST_F(ObjectStack, MergedLinesJoinTheCornersTheirCodeNames) {
  TChildForm* doc = ObjectsDocument(*this, 60, 60);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int32_t code;
    TPoint painted[2], clear[2];
  };
  const TRect r{10, 10, 40, 40};
  // In the rectangle 10 to 40, code 6 is the rising diagonal, 3 the left edge, 1 the top, 2 the
  // bottom and 4 the right edge. The bottom and right lines lie on coordinate 40 itself. Code 7
  // stands for the unlisted codes and must match 5.
  const Case cases[] = {
      {6, {{12, 38}, {38, 12}}, {{12, 12}, {38, 38}}}, {3, {{10, 25}, {10, 38}}, {{38, 25}, {25, 12}}},
      {5, {{12, 12}, {38, 38}}, {{12, 38}, {38, 12}}}, {1, {{12, 10}, {38, 10}}, {{25, 40}, {12, 25}}},
      {2, {{12, 40}, {38, 40}}, {{25, 10}, {38, 25}}}, {4, {{40, 12}, {40, 38}}, {{10, 25}, {25, 38}}},
      {7, {{12, 12}, {38, 38}}, {{12, 38}, {38, 12}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TBitmap32& A = *doc->ActiveLayer->Bitmap();
    // The layer keeps what earlier passes merged, so without this a line from the previous code
    // would show up at the points expected to be clear.
    A.Clear(0);
    TBitmapLayer* line = StackObject(*doc, 9, r, tabObjects, true);
    // The line's code is carried by its bitmap, not by the layer, and must be set before the merge
    // reads it.
    line->Bitmap()->ShapeKind = c.code;
    const int32_t undoBefore = doc->History.UndoId;
    Palette().SpeedButton41->click();
    for (const TPoint& p : c.painted) EXPECT_NE(A.GetPixel(p.X, p.Y) & 0xFFFFFFu, 0u) << p.X << "," << p.Y;
    for (const TPoint& p : c.clear) EXPECT_EQ(A.GetPixel(p.X, p.Y), 0u) << p.X << "," << p.Y;
    // Merged without deleting: the line stays, still selected; one undo state.
    EXPECT_TRUE(StackHolds(*doc, line));
    EXPECT_TRUE(line->Selected());
    EXPECT_EQ(doc->History.UndoId, undoBefore + 1);
    EXPECT_TRUE(doc->Modified);
    // This merge keeps its object selected, so a line left here would be drawn again together with
    // the next one.
    delete line;
  }
}

TEST_F(ObjectStack, MergedEllipseIsOpaqueInATransparentLayerAndOneUndoStateCoversAll) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  TBitmap32& A = *doc->ActiveLayer->Bitmap();
  TBitmapLayer* ellipse = StackObject(*doc, 1, {4, 4, 24, 24}, tabObjects, true);
  TBitmapLayer* rect = StackObject(*doc, 5, {30, 4, 50, 24}, tabObjects, true);
  TBitmapLayer* other = StackObject(*doc, 5, {30, 26, 50, 38}, tabObjects, false);
  const int32_t undoBefore = doc->History.UndoId;
  Palette().SpeedButton26->click();
  // (14, 14) is the centre of the box 4 to 24.
  EXPECT_EQ(A.GetPixel(14, 14) >> 24, 255u);
  EXPECT_EQ(A.GetPixel(14, 14) & 0xFFFFFFu, 0x0000FFu);  // the fill colour
  // The radius is 10 and (5, 5) lies 9 off the centre both ways: 81 + 81 = 162 is more than 100,
  // so the point is outside.
  EXPECT_EQ(A.GetPixel(5, 5) >> 24, 0u);                 // outside the ellipse, inside its box
  EXPECT_EQ(A.GetPixel(40, 14) >> 24, 255u);
  EXPECT_EQ(A.GetPixel(40, 30), 0u);  // the unselected rectangle is not drawn
  // Two objects were merged by one click, yet the undo number rises by one, so a single undo takes
  // both back.
  EXPECT_EQ(doc->History.UndoId, undoBefore + 1);
  // Merge and delete: the two merged objects are gone, the other one stays.
  EXPECT_FALSE(StackHolds(*doc, ellipse));
  EXPECT_FALSE(StackHolds(*doc, rect));
  EXPECT_TRUE(StackHolds(*doc, other));
}

TEST_F(ObjectStack, PaletteMergeOfATabDrawsAndDeletesItsObjectsOnly) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  TPaintingHost* host = doc->Painting;
  ASSERT_NE(host, nullptr);
  // Creating and preparing the document may have marked it changed, so the flag is reset to make
  // the next check meaningful.
  doc->Modified = false;
  // No Image-tab shape: nothing found, nothing changed.
  EXPECT_FALSE(host->MergeObjectsIntoLayer(doc, tabImage, false));
  EXPECT_FALSE(doc->Modified);

  // Unlike the merge buttons, this call goes by tab and not by selection: the unselected rectangle
  // has to be drawn and deleted along with the selected picture object.
  StackObject(*doc, 5, {2, 2, 12, 12}, tabObjects, false);
  TBitmapLayer* area = StackObject(*doc, 5, {20, 2, 30, 12}, tabInternet, false);
  StackObject(*doc, 0, {40, 2, 50, 12}, tabObjects, true);
  // The last argument asks for the merged objects to be deleted. The result tells whether the tab
  // had anything to merge.
  EXPECT_TRUE(host->MergeObjectsIntoLayer(doc, tabObjects, true));
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(StackAboveOverlays(*doc), (std::vector<TCustomLayer*>{area}));
  const TBitmap32& A = *doc->ActiveLayer->Bitmap();
  EXPECT_EQ(A.GetPixel(6, 6) >> 24, 255u);    // the rectangle, selected or not
  EXPECT_EQ(A.GetPixel(45, 6), 0xFF00FF00u);  // the picture object's own pixels
  EXPECT_EQ(A.GetPixel(25, 6), 0u);           // the Internet area is not drawn
  // Without a document the palette's merge reports that nothing was merged.
  EXPECT_FALSE(Palette().MergeObjectsIntoLayer(nullptr, tabObjects, true));
}

TEST_F(ObjectStack, SteppingSelectsTheNextObjectAndWrapsToTheFirst) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* a = StackObject(*doc, 5, {2, 2, 12, 12}, tabObjects, false);
  TBitmapLayer* b = StackObject(*doc, 13, {20, 2, 30, 12}, tabObjects, false);
  TBitmapLayer* c = StackObject(*doc, 1, {40, 2, 50, 12}, tabObjects, false);
  // The other two objects share the helper's colours. Giving this one its own pair makes it
  // visible that stepping hands the object's colours to the document.
  c->Color1 = 0xFF102030u;
  c->Color2 = 0xFF405060u;
  struct Step {
    TBitmapLayer* expected;
  };
  // Nothing is selected at first, so the first click takes the lowest object. The fourth click
  // comes after the topmost and starts over.
  for (const Step s : {Step{a}, Step{b}, Step{c}, Step{a}}) {
    Palette().SpeedButton13->click();
    // Each step must also drop the previous selection, leaving exactly one object selected.
    for (TBitmapLayer* l : {a, b, c}) EXPECT_EQ(l->Selected(), l == s.expected);
    // The adjust spinner shows for point objects only.
    EXPECT_EQ(!Palette().OvcFourWaySpinner4->isHidden(), s.expected == b);
    if (s.expected == c) {
      EXPECT_EQ(doc->LeftColor, WinColor(0xFF102030u));
      EXPECT_EQ(doc->RightColor, WinColor(0xFF405060u));
    }
  }
}

TEST_F(ObjectStack, NudgingMovesTheBandByAnImagePixelOnTheScreenAndObjectsByOne) {
  TChildForm* doc = ObjectsDocument(*this, 200, 100);
  ASSERT_NE(doc, nullptr);
  doc->Zoom = 2.0f;
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->ShapeCode = 8;
  // An unscaled layer is placed in screen coordinates, so a step of one image pixel has to be
  // multiplied by the zoom: at zoom 2 the left edge goes from 20 to 22 and the right from 60 to
  // 62.
  band->SetScaled(false);
  band->SetLocation({20, 20, 60, 40});
  band->Zoom = doc->Zoom;
  doc->RubberBand = band;
  Palette().OvcFourWaySpinner3->Click(fwRight);
  EXPECT_EQ(band->Location().Left, 22.0f);
  EXPECT_EQ(band->Location().Right, 62.0f);
  delete band;
  // The document doesn't own up to the deletion by itself here: its pointer is cleared by hand, so
  // the keys below act on the selected object and not on a freed band.
  doc->RubberBand = nullptr;
  doc->Zoom = 1.0f;

  // The arrow keys of the document nudge the selected object.
  TBitmapLayer* object = StackObject(*doc, 5, {10, 10, 20, 20}, tabObjects, true);
  struct Key {
    int key;
    float dx, dy;
  };
  for (const Key k :
       {Key{Qt::Key_Right, 1, 0}, Key{Qt::Key_Down, 0, 1}, Key{Qt::Key_Left, -1, 0}, Key{Qt::Key_Up, 0, -1}}) {
    // The position carries over from key to key, so each move is measured from the last: (10, 10),
    // (11, 10), (11, 11), (10, 11) and back to (10, 10).
    const TFloatRect before = object->Location();
    // The nudge happens when the key is let go, so a release without a press is enough.
    QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier);
    QApplication::sendEvent(doc, &release);
    EXPECT_EQ(object->Location().Left, before.Left + k.dx) << k.key;
    EXPECT_EQ(object->Location().Top, before.Top + k.dy) << k.key;
  }
}

TEST_F(ObjectStack, AdjustingTurnsAndScalesSelectedPointObjectsWrappingTheAngle) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* poly = StackObject(*doc, 13, {2, 2, 42, 22}, tabObjects, true);
  poly->PointCount = 3;
  const TPoint pts[] = {{2, 2}, {42, 2}, {22, 22}};
  // The shown points and the base points start out equal, which matches an object that hasn't been
  // turned or scaled yet.
  for (size_t i = 0; i < 3; ++i) poly->Points[i] = poly->BasePoints[i] = pts[i];
  struct Case {
    long double angle;
    int32_t arrow;
    long double expected;
  };
  // Left lowers the angle by one and right raises it. Both 0 and 360 are reachable values: 359
  // goes to 360, and only the step after that gives 0, while a step left from 0 gives 360.
  for (const Case c : {Case{0, fwLeft, 360}, Case{1, fwLeft, 0}, Case{359, fwRight, 360}, Case{360, fwRight, 0}}) {
    doc->ObjectAngle = c.angle;
    Palette().OvcFourWaySpinner4->Click(TFourWayState(c.arrow));
    EXPECT_EQ(doc->ObjectAngle, c.expected) << double(c.angle);
  }
  // The last case above left the angle at 0, so the next click shows scaling alone.
  doc->ObjectScale = 1;
  Palette().OvcFourWaySpinner4->Click(fwUp);
  EXPECT_NEAR(double(doc->ObjectScale), 1.05, 1e-9);
  // Scaled up about the centre of its points: the points spread.
  EXPECT_LT(poly->Points[0].X, 2);
  // Two point objects selected: one click changes the values twice.
  TBitmapLayer* second = StackObject(*doc, 12, {30, 2, 40, 12}, tabObjects, true);
  // Even an object without points counts as a selected point object and makes the angle advance.
  second->PointCount = 0;
  doc->ObjectAngle = 10;
  Palette().OvcFourWaySpinner4->Click(fwRight);
  // One step for each of the two selected objects: 10, 11, 12.
  EXPECT_EQ(doc->ObjectAngle, 12);
}

// The Objects panel's buttons and spinners stand at their places with their hints, and the two
// four-way spinners keep themselves square whatever size a layout hands them.
TEST_F(ObjectStack, TheObjectPanelsControlsStandInPlaceAndItsSpinnersStaySquare) {
  TLayersForm& p = Palette();
  struct Place {
    QWidget* control;
    QRect at;
    const char* hint;
  };
  const Place places[] = {
      {p.SpeedButton12, {4, 1, 24, 24}, "Send object to back"},
      {p.SpeedButton6, {29, 1, 24, 24}, "Bring object to front"},
      {p.SpeedButton22, {54, 1, 24, 24}, "Toggle background image on and off"},
      {p.SpeedButton41, {79, 1, 24, 24}, "Merge the selected object with the image"},
      {p.SpeedButton26, {104, 1, 24, 24}, "Merge the selected object with the image and then delete the object"},
      {p.SpeedButton7, {129, 1, 24, 24}, "Delete the selected object"},
      {p.SpeedButton13, {154, 1, 24, 24}, "Step through all objects"},
      {p.OvcFourWaySpinner3, {179, 2, 25, 25}, "Nudge object"},
      {p.OvcFourWaySpinner4, {205, 2, 25, 25}, "Adjust object"},
  };
  for (const Place& c : places) {
    // Geometry is relative to the parent widget, so the positions mean something only if the
    // control sits directly on the panel.
    EXPECT_EQ(c.control->parentWidget(), p.ObjectPanel) << c.hint;
    EXPECT_EQ(c.control->geometry(), c.at) << c.hint;
    EXPECT_EQ(c.control->toolTip().toStdString(), c.hint);
  }
  // A size handed over by a layout, shown or not: the shorter side wins.
  const auto sizeTo = [](QWidget* w, QSize size) {
    const QSize old = w->size();
    w->resize(size);
    // Qt holds back the resize event of a hidden widget until it is shown. Sending one by hand
    // makes the spinner react in either state.
    QResizeEvent event(w->size(), old);
    QCoreApplication::sendEvent(w, &event);
    return w->size();
  };
  for (TFourWaySpinner* spinner : {p.OvcFourWaySpinner3, p.OvcFourWaySpinner4}) {
    // One size is too wide and the other too tall, so both directions of the correction are
    // covered: 40 by 25 and 25 by 31 each end at 25 by 25.
    EXPECT_EQ(sizeTo(spinner, {40, 25}), QSize(25, 25)) << spinner->toolTip().toStdString();
    EXPECT_EQ(sizeTo(spinner, {25, 31}), QSize(25, 25)) << spinner->toolTip().toStdString();
    EXPECT_EQ(spinner->Acceleration, 10);
  }
}

TEST_F(ObjectStack, BackgroundToggleWhitensTheViewUnderTheObjects) {
  TChildForm* doc = ObjectsDocument(*this, 40, 30);
  ASSERT_NE(doc, nullptr);
  // Black in the lowest image layer ensures that the white seen later can't come from the picture
  // itself.
  doc->ImageLayer(0)->Bitmap()->Clear(0xFF000000u);
  doc->ImgView321->Changed();
  const TColor32 before = doc->DisplayPixel(5, 5);
  Palette().SpeedButton22->click();
  ASSERT_TRUE(Palette().SpeedButton22->isChecked());
  EXPECT_EQ(doc->DisplayPixel(5, 5) & 0xFFFFFFu, 0xFFFFFFu);
  Palette().SpeedButton22->click();
  // The second click must bring back the earlier pixel, so the toggle affects what the view shows
  // and not the picture's content.
  EXPECT_EQ(doc->DisplayPixel(5, 5), before);
}

TEST_F(ObjectStack, ObjectMenuRunsThePalettesObjectButtons) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->PopupMenu2, nullptr);
  std::vector<std::string> captions;
  for (QAction* a : doc->PopupMenu2->actions()) captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Flip Horizontal", "Flip Vertical", "Rotate", "Invert", "Effects", "-",
                                      "Bring to Front", "Send to Back", "Paste", "Paste and Delete", "Delete"}));
  // Actions are looked up by object name, which can differ from the caption. A name that isn't
  // found gives null, and the calls below use the result unchecked.
  auto item = [&](const char* name) { return doc->PopupMenu2->findChild<QAction*>(name); };
  TBitmapLayer* low = StackObject(*doc, 5, {2, 2, 12, 12}, tabObjects, false);
  TBitmapLayer* high = StackObject(*doc, 1, {20, 2, 30, 12}, tabObjects, false);
  // A right click on an unselected object opens the menu for it.
  QMenu* opened = nullptr;
  // Replacing the popup hook records which menu would open instead of showing it, so the test
  // doesn't wait for a user.
  doc->PopupAt = [&](QMenu* menu, const QPoint&) { opened = menu; };
  // The point (25, 5) lies in the box of the upper object only. The press also selects it, and the
  // menu items that follow act on that selection.
  doc->LayerMouseDown(high, mbRight, 0, 25, 5);
  EXPECT_EQ(opened, doc->PopupMenu2);
  EXPECT_TRUE(high->Selected());
  item("SendtoBack1")->trigger();
  EXPECT_EQ(StackAboveOverlays(*doc), (std::vector<TCustomLayer*>{high, low}));
  item("BringtoFront1")->trigger();
  EXPECT_EQ(StackAboveOverlays(*doc), (std::vector<TCustomLayer*>{low, high}));
  item("Place1")->trigger();
  // This item merges and keeps the object, like the palette's merge button without deletion, so
  // the object is still there for the delete item.
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(25, 7) >> 24, 255u);
  EXPECT_TRUE(StackHolds(*doc, high));
  item("Delete1")->trigger();
  EXPECT_FALSE(StackHolds(*doc, high));
  // The deleted object was the selected one, so the remaining object has to be selected before the
  // next item has anything to work on.
  low->SetSelected(true);
  item("PasteandDelete1")->trigger();
  EXPECT_TRUE(StackAboveOverlays(*doc).empty());
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(7, 7) >> 24, 255u);
}

TEST_F(ObjectStack, FreeingASliceNodeFreesItsSubtreeAndForgetsThePickedSlice) {
  TChildForm* doc = ObjectsDocument(*this, 60, 40);
  ASSERT_NE(doc, nullptr);
  // An empty owner is accepted and stays empty.
  std::unique_ptr<TSliceNode> none;
  form->DeleteAllImageObjects(none);  // nothing to free
  EXPECT_EQ(none, nullptr);
  // The corners are inclusive: 59 and 39 are the last column and row of the 60 by 40 document.
  doc->SliceRoot = NewSliceRoot({0, 0, 59, 39});
  TSliceNode* current = doc->SliceRoot.get();
  ASSERT_TRUE(SplitSlice(current, true, 30, 20));
  // The picked slice is a plain pointer into the tree that the root owns. Once the tree is freed
  // it would dangle, so the call has to clear it as well as the owner passed in.
  doc->CurrentSlice = doc->SliceRoot->FirstChild.get();
  form->DeleteAllImageObjects(doc->SliceRoot);
  EXPECT_EQ(doc->SliceRoot, nullptr);
  EXPECT_EQ(doc->CurrentSlice, nullptr);
}

TEST_F(ObjectStack, SavingAsksToMergeTheObjectsTabAndYesDrawsThemIntoTheFile) {
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    TRawImage grey;
    grey.Width = 12, grey.Height = 10;
    grey.Pixels.assign(120, 0xFF808080u);
    const std::string path = env / ("merged" + std::to_string(answer) + ".png");
    // The picture is written first and then opened, so the document already has a file and saving
    // goes back to the same path.
    WriteImageFile(path, grey, TImagePackParams{});
    form->OpenImageFile(path);
    TChildForm* doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    form->MDIClient->setActiveSubWindow(doc);
    Palette().spSkinSpeedButton8Click();
    TBitmapLayer* object = StackObject(*doc, 0, {2, 2, 8, 8}, tabObjects, false);
    doc->Modified = true;
    form->TMainSettings::SavePrompt = false;  // no "Replace existing" question first
    // Opening may have recorded prompts of its own. Clearing them makes the first question found
    // below one that came from saving.
    prompts.Records.clear();
    prompts.DefaultQuestionAnswer = answer;
    // A disabled action ignores its trigger, so the command states are brought up to date after
    // the document was activated and marked as changed.
    form->UpdateCommandStates();
    form->Save1->trigger();
    const std::vector<std::string> asked = prompts.Texts(TPromptKind::Question);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.front().find("merge the Object layer"), std::string::npos) << asked.front();
    // Yes merges and deletes the object, while No leaves it in the view and out of the saved
    // picture.
    EXPECT_EQ(StackHolds(*doc, object), answer == mrNo);
    const TRawImage saved = LoadPictureFile(path);
    ASSERT_EQ(saved.Pixels.size(), 120u);
    // Pixels are stored row by row, 12 to a row: index 4 * 12 + 4 = 52 is (4, 4), inside the
    // object's box from 2 to 8. The next check takes (9, 9), outside it, which stays grey for
    // either answer.
    EXPECT_EQ(saved.Pixels[4 * 12 + 4] & 0xFFFFFFu, answer == mrYes ? 0x00FF00u : 0x808080u);
    EXPECT_EQ(saved.Pixels[9 * 12 + 9] & 0xFFFFFFu, 0x808080u);
  }
}

}  // namespace
}  // namespace brm
