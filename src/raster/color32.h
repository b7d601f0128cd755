// Colour words of the raster engine: TColor32 (alpha, red, green, blue from the top byte down,
// stored blue-green-red-alpha in memory) and the class library's TColor (red in the low byte).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sys_colors.h"

namespace brm {

using TColor32 = uint32_t;
using PColor32 = TColor32*;
using TArrayOfColor32 = std::vector<TColor32>;

// The class library's colour: red in bits 0-7, green 8-15, blue 16-23. A value with the top byte
// set names a system colour index that is resolved before use (see ColorToRGB).
using TColor = int32_t;

constexpr TColor32 clBlack32 = 0xFF000000u;
constexpr TColor32 clWhite32 = 0xFFFFFFFFu;

// Class-library colours used by the engine's defaults.
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = TColor(0x8000000F);

TColor32 Color32(TColor winColor);
constexpr TColor32 Color32FromRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr TColor32 Gray32(uint8_t intensity, uint8_t alpha = 255) {
  return (TColor32(alpha) << 24) | (TColor32(intensity) << 16) | (TColor32(intensity) << 8) | intensity;
}
constexpr TColor WinColor(TColor32 c) { return TColor(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16)); }
constexpr int RedComponent(TColor32 c) { return int((c >> 16) & 0xFF); }
constexpr int GreenComponent(TColor32 c) { return int((c >> 8) & 0xFF); }
constexpr int BlueComponent(TColor32 c) { return int(c & 0xFF); }
constexpr int AlphaComponent(TColor32 c) { return int(c >> 24); }
constexpr int Intensity(TColor32 c) {
  return int((61u * ((c >> 16) & 0xFF) + 174u * ((c >> 8) & 0xFF) + 21u * (c & 0xFF)) >> 8);
}
constexpr TColor32 SetAlpha(TColor32 c, int32_t newAlpha) {
  if (newAlpha < 0) newAlpha = 0;
  if (newAlpha > 255) newAlpha = 255;
  return (c & 0x00FFFFFFu) | (TColor32(newAlpha) << 24);
}

// HSL of 0..1 in single precision, a scale of the one converter (defined in color_models.cpp).
TColor32 HSLToColor32(float h, float s, float l);
void Color32ToHSL(TColor32 c, float& h, float& s, float& l);

// 256-entry gamma table read by the anti-aliased pixel and line routines; filled with
// SetGamma(0.7) when the engine starts.
extern uint8_t GammaTable[256];
void SetGamma(float gamma);

}  // namespace brm
