#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "raster/blend_modes.h"

namespace brm {
namespace {

struct TMode {
  const char* name;
  TLayerBlendProc proc;
};

const std::vector<TMode>& AllModes() {
  static const std::vector<TMode> modes = {{"Dodge", BlendDodge},
                                           {"Burn", BlendBurn},
                                           {"Freeze", BlendFreeze},
                                           {"HardLight", BlendHardLight},
                                           {"BrightLight", BlendBrightLight},
                                           {"SoftLight", BlendSoftLight},
                                           {"Glow", BlendGlow},
                                           {"Heat", BlendHeat},
                                           {"Screen", BlendScreen},
                                           {"Reflect", BlendReflect},
                                           {"Multiply", BlendMultiply},
                                           {"Subtractive", BlendSubtractive},
                                           {"Additive", BlendAdditive},
                                           {"Difference", BlendDifference},
                                           {"Negation", BlendNegation},
                                           {"Exclusion", BlendExclusion},
                                           {"Overlay", BlendOverlay},
                                           {"Saturation", BlendSaturation},
                                           {"Hue", BlendHue},
                                           {"Lightness", BlendLightness},
                                           {"Blue", BlendBlue},
                                           {"Green", BlendGreen},
                                           {"Red", BlendRed}};
  return modes;
}

constexpr TColor32 Grey(uint32_t v, uint32_t alpha = 255) { return (alpha << 24) | (v << 16) | (v << 8) | v; }

// The weighting step toward a target t: d + floor((t - d) * w / 256).
int Toward(int t, int d, int w) { return d + int(std::floor((t - d) * w / 256.0)); }

TEST(LayerBlendModes, TargetsOfTheChannelRules) {
  // Grey source and destination, opaque source at full master weight, so w = 254.
  struct {
    TLayerBlendProc proc;
    const char* name;
    int s, d, t;
  } cases[] = {
      {BlendDodge, "Dodge", 255, 10, 255},
      {BlendDodge, "Dodge", 0, 254, 254},
      {BlendDodge, "Dodge", 0, 255, 255},
      {BlendDodge, "Dodge", 128, 64, 129},
      {BlendBurn, "Burn", 0, 200, 0},
      {BlendBurn, "Burn", 128, 200, 145},
      {BlendBurn, "Burn", 50, 100, 0},
      {BlendFreeze, "Freeze", 0, 200, 0},
      {BlendFreeze, "Freeze", 100, 200, 225},
      {BlendHardLight, "HardLight", 100, 200, 156},
      {BlendHardLight, "HardLight", 200, 100, 189},
      {BlendBrightLight, "BrightLight", 100, 25, 50},
      {BlendBrightLight, "BrightLight", 255, 64, 128},
      {BlendBrightLight, "BrightLight", 255, 0, 0},
      {BlendSoftLight, "SoftLight", 128, 128, 128},
      {BlendSoftLight, "SoftLight", 200, 50, 72},
      {BlendSoftLight, "SoftLight", 50, 200, 173},
      {BlendHeat, "Heat", 200, 0, 0},
      {BlendHeat, "Heat", 155, 100, 155},
      {BlendScreen, "Screen", 128, 128, 192},
      {BlendReflect, "Reflect", 255, 20, 255},
      {BlendReflect, "Reflect", 155, 100, 100},
      {BlendMultiply, "Multiply", 255, 255, 254},
      {BlendMultiply, "Multiply", 128, 128, 64},
      {BlendSubtractive, "Subtractive", 100, 100, 0},
      {BlendSubtractive, "Subtractive", 200, 100, 44},
      {BlendAdditive, "Additive", 200, 100, 255},
      {BlendAdditive, "Additive", 50, 60, 110},
      {BlendDifference, "Difference", 50, 200, 150},
      {BlendNegation, "Negation", 100, 100, 200},
      {BlendNegation, "Negation", 200, 200, 110},
      {BlendExclusion, "Exclusion", 128, 128, 128},
      {BlendExclusion, "Exclusion", 255, 0, 255},
      {BlendOverlay, "Overlay", 200, 100, 156},
      {BlendOverlay, "Overlay", 100, 200, 189},
      // The halves meet at 128: the destination decides Overlay, the source HardLight.
      {BlendOverlay, "Overlay", 100, 127, 99},
      {BlendOverlay, "Overlay", 100, 128, 102},
      {BlendHardLight, "HardLight", 127, 100, 99},
      {BlendHardLight, "HardLight", 128, 100, 102},
  };
  for (const auto& k : cases) {
    TColor32 b = Grey(uint32_t(k.d), 0x5A);
    k.proc(Grey(uint32_t(k.s)), b, 255);
    int want = Toward(k.t, k.d, 254);
    EXPECT_EQ(b, Grey(uint32_t(want), 0x5A)) << k.name << " s=" << k.s << " d=" << k.d;
  }
}

TEST(LayerBlendModes, WeightAndItsFloor) {
  // Opaque source at full master weight weighs 254, not 255: Multiply of white over white is 254.
  TColor32 b = 0xFFFFFFFFu;
  BlendMultiply(0xFFFFFFFFu, b, 255);
  EXPECT_EQ(b, 0xFFFEFEFEu);
  // Half the master weight: w = (255 * 128) shr 8 = 127; a fall of 200 drops floor(-200*127/256) = -100.
  b = Grey(200);
  BlendSubtractive(Grey(0), b, 128);
  EXPECT_EQ(b, Grey(100));
  // A rise of 1 at weight 254 is floored away; a fall of 1 is not.
  b = Grey(100);
  BlendAdditive(Grey(1), b, 255);
  EXPECT_EQ(b, Grey(100));
  b = Grey(100);
  BlendDifference(Grey(1), b, 255);  // t = 99
  EXPECT_EQ(b, Grey(99));
}

TEST(LayerBlendModes, GlowHasItsOwnWeighting) {
  TColor32 b = Grey(255);
  BlendGlow(Grey(10), b, 255);  // t = 255: (255 * 254 + 255 * 1) shr 8 = 254
  EXPECT_EQ(b, Grey(254));
  b = Grey(155);
  BlendGlow(Grey(100), b, 255);  // t = 100 * 100 div 100 = 100: (100 * 254 + 155) shr 8 = 99
  EXPECT_EQ(b, Grey(99));
  b = Grey(0);
  BlendGlow(Grey(0), b, 255);
  EXPECT_EQ(b, Grey(0));
}

TEST(LayerBlendModes, BrightLightTableHoldsRoundedSquareRoots) {
  for (uint32_t p : {0u, 1u, 2u, 3u, 6u, 7u, 2500u, 16320u, 65024u, 65025u, 65535u}) {
    uint32_t want = std::min<uint32_t>(255, uint32_t(std::nearbyint(std::sqrt(double(p)))));
    EXPECT_EQ(BrightLightTable[p], want) << p;
  }
  for (uint32_t s = 0; s < 256; ++s)
    for (uint32_t d = 0; d < 256; ++d)
      ASSERT_EQ(BrightLightTable[s * d], uint32_t(std::nearbyint(std::sqrt(double(s * d))))) << s << " " << d;
  // A white source lifts a dark destination instead of pulling it to black.
  TColor32 b = 0xFF203040u;
  BlendBrightLight(0xFFFFFFFFu, b, 255);
  EXPECT_GT((b >> 16) & 0xFF, 0x20u);
  EXPECT_GT((b >> 8) & 0xFF, 0x30u);
  EXPECT_GT(b & 0xFF, 0x40u);
}

TEST(LayerBlendModes, ColourModelModes) {
  struct {
    TLayerBlendProc proc;
    const char* name;
    TColor32 f, d, target;
  } cases[] = {
      // A grey source takes the saturation out: red keeps lightness 0.5, grey 128.
      {BlendSaturation, "Saturation", 0xFF777777u, 0xFFFF0000u, 0xFF808080u},
      // The source's hue on a saturated destination.
      {BlendHue, "Hue", 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu},
      // Hue means nothing on grey: the target is the destination.
      {BlendHue, "Hue on grey", 0xFF00FF00u, 0xFF646464u, 0xFF646464u},
      // The source's lightness: white.
      {BlendLightness, "Lightness", 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFFFFu},
  };
  for (const auto& k : cases) {
    TColor32 b = k.d;
    k.proc(k.f, b, 255);
    TColor32 want = k.d & 0xFF000000u;
    for (int shift : {16, 8, 0})
      want |= uint32_t(Toward(int((k.target >> shift) & 0xFF), int((k.d >> shift) & 0xFF), 254)) << shift;
    EXPECT_EQ(b, want) << k.name;
  }
}

TEST(LayerBlendModes, ChannelModesTouchOnlyTheirChannel) {
  struct {
    TLayerBlendProc proc;
    TColor32 keep;
  } cases[] = {{BlendRed, 0xFF00FFFFu}, {BlendGreen, 0xFFFF00FFu}, {BlendBlue, 0xFFFFFF00u}};
  std::mt19937 rng(7);
  for (const auto& k : cases) {
    for (int i = 0; i < 2000; ++i) {
      TColor32 f = TColor32(rng()), b = TColor32(rng()), before = b;
      k.proc(f, b, uint8_t(rng()));
      EXPECT_EQ(b & k.keep, before & k.keep);
    }
  }
  TColor32 b = 0x80102030u;
  BlendRed(0xFFF0E0D0u, b, 255);  // red 0x10 toward 0xF0 at 254: 0x10 + floor(224 * 254 / 256) = 0xEE
  EXPECT_EQ(b, 0x80EE2030u);
}

TEST(LayerBlendModes, NoWeightOrNoAlphaLeavesTheDestinationAndAlphaIsNeverTouched) {
  std::mt19937 rng(99);
  for (const auto& mode : AllModes()) {
    SCOPED_TRACE(mode.name);
    for (int i = 0; i < 3000; ++i) {
      TColor32 f = TColor32(rng()), b = TColor32(rng());
      TColor32 x = b;
      mode.proc(f & 0x00FFFFFFu, x, 255);  // transparent source
      EXPECT_EQ(x, b);
      x = b;
      mode.proc(f, x, 0);  // no master weight
      EXPECT_EQ(x, b);
      x = b;
      mode.proc(f, x, 1);  // (alpha * 1) shr 8 is 0 for every alpha
      EXPECT_EQ(x, b);
      x = b;
      mode.proc(f | 0xFF000000u, x, uint8_t(rng() | 1));
      EXPECT_EQ(x >> 24, b >> 24);
    }
  }
}

TEST(LayerBlendModes, GreyStaysGreyWithNoCarryBetweenChannels) {
  // Exhaustive over grey pairs at several weights: no mode leaves 0..255 or wraps a channel,
  // and a grey pair stays grey (all but the three single-channel modes at the end of the list).
  for (size_t i = 0; i + 3 < AllModes().size(); ++i) {
    const TMode& mode = AllModes()[i];
    SCOPED_TRACE(mode.name);
    for (uint32_t s = 0; s < 256; s += 5) {
      for (uint32_t d = 0; d < 256; ++d) {
        for (uint8_t m : {uint8_t(255), uint8_t(77)}) {
          TColor32 b = Grey(d, 3);
          mode.proc(Grey(s), b, m);
          uint32_t r = (b >> 16) & 0xFF;
          ASSERT_EQ(b, Grey(r, 3)) << "s=" << s << " d=" << d;
        }
      }
    }
  }
}

TEST(LayerBlendModes, MergeStyleIndexes) {
  EXPECT_EQ(LayerBlendProc(1), nullptr);
  EXPECT_EQ(LayerBlendProc(25), nullptr);
  EXPECT_EQ(LayerBlendProc(-3), nullptr);
  ASSERT_EQ(AllModes().size(), 23u);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(LayerBlendProc(i + 2), AllModes()[i].proc) << AllModes()[i].name;
}

}  // namespace
}  // namespace brm
