// The tolerance fill: which pixels a fill reaches, what each mode makes of them, the region box,
// the fill picture's placement, tint and emboss, and the colourize mode's HSL conversions.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "raster/gradient_fill.h"
#include "raster/tolerance_fill.h"

using namespace brm;

namespace {

constexpr TColor32 Rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Color32FromRGBA(r, g, b, a); }
constexpr TColor Win(uint8_t r, uint8_t g, uint8_t b) { return TColor(r | (g << 8) | (b << 16)); }
constexpr uint32_t RGB(TColor32 c) { return c & 0x00FFFFFFu; }

void Solid(TBitmap32& b, int32_t w, int32_t h, TColor32 c) {
  b.SetSize(w, h);
  b.Clear(c);
}

// A picture drawn from rows of letters: '#' is the region colour, '.' another colour.
constexpr TColor32 kRegion = Rgb(90, 140, 30, 200);
constexpr TColor32 kOther = Rgb(10, 20, 240, 100);
void FromRows(TBitmap32& b, const std::vector<std::string>& rows) {
  b.SetSize(int32_t(rows[0].size()), int32_t(rows.size()));
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.SetPixel(x, y, rows[y][x] == '#' ? kRegion : kOther);
}

// Services with a settable placement, merge options and active document.
class TTestServices : public TToleranceFillServices {
 public:
  int32_t Placement = 0, StartX = 0, StartY = 0;
  bool Document = false;
  TColor Left = clBlack, Right = clWhite;
  TBitmap32* View = nullptr;
  int32_t MergePlacement() const override { return Placement; }
  int32_t MergeStartX() const override { return StartX; }
  int32_t MergeStartY() const override { return StartY; }
  bool HasActiveDocument() const override { return Document; }
  TColor LeftColor() const override { return Left; }
  TColor RightColor() const override { return Right; }
  TBitmap32* DocumentViewBitmap() const override { return View; }
};

class ServicesScope {
 public:
  explicit ServicesScope(TToleranceFillServices* s) { SetToleranceFillServices(s); }
  ~ServicesScope() { SetToleranceFillServices(nullptr); }
};

}  // namespace

TEST(ToleranceFill, ToleranceReachesAHundredAndFiftyPerChannelAtFull) {
  const TColor32 seed = Rgb(100, 120, 200);
  struct Case {
    double tolerance;
    TColor32 candidate;
    bool filled;
  } cases[] = {
      {0.0, seed, true},
      {0.0, Rgb(101, 120, 200), false},
      {1.0, Rgb(250, 120, 200), true},  // red 150 above
      {1.0, Rgb(100, 120, 49), false},  // blue 151 below
      {1.0, Rgb(100, 120, 50), true},   // blue 150 below
      {1.0, Rgb(100, 0, 200), true},    // green 120 below
      {1.0, Rgb(100, 255, 200), true},
      {0.5, Rgb(100, 195, 200), true},   // green 75 above
      {0.5, Rgb(100, 196, 200), false},  // 76
      {0.5, Rgb(25, 120, 200), true},    // red 75 below
      {0.5, Rgb(24, 120, 200), false},
  };
  for (const Case& c : cases) {
    TBitmap32 bmp;
    bmp.SetSize(3, 1);
    bmp.SetPixel(0, 0, seed);
    bmp.SetPixel(1, 0, c.candidate);
    bmp.SetPixel(2, 0, seed);  // reached only through the candidate
    TBitmap32 mask;
    ToleranceFill(mask, bmp, 0, 0, Win(1, 2, 3), WinColor(seed), c.tolerance, 0.1, 0.0, fmColor, "");
    SCOPED_TRACE(testing::Message() << c.tolerance << " " << std::hex << c.candidate);
    EXPECT_EQ(RGB(bmp.GetPixel(0, 0)), 0x010203u);
    EXPECT_EQ(RGB(bmp.GetPixel(1, 0)) == 0x010203u, c.filled);
    EXPECT_EQ(RGB(bmp.GetPixel(2, 0)) == 0x010203u, c.filled);
  }
}

TEST(ToleranceFill, ModesRecolourEachChannel) {
  // Keep 0.25 and Amount 0.1 give fractions and halves (99 x 0.25 + 21 x 0.75 = 40.5 goes to 40).
  const TColor32 p1 = Rgb(201, 99, 45, 77), p2 = Rgb(201, 99, 47, 77);
  struct Case {
    const char* name;
    uint8_t mode;
    TColor32 pixel;
    TColor fill;
    TColor32 expect;
  } cases[] = {
      {"colour", fmColor, p1, Win(10, 21, 31), Rgb(58, 40, 34, 77)},
      {"saturation", fmSaturation, p2, clBlack, Rgb(196, 83, 26, 77)},
      {"darken", fmDarken, p2, clBlack, Rgb(181, 89, 42, 77)},
      {"lighten", fmLighten, p2, clBlack, Rgb(206, 115, 68, 77)},
      {"lighten by one", fmLighten1, p2, clBlack, Rgb(181, 89, 42, 77)},
      {"hue of blue", fmHue, Rgb(200, 100, 50, 77), Win(0, 0, 255), Rgb(50, 50, 200, 77)},
      {"hue of green", fmHue, Rgb(200, 100, 50, 77), Win(0, 255, 0), Rgb(50, 200, 50, 77)},
      {"hue of a grey stays grey", fmHue, Rgb(128, 128, 128, 77), Win(0, 0, 255), Rgb(128, 128, 128, 77)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap32 bmp;
    Solid(bmp, 2, 2, c.pixel);
    TBitmap32 mask;
    ToleranceFill(mask, bmp, 1, 1, c.fill, WinColor(c.pixel), 0.0, 0.1, 0.25, c.mode, "");
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(bmp.GetPixel(x, y), c.expect) << x << "," << y;
  }
}

TEST(ToleranceFill, RegionModeLeavesWhiteOnBlackAndTheBoxOnePastTheEnd) {
  TBitmap32 bmp;
  FromRows(bmp, {
                    "........",
                    "..##....",
                    "...###..",
                    "....#...",
                    "#.......",
                });
  TBitmap32 mask;
  ToleranceFill(mask, bmp, 3, 2, clWhite, WinColor(kRegion), 0.0, 0.1, 1.0, fmRegion, "");
  const char* expect[] = {"........", "..##....", "...###..", "....#...", "........"};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(RGB(bmp.GetPixel(x, y)), expect[y][x] == '#' ? 0xFFFFFFu : 0u) << x << "," << y;
  const TFillRegionBox& box = FillRegionBox();
  EXPECT_EQ(box.MinX, 2);
  EXPECT_EQ(box.MinY, 1);
  EXPECT_EQ(box.MaxX, 6);
  EXPECT_EQ(box.MaxY, 4);
}

TEST(ToleranceFill, RightEdgeAndDiagonalsAreNotNeighbours) {
  // The seed sits at the right edge; the next pixel in memory (0, 1) and the diagonal (2, 1)
  // share its colour but touch it only through the row's end or a corner.
  TBitmap32 bmp;
  FromRows(bmp, {
                    "...#",
                    "#.#.",
                });
  TBitmap32 mask;
  ToleranceFill(mask, bmp, 3, 0, Win(1, 2, 3), WinColor(kRegion), 0.0, 0.1, 0.0, fmColor, "");
  EXPECT_EQ(RGB(bmp.GetPixel(3, 0)), 0x010203u);
  EXPECT_EQ(bmp.GetPixel(0, 1), kRegion);
  EXPECT_EQ(bmp.GetPixel(2, 1), kRegion);
}

TEST(ToleranceFill, SeedOutsideDoesNothingAndKeepOneStillSpreads) {
  TBitmap32 bmp;
  FromRows(bmp, {"##.", "#.."});
  TBitmap32 before;
  before.Assign(&bmp);
  TBitmap32 mask;
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
    ToleranceFill(mask, bmp, x, y, clWhite, WinColor(kRegion), 1.0, 0.1, 0.0, fmColor, "");
    EXPECT_EQ(std::memcmp(bmp.Bits(), before.Bits(), 6 * 4), 0);
  }
  // Keep 1: the picture mode leaves every pixel as it was, but the mask shows the region.
  Solid(mask, 3, 2, clBlack32);
  ToleranceFill(mask, bmp, 0, 0, clWhite, WinColor(kRegion), 0.0, 0.1, 1.0, fmImage, "");
  EXPECT_EQ(std::memcmp(bmp.Bits(), before.Bits(), 6 * 4), 0);
  EXPECT_EQ(mask.GetPixel(1, 0), clWhite32);
  EXPECT_EQ(mask.GetPixel(0, 1), clWhite32);
  EXPECT_EQ(mask.GetPixel(2, 0), clBlack32);
  EXPECT_EQ(mask.GetPixel(1, 1), clBlack32);
}

TEST(ToleranceFill, ASeedOutsideTheToleranceSpreadsFromEveryNeighbourItFilled) {
  // The seed's own colour is not accepted; each neighbour it fills goes on spreading, the first
  // one queued included. Both the span fill (colour, darken) and the point fill (hue) run.
  struct Case {
    std::vector<std::string> rows;
    int32_t x, y;
  };
  const Case cases[] = {{{"##.##"}, 2, 0}, {{"#", ".", "#", "#"}, 0, 1}, {{"###", "#.#", "###"}, 1, 1}};
  for (uint8_t mode : {fmColor, fmDarken, fmHue})
    for (const Case& c : cases) {
      TBitmap32 bmp, mask;
      FromRows(bmp, c.rows);
      ToleranceFill(mask, bmp, c.x, c.y, Win(200, 10, 60), WinColor(kRegion), 0.0, 0.5, 0.0, mode, "");
      for (int32_t y = 0; y < bmp.Height(); ++y)
        for (int32_t x = 0; x < bmp.Width(); ++x) {
          const bool region = c.rows[size_t(y)][size_t(x)] == '#';
          EXPECT_EQ(bmp.GetPixel(x, y) != (region ? kRegion : kOther), region)
              << "mode " << int(mode) << " " << c.rows[0] << " pixel " << x << "," << y;
        }
    }
}

TEST(ToleranceFill, SpanFillReachesThePixelsThePointFillReaches) {
  // A noisy picture of two colours with ragged borders: the colour mode (filled span by span)
  // changes exactly the pixels that the picture mode (filled point by point) marks in its mask.
  std::vector<std::string> rows(41, std::string(57, '#'));
  uint32_t seed = 17;
  for (auto& row : rows)
    for (char& ch : row) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 100 < 30) ch = '.';
    }
  for (const auto& [x, y] : {std::pair{28, 20}, {0, 0}, {56, 40}}) {
    rows[size_t(y)][size_t(x)] = '#';
    TBitmap32 spans, points, mask;
    FromRows(spans, rows);
    FromRows(points, rows);
    Solid(mask, 57, 41, clBlack32);
    ToleranceFill(mask, spans, x, y, Win(1, 2, 3), WinColor(kRegion), 0.0, 0.1, 0.0, fmColor, "");
    ToleranceFill(mask, points, x, y, Win(1, 2, 3), WinColor(kRegion), 0.0, 0.1, 1.0, fmImage, "");
    int32_t filled = 0;
    for (int32_t py = 0; py < 41; ++py)
      for (int32_t px = 0; px < 57; ++px) {
        const bool changed = spans.GetPixel(px, py) != points.GetPixel(px, py);
        filled += changed;
        EXPECT_EQ(changed, mask.GetPixel(px, py) == clWhite32) << px << "," << py;
      }
    EXPECT_GT(filled, 57 * 41 / 3) << "a region of some size";
  }
}

TEST(ToleranceFill, LargeRaggedRegionsFillCompletely) {
  // A 3000 x 3000 serpentine maze: every fourth row is a wall with a gap at alternating ends,
  // and short spurs hang from the walls so that the front of the fill stays ragged.
  const int32_t n = 3000;
  TBitmap32 bmp;
  Solid(bmp, n, n, kRegion);
  int64_t walls = 0;
  for (int32_t y = 3; y < n; y += 4) {
    TColor32* row = bmp.ScanLine(y);
    int32_t gap = (y / 4) % 2 ? 0 : n - 1;
    for (int32_t x = 0; x < n; ++x)
      if (x != gap) row[x] = kOther, ++walls;
    for (int32_t x = 2; x < n - 2; x += 3)
      if (y + 1 < n) bmp.SetPixel(x, y + 1, kOther), ++walls;
  }
  TBitmap32 mask;
  ToleranceFill(mask, bmp, 0, 0, clWhite, WinColor(kRegion), 0.0, 0.1, 1.0, fmRegion, "");
  int64_t white = 0;
  for (int64_t i = 0; i < int64_t(n) * n; ++i) white += RGB(bmp.Bits()[i]) == 0xFFFFFFu;
  EXPECT_EQ(white, int64_t(n) * n - walls);
  EXPECT_EQ(FillRegionBox().MaxX, n);
  EXPECT_EQ(FillRegionBox().MaxY, n);

  // An open square filled from its centre keeps a wide front all the way.
  Solid(bmp, n, n, kRegion);
  ToleranceFill(mask, bmp, n / 2, n / 2, Win(5, 6, 7), WinColor(kRegion), 0.0, 0.1, 0.0, fmColor, "");
  int64_t filled = 0;
  for (int64_t i = 0; i < int64_t(n) * n; ++i) filled += RGB(bmp.Bits()[i]) == 0x050607u;
  EXPECT_EQ(filled, int64_t(n) * n);
}

TEST(ToleranceFill, PictureModeLaysTheFileOutByPlacement) {
  std::string file =
      (std::filesystem::temp_directory_path() / ("brm_fill_" + std::to_string(getpid()) + ".bmp")).string();
  TBitmap32 picture;
  picture.SetSize(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) picture.SetPixel(x, y, Rgb(uint8_t(40 * x + 10), uint8_t(60 * y + 7), 99));
  picture.SaveToFile(file);
  struct Case {
    int32_t placement, startX, startY;
  } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    TTestServices services;
    services.Placement = c.placement;
    services.StartX = c.startX;
    services.StartY = c.startY;
    ServicesScope scope(&services);
    TBitmap32 bmp;
    Solid(bmp, 7, 4, kRegion);
    TBitmap32 mask;
    Solid(mask, 7, 4, clBlack32);
    ToleranceFill(mask, bmp, 0, 0, clBlack, WinColor(kRegion), 0.0, 0.1, 0.0, fmImage, file);
    int32_t ox = c.placement == 0 ? 0 : c.placement == 2 ? 7 / 2 - 3 / 2 : c.startX;
    int32_t oy = c.placement == 0 ? 0 : c.placement == 2 ? 4 / 2 - 2 / 2 : c.startY;
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 7; ++x) {
        int32_t px = x - ox, py = y - oy;
        if (c.placement == 0) px %= 3, py %= 2;
        bool inside = px >= 0 && py >= 0 && px < 3 && py < 2;
        EXPECT_EQ(RGB(bmp.GetPixel(x, y)), inside ? RGB(picture.GetPixel(px, py)) : 0xFFFFFFu) << x << "," << y;
        EXPECT_EQ(mask.GetPixel(x, y), clWhite32);
      }
  }
  std::filesystem::remove(file);
}

TEST(ToleranceFill, UnreadablePictureFileRaises) {
  std::string file =
      (std::filesystem::temp_directory_path() / ("brm_fill_bad_" + std::to_string(getpid()) + ".bmp")).string();
  FILE* f = fopen(file.c_str(), "wb");
  fputs("not a picture", f);
  fclose(f);
  TBitmap32 bmp, mask;
  Solid(bmp, 2, 2, kRegion);
  EXPECT_ANY_THROW(ToleranceFill(mask, bmp, 0, 0, clBlack, WinColor(kRegion), 0.0, 0.1, 0.0, fmImage, file));
  std::filesystem::remove(file);
}

TEST(ToleranceFill, GradientModeReadsTheGradientAtTheRegionOffset) {
  TBitmap32 view;
  view.SetSize(4, 4);
  view.PatternBitmap = std::make_unique<TBitmap32>();
  view.PatternBitmap->GradientStyle = 1;
  view.PatternBitmap->GradientAngle = 30;
  view.PatternBitmap->GradientCenter = {40, 60};
  TTestServices services;
  services.Document = true;
  services.View = &view;
  services.Left = Win(250, 10, 40);
  services.Right = Win(5, 200, 120);
  ServicesScope scope(&services);
  TBitmap32 bmp;
  FromRows(bmp, {
                    "..........",
                    "..#####...",
                    "..######..",
                    "..######..",
                    "...####...",
                    "..........",
                });
  TBitmap32 region;
  region.Assign(&bmp);
  TBitmap32 mask;
  Solid(mask, 10, 6, clBlack32);
  ToleranceFill(mask, region, 3, 2, clWhite, WinColor(kRegion), 0.0, 0.1, 1.0, fmRegion, "");
  ASSERT_EQ(FillRegionBox().MinX, 2);
  ASSERT_EQ(FillRegionBox().MaxX, 8);
  ToleranceFill(mask, bmp, 3, 2, clWhite, WinColor(kRegion), 0.0, 0.1, 0.0, fmGradient, "");
  // The same gradient drawn on its own over the box's size.
  TBitmap32 expect;
  expect.SetSize(6, 4);
  expect.GradientStyle = 1;
  expect.GradientAngle = 30;
  GradientFill(expect, expect, services.Left, services.Right, Round(0.4 * 6), Round(0.6 * 4));
  int distinct = 0;
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      bool in = RGB(region.GetPixel(x, y)) == 0xFFFFFFu;
      if (in) {
        EXPECT_EQ(RGB(bmp.GetPixel(x, y)), RGB(expect.GetPixel(x - 2, y - 1))) << x << "," << y;
        distinct += RGB(bmp.GetPixel(x, y)) != RGB(bmp.GetPixel(3, 2));
      } else {
        EXPECT_EQ(bmp.GetPixel(x, y), kOther);
      }
      EXPECT_EQ(mask.GetPixel(x, y), in ? clWhite32 : clBlack32);
    }
  EXPECT_GT(distinct, 5);  // a gradient, not one colour
}

TEST(ToleranceFill, TintScalesTheColourByTheBrightestChannel) {
  TBitmap32 b;
  b.SetSize(4, 1);
  b.SetPixel(0, 0, Rgb(51, 102, 204, 9));
  b.SetPixel(1, 0, Rgb(255, 255, 255));
  b.SetPixel(2, 0, Rgb(0, 0, 0));
  b.SetPixel(3, 0, Rgb(0, 0, 85));
  TintFillSource(b, 200, 100, 10);
  EXPECT_EQ(b.GetPixel(0, 0), Rgb(160, 80, 8, 9));
  EXPECT_EQ(b.GetPixel(1, 0), Rgb(200, 100, 10));
  EXPECT_EQ(b.GetPixel(2, 0), Rgb(0, 0, 0));
  EXPECT_EQ(b.GetPixel(3, 0), Rgb(67, 33, 3));
}

TEST(ToleranceFill, EmbossLightFallsOffFromTheCentreAndFollowsTheSlope) {
  // Flat picture: only the position against the light counts.
  TBitmap32 flat;
  Solid(flat, 4, 4, Rgb(100, 150, 200));
  LightEffect(flat, clWhite, 50);
  EXPECT_EQ(flat.GetPixel(2, 2), Rgb(50, 75, 100));    // centre entry of the table is 0
  EXPECT_EQ(flat.GetPixel(0, 2), Rgb(114, 139, 164));  // table 128, half of it
  EXPECT_EQ(flat.GetPixel(0, 0), Rgb(87, 112, 137));   // table 74 at distance 0.707
  TBitmap32 red;
  Solid(red, 4, 4, Rgb(100, 150, 200));
  LightEffect(red, Win(255, 0, 0), 50);
  EXPECT_EQ(red.GetPixel(0, 2), Rgb(114, 75, 100));
  // Columns of grey 0, 100, 200 under a far light: the slope alone moves the table index.
  TBitmap32 slope;
  slope.SetSize(3, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) slope.SetPixel(x, y, Gray32(uint8_t(100 * x)));
  EmbossWithLight(slope, 1, 1, 1000, 1000, 50, 0xFFFFFFFFu, 0, 0, 5, 5);
  EXPECT_EQ(slope.GetPixel(1, 1), Gray32(51));  // u 255: table 2
  EXPECT_EQ(slope.GetPixel(0, 1), Gray32(28));  // u 228: table 56
  TBitmap32 untouched;
  Solid(untouched, 2, 2, Rgb(1, 2, 3));
  EmbossWithLight(untouched, 0, 0, 0, 5, 50, 0xFFFFFFFFu, 0, 0, 1, 1);
  EXPECT_EQ(untouched.GetPixel(0, 0), Rgb(1, 2, 3));
}

TEST(ToleranceFill, GradientModeWithoutAPictureUsesTheFillColour) {
  // A box of 2 pixels or less either way, a box left empty by a region fill that filled
  // nothing, or no active document: no fill picture, and the fill colour is used, not black.
  TBitmap32 view;
  TTestServices services;
  services.Document = true;
  services.View = &view;
  struct Case {
    TFillRegionBox box;
    bool document;
  } cases[] = {{{2, 0, 3, 4}, true}, {{1, 0, 3, 4}, true}, {{32000, 32000, 0, 0}, true}, {{0, 0, 4, 4}, false}};
  for (const Case& c : cases) {
    services.Document = c.document;
    ServicesScope scope(&services);
    TBitmap32 bmp, mask;
    FromRows(bmp, {"..#.", "..#.", "..#.", "..#."});
    Solid(mask, 4, 4, clBlack32);
    FillRegionBox() = c.box;
    ToleranceFill(mask, bmp, 2, 1, Win(7, 8, 9), WinColor(kRegion), 0.0, 0.1, 0.0, fmGradient, "");
    for (int32_t y = 0; y < 4; ++y) {
      EXPECT_EQ(bmp.GetPixel(2, y), Rgb(7, 8, 9, AlphaComponent(kRegion)));
      EXPECT_EQ(mask.GetPixel(2, y), clWhite32);
      EXPECT_EQ(bmp.GetPixel(1, y), kOther);
    }
  }
}
