// The object kind each shape variant makes on the Objects tab, through all four variants of the
// rectangle and circle tools, and the image-map areas of the Internet tab.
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
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab " << c.Tab << ", tool " << c.Tool << ", variant " << c.Tag);
    PaintDoc d;
    d.form->SetTabIndex(c.Tab);
    d.Tool(c.Tool, c.Tag);
    d.Down(5, 6);
    d.Move(15, 16);
    d.Move(25, 20);
    d.Up(25, 20);
    TBitmapLayer* obj = d.TopObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ObjectKind, c.Kind);
  }
}

}  // namespace
}  // namespace brm
