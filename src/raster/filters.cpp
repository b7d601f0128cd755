#include "raster/filters.h"

#include <algorithm>

namespace brm {

void IntensityToAlpha(TBitmap32& dst, const TBitmap32& src) {
  const int32_t w = std::min(dst.Width(), src.Width()), h = std::min(dst.Height(), src.Height());
  for (int32_t y = 0; y < h; ++y) {
    TColor32* d = dst.ScanLine(y);
    const TColor32* s = src.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) d[x] = (d[x] & 0x00FFFFFFu) | (TColor32(Intensity(s[x])) << 24);
  }
}

void ColorToGrayscale(TBitmap32& dst, const TBitmap32& src, bool preserveAlpha) {
  if (&dst != &src) dst.SetSize(src.Width(), src.Height());
  const int32_t w = src.Width(), h = src.Height();
  for (int32_t y = 0; y < h; ++y) {
    TColor32* d = dst.ScanLine(y);
    const TColor32* s = src.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 c = s[x];
      d[x] = Gray32(uint8_t(Intensity(c)), preserveAlpha ? uint8_t(c >> 24) : 255);
    }
  }
}

void AlphaToGrayscale(TBitmap32& dst, const TBitmap32& src) {
  if (&dst != &src) dst.SetSize(src.Width(), src.Height());
  const int32_t w = src.Width(), h = src.Height();
  for (int32_t y = 0; y < h; ++y) {
    TColor32* d = dst.ScanLine(y);
    const TColor32* s = src.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) d[x] = Gray32(uint8_t(s[x] >> 24), 255);
  }
}

void InvertPicture(TBitmap32& dst, const TBitmap32& src) {
  if (&dst != &src) dst.SetSize(src.Width(), src.Height());
  const int64_t n = int64_t(src.Width()) * src.Height();
  const TColor32* s = src.Bits();
  TColor32* d = dst.Bits();
  for (int64_t i = 0; i < n; ++i) d[i] = ~s[i];
  dst.Changed();
}

void InvertColors(TBitmap32& picture) {
  const int64_t n = int64_t(picture.Width()) * picture.Height();
  TColor32* d = picture.Bits();
  for (int64_t i = 0; i < n; ++i) d[i] ^= 0x00FFFFFFu;
  picture.Changed();
}

void ChangeKeepingAlpha(TBitmap32& picture, const std::function<void(TBitmap32&)>& change) {
  TBitmap32 grey;
  AlphaToGrayscale(grey, picture);
  change(picture);
  change(grey);
  // Intensity of (a, a, a) is (61 + 174 + 21) x a / 256 = a: the alpha comes back exactly.
  IntensityToAlpha(picture, grey);
  picture.Changed();
}

}  // namespace brm
