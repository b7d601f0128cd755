// Pattern fill modes and alignment, texture emboss tiling, and the bevel's bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "raster/blend.h"
#include "raster/fills.h"

using namespace brm;

namespace {

constexpr TColor32 kPicture = 0xFF336699u;
constexpr TColor32 kColor = 0xFFC08040u;
constexpr TColor32 kFill = 0xFF10E0A0u;

std::unique_ptr<TBitmap32> Solid(int32_t w, int32_t h, TColor32 c) {
  auto b = std::make_unique<TBitmap32>();
  b->SetSize(w, h);
  b->Clear(c);
  return b;
}

// A bitmap of w x h whose pattern is the given picture.
std::unique_ptr<TBitmap32> WithPattern(int32_t w, int32_t h, std::unique_ptr<TBitmap32> pattern) {
  auto b = Solid(w, h, kPicture);
  b->PatternBitmap = std::move(pattern);
  b->FillColor = kFill;
  return b;
}

// A pattern whose pixel (x, y) has the grey level 10 * (y * w + x), so that every position is
// recognisable by its brightness.
std::unique_ptr<TBitmap32> NumberedPattern(int32_t w, int32_t h) {
  auto p = std::make_unique<TBitmap32>();
  p->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p->SetPixel(x, y, Gray32(uint8_t(10 * (y * w + x))));
  return p;
}

// The pattern position (px, py) that a pixel filled in mode 300 shows: its brightness offset.
int32_t ReliefOffset(TColor32 pixel) { return BlueComponent(pixel) - BlueComponent(kPicture); }

}  // namespace

TEST(FillPatternRect, ModesOfWhiteBlackAndMidPatterns) {
  struct Case {
    const char* name;
    TColor32 pattern;
    int32_t mode;
    TColor32 expect;
  } cases[] = {
      {"mask white", 0xFFFFFFFFu, 255, kColor},
      {"mask black keeps the picture", 0xFF000000u, 255, CombineReg(kColor, kPicture, 0)},
      {"tool opacity is not a weight", 0xFFFFFFFFu, 40, kColor},
      {"two-colour black", 0xFF000000u, 256, kFill},
      {"two-colour white", 0xFFFFFFFFu, 256, kColor},
      {"relief of mid grey", Gray32(128), 300, kPicture},
      {"relief of white", 0xFFFFFFFFu, 300, Lighten(kPicture, 127)},
      {"relief of black", 0xFF000000u, 300, Lighten(kPicture, -128)},
      {"two-colour over the picture", 0xFF000000u, 300 + 100, CombineReg(kFill, kPicture, 100)},
      {"weight above 255 counts as 255", 0xFFFFFFFFu, 700, CombineReg(kColor, kPicture, 255)},
      {"mode 0 without a picture", Gray32(200), 0, CombineReg(kColor, kPicture, 200)},
  };
  for (const Case& c : cases) {
    auto bmp = WithPattern(6, 4, Solid(3, 3, c.pattern));
    FillPatternRect(*bmp, 0, 0, MakeRect(1, 1, 5, 3), kColor, nullptr, c.mode);
    EXPECT_EQ(bmp->GetPixel(1, 1), c.expect) << c.name;
    EXPECT_EQ(bmp->GetPixel(4, 2), c.expect) << c.name;
    EXPECT_EQ(bmp->GetPixel(0, 1), kPicture) << c.name << ": outside R";
    EXPECT_EQ(bmp->GetPixel(5, 1), kPicture) << c.name << ": Right excluded";
    EXPECT_EQ(bmp->GetPixel(1, 3), kPicture) << c.name << ": Bottom excluded";
  }
  EXPECT_EQ(CombineReg(kColor, kPicture, 0), kPicture);
  EXPECT_EQ(CombineReg(kFill, kPicture, 0), kPicture);
}

TEST(FillPatternRect, ModeZeroPressesThePatternIntoItsOwnPicture) {
  auto pattern = Solid(2, 2, 0xFFFFFFFFu);
  pattern->PatternBitmap = Solid(4, 4, 0xFF404040u);
  pattern->PatternBitmap->SetPixel(3, 0, 0xFF808080u);
  auto bmp = WithPattern(6, 3, std::move(pattern));
  FillPatternRect(*bmp, 0, 0, MakeRect(2, 0, 6, 1), kColor, nullptr, 0);
  EXPECT_EQ(bmp->GetPixel(2, 0), Lighten(0xFF404040u, 127));
  EXPECT_EQ(bmp->GetPixel(3, 0), Lighten(0xFF808080u, 127));  // the picture is read at (x, y)
  EXPECT_EQ(bmp->GetPixel(4, 0), Lighten(0, 127));            // outside it: its outer colour
}

TEST(FillPatternRect, TiledPatternStartsAtTheOriginModuloItsSize) {
  // Mode 300 lightens by the pattern brightness minus 128, which shows the position read.
  struct Case {
    bool tile;
    int32_t ox, oy;
    int32_t px, py;  // pattern position at R's top-left pixel
  } cases[] = {{true, 0, 0, 0, 0},  {true, 5, 7, 2, 1},   {true, 3, 3, 0, 0},
               {false, 5, 7, 0, 0}, {true, -1, -4, 2, 2}, {true, -7, 2, 2, 2}};
  for (const Case& c : cases) {
    auto bmp = WithPattern(20, 20, NumberedPattern(3, 3));
    bmp->PatternTile = c.tile;
    FillPatternRect(*bmp, c.ox, c.oy, MakeRect(4, 6, 12, 14), kColor, nullptr, 300);
    for (int32_t dy = 0; dy < 8; ++dy)
      for (int32_t dx = 0; dx < 8; ++dx) {
        const int32_t px = (c.px + dx) % 3, py = (c.py + dy) % 3;
        ASSERT_EQ(ReliefOffset(bmp->GetPixel(4 + dx, 6 + dy)), 10 * (py * 3 + px) - 128)
            << "origin " << c.ox << "," << c.oy << " tile " << c.tile << " at +" << dx << ",+" << dy;
      }
  }
}

TEST(FillPatternRect, RegionAndBitmapEdgesKeepThePatternAlignedWithTheRectangle) {
  // Reference: the whole rectangle inside the bitmap, no region.
  auto full = WithPattern(12, 6, NumberedPattern(5, 2));
  FillPatternRect(*full, 0, 0, MakeRect(0, 0, 12, 6), kColor, nullptr, 300);

  // A region that leaves out the first half of every row.
  auto halved = WithPattern(12, 6, NumberedPattern(5, 2));
  TRegion right = TRegion::FromRect({6, 0, 12, 6});
  FillPatternRect(*halved, 0, 0, MakeRect(0, 0, 12, 6), kColor, &right, 300);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 12; ++x)
      EXPECT_EQ(halved->GetPixel(x, y), x < 6 ? kPicture : full->GetPixel(x, y)) << x << "," << y;

  // A rectangle starting outside the bitmap: the visible part shows what it would have shown.
  auto shifted = WithPattern(12, 6, NumberedPattern(5, 2));
  FillPatternRect(*shifted, 0, 0, MakeRect(-7, -3, 5, 3), kColor, nullptr, 300);
  auto reference = WithPattern(20, 10, NumberedPattern(5, 2));
  FillPatternRect(*reference, 0, 0, MakeRect(0, 0, 12, 6), kColor, nullptr, 300);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(shifted->GetPixel(x, y), reference->GetPixel(x + 7, y + 3));
  EXPECT_EQ(shifted->GetPixel(5, 0), kPicture);
}

TEST(FillPatternRect, NothingWithoutAPattern) {
  auto bmp = Solid(4, 4, kPicture);
  FillPatternRect(*bmp, 0, 0, MakeRect(0, 0, 4, 4), kColor, nullptr, 255);
  bmp->PatternBitmap = std::make_unique<TBitmap32>();  // empty pattern
  FillPatternRect(*bmp, 3, 3, MakeRect(0, 0, 4, 4), kColor, nullptr, 256);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(bmp->GetPixel(x, y), kPicture);
}

TEST(ApplyTextureEmboss, SmallTextureRepeatsFromTheTopLeftCorner) {
  auto bmp = Solid(5, 3, Gray32(100));
  TBitmap32 texture;
  texture.SetSize(2, 2);
  texture.SetPixel(0, 0, Gray32(128));  // no change
  texture.SetPixel(1, 0, Gray32(255));  // +127
  texture.SetPixel(0, 1, Gray32(0));    // -128
  texture.SetPixel(1, 1, Gray32(138));  // +10
  ApplyTextureEmboss(*bmp, texture);
  const int32_t amount[2][2] = {{0, 127}, {-128, 10}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(bmp->GetPixel(x, y), Lighten(Gray32(100), amount[y % 2][x % 2])) << x << "," << y;

  TBitmap32 empty;
  auto keep = Solid(3, 3, kPicture);
  ApplyTextureEmboss(*keep, empty);
  EXPECT_EQ(keep->GetPixel(1, 1), kPicture);
}

TEST(BevelRect, LineWidthOneOnTenByTenGivesTheBandsOfTheTable) {
  constexpr int32_t base = 100;
  auto bmp = Solid(10, 10, Gray32(base));
  bmp->Setlinewidth(1);
  BevelRect(*bmp, 0, 0, 10, 10);
  // Expected change of every pixel: the bands, applied one after the other.
  int32_t delta[10][10] = {};
  for (int x = 0; x <= 9; ++x) delta[0][x] += 5;
  for (int x = 1; x <= 9; ++x) delta[1][x] += 6;
  for (int x = 1; x <= 9; ++x) delta[9][x] -= 6;
  for (int y = 1; y <= 9; ++y) delta[y][0] += 5;
  for (int y = 2; y <= 9; ++y) delta[y][1] += 6;
  for (int y = 2; y <= 9; ++y) delta[y][9] -= 6;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bmp->GetPixel(x, y), Gray32(uint8_t(base + delta[y][x]))) << x << "," << y;
}

TEST(BevelRect, ClampsChannelsAndLeavesOtherPixelsAndAlphaAlone) {
  // Near white the light bands clamp at 255; a pixel inside keeps its colour and alpha whatever
  // the bitmap's draw mode and shadow settings.
  auto bmp = Solid(8, 8, 0x80FCFCFCu);
  bmp->SetDrawMode(dmBlend);
  bmp->ShadowDirection = 5;
  bmp->Setlinewidth(0);
  bmp->SetPixel(4, 4, 0x40102030u);
  BevelRect(*bmp, 2, 2, 8, 8);
  EXPECT_EQ(bmp->GetPixel(2, 2), 0x80FFFFFFu);  // +5, clamped
  EXPECT_EQ(bmp->GetPixel(2, 5), 0x80FFFFFFu);
  EXPECT_EQ(bmp->GetPixel(4, 4), 0x40102030u);
  EXPECT_EQ(bmp->GetPixel(1, 1), 0x80FCFCFCu);  // outside the rectangle
  EXPECT_EQ(bmp->GetPixel(7, 7), 0x80FCFCFCu);  // linewidth 0: no dark band inside
}

TEST(BevelRect, RectangleOverTheEdgeChangesOnlyWhatLiesInside) {
  auto bmp = Solid(6, 6, Gray32(100));
  bmp->Setlinewidth(1);
  BevelRect(*bmp, -2, -2, 4, 4);  // a 6 x 6 rectangle whose top-left part is outside
  // Rectangle row 1 (bitmap row -1) and column 1 are outside; row and column 5 of it are the
  // dark bands at bitmap row and column 3.
  EXPECT_EQ(bmp->GetPixel(0, 0), Gray32(100));
  EXPECT_EQ(bmp->GetPixel(3, 0), Gray32(94));
  EXPECT_EQ(bmp->GetPixel(0, 3), Gray32(94));
  EXPECT_EQ(bmp->GetPixel(3, 3), Gray32(88));
  EXPECT_EQ(bmp->GetPixel(4, 4), Gray32(100));
  BevelRect(*bmp, 10, 10, 20, 20);  // wholly outside: nothing
  BevelRect(*bmp, 3, 3, 3, 9);      // empty: nothing
  EXPECT_EQ(bmp->GetPixel(4, 4), Gray32(100));
}

TEST(BevelRect, HugeRectangleBevelsWhatLiesInsideWithoutACopyOfItsSize) {
  // A rectangle far larger than any bitmap: only its top-left bands fall on the picture.
  auto bmp = Solid(6, 6, Gray32(100));
  bmp->Setlinewidth(1);
  ASSERT_NO_THROW(BevelRect(*bmp, 0, 0, 40000, 40000));
  EXPECT_EQ(bmp->GetPixel(0, 0), Gray32(105));
  EXPECT_EQ(bmp->GetPixel(5, 0), Gray32(105));
  EXPECT_EQ(bmp->GetPixel(1, 1), Gray32(106));
  EXPECT_EQ(bmp->GetPixel(0, 5), Gray32(105));
  EXPECT_EQ(bmp->GetPixel(1, 5), Gray32(106));
  EXPECT_EQ(bmp->GetPixel(5, 5), Gray32(100));
  // Extreme coordinates neither overflow nor change what lies away from the bands.
  ASSERT_NO_THROW(BevelRect(*bmp, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  EXPECT_EQ(bmp->GetPixel(5, 5), Gray32(100));
}
