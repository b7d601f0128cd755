#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/arith.h"
#include "raster/bitmap32.h"
#include "raster/frame_warps.h"
#include "raster/random.h"
#include "test_pixels_support.h"

namespace brm {
namespace {

// A picture whose every pixel is distinct: red counts columns, green rows; alpha 128 so that a
// routine which keeps or drops alpha shows it.
void FillCoordinates(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, 0x80000000u | uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8 | 7u);
}

TEST(FrameWarps, SineLrMovesEachRowAndFillsWithItsFirstColour) {
  TBitmap32 b;
  FillCoordinates(b, 9, 6);
  TBitmap32 old;
  old.Assign(&b);
  const int32_t A = 2, P = 3;
  SineLr(A, b, P);
  for (int32_t y = 0; y < 6; ++y) {
    const int32_t d = A + Round(A * std::sin(y / double(P)));
    for (int32_t x = 0; x < 9; ++x) {
      const TColor32 want = (x < d ? old.GetPixel(0, y) : old.GetPixel(x - d, y)) | 0xFF000000u;
      EXPECT_EQ(b.GetPixel(x, y), want) << x << "," << y << " shift " << d;
    }
  }
}

TEST(FrameWarps, SineUDMovesEachColumnAndFillsWithItsTopColour) {
  TBitmap32 b;
  FillCoordinates(b, 6, 9);
  TBitmap32 old;
  old.Assign(&b);
  const int32_t A = 3, P = 2;
  SineUD(A, b, P);
  for (int32_t x = 0; x < 6; ++x) {
    const int32_t d = A + Round(A * std::sin(x / double(P)));
    for (int32_t y = 0; y < 9; ++y) {
      const TColor32 want = (y < d ? old.GetPixel(x, 0) : old.GetPixel(x, y - d)) | 0xFF000000u;
      EXPECT_EQ(b.GetPixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(FrameWarps, AmplitudesLargerThanThePictureAreLowered) {
  // A above the size would move rows by up to 2A: the amplitude is lowered to the size, so
  // the whole row is at most one colour and nothing is read outside the picture.
  TBitmap32 b;
  FillCoordinates(b, 4, 3);
  SineLr(100, b, 5);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, 0), 0xFF000000u | 0u << 16 | 0u << 8 | 7u);
  FillCoordinates(b, 4, 3);
  SineUD(100, b, 5);
  EXPECT_EQ(b.GetPixel(0, 2), 0xFF000007u);
}

TEST(FrameWarps, SineBothWrapsAndSurvivesThinPictures) {
  TBitmap32 b;
  FillCoordinates(b, 8, 5);
  TBitmap32 old;
  old.Assign(&b);
  const int32_t Ay = 2, Ax = 3, Ny = 1, Nx = 1;
  SineBoth(Ay, Ax, b, Ny, Nx);
  const double pi = 3.14159265358979323846;
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      int32_t sx = x + Round(Ax * std::sin(y * pi * Ny / 4.0));
      int32_t sy = y + Round(Ay * std::sin(x * pi * Nx / 7.0));
      sx = (sx + 8) % 8;
      sy = (sy + 5) % 5;
      EXPECT_EQ(b.GetPixel(x, y), old.GetPixel(sx, sy)) << x << "," << y;
    }
  // One pixel high or wide: the term that divides by H - 1 or W - 1 is 0, every value finite.
  for (const auto& [w, h] : {std::pair{7, 1}, std::pair{1, 7}, std::pair{1, 1}}) {
    FillCoordinates(b, w, h);
    old.Assign(&b);
    SineBoth(6, 6, b, 3, 3);
    EXPECT_EQ(b.Width(), w);
    std::set<TColor32> before, after;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        before.insert(old.GetPixel(x, y));
        after.insert(b.GetPixel(x, y));
      }
    for (TColor32 c : after) EXPECT_TRUE(before.count(c)) << w << "x" << h;
  }
}

TEST(FrameWarps, PixelizeBlocksSamplesEachBlockAndItsRemainders) {
  TBitmap32 b;
  FillCoordinates(b, 7, 7);
  TBitmap32 old;
  old.Assign(&b);
  PixelizeBlocks(3, b);
  struct Want {
    int32_t x, y, fromX, fromY;
  };
  for (const Want w : {Want{0, 0, 1, 1}, Want{2, 2, 1, 1}, Want{3, 0, 4, 1}, Want{5, 5, 4, 4},
                       // right remainder: the row's last pixel on the block's middle line
                       Want{6, 0, 6, 1}, Want{6, 1, 6, 1}, Want{6, 2, 6, 1}, Want{6, 4, 6, 4},
                       // bottom remainder: the column's last pixel; corner: bottom-right
                       Want{0, 6, 1, 6}, Want{5, 6, 4, 6}, Want{6, 6, 6, 6}})
    EXPECT_EQ(b.GetPixel(w.x, w.y), old.GetPixel(w.fromX, w.fromY)) << w.x << "," << w.y;
}

TEST(FrameWarps, APeriodOfZeroOrLessIsNoWave) {
  // No wave: every row (column) moves by the amplitude alone, also row (column) 0.
  for (const int32_t P : {0, -3}) {
    TBitmap32 b, old;
    FillCoordinates(b, 7, 5);
    old.Assign(&b);
    SineLr(2, b, P);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 7; ++x)
        EXPECT_EQ(b.GetPixel(x, y), old.GetPixel(std::max(0, x - 2), y) | 0xFF000000u) << P << ": " << x << "," << y;
    FillCoordinates(b, 7, 5);
    SineUD(3, b, P);
    for (int32_t x = 0; x < 7; ++x)
      for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(b.GetPixel(x, y), old.GetPixel(x, std::max(0, y - 3)) | 0xFF000000u) << P << ": " << x << "," << y;
  }
}

TEST(FrameWarps, PixelizeBlocksThatFillThePictureExactlyHaveNoRemainder) {
  // 6 x 6 in blocks of 3: the second block in each direction is full and samples its own middle
  // (4), not the picture's last pixel.
  TBitmap32 b, old;
  FillCoordinates(b, 6, 6);
  old.Assign(&b);
  PixelizeBlocks(3, b);
  struct Want {
    int32_t x, y, fromX, fromY;
  };
  for (const Want w : {Want{0, 0, 1, 1}, Want{5, 0, 4, 1}, Want{3, 2, 4, 1}, Want{0, 5, 1, 4}, Want{5, 5, 4, 4}})
    EXPECT_EQ(b.GetPixel(w.x, w.y), old.GetPixel(w.fromX, w.fromY)) << w.x << "," << w.y;
}

TEST(FrameWarps, PixelizeShapesPaintsEachCellFromTheWorkPicture) {
  for (const bool star : {false, true}) {
    TBitmap32 frame, work;
    frame.SetSize(12, 10);
    frame.Clear(0xFF000000u);
    FillCoordinates(work, 12, 10);
    PixelizeShapes(4, frame, work, star);
    // The centre of every full cell and of the remainder cells (drawn ending at the edge) takes
    // the work picture's opaque sample.
    EXPECT_EQ(frame.GetPixel(2, 2), work.GetPixel(2, 2) | 0xFF000000u) << star;
    EXPECT_EQ(frame.GetPixel(6, 2), work.GetPixel(6, 2) | 0xFF000000u) << star;
    // The bottom row of cells (rows 8 and 9 left) is drawn over rows 6 to 9 from column 2's
    // sample on the last row.
    EXPECT_EQ(frame.GetPixel(10, 8), work.GetPixel(10, 9) | 0xFF000000u) << star;
    EXPECT_EQ(frame.GetPixel(6, 7), work.GetPixel(6, 9) | 0xFF000000u) << star;
  }
  // A block larger than the frame draws one cell sampled at the last pixel, without faulting.
  TBitmap32 frame, work;
  frame.SetSize(3, 3);
  FillCoordinates(work, 3, 3);
  PixelizeShapes(8, frame, work, true);
  EXPECT_EQ(frame.Width(), 3);
}

TEST(FrameWarps, SprayPixelsOnlyMovesColoursAndRepeatsFromTheSeed) {
  TBitmap32 a, b;
  FillCoordinates(a, 10, 8);
  b.Assign(&a);
  std::set<TColor32> colours;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) colours.insert(a.GetPixel(x, y));
  RandSeed = 1234;
  SprayPixels(6, a);
  RandSeed = 1234;
  SprayPixels(6, b);
  EXPECT_TRUE(testpx::SamePixels(a, b)) << "one seed, one result";
  int32_t moved = 0;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      EXPECT_TRUE(colours.count(a.GetPixel(x, y)));
      moved += a.GetPixel(x, y) != (0x80000000u | uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8 | 7u);
    }
  EXPECT_GT(moved, 10);
  // Radius 1 draws b = 0 every time (random(0) is 0): nothing moves.
  FillCoordinates(a, 10, 8);
  b.Assign(&a);
  SprayPixels(1, a);
  EXPECT_TRUE(testpx::SamePixels(a, b));
}

}  // namespace
}  // namespace brm
