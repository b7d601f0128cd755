// One-point perspective: the rows between the margins squeezed into the trapezoid, the far edge by
// direction, and what lies outside the trapezoid kept or cleared.
#include <gtest/gtest.h>

#include "raster/perspective.h"

namespace brm {
namespace {

TColor32 Source(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x & 255) << 8 | uint32_t(y & 255); }

void Fill(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, Source(x, y));
}

TEST(Perspective, AllBarsAtOneSqueezeTheRowsBelowTheFirstAndClearIt) {
  TBitmap32 src, out;
  Fill(src, 40, 101);
  ApplyPerspective(out, src, TPerspectiveDirection::BottomToTop, 1, 1, 1, false, 0x00FF00);
  ASSERT_EQ(out.Width(), 40);
  ASSERT_EQ(out.Height(), 101);
  for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(out.GetPixel(x, 0), 0x0000FF00u) << x;
  // Inset round(0.2) = 0: rows 1 to 100 are full; row l shows source row round((l - 1) x 100 / 99).
  for (const int32_t l : {1, 50, 100}) {
    const int32_t sy = int32_t(std::nearbyint((l - 1) * 100.0 / 99));
    EXPECT_EQ(out.GetPixel(39, l), Source(39, sy)) << l;
    EXPECT_EQ(out.GetPixel(20, l) & 0xFFu, uint32_t(sy)) << l;
  }
}

TEST(Perspective, AFullFocalPointNarrowsTheFarRowToTwoPixels) {
  TBitmap32 src, out;
  Fill(src, 200, 101);
  out.Assign(&src);
  out.Clear(0);
  PerspectiveRows(out, src, 1, 1, 100);
  int32_t painted = 0;
  for (int32_t x = 0; x < 200; ++x) painted += out.GetPixel(x, 1) != 0;
  EXPECT_EQ(painted, 2);
  EXPECT_NE(out.GetPixel(99, 1), 0u);
  EXPECT_NE(out.GetPixel(100, 1), 0u);
  for (int32_t x = 0; x < 200; ++x) ASSERT_NE(out.GetPixel(x, 100), 0u) << x;
  // The span widens row by row: a trapezoid.
  int32_t middle = 0;
  for (int32_t x = 0; x < 200; ++x) middle += out.GetPixel(x, 50) != 0;
  EXPECT_GT(middle, 90);
  EXPECT_LT(middle, 110);
}

TEST(Perspective, TheFarEdgeFollowsTheDirectionAndRetainKeepsThePicture) {
  struct Case {
    TPerspectiveDirection direction;
    int32_t farX, farY, nearX, nearY;  // a corner of the far edge, a corner of the near edge
  };
  for (const Case c :
       {Case{TPerspectiveDirection::LeftToRight, 59, 0, 0, 0}, Case{TPerspectiveDirection::RightToLeft, 0, 0, 59, 0},
        Case{TPerspectiveDirection::TopToBottom, 0, 59, 0, 0}, Case{TPerspectiveDirection::BottomToTop, 0, 0, 0, 59}}) {
    SCOPED_TRACE(int(c.direction));
    TBitmap32 src, cleared, kept;
    Fill(src, 60, 60);
    ApplyPerspective(cleared, src, c.direction, 1, 1, 50, false, 0xFFFFFF);
    ApplyPerspective(kept, src, c.direction, 1, 1, 50, true, 0xFFFFFF);
    ASSERT_EQ(cleared.Width(), 60);
    ASSERT_EQ(cleared.Height(), 60);
    // Outside the trapezoid at the far edge's corner: transparent, or the picture with "Retain Image".
    EXPECT_EQ(cleared.GetPixel(c.farX, c.farY) >> 24, 0u);
    EXPECT_EQ(kept.GetPixel(c.farX, c.farY), Source(c.farX, c.farY));
    // The near edge stays covered.
    EXPECT_EQ(cleared.GetPixel(c.nearX, c.nearY) >> 24, 255u);
  }
}

}  // namespace
}  // namespace brm
