/*
 * Converts pictures pixel by pixel between colour, grey and alpha, and inverts them. Grey also
 * serves as a store for alpha: AlphaToGrayscale writes it out, IntensityToAlpha reads it back, and
 * ChangeKeepingAlpha puts a caller's change between the two. The plain conversions do not call
 * Changed; the inversions and ChangeKeepingAlpha do.
 */
#include "raster/filters.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // When both are the same bitmap the work is done in place, which is possible because each result
  // depends on its own pixel only.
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
  int64_t i = 0;
#if defined(__SSE2__)
  // Into another bitmap the rows are written past the cache: the destination is not read first.
  if (d != s && (reinterpret_cast<uintptr_t>(d) & 15) == 0) {
    const __m128i ones = _mm_set1_epi32(-1);
    for (; i + 4 <= n; i += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + i),
                       _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), ones));
    // Streamed stores are weakly ordered, so the fence completes them before later writes. With n
    // = 10 the vector loop does 8 pixels and the loop below the last 2.
    _mm_sfence();
  }
#endif
  // Alpha is inverted too, unlike in InvertColors.
  for (; i < n; ++i) d[i] = ~s[i];
  dst.Changed();
}

void InvertColors(TBitmap32& picture) {
  const int64_t n = int64_t(picture.Width()) * picture.Height();
  TColor32* d = picture.Bits();
  for (int64_t i = 0; i < n; ++i) d[i] ^= 0x00FFFFFFu;
  picture.Changed();
}

// The alpha must be saved before change runs. A change that moves pixels needs the same move in
// geometric, or the alpha returns to the old places.
void ChangeKeepingAlpha(TBitmap32& picture, const std::function<void(TBitmap32&)>& change,
                        const std::function<void(TBitmap32&)>& geometric) {
  TBitmap32 grey;
  AlphaToGrayscale(grey, picture);
  change(picture);
  if (geometric) geometric(grey);
  // Intensity of (a, a, a) is (61 + 174 + 21) x a / 256 = a: the alpha comes back exactly.
  IntensityToAlpha(picture, grey);
  picture.Changed();
}

}  // namespace brm
