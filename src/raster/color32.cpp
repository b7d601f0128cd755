/*
 * Converts class-library colours to opaque engine words and fills the gamma table, first during
 * static initialisation.
 */
#include "raster/color32.h"

#include <cmath>

#include "raster/geometry.h"

namespace brm {

uint8_t GammaTable[256];

TColor32 Color32(TColor winColor) {
  uint32_t c = uint32_t(ColorToRGB(winColor));
  // Red and blue trade places: 0x0000FF becomes 0xFFFF0000.
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void SetGamma(float gamma) {
  for (int i = 0; i < 256; ++i) GammaTable[i] = uint8_t(Round(255.0 * std::pow(i / 255.0, double(gamma))));
}

namespace {
// The engine starts with gamma 0.7.
struct GammaInit {
  GammaInit() { SetGamma(0.7f); }
} g_gammaInit;
}  // namespace

}  // namespace brm
