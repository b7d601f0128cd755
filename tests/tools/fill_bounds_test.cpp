// The fill tool one pixel past the picture's right and bottom edges: nothing is filled there, and
// the last column and row inside still fill.
#include <gtest/gtest.h>

#include "document/painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

std::vector<TColor32> FillBoundsPixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

TEST(FillBounds, APressJustPastTheEdgeFillsNothing) {
  struct EdgeCase {
    int32_t X, Y;
    bool Fills;
  };
  // The picture is 40 x 30, one colour, with a transparent corner for the flood variant.
  const EdgeCase cases[] = {{40, 10, false}, {10, 30, false}, {40, 30, false}, {39, 10, true}, {10, 29, true}};
  for (const int32_t variant : {0, 1, 2})
    for (const EdgeCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "variant " << variant << " at " << c.X << "," << c.Y);
      PaintDoc d(40, 30, 2);
      d.Layer().Clear(0xFF204060u);
      d.Tool(tiFill, variant);
      const std::vector<TColor32> before = FillBoundsPixels(d.Layer());
      d.Down(c.X, c.Y);
      d.Up(c.X, c.Y);
      if (c.Fills)
        EXPECT_NE(FillBoundsPixels(d.Layer()), before);
      else
        EXPECT_EQ(FillBoundsPixels(d.Layer()), before);
    }
}

}  // namespace
}  // namespace brm
