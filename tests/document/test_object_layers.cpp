#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "document/layer_commands.h"
#include "painting_fixture.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

// A drag with a tool on a tab; the object it made (the top layer), nullptr when none was made.
TBitmapLayer* Drag(PaintDoc& d, int32_t tab, int32_t tool, int32_t tag, TPoint from, TPoint to) {
  if (tab != tabImage) d.form->SetTabIndex(tab);
  d.Tool(tool, tag);
  const int32_t before = d.form->ImgView321->Layers()->Count();
  d.Down(from.X, from.Y);
  d.Move(to.X, to.Y);
  d.Up(to.X, to.Y);
  return d.form->ImgView321->Layers()->Count() > before ? d.TopObject() : nullptr;
}

// The document shown at a size whose edit view takes clicks, on the Objects tab.
void ShowObjectsTab(PaintDoc& d) {
  d.form->resize(500, 400);
  d.form->show();
  d.form->SetTabIndex(tabObjects);
}

// A press and a release of one button at (x, y) of the edit view itself.
void ClickView(PaintDoc& d, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), button, button, mods);
  QCoreApplication::sendEvent(d.form->ImgView321, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(x, y), QPointF(x, y), button, Qt::NoButton, mods);
  QCoreApplication::sendEvent(d.form->ImgView321, &up);
}

TEST(ObjectLayers, ToolsOfTheObjectsTabMakeTheirKinds) {
  struct Case {
    int32_t tool, tag, kind;
  };
  const Case cases[] = {{tiCircle, 0, 1},    {tiCircle, 1, 2},    {tiCircle, 2, 3},    {tiCircle, 3, 4},
                        {tiRectangle, 0, 5}, {tiRectangle, 1, 6}, {tiRectangle, 2, 8}, {tiRectangle, 3, 7},
                        {tiLine, 0, 9},      {tiLine, 1, 10},     {tiLine, 3, 11},     {tiText, 0, 15},
                        {tiText, 1, 16}};
  for (const Case& c : cases) {
    PaintDoc d;
    TBitmapLayer* obj = Drag(d, tabObjects, c.tool, c.tag, {5, 6}, {25, 20});
    ASSERT_NE(obj, nullptr) << c.tool << "/" << c.tag;
    EXPECT_EQ(obj->ObjectKind, c.kind) << c.tool << "/" << c.tag;
    EXPECT_EQ(obj->OwnTab, tabObjects);
    EXPECT_EQ(obj->CurrentTab, tabObjects);
    EXPECT_EQ(obj->Location(), (TFloatRect{5, 6, 25, 20}));
    EXPECT_EQ(obj->Bitmap()->Width(), 20);
    EXPECT_EQ(obj->Bitmap()->Height(), 14);
    // The object takes the two drawing colours.
    EXPECT_EQ(obj->Color1, Color32(d.form->LeftColor));
    EXPECT_EQ(obj->Color2, Color32(d.form->RightColor));
  }
  // Variants that make nothing on the Objects tab.
  for (const Case& c : {Case{tiCircle, 4, 0}, Case{tiRectangle, 4, 0}, Case{tiLine, 4, 0}, Case{tiDrawing, 1, 0}}) {
    PaintDoc d;
    EXPECT_EQ(Drag(d, tabObjects, c.tool, c.tag, {5, 6}, {25, 20}), nullptr) << c.tool << "/" << c.tag;
  }
}

// The 3D object tool on the Objects tab: the body the renderer built becomes the object itself
// (kind 25), filled or hollow as chosen, rendered, selected and handed to the pointer (tool and
// variant 6) so that it can be moved and turned at once.
TEST(ObjectLayers, ThreeDBodyBecomesTheSelectedObjectUnderThePointer) {
  for (const bool hollow : {false, true}) {
    PaintDoc d;
    d.form->SetTabIndex(tabObjects);
    d.painting.O.ObjectHollow = hollow;
    auto* body = new TBitmapLayer(d.form->ImgView321->Layers());
    d.form->Object3DLayer = body;
    d.Tool(tiRect3d, 0);
    d.Down(5, 6);
    d.Move(25, 20);
    d.Up(25, 20);
    EXPECT_TRUE(d.painting.Called("Build3DObject")) << hollow;
    EXPECT_TRUE(d.painting.Called("Render3DObject")) << hollow;
    EXPECT_EQ(d.form->Object3DLayer, nullptr) << hollow;
    EXPECT_EQ(body->ObjectKind, 25) << hollow;
    EXPECT_EQ(body->FadeStyle, hollow ? 0 : 255) << hollow;
    EXPECT_TRUE(body->Selected()) << hollow;
    EXPECT_EQ(d.host.Pressed.back(), tiPointer) << hollow;
    EXPECT_EQ(d.form->CurrentTool, tiPointer) << hollow;
    EXPECT_EQ(d.form->ToolVariant, 6) << hollow;
  }
}

TEST(ObjectLayers, ObjectCreationRecordsNoUndoState) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  const int32_t before = d.UndoStates();
  ASSERT_NE(Drag(d, tabObjects, tiRectangle, 0, {3, 3}, {20, 12}), nullptr);
  EXPECT_EQ(d.UndoStates(), before);
  ASSERT_NE(Drag(d, tabInternet, tiCircle, 0, {3, 3}, {20, 12}), nullptr);
  EXPECT_EQ(d.UndoStates(), before);
}

TEST(ObjectLayers, StraightLinesGetTheirDirectionAndTenPixels) {
  struct Case {
    TPoint from, to;
    int32_t shape;
    TFloatRect place;
  };
  const Case cases[] = {
      {{4, 10}, {30, 10}, 1, {4, 10, 30, 20}},  // horizontal: height 10
      {{12, 3}, {12, 25}, 3, {12, 3, 22, 25}},  // vertical: width 10
      {{4, 20}, {30, 5}, 6, {4, 5, 30, 20}},    // up and right
      {{4, 5}, {30, 20}, 5, {4, 5, 30, 20}},    // down and right
  };
  for (const Case& c : cases) {
    PaintDoc d;
    TBitmapLayer* obj = Drag(d, tabObjects, tiLine, 0, c.from, c.to);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Bitmap()->ShapeKind, c.shape) << c.from.X << "," << c.from.Y;
    EXPECT_EQ(obj->Location(), c.place) << c.from.X << "," << c.from.Y;
  }
}

// A four-point polygon starts as the four corners of its rectangle, whichever way it was dragged:
// top left, top right, bottom left, bottom right, and no fifth point.
TEST(ObjectLayers, AFourPointPolygonStartsAtTheCornersOfItsRectangle) {
  const TPoint corners[4] = {{5, 6}, {25, 6}, {5, 20}, {25, 20}};
  struct Case {
    TPoint from, to;
  };
  for (const Case& c : {Case{{5, 6}, {25, 20}}, Case{{25, 20}, {5, 6}}, Case{{25, 6}, {5, 20}}}) {
    SCOPED_TRACE(std::to_string(c.from.X) + "," + std::to_string(c.from.Y));
    PaintDoc d;
    TBitmapLayer* obj = Drag(d, tabObjects, tiLine, 3, c.from, c.to);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->ObjectKind, 11);
    EXPECT_EQ(obj->PointCount, 4);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(obj->Points[i], corners[i]) << "point " << i;
      EXPECT_EQ(obj->PointsF[i], (TDoublePoint{double(corners[i].X), double(corners[i].Y)})) << "point " << i;
    }
  }
}

TEST(ObjectLayers, AutoArrowEndsFollowTheDrag) {
  struct Case {
    TPoint from, to;
    int32_t ends;
  };
  for (const Case& c :
       {Case{{30, 10}, {5, 12}, 0}, Case{{5, 10}, {30, 12}, 1}, Case{{8, 20}, {8, 4}, 0}, Case{{8, 4}, {8, 20}, 1}}) {
    PaintDoc d;
    d.painting.O.ArrowEndsIndex = 3;
    d.painting.O.ArrowLengthSpin = 5;
    d.painting.O.ArrowWidthSpin = 25;
    TBitmapLayer* obj = Drag(d, tabObjects, tiLine, 1, c.from, c.to);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Bitmap()->ArrowEnds, c.ends) << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y;
    EXPECT_FLOAT_EQ(obj->Bitmap()->ArrowLength, 2.5f);
    EXPECT_FLOAT_EQ(obj->Bitmap()->ArrowWidth, 2.5f);
  }
  PaintDoc d;
  d.painting.O.ArrowEndsIndex = 2;
  TBitmapLayer* obj = Drag(d, tabObjects, tiLine, 1, {30, 10}, {5, 12});
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->Bitmap()->ArrowEnds, 2);
}

TEST(ObjectLayers, InternetTabAreasAreWhiteAndBlackWithoutShadow) {
  struct Case {
    int32_t tool, kind;
  };
  for (const Case& c : {Case{tiCircle, 1}, Case{tiRectangle, 5}}) {
    PaintDoc d;
    d.host.S.LineWidth = 7;
    d.Draw().ShadowDirection = 3;
    d.Draw().UsePattern = true;
    TBitmapLayer* obj = Drag(d, tabInternet, c.tool, 0, {5, 5}, {20, 15});
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ObjectKind, c.kind);
    EXPECT_EQ(obj->Color2, 0xFFFFFFu);
    EXPECT_EQ(obj->Color1, 0u);
    EXPECT_EQ(obj->LineWidth, 1);
    EXPECT_EQ(obj->Bitmap()->linewidth(), 1);
    EXPECT_EQ(obj->Opacity(), 100);
    EXPECT_EQ(obj->Bitmap()->ShadowDirection, 0);
    EXPECT_FALSE(obj->Bitmap()->UsePattern);
    EXPECT_FALSE(obj->Bitmap()->Hollow);
    EXPECT_EQ(obj->OwnTab, tabInternet);
  }
}

// An object's outline takes the line width setting as the view draws it: a width past the
// largest the picture holds stays the largest rather than wrapping round to a thin line, and a
// negative one is none.
TEST(ObjectLayers, AnObjectsLineWidthIsHeldToTheRangeAPictureHolds) {
  struct Case {
    int32_t setting, width;
  };
  for (const Case& c : {Case{7, 7}, Case{65535, 65535}, Case{70000, 65535}, Case{-3, 0}}) {
    PaintDoc d;
    d.form->SetTabIndex(tabObjects);
    d.host.S.LineWidth = c.setting;
    TBitmapLayer* obj = d.form->CreateObjectLayer(5, {5, 6, 25, 20});
    ASSERT_NE(obj, nullptr) << c.setting;
    EXPECT_EQ(obj->LineWidth, c.setting);
    EXPECT_EQ(obj->Bitmap()->linewidth(), c.width) << c.setting;
  }
}

TEST(ObjectLayers, StampRegionAndSceneAreStoredAsPictures) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* stamp = d.form->CreateObjectLayer(20, {2, 2, 14, 12});
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->ObjectKind, 0);
  ASSERT_NE(stamp->BaseBitmap, nullptr);

  // A filled region: the floating layer's picture becomes the object's.
  auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
  floating->Bitmap()->SetSize(6, 5);
  floating->Bitmap()->Clear(0x80A0B0C0u);
  d.form->FloatingLayer = floating;
  TBitmapLayer* region = d.form->CreateObjectLayer(21, {1, 1, 7, 6});
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->ObjectKind, 0);
  EXPECT_EQ(region->Bitmap()->GetPixel(3, 2), 0x80A0B0C0u);

  // A scene: its place is the box of what the scene drew, one pixel around.
  d.painting.ScenePicture1.SetSize(40, 30);
  d.painting.ScenePicture1.Clear(0xFF000000u);
  d.painting.ScenePicture1.SetPixel(10, 8, 0xFF202020u);
  d.painting.ScenePicture1.SetPixel(17, 12, 0xFFFFFFFFu);
  d.painting.ScenePicture2.SetSize(40, 30);
  d.painting.ScenePicture2.Clear(0xFF123456u);
  d.Tool(tiRect3d, 4);
  TBitmapLayer* scene = d.form->CreateObjectLayer(18, {0, 0, 1, 1});
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->ObjectKind, 0);
  EXPECT_TRUE(d.painting.SceneFirstFlag);
  // The dialog lists exactly the scalable fonts.
  size_t scalable = 0;
  for (const QString& family : QFontDatabase::families()) scalable += QFontDatabase::isScalable(family) ? 1 : 0;
  EXPECT_EQ(d.painting.SceneFonts.size(), scalable);
  for (const std::string& name : d.painting.SceneFonts)
    EXPECT_TRUE(QFontDatabase::isScalable(QString::fromStdString(name))) << name;
  EXPECT_EQ(scene->Location(), (TFloatRect{9, 7, 18, 13}));
  // The picture carries the first picture's intensity as alpha.
  EXPECT_EQ(scene->Bitmap()->GetPixel(8, 5), 0xFF123456u);
  EXPECT_EQ(scene->Bitmap()->GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(d.painting.Work.GetPixel(10, 8), 0x20123456u);
}

TEST(ObjectLayers, CancelledOrEmptySceneMakesNoObject) {
  PaintDoc d;
  const int32_t before = d.form->ImgView321->Layers()->Count();
  d.painting.SceneOk = false;
  EXPECT_EQ(d.form->CreateObjectLayer(18, {0, 0, 5, 5}), nullptr);
  d.painting.SceneOk = true;
  d.painting.ScenePicture1.SetSize(10, 10);
  d.painting.ScenePicture1.Clear(0xFF000000u);
  d.painting.ScenePicture2.SetSize(10, 10);
  EXPECT_EQ(d.form->CreateObjectLayer(18, {0, 0, 5, 5}), nullptr);
  EXPECT_EQ(d.form->ImgView321->Layers()->Count(), before);
}

TEST(ObjectLayers, ReleaseWithSnapToGridSnapsAllFourEdges) {
  PaintDoc d;
  d.painting.O.SnapToGridItem = true;
  d.painting.O.GridX = 4;
  d.painting.O.GridY = 5;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* obj = d.form->CreateObjectLayer(5, {3, 3, 20, 20});
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->SnapToGrid);
  obj->SetLocation({5.7f, 7.2f, 22.3f, 12.4f});
  d.form->ObjectMouseUp(obj, mbLeft, 0, 0, 0);
  // Truncated, then (v + step div 2) div step x step.
  EXPECT_EQ(obj->Location(), (TFloatRect{4, 5, 24, 10}));
  EXPECT_TRUE(d.form->Modified);
  d.painting.O.SnapToGridItem = false;
  obj->SetLocation({5.7f, 7.2f, 22.3f, 12.4f});
  d.form->ObjectMouseUp(obj, mbLeft, 0, 0, 0);
  EXPECT_EQ(obj->Location(), (TFloatRect{5.7f, 7.2f, 22.3f, 12.4f}));
}

// Letting go of an object after a press on it through the view is an edit of the document, with
// either button: the document becomes modified and the Save button is enabled.
TEST(ObjectLayers, ReleasingAnObjectMarksTheDocumentModifiedAndEnablesSave) {
  struct Case {
    Qt::MouseButton button;
    const char* name;
  };
  for (const Case& c : {Case{Qt::LeftButton, "left"}, Case{Qt::RightButton, "right"}}) {
    SCOPED_TRACE(c.name);
    PaintDoc d(80, 60);
    ShowObjectsTab(d);
    d.Tool(tiPointer, 0);
    TBitmapLayer* obj = d.form->CreateObjectLayer(5, {10, 10, 30, 30});
    ASSERT_NE(obj, nullptr);
    d.form->SetSurfaceVisible(false);
    d.form->Modified = false;
    d.host.ButtonEnabled[3] = false;
    ClickView(d, 20, 20, c.button);
    EXPECT_TRUE(d.form->Modified);
    EXPECT_TRUE(d.host.ButtonEnabled[3]);
  }
}

TEST(ObjectLayers, PropertiesShowTheKindsPanelsAndTakeTheColours) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* obj = d.form->CreateObjectLayer(3, {3, 3, 20, 20});
  ASSERT_NE(obj, nullptr);
  obj->Color1 = 0xFF102030u;
  obj->Color2 = 0xFF405060u;
  d.host.OptionBar()[osdirpanel].Visible = true;
  d.form->ShowObjectProperties(7, 9, obj);
  const TOptionBar& bar = d.host.OptionBar();
  EXPECT_TRUE(bar.Visible(osTransPanel));
  EXPECT_TRUE(bar.Visible(osShadowpanel));
  EXPECT_TRUE(bar.Visible(osPolygonPanel));
  EXPECT_FALSE(bar.Visible(osdirpanel));
  EXPECT_EQ(d.form->StartPoint, (TPoint{7, 9}));
  EXPECT_EQ(d.form->LeftColor, TColor(0x302010));
  EXPECT_EQ(d.form->RightColor, TColor(0x605040));
  EXPECT_TRUE(obj->Selected());
}

// On the Image and Objects tabs the properties of an object hide the brush panel and show exactly
// the panels of its kind (the nudge spinner for kinds 12 and 13 only); elsewhere the brush panel
// is left alone.
TEST(ObjectLayers, PropertiesHideTheBrushPanelAndShowOnlyTheKindsRow) {
  const std::vector<TOptionSlot> panels = {oscircletextpanel, osCutPanel,      osTransPanel,        osShadowpanel,
                                           osRectPanel,       osPolyTextPanel, osdirpanel,          osRotatePanel,
                                           osPolygonPanel,    osPanel3dstyle,  osLinePanel,         osfontpanel,
                                           osRotate3dPanel,   osBrushPanel,    osOvcFourWaySpinner4};
  struct Case {
    int32_t tab, kind;
    std::vector<TOptionSlot> shown;
  };
  const Case cases[] = {
      {tabObjects, 3, {osTransPanel, osShadowpanel, osPolygonPanel}},
      {tabImage, 12, {osTransPanel, osRotatePanel, osCutPanel, osPolyTextPanel, osOvcFourWaySpinner4}},
      {tabObjects, 13, {osRotatePanel, osOvcFourWaySpinner4}},
      {tabImage, 9, {osTransPanel, osdirpanel}},
      {tabObjects, 20, {osShadowpanel}},
      {tabObjects, 4, {osTransPanel, osShadowpanel, osRectPanel}},
      {tabObjects, 7, {osTransPanel, osShadowpanel, osRectPanel}},
      {tabObjects, 8, {osPanel3dstyle, osTransPanel}},
      {tabObjects, 10, {osTransPanel, osdirpanel, osLinePanel}},
      {tabObjects, 15, {osTransPanel, osfontpanel, osShadowpanel, osRotatePanel}},
      {tabObjects, 16, {osTransPanel, osfontpanel, osShadowpanel, oscircletextpanel}},
      {tabObjects, 11, {}},
  };
  for (const Case& c : cases) {
    PaintDoc d;
    d.form->SetTabIndex(tabObjects);
    TBitmapLayer* obj = d.form->CreateObjectLayer(3, {3, 3, 20, 20});
    ASSERT_NE(obj, nullptr);
    obj->ObjectKind = c.kind;
    d.form->SetTabIndex(c.tab);
    for (TOptionSlot s : panels) d.host.OptionBar()[s].Visible = true;
    d.form->ShowObjectProperties(7, 9, obj);
    for (TOptionSlot s : panels)
      EXPECT_EQ(d.host.OptionBar().Visible(s), std::count(c.shown.begin(), c.shown.end(), s) == 1)
          << "tab " << c.tab << " kind " << c.kind << " slot " << int(s);
  }
  // On the Internet tab the panels of objects are put away, the brush panel is left alone.
  PaintDoc d;
  d.form->SetTabIndex(tabInternet);
  TBitmapLayer* area = d.form->CreateObjectLayer(5, {3, 3, 20, 20});
  ASSERT_NE(area, nullptr);
  for (TOptionSlot s : panels) d.host.OptionBar()[s].Visible = true;
  d.form->ShowObjectProperties(7, 9, area);
  EXPECT_TRUE(d.host.OptionBar().Visible(osBrushPanel));
  for (TOptionSlot s : {oscircletextpanel, osCutPanel, osTransPanel, osShadowpanel, osRectPanel, osPolyTextPanel,
                        osdirpanel, osRotatePanel})
    EXPECT_FALSE(d.host.OptionBar().Visible(s)) << int(s);
}

// Releasing an object that was moved carries every other selected object of the view by the
// pointer's travel in image pixels; point paths (kind 12) move their integer points by the
// rounded travel and their exact points by the travel, points 0 to PointCount; objects not
// selected stay.
TEST(ObjectLayers, ReleasingAMovedObjectCarriesTheOtherSelectedOnes) {
  PaintDoc d(80, 60);
  d.form->SetTabIndex(tabObjects);
  d.form->slider1->setValue(2);
  ASSERT_FLOAT_EQ(d.form->Zoom, 2.0f);
  TBitmapLayer* moved = d.form->CreateObjectLayer(5, {2, 2, 12, 12});
  TBitmapLayer* other = d.form->CreateObjectLayer(5, {40, 5, 50, 15});
  TBitmapLayer* path = d.form->CreateObjectLayer(5, {20, 20, 30, 30});
  TBitmapLayer* idle = d.form->CreateObjectLayer(5, {40, 40, 50, 50});
  ASSERT_TRUE(moved && other && path && idle);
  path->ObjectKind = 12;
  path->PointCount = 2;
  const TPoint points[] = {{20, 20}, {25, 28}, {30, 22}, {7, 7}};  // the fourth lies past PointCount
  for (size_t i = 0; i < 4; ++i) {
    path->Points[i] = points[i];
    path->PointsF[i] = {double(points[i].X), double(points[i].Y)};
  }
  for (TBitmapLayer* l : {moved, other, path}) l->SetSelected(true);
  const TFloatRect otherAt = other->Location(), pathAt = path->Location(), idleAt = idle->Location();
  const TFloatRect movedAt = moved->Location();
  d.form->StartPoint = {10, 10};
  moved->DragState = dsMove;
  d.form->ObjectMouseUp(moved, mbLeft, 0, 17, 4);  // 7 and -6 screen pixels: 3.5 and -3 image pixels
  auto shifted = [](const TFloatRect& r, float dx, float dy) {
    return TFloatRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  };
  EXPECT_EQ(other->Location(), shifted(otherAt, 3.5f, -3));
  EXPECT_EQ(path->Location(), shifted(pathAt, 3.5f, -3));
  EXPECT_EQ(idle->Location(), idleAt);
  EXPECT_EQ(moved->Location(), movedAt);  // the dragged object was placed by its drag
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(path->Points[i], (TPoint{points[i].X + 4, points[i].Y - 3})) << i;  // 3.5 rounds to 4
    EXPECT_DOUBLE_EQ(path->PointsF[i].X, points[i].X + 3.5) << i;
    EXPECT_DOUBLE_EQ(path->PointsF[i].Y, points[i].Y - 3.0) << i;
  }
  EXPECT_EQ(path->Points[3], points[3]);
  // A release without a move carries nothing.
  moved->DragState = dsNone;
  d.form->ObjectMouseUp(moved, mbLeft, 0, 30, 30);
  EXPECT_EQ(other->Location(), shifted(otherAt, 3.5f, -3));
}

// The status bar follows a dragged object and, once it is dropped, shows where it lies (the
// move events report the place before each step).
TEST(ObjectLayers, TheStatusBarShowsWhereADraggedObjectWasDropped) {
  PaintDoc d(80, 60);
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* obj = d.form->CreateObjectLayer(5, {10, 10, 40, 40});
  ASSERT_NE(obj, nullptr);
  obj->SetSelected(true);
  const TPoint from = d.form->ImgView321->BitmapToControl({25, 25});
  const TPoint to = d.form->ImgView321->BitmapToControl({40, 35});
  obj->MouseDown(mbLeft, 0, from.X, from.Y);
  ASSERT_EQ(obj->DragState, dsMove);
  obj->MouseMove(0, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
  obj->MouseMove(0, to.X, to.Y);
  obj->MouseUp(mbLeft, 0, to.X, to.Y);
  EXPECT_EQ(obj->Location(), (TFloatRect{25, 20, 55, 50}));
  EXPECT_EQ(d.painting.Status[1], "X:25 Y:20 W:30 H:30");
}

// A release loads the option controls of the object's kind from the object, and only those.
TEST(ObjectLayers, ReleaseLoadsTheControlsOfTheKind) {
  struct Want {
    int32_t sides = -1, radius = -1, fade = -1, style3d = -1, arrowLength = -1, arrowWidth = -1, arrowEnds = -1;
    int32_t textRadius = -1, textAngle = -1;
    bool arrowOnly = false;
  };
  struct Case {
    int32_t kind;
    Want want;
  };
  const Case cases[] = {
      {2, {.sides = 7}},
      {3, {.sides = 7, .radius = 40}},
      {4, {.fade = 3}},
      {7, {.fade = 3}},
      {8, {.style3d = 4}},
      {10, {.arrowLength = 15, .arrowWidth = 12, .arrowEnds = 2, .arrowOnly = true}},  // 7.6 x 2, 1.29 x 10
      {16, {.textRadius = 40, .textAngle = 45}},
      {5, {}},
      {9, {}},
  };
  for (const Case& c : cases) {
    PaintDoc d;
    d.form->SetTabIndex(tabObjects);
    TBitmapLayer* obj = d.form->CreateObjectLayer(5, {3, 3, 20, 20});
    ASSERT_NE(obj, nullptr);
    obj->ObjectKind = c.kind;
    obj->Sides = 7;
    obj->RadiusPercent = 40;
    obj->SecondParam = 45;
    obj->FadeStyle = 3;
    obj->Bitmap()->ShapeKind = 4;
    obj->Bitmap()->ArrowLength = 7.6f;
    obj->Bitmap()->ArrowWidth = 1.29f;
    obj->Bitmap()->ArrowEnds = 2;
    obj->Bitmap()->ArrowOnly = true;
    TPaintingOptions& o = d.painting.O;
    o.SidesSpin = o.RadiusSpin = o.FadeStyleTag = o.Style3DIndex = -1;
    o.ArrowLengthSpin = o.ArrowWidthSpin = o.ArrowEndsIndex = o.TextRadius = o.TextAngle = -1;
    o.JustArrowhead = false;
    d.form->ObjectMouseUp(obj, mbLeft, 0, 5, 5);
    const Want& w = c.want;
    EXPECT_EQ(o.SidesSpin, w.sides) << c.kind;
    EXPECT_EQ(o.RadiusSpin, w.radius) << c.kind;
    EXPECT_EQ(o.FadeStyleTag, w.fade) << c.kind;
    EXPECT_EQ(o.Style3DIndex, w.style3d) << c.kind;
    EXPECT_EQ(o.ArrowLengthSpin, w.arrowLength) << c.kind;
    EXPECT_EQ(o.ArrowWidthSpin, w.arrowWidth) << c.kind;
    EXPECT_EQ(o.ArrowEndsIndex, w.arrowEnds) << c.kind;
    EXPECT_EQ(o.JustArrowhead, w.arrowOnly) << c.kind;
    EXPECT_EQ(o.TextRadius, w.textRadius) << c.kind;
    EXPECT_EQ(o.TextAngle, w.textAngle) << c.kind;
  }
}

// With the rotation bar off 0, a release turns the freehand path again after showing the
// rotation and cut panels; kinds that do not turn, and a bar at 0, leave it.
TEST(ObjectLayers, ReleaseRotatesAgainWhenTheRotationBarIsSet) {
  struct Case {
    int32_t kind, bar;
    bool turns, panels;
  };
  const Case cases[] = {{13, 30, true, true},  {0, 30, true, false},  {15, -10, true, false},
                        {13, 0, false, false}, {2, 30, false, false}, {12, 30, false, false}};
  for (const Case& c : cases) {
    PaintDoc d;
    d.form->SetTabIndex(tabObjects);
    TBitmapLayer* obj = d.form->CreateObjectLayer(5, {3, 3, 20, 20});
    ASSERT_NE(obj, nullptr);
    obj->ObjectKind = c.kind;
    d.painting.O.RotationBar = c.bar;
    d.host.OptionBar()[osRotatePanel].Visible = false;
    d.host.OptionBar()[osCutPanel].Visible = false;
    d.form->ObjectMouseUp(obj, mbLeft, 0, 5, 5);
    EXPECT_EQ(d.painting.Called("TrackBar4Change"), c.turns) << c.kind << " " << c.bar;
    EXPECT_EQ(d.host.OptionBar().Visible(osRotatePanel), c.panels) << c.kind << " " << c.bar;
    EXPECT_EQ(d.host.OptionBar().Visible(osCutPanel), c.panels) << c.kind << " " << c.bar;
  }
}

// A release on the edit view itself, where the mouse surface does not take it: with the pointer
// on the Objects tab every object is deselected and takes mouse events again, unless Shift is
// held.
TEST(ObjectLayers, AReleaseOnTheViewDeselectsTheObjects) {
  PaintDoc d(80, 60);
  ShowObjectsTab(d);
  TBitmapLayer* a = d.form->CreateObjectLayer(5, {2, 2, 12, 12});
  TBitmapLayer* b = d.form->CreateObjectLayer(5, {40, 40, 50, 50});
  ASSERT_TRUE(a && b);
  d.Tool(tiPointer, 0);
  d.form->SetSurfaceVisible(false);
  auto click = [&](Qt::KeyboardModifiers mods) { ClickView(d, 30, 30, Qt::LeftButton, mods); };
  for (TBitmapLayer* l : {a, b}) {
    l->SetSelected(true);
    l->SetLayerOptions(LOB_VISIBLE);
  }
  click(Qt::ShiftModifier);
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());
  click(Qt::NoModifier);
  for (TBitmapLayer* l : {a, b}) {
    EXPECT_FALSE(l->Selected());
    EXPECT_EQ(l->LayerOptions() & (LOB_VISIBLE | LOB_MOUSE_EVENTS), LOB_VISIBLE | LOB_MOUSE_EVENTS);
  }
  // Another tool than the pointer leaves the selection.
  a->SetSelected(true);
  d.Tool(tiRectangle, 0);
  click(Qt::NoModifier);
  EXPECT_TRUE(a->Selected());
}

// A press on a layer of the view: an object shows its properties and, without Shift, becomes the
// only selected object (Shift adds it); a selection band in point-editing state takes the point
// handles from every other band; the lamp is picked; a floating piece is let go and the
// auto-scroll starts.
TEST(ObjectLayers, APressOnALayerPicksWhatItHolds) {
  PaintDoc d(80, 60);
  ShowObjectsTab(d);
  d.Tool(tiPointer, 0);
  TBitmapLayer* a = d.form->CreateObjectLayer(5, {10, 10, 30, 30});
  TBitmapLayer* b = d.form->CreateObjectLayer(5, {50, 10, 70, 30});
  ASSERT_TRUE(a && b);
  d.form->SetSurfaceVisible(false);
  auto press = [&](int32_t x, int32_t y, Qt::KeyboardModifiers mods) { ClickView(d, x, y, Qt::LeftButton, mods); };
  b->SetSelected(true);
  press(20, 20, Qt::NoModifier);  // on a, through the view
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(d.form->StartPoint, (TPoint{20, 20}));
  EXPECT_TRUE(d.host.OptionBar().Visible(osTransPanel));
  press(60, 20, Qt::ShiftModifier);  // b joins the selection
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());

  // Bands in point-editing state (shape 7): the pressed one alone has its handles on.
  auto* band1 = new TRubberbandLayer(d.form->ImgView321->Layers());
  auto* band2 = new TRubberbandLayer(d.form->ImgView321->Layers());
  band1->ShapeCode = band2->ShapeCode = 7;
  band2->SetSelected(true);
  d.form->LayerMouseDown(band1, mbLeft, 0, 5, 5);
  EXPECT_TRUE(band1->Selected());
  EXPECT_FALSE(band2->Selected());

  // The lamp of the light tool.
  auto* lamp = new TBitmapLayer(d.form->ImgView321->Layers());
  lamp->ObjectKind = 30;
  d.form->LightLayer = lamp;
  d.form->LayerMouseDown(lamp, mbLeft, 0, 5, 5);
  EXPECT_TRUE(lamp->Selected());
  d.form->LightLayer = nullptr;

  // A floating piece is let go whatever was pressed, and the view scrolls with the drag.
  auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
  floating->SetSelected(true);
  d.form->FloatingLayer = floating;
  d.painting.TimerOn = false;
  a->SetSelected(false);
  d.form->LayerMouseDown(a, mbLeft, 0, 20, 20);
  EXPECT_FALSE(floating->Selected());
  EXPECT_TRUE(d.painting.TimerOn);
  EXPECT_FALSE(a->Selected());  // not picked while a piece floats
  d.form->FloatingLayer = nullptr;
}

// A 6 x 4 block of one colour at (5, 3) in a picture of other colours, the fill tool chosen on
// the Objects tab.
void FillToolOverABlock(PaintDoc& d) {
  for (int32_t y = 3; y < 7; ++y)
    for (int32_t x = 5; x < 11; ++x) d.Layer().SetPixel(x, y, 0xFF3060C0u);
  d.form->ImgView321->SetBitmap(&d.Layer());
  d.form->SetTabIndex(tabObjects);
  d.Tool(tiFill, 0);
}

TEST(ObjectLayers, FilledRegionOnTheObjectsTabBecomesAnObject) {
  PaintDoc d(20, 16);
  FillToolOverABlock(d);
  const int32_t before = d.form->ImgView321->Layers()->Count();
  d.form->FillRegionToObject(7, 4);
  ASSERT_EQ(d.form->ImgView321->Layers()->Count(), before + 1);
  TBitmapLayer* obj = d.TopObject();
  EXPECT_EQ(obj->ObjectKind, 0);
  EXPECT_EQ(obj->Location(), (TFloatRect{5, 3, 11, 7}));
  EXPECT_EQ(d.form->FloatingLayer, nullptr);
  // Outside the image nothing is made.
  d.form->FillRegionToObject(-3, 4);
  EXPECT_EQ(d.form->ImgView321->Layers()->Count(), before + 1);
}

// The filled region's object takes its colour from the second fill over the white region: in
// "Fill Style:" 0 every channel is white x k + StrokeColor x (1 - k), k = (255 - Intensity) / 255;
// without intensity the picture's own pixels are cut out. The region's alpha is opaque.
TEST(ObjectLayers, AFilledRegionObjectIsColouredByIntensity) {
  struct Case {
    int32_t intensity;
    TColor32 pixel;  // 255 k + f (1 - k) for red 50, green 100, blue 200, rounded
  };
  const Case cases[] = {
      {255, 0xFF3264C8u},  // k = 0: the stroke colour itself
      {128, 0xFF98B1E3u},  // 127 + f 128 / 255: 152.1, 177.2, 227.4
      {64, 0xFFCCD8F1u},   // 191 + f 64 / 255: 203.5, 216.1, 241.2
      {0, 0xFF3060C0u},    // no second fill: the block's own colour
  };
  for (const Case& c : cases) {
    PaintDoc d(20, 16);
    FillToolOverABlock(d);
    d.host.S.Intensity = c.intensity;
    d.painting.Options().ColorSimilarity = 0;
    d.painting.Options().FillStyle = 0;
    d.form->StrokeColor = 0x00C86432;  // red 0x32, green 0x64, blue 0xC8
    d.form->FillRegionToObject(7, 4);
    TBitmapLayer* obj = d.TopObject();
    ASSERT_EQ(obj->Location(), (TFloatRect{5, 3, 11, 7})) << c.intensity;
    ASSERT_EQ(obj->Bitmap()->Width(), 6);
    ASSERT_EQ(obj->Bitmap()->Height(), 4);
    for (auto [x, y] : {std::pair{0, 0}, {2, 1}, {5, 3}})
      EXPECT_EQ(obj->Bitmap()->GetPixel(x, y), c.pixel) << c.intensity << " at " << x << "," << y;
  }
}

// On the Image tab the filled region stays as the floating selection, placed at the region in
// image pixels and drawn with the view's zoom like the picture under it.
TEST(ObjectLayers, AFilledRegionOnTheImageTabFloatsAtTheViewsZoom) {
  PaintDoc d(20, 16);
  FillToolOverABlock(d);
  d.form->SetTabIndex(tabImage);
  d.form->slider1->setValue(2);
  ASSERT_EQ(d.form->Zoom, 2.0f);
  d.form->FillRegionToObject(7, 4);
  TBitmapLayer* floating = d.form->FloatingLayer;
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(floating->Location(), (TFloatRect{5, 3, 11, 7}));
  EXPECT_TRUE(floating->Scaled());
  // On the view the 6 x 4 region covers 12 x 8 pixels from where the view shows image pixel (5, 3).
  const TPoint tl = d.form->ImgView321->BitmapToControl({5, 3});
  EXPECT_EQ(floating->GetAdjustedLocation(), (TFloatRect{float(tl.X), float(tl.Y), float(tl.X + 12), float(tl.Y + 8)}));
}

// The region fill needs a painting host and an active layer: a window without its painting host,
// or whose image layers were cleared, makes no object and no floating selection.
TEST(ObjectLayers, AFilledRegionNeedsThePaintingHostAndAnActiveLayer) {
  for (const bool withPainting : {false, true}) {
    PaintDoc d(20, 16);
    FillToolOverABlock(d);
    if (withPainting) {
      ClearLayers(*d.form);
      ASSERT_EQ(d.form->ActiveLayer, nullptr);
    } else {
      d.form->Painting = nullptr;
    }
    const int32_t before = d.form->ImgView321->Layers()->Count();
    d.form->FillRegionToObject(7, 4);
    EXPECT_EQ(d.form->ImgView321->Layers()->Count(), before) << withPainting;
    EXPECT_EQ(d.form->FloatingLayer, nullptr) << withPainting;
  }
}

TEST(ObjectLayers, LampRelightsTheLastSelected3DObjectAndThePendingOne) {
  PaintDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* first = d.form->CreateObjectLayer(5, {0, 0, 10, 10});
  TBitmapLayer* second = d.form->CreateObjectLayer(5, {20, 10, 30, 30});
  first->ObjectKind = second->ObjectKind = 25;
  first->SetSelected(true);
  second->SetSelected(true);
  auto* lamp = new TBitmapLayer(d.form->ImgView321->Layers());
  lamp->SetLocation({4.4f, 2.6f, 20, 20});
  d.form->LightLayer = lamp;
  d.form->LayerMouseMove(lamp, 0, 0, 0);
  // Light point (20, 27) against the centre (25, 20) of the second object.
  EXPECT_FLOAT_EQ(d.form->LightPosition[0], -5.0f);
  EXPECT_FLOAT_EQ(d.form->LightPosition[1], -7.0f);
  EXPECT_EQ(std::count(d.painting.Log.begin(), d.painting.Log.end(), "Render3DObject"), 1);
}

// A move over a layer points the enlarged preview at the image point under the pointer (window
// point over the zoom, truncated); with the standard preview the last point stays where it was.
TEST(ObjectLayers, AMoveOverALayerAimsOnlyTheEnlargedPreview) {
  struct Case {
    bool enlarged;
    int32_t slider;  // the zoom slider's position: the zoom itself from 1 up
    TPoint at, last;
  };
  const Case cases[] = {{false, 1, {13, 7}, {-7, -9}},
                        {true, 1, {13, 7}, {13, 7}},
                        {true, 2, {13, 7}, {6, 3}},
                        {true, 3, {29, 20}, {9, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enlarged << " at zoom " << c.slider);
    PaintDoc d;
    d.form->SetTabIndex(tabObjects);
    TBitmapLayer* obj = d.form->CreateObjectLayer(5, {2, 2, 12, 12});
    d.form->slider1->setValue(c.slider);
    (c.enlarged ? d.form->SpeedButton1 : d.form->SpeedButton29)->setChecked(true);
    ASSERT_EQ(d.form->ScrollPosition(), (TPoint{0, 0}));
    d.form->LastPoint = {-7, -9};
    d.form->LayerMouseMove(obj, 0, c.at.X, c.at.Y);
    EXPECT_EQ(d.form->LastPoint, c.last);
  }
}

}  // namespace
}  // namespace brm
