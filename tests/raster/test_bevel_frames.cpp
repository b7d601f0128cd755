// Line frames, rings, the one-call invert, transparency and the picture button's measures.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "raster/bevel_frames.h"
#include "raster/blend.h"

using namespace brm;

namespace bevel_frames_test {

constexpr TColor32 kGround = 0xFF9AB0C4u;
constexpr TColor32 kArea = 0xFFF4E2C6u;
constexpr TColor32 kFrame = 0xFF6A5C4Eu;  // darkened by 80 the blue channel clamps at 0

void Ground(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  b.Clear(kGround);
}

uint32_t Rgb(TColor32 c) { return c & 0xFFFFFFu; }

const uint32_t kLight = Rgb(Lighten(kFrame, 80));
const uint32_t kDark = Rgb(Lighten(kFrame, -80));

void Frame(TBitmap32& b, int32_t style, bool transparent = false) {
  b.FrameStyle = uint8_t(style);
  DrawBevelFrame(b, 4, 3, 33, 28, 1, kArea, kFrame, "", 255, 50, transparent, 0);
}

TEST(BevelFrames, GroovedStyleLeavesAGapOfHalfTheWidth) {
  // linewidth 5: h = 2 lines at insets 0 and 1, a gap at 2 and 3, then 3 lines at 4, 5 and 6.
  for (bool invert : {false, true}) {
    TBitmap32 b;
    Ground(b, 40, 34);
    b.Setlinewidth(5);
    b.FrameInvert = invert;
    Frame(b, 3);
    EXPECT_FALSE(b.FrameInvert);
    const uint32_t first = invert ? kDark : kLight, second = invert ? kLight : kDark;
    const int32_t row = 15;
    for (int32_t i = 0; i <= 8; ++i) {
      const bool line = i <= 1 || (i >= 4 && i <= 6);
      EXPECT_EQ(Rgb(b.GetPixel(4 + i, row)), line ? first : Rgb(kArea)) << "left inset " << i << " " << invert;
      EXPECT_EQ(Rgb(b.GetPixel(33 - i, row)), line ? second : Rgb(kArea)) << "right inset " << i << " " << invert;
    }
    EXPECT_EQ(b.GetPixel(3, row), kGround);
    EXPECT_EQ(b.GetPixel(34, row), kGround);
  }
}

TEST(BevelFrames, LineFramesBandByBandOnBothSides) {
  // linewidth 3, h = 1. Each letter is the left side's colour at insets 0 to 8 along a middle row
  // (L light, D dark, - the area); the right side shows the other colour, and invert swaps both.
  struct Case {
    int32_t style;
    const char* insets;
  } cases[] = {
      {4, "L-DD-----"},  // one raised line, a gap of one, two sunken
      {5, "D-LL-----"},  // one sunken line, a gap of one, two raised
      {6, "--DDDLLL-"},  // from inset 2: three sunken, then three raised
      {7, "--LLLDDD-"},  // from inset 2: three raised, then three sunken
      {8, "DDD------"},  // three sunken
  };
  for (const Case& c : cases)
    for (bool invert : {false, true}) {
      TBitmap32 b;
      Ground(b, 40, 34);
      b.Setlinewidth(3);
      b.FrameInvert = invert;
      Frame(b, c.style);
      EXPECT_FALSE(b.FrameInvert);
      const int32_t row = 15;
      for (int32_t i = 0; i <= 8; ++i) {
        const char k = c.insets[i];
        const uint32_t left = k == '-' ? Rgb(kArea) : (k == 'L') != invert ? kLight : kDark;
        const uint32_t right = k == '-' ? Rgb(kArea) : (k == 'L') != invert ? kDark : kLight;
        EXPECT_EQ(Rgb(b.GetPixel(4 + i, row)), left) << "style " << c.style << " left inset " << i << " " << invert;
        EXPECT_EQ(Rgb(b.GetPixel(33 - i, row)), right) << "style " << c.style << " right inset " << i << " " << invert;
      }
      EXPECT_EQ(b.GetPixel(3, row), kGround);
      EXPECT_EQ(b.GetPixel(34, row), kGround);
    }
}

TEST(BevelFrames, InvertAffectsOneCallOnly) {
  TBitmap32 b;
  Ground(b, 40, 34);
  b.Setlinewidth(2);
  b.FrameInvert = true;
  Frame(b, 2);
  EXPECT_EQ(Rgb(b.GetPixel(4, 15)), kDark);
  EXPECT_EQ(Rgb(b.GetPixel(33, 15)), kLight);
  EXPECT_FALSE(b.FrameInvert);
  Frame(b, 2);
  EXPECT_EQ(Rgb(b.GetPixel(4, 15)), kLight);
  EXPECT_EQ(Rgb(b.GetPixel(33, 15)), kDark);
  // The corner where the two colours meet takes the first colour.
  EXPECT_EQ(Rgb(b.GetPixel(4, 28)), kLight);
  EXPECT_EQ(Rgb(b.GetPixel(33, 3)), kLight);
}

TEST(BevelFrames, Style22DrawsAsStyle10) {
  for (bool invert : {false, true}) {
    TBitmap32 a, b;
    Ground(a, 40, 34);
    Ground(b, 40, 34);
    a.Setlinewidth(4);
    b.Setlinewidth(4);
    a.FrameInvert = b.FrameInvert = invert;
    Frame(a, 10);
    Frame(b, 22);
    int differing = 0, changed = 0;
    for (int32_t y = 0; y < 34; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        differing += a.GetPixel(x, y) != b.GetPixel(x, y);
        changed += a.GetPixel(x, y) != kGround;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(changed, 400);
  }
}

TEST(BevelFrames, RingsHaveNoBackgroundAndAZeroWidthFillsThem) {
  TBitmap32 b;
  Ground(b, 40, 34);
  b.Setlinewidth(0);
  Frame(b, 9);
  EXPECT_EQ(b.GetPixel(4, 3), kGround);  // outside the ellipse: no background
  EXPECT_EQ(Rgb(b.GetPixel(18, 15)), Rgb(kArea));
  EXPECT_EQ(Rgb(b.GetPixel(5, 15)), Rgb(kArea));  // the inner shape reaches the edge
  TBitmap32 lines;
  Ground(lines, 40, 34);
  lines.Setlinewidth(0);
  Frame(lines, 2);
  EXPECT_EQ(Rgb(lines.GetPixel(4, 15)), Rgb(kArea));  // no line frame, only the background
}

TEST(BevelFrames, TransparentClearsOnlyPixelsExactlyInTheAreaColour) {
  TBitmap32 b;
  Ground(b, 40, 34);
  b.Setlinewidth(2);
  Frame(b, 1, true);
  EXPECT_EQ(b.GetPixel(18, 15), kGround);
  EXPECT_EQ(Rgb(b.GetPixel(4, 15)), Rgb(kFrame));
  // An area colour with another alpha matches nothing: the inside stays.
  TBitmap32 c;
  Ground(c, 40, 34);
  c.Setlinewidth(2);
  c.FrameStyle = 1;
  DrawBevelFrame(c, 4, 3, 33, 28, 1, SetAlpha(kArea, 254), kFrame, "", 255, 50, true, 0);
  EXPECT_EQ(Rgb(c.GetPixel(18, 15)), Rgb(kArea));
}

TEST(BevelFrames, MasterAlphaAndShadow) {
  TBitmap32 b;
  Ground(b, 40, 34);
  b.Setlinewidth(1);
  b.ShadowDirection = 4;
  b.ShadowDistance = 3;
  b.FrameStyle = 1;
  DrawBevelFrame(b, 4, 3, 33, 24, 1, kArea, kFrame, "", 128, 50, false, 0);
  // Half of the area colour over the ground, above the rows the shadow reaches (from row 6).
  TColor32 half = kGround;
  BlendMem(SetAlpha(kArea, 128), half);
  EMMS();
  EXPECT_EQ(Rgb(b.GetPixel(18, 4)), Rgb(half));
  EXPECT_NE(Rgb(b.GetPixel(18, 10)), Rgb(half));
  EXPECT_NE(b.GetPixel(18, 26), kGround);  // the shadow below the frame
  EXPECT_EQ(b.GetPixel(18, 30), kGround);
}

TEST(BevelFrames, PictureButtonKeepsItsCaptionMeasures) {
  struct Case {
    bool invert;
    uint8_t bands;
    int32_t bw, m, shrink;
  } cases[] = {{false, 3, 30, 6, 0}, {true, 3, 30, 8, 2}, {false, 0, 0, 6, 0}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 100, 40);
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->SetSize(90, 30);
    b.PatternBitmap->Clear(0xFF306090u);
    b.PatternFile = "Go";
    b.FrameBands = c.bands;
    b.FrameInvert = c.invert;
    b.FrameStyle = 23;
    const TSize ext = b.TextExtent("Go");
    DrawBevelFrame(b, 0, 0, 59, 29, 1, kArea, kFrame, "", 255, 50, false, 0);
    EXPECT_EQ(b.FrameWork[0], ext.cx / 2 - c.shrink);
    EXPECT_EQ(b.FrameWork[1], ext.cy / 2 - c.shrink);
    EXPECT_EQ(b.FrameWork[2], c.bw);
    EXPECT_EQ(b.FrameWork[3], c.m);
    EXPECT_FALSE(b.FrameInvert);
  }
}

TEST(BevelFrames, PictureButtonDrawsTheBandOfItsState) {
  // A 90 x 30 picture in four colour runs: 0-29, 30-44, 45-59 and 60-89. Pressed takes the last
  // band (from 45 with two bands, from 60 with three), the flag the second, else the first.
  const TColor32 runs[4] = {0xFF2040A0u, 0xFF30B050u, 0xFFC08020u, 0xFF9020C0u};
  struct Case {
    uint8_t bands;
    bool invert, flag;
    int run;
  } cases[] = {{3, false, false, 0}, {3, false, true, 1}, {3, true, false, 3}, {3, true, true, 3},
               {2, false, false, 0}, {2, false, true, 2}, {2, true, false, 2}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 100, 40);
    b.PatternBitmap = std::make_unique<TBitmap32>();
    TBitmap32& pic = *b.PatternBitmap;
    pic.SetSize(90, 30);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 90; ++x) pic.SetPixel(x, y, runs[x < 30 ? 0 : x < 45 ? 1 : x < 60 ? 2 : 3]);
    b.FrameBands = c.bands;
    b.FrameInvert = c.invert;
    b.FrameFlag = c.flag;
    b.FrameStyle = 23;
    DrawBevelFrame(b, 0, 0, 59, 29, 1, kArea, kFrame, "", 255, 50, false, 0);
    // (5, 5) lies in the band's first columns and clear of the empty caption.
    EXPECT_EQ(Rgb(b.GetPixel(5, 5)), Rgb(runs[c.run]))
        << int(c.bands) << " bands, invert " << c.invert << ", flag " << c.flag;
  }
}

TEST(BevelFrames, PictureButtonPlacesItsCaptionByFrameScale) {
  // A 90 x 30 picture of one colour in three bands: bw = 30, ph = 30. The caption is written into
  // the band at the point FrameScale names (m = 6, or 8 with cw and ch 2 smaller when pressed),
  // exactly as the same text written there on the band's colour.
  const TColor32 band = 0xFF306090u;
  const std::string text = "Go";
  struct Case {
    int32_t scale;
    bool invert;
    char x, y;  // m: margin, c: centred, f: far side (bw - 2cw - m across, ph - 2ch - m down)
  } cases[] = {{1, false, 'm', 'c'},   {2, false, 'f', 'c'}, {3, false, 'c', 'm'}, {4, false, 'c', 'f'},
               {5, false, 'm', 'm'},   {6, false, 'f', 'm'}, {7, false, 'f', 'f'}, {8, false, 'm', 'f'},
               {100, false, 'c', 'c'}, {7, true, 'f', 'f'},  {5, true, 'm', 'm'}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 100, 40);
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->SetSize(90, 30);
    b.PatternBitmap->Clear(band);
    b.PatternFile = text;
    b.FrameInvert = c.invert;
    b.FrameScale = c.scale;
    b.FrameStyle = 23;
    const TSize ext = b.TextExtent(text);
    const int32_t shrink = c.invert ? 2 : 0, m = c.invert ? 8 : 6;
    const int32_t cw = ext.cx / 2 - shrink, ch = ext.cy / 2 - shrink, bw = 30, ph = 30;
    const int32_t x = c.x == 'm' ? m : c.x == 'c' ? bw / 2 - cw : bw - 2 * cw - m;
    const int32_t y = c.y == 'm' ? m : c.y == 'c' ? ph / 2 - ch : ph - 2 * ch - m;
    DrawBevelFrame(b, 0, 0, 59, 29, 1, kArea, kFrame, "", 255, 50, false, 0);
    TBitmap32 want;
    want.SetSize(bw, ph);
    want.Clear(band);
    want.SetFont(b.Font());
    want.Textout(x, y, text);
    int32_t lettered = 0;
    for (int32_t j = 0; j < ph; ++j)
      for (int32_t i = 0; i < bw; ++i) {
        lettered += Rgb(want.GetPixel(i, j)) != Rgb(band);
        ASSERT_EQ(Rgb(b.GetPixel(i, j)), Rgb(want.GetPixel(i, j)))
            << "scale " << c.scale << " invert " << c.invert << " at " << i << "," << j;
      }
    EXPECT_GT(lettered, 10) << "the caption shows, scale " << c.scale;
  }
}

TEST(BevelFrames, BrushedEdgeWithoutAPaintToolKeepsTheWholeFrame) {
  // Style 21 paints the mask's edges with the paint tool; without a paint context nothing is
  // painted away, so the frame colour shows all round the area.
  TBitmap32 b;
  Ground(b, 40, 34);
  b.Setlinewidth(3);
  Frame(b, 21);
  for (auto [x, y] : {std::pair{4, 15}, {33, 15}, {18, 3}, {18, 28}, {6, 15}})
    EXPECT_EQ(Rgb(b.GetPixel(x, y)), Rgb(kFrame)) << x << "," << y;
  EXPECT_EQ(Rgb(b.GetPixel(7, 15)), Rgb(kArea));
  EXPECT_EQ(b.GetPixel(3, 15), kGround);
}

// The corner rings 12 to 14 differ only in their ring's colours: each inside is the same rounded
// rectangle in the area colour, whatever number of sides the polygon rings would take.
TEST(BevelFrames, TheCornerRingsShareOneRoundedInside) {
  std::vector<bool> first;
  for (int32_t style : {12, 13, 14}) {
    TBitmap32 b;
    Ground(b, 40, 34);
    b.Setlinewidth(4);
    b.ShapeSides = 5;
    b.ShapeRadius = 6;
    Frame(b, style);
    std::vector<bool> inside;
    int32_t count = 0;
    for (int32_t y = 0; y < 34; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        inside.push_back(Rgb(b.GetPixel(x, y)) == Rgb(kArea));
        count += inside.back();
      }
    EXPECT_GT(count, 200) << "style " << style;
    if (first.empty())
      first = inside;
    else
      EXPECT_TRUE(inside == first) << "style " << style;
  }
}

TEST(BevelFrames, TheGradientEllipticRingsKeepAFlatInsideTheOtherRingsTakeTheGradient) {
  // With UseGradient and a gradient work bitmap, the inner shape of the flat elliptic ring and of
  // the corner, polygon and star rings is a gradient from the frame to the area colour; the
  // gradient elliptic rings (10, 11 and 22) take only the pattern setting, so theirs is flat.
  struct Case {
    int32_t style;
    bool gradient;
  } cases[] = {{9, true}, {10, false}, {11, false}, {12, true}, {14, true}, {16, true}, {19, true}, {22, false}};
  for (const Case& c : cases) {
    TBitmap32 b;
    Ground(b, 40, 34);
    b.Setlinewidth(4);
    b.UseGradient = true;
    b.PatternBitmap = std::make_unique<TBitmap32>();
    b.PatternBitmap->GradientStyle = 1;
    Frame(b, c.style);
    std::set<uint32_t> inside;
    for (int32_t y = 12; y <= 19; ++y)
      for (int32_t x = 14; x <= 23; ++x) inside.insert(Rgb(b.GetPixel(x, y)));
    if (c.gradient)
      EXPECT_GT(inside.size(), 3u) << "style " << c.style;
    else
      EXPECT_EQ(inside, std::set<uint32_t>{Rgb(kArea)}) << "style " << c.style;
  }
}

}  // namespace bevel_frames_test
