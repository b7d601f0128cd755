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

// The extent is the corners' own extremes, on whichever side of the origin they all lie.
TEST(AffineTransformation, TheMeasureIsTheExtremesOfTheCorners) {
  struct Case {
    double dx, dy;
    TTransformExtent expected;
  };
  // A 30 x 40 source taken back through a move by (dx, dy) lies at (-dx, -dy) to (30 - dx, 40 - dy).
  const Case cases[] = {{-10, -20, {10, 40, 20, 60}}, {50, 60, {-50, -20, -60, -20}}, {15, -5, {-15, 15, 5, 45}}};
  for (const Case& c : cases) {
    TAffineTransformation t;
    t.Translate(c.dx, c.dy);
    const TTransformExtent e = MeasureTransform(t, 30, 40);
    EXPECT_DOUBLE_EQ(e.MinX, c.expected.MinX) << c.dx << ", " << c.dy;
    EXPECT_DOUBLE_EQ(e.MaxX, c.expected.MaxX) << c.dx << ", " << c.dy;
    EXPECT_DOUBLE_EQ(e.MinY, c.expected.MinY) << c.dx << ", " << c.dy;
    EXPECT_DOUBLE_EQ(e.MaxY, c.expected.MaxY) << c.dx << ", " << c.dy;
  }
}

TEST(AffineTransformation, TheReverseTakesEveryPointBackWhateverTheSteps) {
  struct Case {
    const char* name;
    void (*steps)(TAffineTransformation&);
  } cases[] = {
      {"translate", [](TAffineTransformation& t) { t.Translate(7, -5); }},
      {"scale", [](TAffineTransformation& t) { t.Scale(3, 0.5); }},
      {"rotate 30", [](TAffineTransformation& t) { t.Rotate(30); }},
      {"skew then translate", [](TAffineTransformation& t) { t.Skew(0.5, 0.25), t.Translate(11, 13); }},
      {"rotate, scale, translate", [](TAffineTransformation& t) { t.Rotate(-45), t.Scale(2, 3), t.Translate(-6, 9); }},
  };
  const double points[][2] = {{0, 0}, {1, 0}, {0, 1}, {17, -4}, {-9.5, 23.25}};
  for (const Case& c : cases) {
    TAffineTransformation t;
    c.steps(t);
    for (const auto& p : points) {
      double x = 0, y = 0, sx = 0, sy = 0;
      t.Transform(p[0], p[1], x, y);
      t.ReverseTransform(x, y, sx, sy);
      EXPECT_NEAR(sx, p[0], 1e-9) << c.name << " (" << p[0] << ", " << p[1] << ")";
      EXPECT_NEAR(sy, p[1], 1e-9) << c.name << " (" << p[0] << ", " << p[1] << ")";
    }
  }
  // A fixed case: after skewing x by half of y and moving by (11, 13), (10, 4) lies at (23, 17).
  TAffineTransformation t;
  t.Skew(0.5, 0);
  t.Translate(11, 13);
  double sx = 0, sy = 0;
  t.ReverseTransform(23, 17, sx, sy);
  EXPECT_NEAR(sx, 10, 1e-9);
  EXPECT_NEAR(sy, 4, 1e-9);
}

}  // namespace
}  // namespace brm
