// The object kind each shape variant makes on the Objects tab, through all four variants of the
// rectangle and circle tools, the freehand brush and the 3D scene, and the image-map areas of the
// Internet tab.
#include <gtest/gtest.h>

#include "document/painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

TEST(ShapeObjectKinds, EveryVariantMakesItsOwnKind) {
  struct KindCase {
    int32_t Tab, Tool, Tag, Kind;
  };
  const KindCase cases[] = {
      {tabObjects, tiRectangle, 0, 5},   // rectangle
      {tabObjects, tiRectangle, 1, 6},   // rounded rectangle
      {tabObjects, tiRectangle, 2, 8},   // 3D-style rectangle
      {tabObjects, tiRectangle, 3, 7},   // faded 3D rectangle
      {tabObjects, tiCircle, 0, 1},      // ellipse
      {tabObjects, tiCircle, 1, 2},      // polygon
      {tabObjects, tiCircle, 2, 3},      // star
      {tabObjects, tiCircle, 3, 4},      // faded 3D ellipse
      {tabObjects, tiLine, 0, 9},        // line
      {tabObjects, tiLine, 1, 10},       // arrow
      {tabObjects, tiLine, 3, 11},       // four-point polygon
      {tabInternet, tiRectangle, 2, 5},  // image-map rectangle area, whatever the variant
      {tabInternet, tiCircle, 3, 1},     // image-map circle area
      {tabObjects, tiDrawing, 0, 13},    // freehand path
      {tabObjects, tiDrawing, 1, -1},    // the other brushes make no object
      {tabInternet, tiDrawing, 0, 14},   // image-map freehand area
      {tabInternet, tiDrawing, 2, 14},   // whatever the variant
      {tabObjects, tiRect3d, 4, 0},      // 3D scene, stored as a picture
      {tabObjects, tiRect3d, 5, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab " << c.Tab << ", tool " << c.Tool << ", variant " << c.Tag);
    PaintDoc d;
    // The scene dialog's answer: a lit square on black.
    d.painting.ScenePicture1.SetSize(40, 30);
    d.painting.ScenePicture1.Clear(0xFF000000u);
    d.painting.ScenePicture1.FillRectS(5, 5, 15, 12, 0xFFFFFFFFu);
    d.painting.ScenePicture2.SetSize(40, 30);
    d.painting.ScenePicture2.Clear(0xFF123456u);
    d.form->SetTabIndex(c.Tab);
    d.Tool(c.Tool, c.Tag);
    const int32_t before = d.form->ImgView321->Layers()->Count();
    d.Down(5, 6);
    d.Move(15, 16);
    d.Move(25, 20);
    d.Up(25, 20);
    if (c.Kind < 0) {
      EXPECT_EQ(d.form->ImgView321->Layers()->Count(), before);
      continue;
    }
    ASSERT_EQ(d.form->ImgView321->Layers()->Count(), before + 1);
    TBitmapLayer* obj = d.TopObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ObjectKind, c.Kind);
    EXPECT_EQ(obj->OwnTab, c.Tab);
  }
}

}  // namespace
}  // namespace brm
