// Tile counts, sampling, grout and the limits of the mosaic effect.
#include <gtest/gtest.h>

#include "raster/mosaic.h"
#include "raster/random.h"

using namespace brm;

namespace {

// A source whose pixel (x, y) has red x, green y and blue 200: every sample is recognisable.
void Numbered(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, Color32FromRGBA(uint8_t(x), uint8_t(y), 200));
}

// The generator's state after n draws from seed.
uint32_t SeedAfter(uint32_t seed, int n) {
  RandSeed = seed;
  for (int i = 0; i < n; ++i) Random(2);
  return RandSeed;
}

}  // namespace

TEST(Mosaic, RandomPlacementDrawsOneTilePerSizePixels) {
  // (100 x 100 - 1) div 1000 + 1 = 10 tiles: four draws each for ellipses, six for polygons
  // (the side count and the angle besides the position and the two half sizes).
  struct Case {
    int32_t shape, drawsPerTile;
  } cases[] = {{0, 4}, {1, 6}, {5, 4}};
  for (const Case& c : cases) {
    TBitmap32 src, dst;
    Numbered(src, 100, 100);
    Numbered(dst, 100, 100);
    RandSeed = 12345;
    Mosaic(dst, src, c.shape, 1000, 255, true, false, 0xFF000000u);
    EXPECT_EQ(RandSeed, SeedAfter(12345, 10 * c.drawsPerTile)) << c.shape;
  }
}

TEST(Mosaic, GridTilesTakeTheirSampleAndGrout) {
  TBitmap32 src, dst;
  Numbered(src, 40, 40);
  Numbered(dst, 40, 40);
  int changes = 0;
  dst.OnChange = [&](TThreadPersistent*) { ++changes; };
  const TColor32 grout = 0xFF102030u;
  Mosaic(dst, src, 5, 10, 255, false, false, grout);
  EXPECT_EQ(changes, 0);
  // Columns from x = 39 down by 10, rows from y = 39: the tile about (29, 39) covers 24..34 and
  // is sampled at (29, 39); its left border column 24 is grout.
  EXPECT_EQ(dst.GetPixel(31, 37) & 0xFFFFFF, src.GetPixel(29, 39) & 0xFFFFFF);
  EXPECT_EQ(dst.GetPixel(24, 37) & 0xFFFFFF, grout & 0xFFFFFF);
  // Tiles left of and above the picture sample its edge: (max(x, 0), max(y, 0)).
  EXPECT_EQ(dst.GetPixel(2, 2) & 0xFFFFFF, src.GetPixel(0, 0) & 0xFFFFFF);
}

TEST(Mosaic, StaggeredRowsShiftByHalfATile) {
  TBitmap32 src, dst;
  Numbered(src, 40, 40);
  Numbered(dst, 40, 40);
  Mosaic(dst, src, 5, 10, 255, false, true, 0xFF000000u);
  // Second row y = 34 starts at x = 40 - 5 = 35; the tile about (25, 34) covers 20..30 x 29..39, and the row above
  // overdraws only down to row 34.
  EXPECT_EQ(dst.GetPixel(26, 36) & 0xFFFFFF, src.GetPixel(25, 34) & 0xFFFFFF);
}

TEST(Mosaic, SizesAtAndBelowTheLimitFinish) {
  for (int32_t size : {1, 0, -5}) {
    for (bool staggered : {false, true}) {
      TBitmap32 src, dst;
      Numbered(src, 6, 5);
      Numbered(dst, 6, 5);
      Mosaic(dst, src, 2, size, 255, false, staggered, 0xFF000000u);
      RandSeed = 7;
      Mosaic(dst, src, 0, size, 128, true, staggered, 0xFF000000u);
      // (6 x 5 - 1) div 1 + 1 = 30 ellipse tiles of four draws each.
      EXPECT_EQ(RandSeed, SeedAfter(7, 120)) << size;
    }
  }
}
