// The layer blend modes: one shared weighting step, a target value per colour channel per mode.
#include "raster/blend_modes.h"

#include <algorithm>
#include <cstdlib>

namespace brm {

namespace {

// round(sqrt(p)) in integers: r = floor(sqrt(p)), plus one when p lies above (r + 1/2)^2.
constexpr std::array<uint8_t, 65536> MakeBrightLightTable() {
  std::array<uint8_t, 65536> table{};
  uint32_t r = 0;
  // r carries over from one p to the next and only climbs, so the whole table costs one pass plus
  // 255 increments.
  for (uint32_t p = 0; p < 65536; ++p) {
    while ((r + 1) * (r + 1) <= p) ++r;
    // In whole numbers, above (r + 1/2)^2 means p > r * r + r: 6 gives 2 and 7 gives 3.
    uint32_t v = r + (p > r * r + r ? 1 : 0);
    // From p = 65281 on the rounded root is 256, which would wrap to 0 in a byte.
    table[p] = uint8_t(v > 255 ? 255 : v);
  }
  return table;
}

inline int Red(TColor32 c) { return int((c >> 16) & 0xFF); }
inline int Green(TColor32 c) { return int((c >> 8) & 0xFF); }
inline int Blue(TColor32 c) { return int(c & 0xFF); }

// d + floor((t - d) * w / 256); the shift of a negative value rounds toward minus infinity.
inline uint32_t Weigh(int t, int d, int w) { return uint32_t(d + (((t - d) * w) >> 8)); }

// At most 254 (255 * 255 shr 8), so even an opaque source at full master weight stops just short
// of a distant target: 0 toward 255 ends at 253, and 255 toward 0 ends at 1.
inline int Weight(TColor32 f, uint8_t m) { return int(((f >> 24) * m) >> 8); }

// Nothing is masked here, so each channel must already be 0..255. Weigh ensures that as long as
// the target is in range, which is why the mode formulas clamp.
inline TColor32 Assemble(TColor32 b, uint32_t r, uint32_t g, uint32_t bl) {
  return (b & 0xFF000000u) | (r << 16) | (g << 8) | bl;
}

// The common steps for a mode whose target depends only on the channel pair (s, d).
template <class Target>
inline void BlendChannels(TColor32 f, TColor32& b, uint8_t m, Target target) {
  int w = Weight(f, m);
  if (w == 0) return;
  TColor32 d = b;
  b = Assemble(d, Weigh(target(Red(f), Red(d)), Red(d), w), Weigh(target(Green(f), Green(d)), Green(d), w),
               Weigh(target(Blue(f), Blue(d)), Blue(d), w));
}

// The common steps for a target colour computed once per pixel from both colours.
template <class TargetColor>
inline void BlendToColor(TColor32 f, TColor32& b, uint8_t m, TargetColor targetColor) {
  int w = Weight(f, m);
  if (w == 0) return;
  TColor32 d = b;
  TColor32 t = targetColor(f, d);
  b = Assemble(d, Weigh(Red(t), Red(d), w), Weigh(Green(t), Green(d), w), Weigh(Blue(t), Blue(d), w));
}

}  // namespace

// Computed at compile time, so it is ready before any start-up code runs; the header's extern
// declaration gives it external linkage.
constexpr std::array<uint8_t, 65536> BrightLightTable = MakeBrightLightTable();

void BlendDodge(TColor32 f, TColor32& b, uint8_t m) {
  // The test for 255 avoids a zero divisor. A black source gives d back, with 256 clamped for d =
  // 255; s = 128, d = 100 gives 25600 / 127 = 201.
  BlendChannels(f, b, m, [](int s, int d) { return s == 255 ? 255 : std::min(255, (d * 256) / (255 - s)); });
}

void BlendBurn(TColor32 f, TColor32& b, uint8_t m) {
  // The lower clamp matters even for a white source: s = 255, d = 0 gives 255 - 256 = -1.
  BlendChannels(f, b, m, [](int s, int d) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * 256) / s); });
}

void BlendFreeze(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return s == 0 ? 0 : 255 - std::min(255, ((255 - d) * (255 - d)) / s); });
}

void BlendHardLight(TColor32 f, TColor32& b, uint8_t m) {
  // The source picks the half: with d = 200, s = 64 darkens to 100 and s = 192 lightens to 228.
  // BlendOverlay is the same formula with the destination choosing.
  BlendChannels(f, b, m, [](int s, int d) { return s < 128 ? (d * s) >> 7 : 255 - (((255 - s) * (255 - d)) >> 7); });
}

void BlendBrightLight(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return int(BrightLightTable[size_t(s * d)]); });
}

void BlendSoftLight(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) {
    int mul = (d * s) >> 8;
    int scr = 255 - (((255 - d) * (255 - s)) >> 8);
    // The destination slides the target from multiply to screen: s = 200, d = 128 has mul 100 and
    // scr 228, giving 164.
    return mul + (((scr - mul) * d) >> 8);  // scr >= mul for every pair
  });
}

void BlendGlow(TColor32 f, TColor32& b, uint8_t m) {
  int w = Weight(f, m);
  // This return is needed for the result, not just for speed: at weight 0 the formula below would
  // turn 200 into 199.
  if (w == 0) return;
  TColor32 d = b;
  auto channel = [w](int s, int dc) -> uint32_t {
    // BlendReflect's target with source and destination exchanged; the test for 255 guards the
    // divisor.
    int t = dc == 255 ? 255 : std::min(255, (s * s) / (255 - dc));
    return uint32_t((t * w + dc * (255 - w)) >> 8);
  };
  b = Assemble(d, channel(Red(f), Red(d)), channel(Green(f), Green(d)), channel(Blue(f), Blue(d)));
}

void BlendHeat(TColor32 f, TColor32& b, uint8_t m) {
  // BlendFreeze with source and destination exchanged, so here a zero destination needs the guard.
  BlendChannels(f, b, m, [](int s, int d) { return d == 0 ? 0 : 255 - std::min(255, ((255 - s) * (255 - s)) / d); });
}

void BlendScreen(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return 255 - (((255 - d) * (255 - s)) >> 8); });
}

void BlendReflect(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return s == 255 ? 255 : std::min(255, (d * d) / (255 - s)); });
}

void BlendMultiply(TColor32 f, TColor32& b, uint8_t m) {
  // The shift divides by 256, so a white source still lowers a nonzero channel by one: 100 becomes
  // 99.
  BlendChannels(f, b, m, [](int s, int d) { return (d * s) >> 8; });
}

void BlendSubtractive(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return s + d >= 256 ? s + d - 256 : 0; });
}

void BlendAdditive(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return std::min(255, s + d); });
}

void BlendDifference(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return std::abs(d - s); });
}

void BlendNegation(TColor32 f, TColor32& b, uint8_t m) {
  // Rises with the sum up to 255, then falls: a sum of 200 gives 200, and 300 gives 210.
  BlendChannels(f, b, m, [](int s, int d) { return 255 - std::abs(255 - d - s); });
}

void BlendExclusion(TColor32 f, TColor32& b, uint8_t m) {
  // Needs no clamp: the result stays within 0..255 for every byte pair, with 255 and 255 giving 2.
  BlendChannels(f, b, m, [](int s, int d) { return s + d - ((d * s) >> 7); });
}

void BlendOverlay(TColor32 f, TColor32& b, uint8_t m) {
  BlendChannels(f, b, m, [](int s, int d) { return d < 128 ? (d * s) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7); });
}

namespace {
// Mixes toward a colour made of the source's hue, saturation or lightness where asked and the
// destination's otherwise.
template <bool SourceHue, bool SourceSaturation, bool SourceLightness>
void BlendHSLParts(TColor32 f, TColor32& b, uint8_t m) {
  BlendToColor(f, b, m, [](TColor32 fc, TColor32 dc) {
    float fh, fs, fl, dh, ds, dl;
    Color32ToHSL(fc, fh, fs, fl);
    Color32ToHSL(dc, dh, ds, dl);
    // Whatever alpha this colour carries is dropped, since BlendToColor reads only its red, green
    // and blue.
    return HSLToColor32(SourceHue ? fh : dh, SourceSaturation ? fs : ds, SourceLightness ? fl : dl);
  });
}
}  // namespace

void BlendSaturation(TColor32 f, TColor32& b, uint8_t m) { BlendHSLParts<false, true, false>(f, b, m); }
void BlendHue(TColor32 f, TColor32& b, uint8_t m) { BlendHSLParts<true, false, false>(f, b, m); }
void BlendLightness(TColor32 f, TColor32& b, uint8_t m) { BlendHSLParts<false, false, true>(f, b, m); }

void BlendBlue(TColor32 f, TColor32& b, uint8_t m) {
  // Red and green equal the destination's in the target, so their difference is 0 and weighting
  // leaves them exact.
  BlendToColor(f, b, m, [](TColor32 fc, TColor32 dc) { return (dc & 0xFFFFFF00u) | (fc & 0xFFu); });
}

void BlendGreen(TColor32 f, TColor32& b, uint8_t m) {
  BlendToColor(f, b, m, [](TColor32 fc, TColor32 dc) { return (dc & 0xFFFF00FFu) | (fc & 0xFF00u); });
}

void BlendRed(TColor32 f, TColor32& b, uint8_t m) {
  BlendToColor(f, b, m, [](TColor32 fc, TColor32 dc) { return (dc & 0xFF00FFFFu) | (fc & 0xFF0000u); });
}

TLayerBlendProc LayerBlendProc(int mergeIndex) {
  static constexpr TLayerBlendProc kProcs[] = {
      BlendDodge,    BlendBurn,       BlendFreeze,   BlendHardLight, BlendBrightLight, BlendSoftLight,
      BlendGlow,     BlendHeat,       BlendScreen,   BlendReflect,   BlendMultiply,    BlendSubtractive,
      BlendAdditive, BlendDifference, BlendNegation, BlendExclusion, BlendOverlay,     BlendSaturation,
      BlendHue,      BlendLightness,  BlendBlue,     BlendGreen,     BlendRed};
  // Checks the number of entries, not their order, which must follow the merge-style list: index
  // 12 reads slot 10, BlendMultiply.
  static_assert(std::size(kProcs) == kLastLayerBlendIndex - kFirstLayerBlendIndex + 1);
  if (mergeIndex < kFirstLayerBlendIndex || mergeIndex > kLastLayerBlendIndex) return nullptr;
  return kProcs[mergeIndex - kFirstLayerBlendIndex];
}

}  // namespace brm
