#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "raster/color32.h"
#include "raster/geometry.h"

namespace brm {
namespace {

TEST(Color32, ChannelsAndConversions) {
  EXPECT_EQ(SetAlpha(0x80123456u, -5), 0x00123456u);
  EXPECT_EQ(SetAlpha(0x00123456u, 300), 0xFF123456u);
  EXPECT_EQ(Intensity(0xFFFFFFFFu), 255);
  EXPECT_EQ(Intensity(0xFF00FF00u), 173);
  EXPECT_EQ(Color32(0x0000FF), 0xFFFF0000u);  // red in the low byte becomes red of TColor32
  EXPECT_EQ(WinColor(0x80FF8040u), 0x4080FF);
  EXPECT_EQ(Color32FromRGBA(1, 2, 3, 4), 0x04010203u);
  EXPECT_EQ(Gray32(7, 9), 0x09070707u);
}

TEST(Color32, HSL) {
  EXPECT_EQ(HSLToColor32(0.3f, 0, 0.5f), 0xFF808080u);  // 127.5 goes to the even 128
  float h, s, l;
  Color32ToHSL(0xFFFF0000u, h, s, l);
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(l, 0.5f);
  Color32ToHSL(0xFF0000FFu, h, s, l);
  EXPECT_NEAR(h, 2.0f / 3.0f, 1e-6);
  // Round trip of a few saturated colours.
  for (TColor32 c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF336699u}) {
    Color32ToHSL(c, h, s, l);
    EXPECT_EQ(HSLToColor32(h, s, l), c);
  }
}

TEST(Color32, GammaTableAtStart) {
  EXPECT_EQ(GammaTable[0], 0);
  EXPECT_EQ(GammaTable[255], 255);
  EXPECT_GT(GammaTable[128], 128);  // gamma 0.7 brightens the middle
  // 255 x (i / 255) ^ 0.7 to the nearest: 5.27, 96.89, 157.40, 215.12, 254.30
  const struct { int i, v; } entries[] = {{1, 5}, {64, 97}, {128, 157}, {200, 215}, {254, 254}};
  for (const auto& e : entries) EXPECT_EQ(GammaTable[e.i], e.v) << e.i;
  SetGamma(1.0f);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(GammaTable[i], i);
  SetGamma(0.7f);
  EXPECT_EQ(GammaTable[128], 157);
}

TEST(Color32, SystemColoursAreResolvedBeforeConversion) {
  // A value with the top byte set names a system colour index; the installed resolver answers it.
  static TColor asked = 0;
  SetSysColorResolver([](TColor c) -> TColor {
    asked = c;
    return 0x563412;  // red 0x12, green 0x34, blue 0x56
  });
  EXPECT_EQ(Color32(TColor(0xFF00000Fu)), 0xFF123456u);
  EXPECT_EQ(asked, TColor(0xFF00000Fu));
  EXPECT_EQ(Color32(TColor(0x8000000Fu)), 0xFF123456u);
  asked = 0;
  EXPECT_EQ(Color32(0x563412), 0xFF123456u);  // plain colours are not looked up
  EXPECT_EQ(asked, 0);
  // The drawing surface resolves through the same resolver.
  uint32_t pixel = 0xFFFFFFFFu;
  TCanvas dc(&pixel, 1, 1);
  dc.SetPixel(0, 0, TColor(0xFF00000Fu));
  EXPECT_EQ(pixel, 0x00123456u);
  SetSysColorResolver(nullptr);
  EXPECT_EQ(Color32(TColor(0xFF00000Fu)) >> 24, 0xFFu);
  EXPECT_NE(Color32(TColor(0xFF00000Fu)), 0xFF0F0000u);  // the index itself is no colour
  // With the default scheme too, both forms of a system colour agree, drawn or converted.
  for (uint32_t form : {0xFF000000u, 0x80000000u})
    for (uint32_t index : {5u, 15u, 16u}) {
      pixel = 0xFFFFFFFFu;
      dc.SetPixel(0, 0, TColor(form | index));
      EXPECT_EQ(pixel | 0xFF000000u, Color32(TColor(form | index))) << std::hex << (form | index);
    }
}

TEST(Color32, HueOfColoursBelowRedWrapsIntoRange) {
  // Red the largest with blue above green: (G - B) / D is negative and H is raised by 1.
  float h, s, l;
  Color32ToHSL(0xFFFF0080u, h, s, l);
  EXPECT_NEAR(h, 1.0f - (128.0f / 255.0f) / 6.0f, 1e-6);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_NEAR(l, 0.5f, 1e-6);
  // Lightness above one half takes the other saturation rule: D / (2 - Max - Min).
  Color32ToHSL(0xFFFFFF80u, h, s, l);
  EXPECT_NEAR(l, (1.0f + 128.0f / 255.0f) / 2, 1e-6);
  EXPECT_NEAR(s, (1.0f - 128.0f / 255.0f) / (2 - 1.0f - 128.0f / 255.0f), 1e-6);
  EXPECT_NEAR(h, 1.0f / 6.0f, 1e-6);
  // Alpha plays no part.
  float h2, s2, l2;
  Color32ToHSL(0x00FFFF80u, h2, s2, l2);
  EXPECT_EQ(h2, h);
  EXPECT_EQ(s2, s);
  EXPECT_EQ(l2, l);
}

TEST(Geometry, RectRoutines) {
  EXPECT_EQ(MakeRectRounded(FloatRect(0.2f, 0.2f, 0.4f, 0.4f), rrInward), MakeRect(1, 1, 1, 1));
  EXPECT_EQ(MakeRectRounded(FloatRect(0.2f, 0.2f, 0.4f, 0.4f), rrOutward), MakeRect(0, 0, 1, 1));
  EXPECT_EQ(MakeRectRounded(FloatRect(0.5f, 1.5f, 2.5f, 3.5f), rrNearest), MakeRect(0, 2, 2, 4));
  TRect untouched = MakeRect(9, 9, 9, 9);
  MakeRectRounded(untouched, FloatRect(0, 0, 1, 1), 7);
  EXPECT_EQ(untouched, MakeRect(9, 9, 9, 9));

  TRect d;
  EXPECT_TRUE(IntersectRect(d, MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10)));
  EXPECT_TRUE(IsRectEmpty(d));
  EXPECT_FALSE(IntersectRect(d, MakeRect(0, 0, 10, 10), MakeRect(11, 11, 20, 20)));
  EXPECT_EQ(d, MakeRect(0, 0, 0, 0));

  EXPECT_TRUE(PtInRect(MakeRect(0, 0, 10, 10), Point(9, 9)));
  EXPECT_FALSE(PtInRect(MakeRect(0, 0, 10, 10), Point(10, 5)));
  EXPECT_FALSE(PtInRect(MakeRect(0, 0, 10, 10), Point(5, 10)));
}

TEST(Geometry, FixedPoint) {
  EXPECT_EQ(FixedFromFloat(1.5f), 0x18000);
  EXPECT_EQ(FixedFromInt(-2), int32_t(0xFFFE0000u));
  EXPECT_EQ(FixedRound(0x18000), 1);  // (0x18000 + 0x7FFF) >> 16
  EXPECT_EQ(FixedRound(0x18001), 2);
  EXPECT_EQ(FixedRound(FixedFromInt(-3)), -3);
  // Halves: +0.5 goes down to 0 and -0.5 down to -1 (bias $7FFF, arithmetic shift).
  EXPECT_EQ(FixedRound(0x8000), 0);
  EXPECT_EQ(FixedRound(-0x8000), -1);
  EXPECT_EQ(FixedRound(-0x8001), -1);
  EXPECT_EQ(FixedRound(-0x7FFF), 0);
  // The nearest fixed value, ties to even.
  EXPECT_EQ(FixedFromFloat(0.5f / 65536), 0);
  EXPECT_EQ(FixedFromFloat(1.5f / 65536), 2);
  EXPECT_EQ(FixedFromFloat(-2.5f / 65536), -2);
  EXPECT_EQ(FixedPoint(3, -1), (TFixedPoint{0x30000, -0x10000}));
}

}  // namespace
}  // namespace brm
