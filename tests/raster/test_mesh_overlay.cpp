/*
 * Checks the fuzzy polygon net, its blending over a picture, the spacing grid and the drawing of
 * mesh cells, pixel by pixel. The net tests scatter a table of points under a fixed seed, let the
 * library paint the net, then recompute the greys with an independent formula that takes its point
 * lookup as a parameter, so one formula serves both the plain and the wrapping table. The random
 * generator's state and its reseeding source are global, so a test that needs repeatable points
 * must install its clock before scattering.
 */
#include "raster/mesh_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/mesh_fixtures.h"
#include "platform/arith.h"
#include "raster/blend.h"
#include "raster/random.h"

using namespace brm;

namespace {

// A fixed clock for the generator's reseeding, restored afterwards.
class TFixedRandomize {
 public:
  // The old source is saved in the initializer list, before the body replaces it, so the
  // destructor puts back what was there before.
  explicit TFixedRandomize(TRandomizeSource source) : saved_(RandomizeSource) { RandomizeSource = source; }
  ~TFixedRandomize() { RandomizeSource = saved_; }

 private:
  TRandomizeSource saved_;
};
uint32_t MeshSeed1() { return 12345u; }
uint32_t MeshSeed2() { return 777u; }

// The grey of the net at one pixel, written straight from the formula, with the table read
// through `point` (which may wrap).
template <typename PointAt>
int ReferenceGrey(int x, int y, int w, int h, int s, PointAt point) {
  // Each side has its own scale, falling by 200 per rounded 1024 pixels and capped at five steps:
  // a width of 300 gives 1024, 3584 gives 1024 - 4 * 200 = 224, and 6000 gives 24.
  const int fx = 1024 - 200 * std::min(Round(w / 1024.0), 5), fy = 1024 - 200 * std::min(Round(h / 1024.0), 5);
  // The offset of 3 starts the picture three tiles in. At scale 1024 pixel 0 lands at 3072, cell
  // 3, so the search from cell 2 stays inside the table; at scale 224 it lands at 672, cell 0, and
  // the search begins at cell -1.
  const int px = Round(fx * (double(x) / s + 3)), py = Round(fy * (double(y) / s + 3));
  const int cx = px / 1024, cy = py / 1024;
  // The starting values only have to exceed every real distance. A point in the 4 x 4 cells
  // searched is at most 3072 away on each axis, which gives 2 * 3072 * 3072 / 1024 = 18432.
  uint32_t f1 = 100000, f2 = 100000;
  for (int i = cy - 1; i <= cy + 2; ++i)
    for (int j = cx - 1; j <= cx + 2; ++j) {
      const TMeshPoint p = point(j, i);
      const int64_t dx = px - p.X, dy = py - p.Y;
      const uint32_t d = uint32_t(dx * dx + dy * dy) / 1024;
      if (d < f1) {
        // The former nearest distance becomes the second nearest before it is overwritten; in the
        // other order both would hold the new value.
        f2 = f1;
        f1 = d;
      } else if (d < f2) {
        f2 = d;
      }
    }
  // Equal distances to the two nearest points give 0, the black border between cells, and a
  // difference of 1024 or more gives 255. A difference of 256 gives sqrt(0.25) * 255 = 127.5,
  // rounded to 128. Since f1 never exceeds f2, the unsigned subtraction cannot wrap.
  return Round(std::min(std::sqrt((f2 - f1) / 1024.0), 1.0) * 255);
}

}  // namespace

TEST(MeshOverlay, FuzzyScaleByPictureSide) {
  // The sizes sit on both sides of each rounding step, and exact halves go to the even number: 512
  // / 1024 = 0.5 becomes 0, while 1536 / 1024 = 1.5 and 2560 / 1024 = 2.5 both become 2.
  const std::vector<std::pair<int, int>> cases = {{1, 1024},   {512, 1024}, {513, 824},  {1535, 824},
                                                  {1536, 624}, {2560, 624}, {2561, 424}, {3584, 224},
                                                  {5631, 24},  {5632, 24},  {100000, 24}};
  for (const auto& [size, scale] : cases) EXPECT_EQ(FuzzyScale(size), scale) << size;
}

TEST(MeshOverlay, ScatterWithAFixedClockRepeatsAndKeepsEachPointInItsCell) {
  auto a = std::make_unique<TFeaturePoints>(), b = std::make_unique<TFeaturePoints>();
  {
    // The inner block ends the fixed clock early, so the last two scatters of this test use the
    // restored source.
    TFixedRandomize clock(MeshSeed1);
    ScatterFeaturePoints(*a);
    ScatterFeaturePoints(*b);
  }
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(TFeaturePoints)), 0);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      const TMeshPoint p = a->Points[size_t(i)][size_t(j)];
      // Both bounds are inclusive because a draw just below 1 rounds up to 1024, which puts the
      // point on the edge of the next cell.
      EXPECT_TRUE(p.X >= j * 1024 && p.X <= (j + 1) * 1024 && p.Y >= i * 1024 && p.Y <= (i + 1) * 1024) << i << j;
    }
  // The first point comes from the first two draws of the reseeded generator.
  RandSeed = MeshSeed1();
  // Declarators in one declaration are evaluated in order, so X is tied to the first draw and Y to
  // the second.
  const double rx = RandomReal(), ry = RandomReal();
  EXPECT_EQ(a->Points[0][0].X, Round(rx * 1024));
  EXPECT_EQ(a->Points[0][0].Y, Round(ry * 1024));
  // From the clock, two scatters differ (also within one tick).
  ScatterFeaturePoints(*a);
  ScatterFeaturePoints(*b);
  EXPECT_NE(std::memcmp(a.get(), b.get(), sizeof(TFeaturePoints)), 0);
}

TEST(MeshOverlay, FuzzyNetEqualsTheFormulaInsideTheTable) {
  auto points = std::make_unique<TFeaturePoints>();
  TFixedRandomize clock(MeshSeed2);
  ScatterFeaturePoints(*points);
  // The checked lookup throws if the formula leaves the 64 x 64 table. The widest case ends at
  // 1024 * (51.1 + 3), cell 54, and searches up to cell 56.
  const auto table = [&](int j, int i) { return points->Points.at(size_t(i)).at(size_t(j)); };
  struct TCase {
    int w, h, s;
  };
  for (const TCase c : {TCase{512, 512, 10}, TCase{512, 512, 50}, TCase{300, 97, 23}}) {
    TBitmap32 s;
    FuzzyPolygonPicture(s, c.w, c.h, c.s, *points);
    ASSERT_EQ(s.Width(), c.w);
    ASSERT_EQ(s.Height(), c.h);
    int mismatches = 0, dark = 0, light = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int v = ReferenceGrey(x, y, c.w, c.h, c.s, table);
        // Every mismatch is counted, but only the first four are printed.
        if (s.GetPixel(x, y) != Gray32(uint8_t(v)) && ++mismatches < 5)
          ADD_FAILURE() << c.w << "x" << c.h << " size " << c.s << " at " << x << "," << y << ": "
                        << (s.GetPixel(x, y) & 0xFF) << " != " << v;
        dark += v < 64;
        light += v > 192;
      }
    EXPECT_EQ(mismatches, 0);
    // A net: dark borders and light cells both present.
    EXPECT_GT(dark, c.w * c.h / 50);
    EXPECT_GT(light, c.w * c.h / 50);
  }
  // "Size of Mesh" 50 gives the pattern of 10 five times larger: the same grey at five times the
  // place.
  TBitmap32 small, large;
  FuzzyPolygonPicture(small, 200, 200, 10, *points);
  FuzzyPolygonPicture(large, 200, 200, 50, *points);
  // Both pictures have the same scale and 5x / 50 equals x / 10, so the positions agree exactly.
  // The limit of 40 keeps 5x below the width of 200.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(large.GetPixel(5 * x, 5 * y), small.GetPixel(x, y)) << x << "," << y;
  EXPECT_TRUE(small.DataDiffers(&large));
}

TEST(MeshOverlay, LargePicturesTileTheTable) {
  auto points = std::make_unique<TFeaturePoints>();
  TFixedRandomize clock(MeshSeed1);
  ScatterFeaturePoints(*points);
  // The table wraps, a wrapped point moved by 65,536 per turn.
  const auto wrapped = [&](int j, int i) {
    // Masking and shifting also work for negative cells: -1 reads column 63 and moves it by
    // -65536, so its points fall between -1024 and 0. Cell 86 reads column 22 moved by +65536.
    const TMeshPoint p = points->Points.at(size_t(i & 63)).at(size_t(j & 63));
    return TMeshPoint{p.X + (j >> 6) * 65536, p.Y + (i >> 6) * 65536};
  };
  struct TCase {
    int w, h, s;
  };
  // 1024 wide at size 10 reaches cell 84; 3584 starts at cell -1; 6000 x 4000 has fx 24.
  for (const TCase c : {TCase{1024, 64, 10}, TCase{3584, 40, 10}, TCase{6000, 4000, 10}}) {
    TBitmap32 s;
    FuzzyPolygonPicture(s, c.w, c.h, c.s, *points);
    // Tall pictures are sampled every 97 rows, so the 6000 x 4000 case compares 42 rows of 462
    // pixels instead of 24 million.
    for (int y = 0; y<c.h; y += c.h> 100 ? 97 : 1)
      for (int x = 0; x < c.w; x += 13)
        ASSERT_EQ(s.GetPixel(x, y) & 0xFF, uint32_t(ReferenceGrey(x, y, c.w, c.h, c.s, wrapped)))
            << c.w << "x" << c.h << " at " << x << "," << y;
  }
}

TEST(MeshOverlay, FuzzyOverlayIsTheNetLaidOverThePicture) {
  auto points = std::make_unique<TFeaturePoints>();
  TFixedRandomize clock(MeshSeed1);
  ScatterFeaturePoints(*points);
  TBitmap32 picture;
  picture.SetSize(211, 133);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.SetPixel(x, y, Color32FromRGBA(uint8_t(x), uint8_t(y * 2), uint8_t(x ^ y), 255));
  const TColor32 line = 0xFFC0C0C0u;
  TBitmap32 fused, viaNet, s, work1, work2;
  fused.Assign(&picture);
  viaNet.Assign(&picture);
  FuzzyPolygonOverlay(fused, 20, *points, line, &work1);
  FuzzyPolygonPicture(s, picture.Width(), picture.Height(), 20, *points);
  MeshOverlay(viaNet, s, line, work2);
  ASSERT_FALSE(fused.DataDiffers(&viaNet)) << "fused overlay differs from net + overlay";
  EXPECT_FALSE(work1.DataDiffers(&work2));
  // Without a work bitmap the picture comes out the same.
  TBitmap32 plain;
  plain.Assign(&picture);
  FuzzyPolygonOverlay(plain, 20, *points, line);
  EXPECT_FALSE(plain.DataDiffers(&fused));
}

TEST(MeshOverlay, LineColourInProportionToTheDarknessOfTheNet) {
  TBitmap32 target, s, work;
  target.SetSize(3, 1);
  target.Clear(0xFF204060u);
  s.SetSize(3, 1);
  s.SetPixel(0, 0, 0xFFFFFFFFu);  // white: the picture shows through
  s.SetPixel(1, 0, 0xFF000000u);  // black: the line colour
  s.SetPixel(2, 0, 0xFF808080u);  // grey: between
  MeshOverlay(target, s, 0xFFE0C0A0u, work);
  EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, 0x204060u);
  EXPECT_EQ(target.GetPixel(1, 0) & 0xFFFFFF, 0xE0C0A0u);
  const TColor32 mid = target.GetPixel(2, 0);
  // The grey's weight of 0x7F is about one half, so red ends near the middle; the loose bounds
  // leave the blend's exact rounding open.
  EXPECT_GT(RedComponent(mid), 0x20);
  EXPECT_LT(RedComponent(mid), 0xE0);
  // The work bitmap: the line colour with the inverted net's intensity as alpha.
  EXPECT_EQ(work.GetPixel(0, 0), 0x00E0C0A0u);
  EXPECT_EQ(work.GetPixel(1, 0), 0xFFE0C0A0u);
  EXPECT_EQ(work.GetPixel(2, 0), 0x7FE0C0A0u);
}

TEST(MeshOverlay, GridLinesAtTheSpacingLeaveOutTheirEndPoints) {
  struct TCase {
    int gx, gy;
    std::vector<int> columns, rows;
  };
  const std::vector<TCase> cases = {
      {20, 5, {0}, {0, 5}},  // spacing equal to the width: only x = 0
      {7, 100, {0, 7, 14}, {0}},
      {0, 4, {}, {0, 4, 8}},  // 0 or less draws no lines of that direction
      {-3, 0, {}, {}},
  };
  for (const TCase& c : cases) {
    TBitmap32 target;
    target.SetSize(20, 10);
    target.Clear(0xFFFFFFFFu);
    // The grid colour has red in its low byte, while pixels hold red in bits 16 to 23, hence the
    // expected 0xFF0000.
    GridOverlay(target, c.gx, c.gy, 0x0000FF);  // red
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        // A column stops short of the bottom row and a row short of the last column, so (0, 9)
        // stays white unless a row line runs through it.
        const bool onColumn = std::count(c.columns.begin(), c.columns.end(), x) && y < 9;
        const bool onRow = std::count(c.rows.begin(), c.rows.end(), y) && x < 19;
        EXPECT_EQ(target.GetPixel(x, y) & 0xFFFFFF, onColumn || onRow ? 0xFF0000u : 0xFFFFFFu)
            << c.gx << "," << c.gy << " at " << x << "," << y;
      }
  }
}

TEST(MeshOverlay, MeshCellsFilledWhiteWithABlackOutline) {
  auto mesh = std::make_unique<TMeshData>();
  ASSERT_TRUE(ReadMeshText(test::TwoCellMesh(), *mesh).Ok);
  TBitmap32 bmp;
  bmp.SetSize(100, 60);
  bmp.Clear(0xFF808080u);
  const TRect last = DrawMeshCells(*mesh, bmp);
  // y runs upward in the file: (500, 1000) is (50, 0), (1000, 0) is (100, 60).
  EXPECT_EQ(MeshVertexPoint({500, 1000}, 100, 60).X, 50);
  EXPECT_EQ(MeshVertexPoint({500, 1000}, 100, 60).Y, 0);
  // Vertices are in thousandths of the picture: 333 of 100 pixels is 33.3, cut to 33, and 250 up
  // from the bottom of 60 is 60 - 15 = 45.
  EXPECT_EQ(MeshVertexPoint({333, 250}, 100, 60).X, 33);
  EXPECT_EQ(MeshVertexPoint({333, 250}, 100, 60).Y, 45);
  // The returned rectangle covers only the right-hand cell, and its right and bottom are one past
  // the outline at 100 and 60, so it reaches beyond the bitmap.
  EXPECT_EQ(last, (TRect{50, 0, 101, 61}));
  EXPECT_EQ(bmp.GetPixel(25, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(bmp.GetPixel(75, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(bmp.GetPixel(50, 30) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(bmp.GetPixel(0, 30) & 0xFFFFFF, 0x000000u);
}
