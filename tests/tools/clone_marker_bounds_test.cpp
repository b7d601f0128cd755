// The clone marker's edges: a press on its last column or row takes the marker, a press one pixel
// past them paints.
#include <gtest/gtest.h>

#include "document/painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

TEST(CloneMarkerBounds, APressTakesTheMarkerUpToItsLastPixel) {
  struct EdgeCase {
    int32_t X, Y;
    bool TakesMarker;
  };
  // The marker placed by a press at (20, 20) covers x 8 to 31 and y 8 to 31.
  const EdgeCase cases[] = {{8, 20, true},  {31, 20, true},  {32, 20, false}, {20, 8, true},
                            {20, 31, true}, {20, 32, false}, {7, 20, false},  {20, 7, false}};
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    PaintDoc d(60, 50);
    d.Tool(tiClone, 0);
    d.Down(20, 20);
    d.Up(20, 20);
    ASSERT_NE(d.form->CloneMarker, nullptr);
    const TFloatRect r = d.form->CloneMarker->Location();
    ASSERT_EQ(r, (TFloatRect{8, 8, 32, 32}));
    d.Down(c.X, c.Y);
    EXPECT_EQ(d.form->DraggingMarker, c.TakesMarker);
    d.Up(c.X, c.Y);
  }
}

}  // namespace
}  // namespace brm
