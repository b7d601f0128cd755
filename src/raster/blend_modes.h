// The 23 layer blend modes used by layer merging, the effects' blend style and the paint blend
// style. Every mode takes a source colour f, updates the destination pixel b and is weighted by
// the master weight m:
//   w = (alpha of f * m) shr 8; w = 0 leaves b unchanged;
//   each of red, green and blue becomes d + floor((t - d) * w / 256), t being the mode's target
//   (Glow: (t * w + d * (255 - w)) shr 8);
//   the destination keeps its own alpha byte.
#pragma once

#include <array>
#include <cstdint>

#include "raster/color32.h"

namespace brm {

using TLayerBlendProc = void (*)(TColor32 f, TColor32& b, uint8_t m);

void BlendDodge(TColor32 f, TColor32& b, uint8_t m);
void BlendBurn(TColor32 f, TColor32& b, uint8_t m);
void BlendFreeze(TColor32 f, TColor32& b, uint8_t m);
void BlendHardLight(TColor32 f, TColor32& b, uint8_t m);
void BlendBrightLight(TColor32 f, TColor32& b, uint8_t m);
void BlendSoftLight(TColor32 f, TColor32& b, uint8_t m);
void BlendGlow(TColor32 f, TColor32& b, uint8_t m);
void BlendHeat(TColor32 f, TColor32& b, uint8_t m);
void BlendScreen(TColor32 f, TColor32& b, uint8_t m);
void BlendReflect(TColor32 f, TColor32& b, uint8_t m);
void BlendMultiply(TColor32 f, TColor32& b, uint8_t m);
void BlendSubtractive(TColor32 f, TColor32& b, uint8_t m);
void BlendAdditive(TColor32 f, TColor32& b, uint8_t m);
void BlendDifference(TColor32 f, TColor32& b, uint8_t m);
void BlendNegation(TColor32 f, TColor32& b, uint8_t m);
void BlendExclusion(TColor32 f, TColor32& b, uint8_t m);
void BlendOverlay(TColor32 f, TColor32& b, uint8_t m);
void BlendSaturation(TColor32 f, TColor32& b, uint8_t m);
void BlendHue(TColor32 f, TColor32& b, uint8_t m);
void BlendLightness(TColor32 f, TColor32& b, uint8_t m);
void BlendBlue(TColor32 f, TColor32& b, uint8_t m);
void BlendGreen(TColor32 f, TColor32& b, uint8_t m);
void BlendRed(TColor32 f, TColor32& b, uint8_t m);

// Bright Light's target for a channel pair is BrightLightTable[s * d] = round(sqrt(s * d)), the
// geometric mean of source and destination: a light source lifts dark tones strongly and light
// ones little. Indexes 0..65535 (products reach 65025).
extern const std::array<uint8_t, 65536> BrightLightTable;

// The first and last index of the modes in the Merge Layer dialog's "Merge Style:" list
// (0 "Normal" and 1 "Deletion " are done by the merge itself).
constexpr int kFirstLayerBlendIndex = 2;
constexpr int kLastLayerBlendIndex = 24;
// The routine of a merge-style index (2 = Dodge .. 24 = Red); nullptr outside that range.
TLayerBlendProc LayerBlendProc(int mergeIndex);

}  // namespace brm
