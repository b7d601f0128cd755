// Affine transformations: steps compose in order, the reverse mapping undoes them, and the
// measure of a skew gives the extent of the sheared picture.
#include <gtest/gtest.h>

#include "raster/affine.h"

namespace brm {
namespace {

TEST(AffineTransformation, StepsComposeAndTheReverseUndoesThem) {
  TAffineTransformation t;
  t.Translate(-2, -3);
  t.Scale(2, 4);
  t.Rotate(90);
  t.Translate(10, 20);
  double x = 0, y = 0, sx = 0, sy = 0;
  t.Transform(3, 4, x, y);
  // (1, 1) scaled to (2, 4), turned a quarter counter-clockwise on the screen (y down) to (4, -2).
  EXPECT_NEAR(x, 14, 1e-9);
  EXPECT_NEAR(y, 18, 1e-9);
  t.ReverseTransform(x, y, sx, sy);
  EXPECT_NEAR(sx, 3, 1e-9);
  EXPECT_NEAR(sy, 4, 1e-9);
  TAffineTransformation skew;
  skew.Skew(0.5, 0);
  const TTransformExtent e = MeasureTransform(skew, 100, 40);
  EXPECT_DOUBLE_EQ(e.MinX, -20);
  EXPECT_DOUBLE_EQ(e.MaxX, 100);
  EXPECT_DOUBLE_EQ(e.MaxY, 40);
}

}  // namespace
}  // namespace brm
