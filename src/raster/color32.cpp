#include "raster/color32.h"

#include <cmath>

#include "raster/geometry.h"

namespace brm {

uint8_t GammaTable[256];

namespace {

float HueChannel(float m1, float m2, float h) {
  h = h - std::floor(h);
  float v;
  if (6 * h < 1) v = m1 + (m2 - m1) * h * 6;
  else if (2 * h < 1) v = m2;
  else if (3 * h < 2) v = m1 + (m2 - m1) * (2.0f / 3.0f - h) * 6;
  else v = m1;
  return v;
}

uint8_t ToByte(float v) { return uint8_t(Round(double(v) * 255)); }

}  // namespace

TColor32 Color32(TColor winColor) {
  uint32_t c = uint32_t(ColorToRGB(winColor));
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TColor32 HSLToColor32(float h, float s, float l) {
  if (s == 0) {
    uint8_t v = ToByte(l);
    return Color32FromRGBA(v, v, v, 255);
  }
  float m2 = (l <= 0.5f) ? l * (1 + s) : l + s - l * s;
  float m1 = 2 * l - m2;
  return Color32FromRGBA(ToByte(HueChannel(m1, m2, h + 1.0f / 3.0f)), ToByte(HueChannel(m1, m2, h)),
                         ToByte(HueChannel(m1, m2, h - 1.0f / 3.0f)), 255);
}

void Color32ToHSL(TColor32 c, float& h, float& s, float& l) {
  float r = RedComponent(c) / 255.0f, g = GreenComponent(c) / 255.0f, b = BlueComponent(c) / 255.0f;
  float mx = std::fmax(r, std::fmax(g, b));
  float mn = std::fmin(r, std::fmin(g, b));
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  float d = mx - mn;
  s = (l < 0.5f) ? d / (mx + mn) : d / (2 - mx - mn);
  if (mx == r) h = (g - b) / d;
  else if (mx == g) h = 2 + (b - r) / d;
  else h = 4 + (r - g) / d;
  h = h / 6;
  if (h < 0) h = h + 1;
}

void SetGamma(float gamma) {
  for (int i = 0; i < 256; ++i)
    GammaTable[i] = uint8_t(Round(255.0 * std::pow(i / 255.0, double(gamma))));
}

namespace {
// The engine starts with gamma 0.7.
struct GammaInit {
  GammaInit() { SetGamma(0.7f); }
} g_gammaInit;
}  // namespace

}  // namespace brm
