// Tone and colour effects, the band fill, the flood fill, the mirror and the random generator.
#include <gtest/gtest.h>

#include <memory>

#include "raster/effects.h"
#include "raster/random.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

TColor32 One(void (*apply)(TBitmap32&, const TBitmap32&), TColor32 c) {
  TBitmap32 src, dst;
  Fill(src, 1, 1, [&](int, int) { return c; });
  dst.SetSize(1, 1);
  dst.Clear(0);
  apply(dst, src);
  return dst.GetPixel(0, 0);
}

TEST(RandomGenerator, LinearSequenceFromASetSeed) {
  RandSeed = 0;
  EXPECT_EQ(Random(100), 0);  // seed 1
  EXPECT_EQ(RandSeed, 1u);
  EXPECT_EQ(Random(100), 3);  // seed 134775814: 13477581400 shr 32
  EXPECT_EQ(RandSeed, 134775814u);
  RandSeed = 0xFFFFFFFFu;  // wraps modulo 2^32
  Random(10);
  EXPECT_EQ(RandSeed, uint32_t(0xFFFFFFFFull * 134775813ull + 1));
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandomCentred(1), 0);
}

TEST(RandomGenerator, RandomizeTakesATestSource) {
  RandomizeSource = [] { return 1234u; };
  Randomize();
  EXPECT_EQ(RandSeed, 1234u);
  RandomizeSource = nullptr;
}

struct THslCase {
  TColor32 in;
  int hue, sat, light, channel;
  TColor32 out;
};

TEST(AdjustHSL, OnlyTheChosenChannelTakesTheNewValue) {
  const THslCase cases[] = {
      // hue +180 on pure blue: H' = 2/3 + 1/2 is limited to 1, not wrapped; red then comes out
      // at full strength.
      {RGB(0, 0, 255, 0), 180, 0, 0, 0, RGB(255, 0, 255)},
      {RGB(0, 0, 255), 180, 0, 0, 1, RGB(0, 0, 255)},
      {RGB(0, 0, 255), 180, 0, 0, 2, RGB(0, 0, 0)},
      // saturation removed: the channel takes the lightness 0.5 x 255 truncated.
      {RGB(255, 0, 0), 0, -100, 0, 1, RGB(255, 127, 0)},
      // no change at all gives the colour back (alpha 255).
      {RGB(255, 0, 51, 7), 0, 0, 0, 0, RGB(255, 0, 51)},
      // the way back truncates: 10/255 comes out as 9.99... and gives 9.
      {RGB(10, 200, 30), 0, 0, 0, 0, RGB(9, 200, 30)},
      // lightness +100 makes the channel white.
      {RGB(10, 200, 30), 0, 0, 100, 2, RGB(10, 200, 255)},
  };
  for (const THslCase& c : cases) {
    TBitmap32 src, dst;
    Fill(src, 1, 1, [&](int, int) { return c.in; });
    dst.SetSize(1, 1);
    AdjustHSL(dst, src, c.hue, c.sat, c.light, c.channel);
    EXPECT_EQ(dst.GetPixel(0, 0), c.out) << std::hex << c.in << " channel " << std::dec << c.channel;
  }
}

TEST(AdjustBrightness, EnabledChannelsMoveAndClamp) {
  EXPECT_EQ(
      One([](TBitmap32& d, const TBitmap32& s) { AdjustBrightness(d, s, 10, true, true, true); }, RGB(250, 5, 100, 3)),
      RGB(255, 15, 110));
  EXPECT_EQ(
      One([](TBitmap32& d, const TBitmap32& s) { AdjustBrightness(d, s, -10, true, false, false); }, RGB(5, 5, 100)),
      RGB(0, 5, 100));
  EXPECT_EQ(One([](TBitmap32& d, const TBitmap32& s) { AdjustBrightness(d, s, INT32_MAX, false, true, false); },
                RGB(5, 5, 100)),
            RGB(5, 255, 100));
}

TEST(GammaCorrect, OffsetsContrastCurveAndBrightness) {
  // Contrast 0 is the identity curve.
  EXPECT_EQ(One([](TBitmap32& d, const TBitmap32& s) { GammaCorrect(d, s, 0, 0, 0, 0, 0); }, RGB(1, 127, 254, 0)),
            RGB(1, 127, 254));
  // Contrast 256: below 127 the value falls by its distance from 128, from 127 up it rises.
  EXPECT_EQ(One([](TBitmap32& d, const TBitmap32& s) { GammaCorrect(d, s, 0, 0, 0, 256, 0); }, RGB(100, 127, 200)),
            RGB(72, 128, 255));
  // Offsets clamp before the curve; brightness after it.
  EXPECT_EQ(One([](TBitmap32& d, const TBitmap32& s) { GammaCorrect(d, s, 300, -300, 0, 0, -20); }, RGB(100, 100, 100)),
            RGB(235, 0, 80));
}

TEST(PointEffects, PosterizeSolarizeColorize) {
  TBitmap32 b;
  Fill(b, 2, 1, [](int x, int) { return x == 0 ? RGB(0x1F, 0xF1, 0x80, 0) : RGB(0, 0, 0, 9); });
  Posterize(b, 0xF0);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(0x10, 0xF0, 0x80));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(0, 0, 0));

  Fill(b, 3, 1, [](int x, int) { return x == 0 ? RGB(0, 127, 255, 0) : x == 1 ? RGB(128, 1, 200, 5) : RGB(7, 7, 7); });
  Solarize(b, 0);  // inverts everything
  EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 128, 0));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(127, 254, 55));
  Fill(b, 1, 1, [](int, int) { return RGB(127, 128, 255, 0); });
  Solarize(b, 128);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(127, 127, 0));

  Fill(b, 3, 1, [](int x, int) { return x == 0 ? RGB(0, 128, 0, 17) : x == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255, 0); });
  Colorize(b, RGB(255, 0, 255));
  EXPECT_EQ(b.GetPixel(0, 0), RGB(128, 0, 128, 17));  // alpha kept
  EXPECT_EQ(b.GetPixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(b.GetPixel(2, 0), RGB(255, 0, 255, 0));
  // Products with fractions above a half in every channel: 201, 97 and 45 times 128 / 255 give
  // 100.9, 48.7 and 22.6, rounded, not cut.
  // The largest channel decides, whichever it is.
  Fill(b, 3, 1, [](int x, int) {
    return x == 0 ? RGB(30, 128, 90, 77) : x == 1 ? RGB(127, 20, 3, 200) : RGB(9, 60, 128, 5);
  });
  Colorize(b, RGB(201, 97, 45));
  EXPECT_EQ(b.GetPixel(0, 0), RGB(101, 49, 23, 77));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(100, 48, 22, 200));  // 100.1, 48.3, 22.4
  EXPECT_EQ(b.GetPixel(2, 0), RGB(101, 49, 23, 5));
}

TEST(AddNoise, GreyNoiseMovesAllChannelsAlikeAndRepeatsFromASeed) {
  TBitmap32 a, b;
  Fill(a, 16, 16, [](int, int) { return RGB(100, 120, 140, 33); });
  b.Assign(&a);
  RandSeed = 7;
  AddNoise(a, 0xFF808080u, true);
  RandSeed = 7;
  AddNoise(b, 0xFF808080u, true);
  EXPECT_EQ(Pixels(a), Pixels(b));
  bool moved = false;
  for (TColor32 c : Pixels(a)) {
    const int v = int((c >> 16) & 0xFF) - 100;
    EXPECT_GE(v, -64);
    EXPECT_LE(v, 63);
    EXPECT_EQ(int((c >> 8) & 0xFF) - 120, v);
    EXPECT_EQ(int(c & 0xFF) - 140, v);
    EXPECT_EQ(c >> 24, 33u);
    moved |= v != 0;
  }
  EXPECT_TRUE(moved);
}

TEST(AddNoise, ColourNoiseDrawsRedThenGreenThenBluePerPixel) {
  TBitmap32 b;
  Fill(b, 3, 2, [](int, int) { return RGB(100, 100, 100, 44); });
  RandSeed = 12345;
  AddNoise(b, RGB(10, 20, 40), false);
  RandSeed = 12345;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const int r = 100 + Random(10) - 5;
      const int g = 100 + Random(20) - 10;
      const int bl = 100 + Random(40) - 20;
      EXPECT_EQ(b.GetPixel(x, y), RGB(r, g, bl, 44)) << x << "," << y;
    }
}

TEST(AddNoise, ChannelsWithoutAmountStayAndExtremesClamp) {
  TBitmap32 b;
  Fill(b, 8, 8, [](int x, int) { return x < 4 ? RGB(0, 50, 60) : RGB(255, 50, 60); });
  RandSeed = 1;
  AddNoise(b, RGB(10, 0, 0), false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const TColor32 c = b.GetPixel(x, y);
      EXPECT_EQ(c & 0xFFFF, 0x323Cu);
      const int r = int((c >> 16) & 0xFF);
      if (x < 4)
        EXPECT_LE(r, 4);
      else
        EXPECT_GE(r, 250);
    }
}

TEST(BlendFill, BandZeroTakesOnlyExactlyEqualPixels) {
  TBitmap32 b;
  const TColor32 ref = RGB(10, 20, 30);
  Fill(b, 4, 1, [&](int x, int) {
    return x == 0 ? ref : x == 1 ? (ref & 0x00FFFFFF) : x == 2 ? RGB(10, 20, 31) : ref;
  });
  BlendFill(b, ref, RGB(1, 2, 3), RGB(4, 5, 6), 0, 0);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(b.GetPixel(1, 0), ref & 0x00FFFFFF);  // differs in alpha only: not taken
  EXPECT_EQ(b.GetPixel(2, 0), RGB(10, 20, 31));
  EXPECT_EQ(b.GetPixel(3, 0), RGB(1, 2, 3));
}

TEST(BlendFill, BandSelectsByLuminanceAndBlendModeDecides) {
  struct TCase {
    int mode;
    TColor32 expectInside;
  };
  // Inside the band (105 +- 5): grey 102. Outside: grey 200.
  const TCase cases[] = {
      {0, RGB(255, 0, 255)},
      {1, RGB(112, 112, 112)},
      {2, RGB(92, 92, 92)},
      // 25 Red: only red moves toward the colour's red (w = 254 at weight 255).
      {25, RGB(102 + (153 * 254) / 256, 102, 102)},
      {26, RGB(102, 102, 102)},  // no such mode: no change
  };
  for (const TCase& c : cases) {
    TBitmap32 b;
    Fill(b, 2, 1, [](int x, int) { return x == 0 ? RGB(102, 102, 102) : RGB(200, 200, 200); });
    b.BlendMode = c.mode;
    BlendFill(b, RGB(105, 105, 105), RGB(255, 0, 255), RGB(0, 0, 0), 5, 255);
    EXPECT_EQ(b.GetPixel(0, 0), c.mode == 0 ? RGB(255, 0, 255) : c.expectInside) << c.mode;
    EXPECT_EQ(b.GetPixel(1, 0), RGB(200, 200, 200)) << c.mode;
  }
}

TEST(BlendFill, BlendModeWeightsOutsideTheByteRangeAreLimited) {
  // Weights above 255 blend fully, negative ones not at all (they must not wrap around a byte).
  auto fill = [](int weight) {
    TBitmap32 b;
    Fill(b, 1, 1, [](int, int) { return RGB(102, 102, 102); });
    b.BlendMode = 25;
    BlendFill(b, RGB(102, 102, 102), RGB(255, 0, 255), RGB(0, 0, 0), 0, weight);
    return b.GetPixel(0, 0);
  };
  EXPECT_EQ(fill(256), fill(255));
  EXPECT_EQ(fill(300), fill(255));
  EXPECT_EQ(fill(-1), RGB(102, 102, 102));
  EXPECT_NE(fill(255), RGB(102, 102, 102));
}

TEST(BlendFill, PatternMixesTheTwoColoursByItsIntensity) {
  TBitmap32 b;
  Fill(b, 4, 2, [](int, int) { return RGB(9, 9, 9); });
  b.UsePattern = true;
  b.PatternBitmap = std::make_unique<TBitmap32>();
  // A 2 x 1 pattern, white then black, tiled over the picture.
  Fill(*b.PatternBitmap, 2, 1, [](int x, int) { return x == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
  BlendFill(b, RGB(9, 9, 9), RGB(255, 0, 0), RGB(0, 0, 255), 0, 255);
  // Weight 255 mixes the second colour over the colour by the pattern's intensity: black gives
  // the colour; white the second colour, with the 1/256 of the colour that the blending rule
  // in use at weight 255 keeps.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, y), x % 2 == 0 ? RGB(1, 0, 254) : RGB(255, 0, 0)) << x;
}

TEST(FloodFill, SpreadsFourConnectedUpToTheFillColour) {
  // A white picture cut by a red wall with a diagonal gap at (2,2)-(3,3).
  const char* rows[] = {"..#..", "..#..", "...#.", "..#..", "..#.."};
  TBitmap32 b;
  Fill(b, 5, 5, [&](int x, int y) { return rows[y][x] == '#' ? RGB(255, 0, 0, 0) : RGB(255, 255, 255, 0); });
  FloodFill(b, 0, 0, 0x0000FF);  // red as a class-library colour
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool wall = rows[y][x] == '#';
      const bool left = !wall && (x < 2 || (y == 2 && x == 2));
      const TColor32 want = wall ? RGB(255, 0, 0, 0) : left ? RGB(255, 0, 0) : RGB(255, 255, 255, 0);
      EXPECT_EQ(b.GetPixel(x, y), want) << x << "," << y;
    }
  // A seed on the fill colour or outside the picture fills nothing.
  const auto before = Pixels(b);
  FloodFill(b, 2, 0, 0x0000FF);
  FloodFill(b, -1, 0, 0x00FF00);
  FloodFill(b, 5, 5, 0x00FF00);
  EXPECT_EQ(Pixels(b), before);
}

TEST(Mirror, HalvesAndQuarters) {
  TBitmap32 b;
  auto labelled = [&](int w, int h) { Fill(b, w, h, [&](int x, int y) { return TColor32(y * 16 + x); }); };
  labelled(4, 4);
  Mirror(b, 4);  // top-left quarter fills all four
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int sx = x < 2 ? x : 3 - x, sy = y < 2 ? y : 3 - y;
      EXPECT_EQ(b.GetPixel(x, y), TColor32(sy * 16 + sx)) << x << "," << y;
    }
  labelled(4, 4);
  Mirror(b, 7);  // bottom-right quarter
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int sx = x >= 2 ? x : 3 - x, sy = y >= 2 ? y : 3 - y;
      EXPECT_EQ(b.GetPixel(x, y), TColor32(sy * 16 + sx)) << x << "," << y;
    }
  // Odd sizes keep the middle column or row.
  labelled(5, 3);
  Mirror(b, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.GetPixel(x, y), TColor32(y * 16 + (x < 2 ? 4 - x : x)));
  labelled(5, 3);
  Mirror(b, 2);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(b.GetPixel(x, 1), TColor32(16 + x));
    EXPECT_EQ(b.GetPixel(x, 2), TColor32(x));
  }
  labelled(5, 3);
  const auto before = Pixels(b);
  Mirror(b, 8);
  EXPECT_EQ(Pixels(b), before);
}

TEST(BumpLight, FlatWhiteSpotIsBrightestBesideTheLight) {
  TBitmap32 b, scratch;
  Fill(b, 17, 17, [](int, int) { return RGB(0, 0, 0, 77); });
  BumpLight(b, scratch, 8, 8, 64, 64, 0, 0, 0, 16, 16, clWhite32, true);
  EXPECT_EQ(b.GetPixel(8, 8), RGB(0, 0, 0, 77));  // both offsets 0: the table's centre entry is 0
  // One pixel right of the light: offset 2, table entry Trunc(256 x (1 - 2/128)) = 252.
  EXPECT_EQ(b.GetPixel(9, 8), RGB(252, 252, 252, 77));
  // The light falls off with the distance.
  int last = 256;
  for (int x = 9; x < 17; ++x) {
    const int v = int(b.GetPixel(x, 8) & 0xFF);
    EXPECT_LT(v, last);
    last = v;
  }
  // The scratch took the picture's size for its height map.
  EXPECT_EQ(scratch.Width(), 17);
  EXPECT_EQ(scratch.Height(), 17);
}

TEST(BumpLight, ReliefIsLitAndTheLightPixelTakesTheLightColour) {
  TBitmap32 b, scratch;
  Fill(b, 9, 9, [](int x, int) { return x < 4 ? RGB(40, 40, 40) : RGB(200, 200, 200); });
  BumpLight(b, scratch, 4, 4, 9, 9, 50, 0, 0, 8, 8, RGB(255, 0, 0), false);
  EXPECT_EQ(b.GetPixel(4, 4), RGB(255, 0, 0));
  // Green and blue get no light from a red lamp: half their value.
  EXPECT_EQ(b.GetPixel(0, 0) & 0xFFFF, 0x1414u);
  EXPECT_EQ(b.GetPixel(8, 8) & 0xFFFF, 0x6464u);
}

}  // namespace
