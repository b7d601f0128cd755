// The MMX-rule blending set, written with SSE2 intrinsics.
//
// Mixing step for weight w, on all four bytes at once in 16-bit lanes (alpha mixed like colour):
//   ((Fc - Bc) * w + Bc * 256 + 128) shr 8   =   (Fc * w + Bc * (256 - w) + 128) shr 8
// The true value never exceeds 255 * 256 + 128, so the 16-bit lane arithmetic (which wraps) ends
// with the exact result. A weight of 0 gives Bc exactly, so pixels whose weight is 0 come out
// unchanged without a branch; the rows still skip whole groups of such pixels.
#include "raster/blend_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brm::blendset {

namespace {

inline uint32_t ClampWeight(uint32_t w) { return w > 255 ? 255 : w; }

#if defined(__SSE2__)

const bool kNative = true;

// Four bytes of a colour widened into the low four 16-bit lanes.
inline __m128i Widen(uint32_t c) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), _mm_setzero_si128()); }

// The mixing step on 16-bit lanes; w holds each lane's weight.
inline __m128i MixLanes(__m128i f, __m128i b, __m128i w) {
  __m128i t = _mm_mullo_epi16(_mm_sub_epi16(f, b), w);
  t = _mm_add_epi16(t, _mm_slli_epi16(b, 8));
  t = _mm_add_epi16(t, _mm_set1_epi16(128));
  return _mm_srli_epi16(t, 8);
}

// The mixing step for one pixel; w is 0..255.
inline uint32_t Mix(uint32_t f, uint32_t b, uint32_t w) {
  __m128i r = MixLanes(Widen(f), Widen(b), _mm_set1_epi16(short(w)));
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
}

// Each pixel's alpha (lane 3 of its four 16-bit lanes) copied into all four of its lanes.
inline __m128i SpreadAlpha(__m128i lanes) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

#else

const bool kNative = false;

// Portable form of the same arithmetic for processors without SSE2: red with blue and alpha with
// green, each lane holding at most 255 * 256 + 128.
inline uint32_t Mix(uint32_t f, uint32_t b, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = (((f & 0x00FF00FFu) * w + (b & 0x00FF00FFu) * iw + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((f >> 8) & 0x00FF00FFu) * w + ((b >> 8) & 0x00FF00FFu) * iw + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

#endif

inline void BlendPixel(TColor32 f, TColor32& b) {
  uint32_t fa = f >> 24;
  if (fa == 0) return;
  if (fa == 255) {
    b = f;
    return;
  }
  b = Mix(f, b, fa);
}

// The row rule under a master weight (alpha plus one times the master); m is 0..255.
inline void BlendPixelLineEx(TColor32 f, TColor32& b, uint32_t m) {
  uint32_t fa = f >> 24;
  if (fa == 0) return;
  uint32_t w = ((fa + 1) * m) >> 8;
  if (w == 0) return;
  b = Mix(f, b, w);
}

}  // namespace

const bool kMMXNative = kNative;

TColor32 MMXCombineReg(TColor32 x, TColor32 y, uint32_t w) { return Mix(x, y, ClampWeight(w)); }

void MMXCombineMem(TColor32 f, TColor32& b, uint32_t w) {
  w = ClampWeight(w);
  if (w == 0) return;
  if (w == 255) {
    b = f;
    return;
  }
  b = Mix(f, b, w);
}

void MMXBlendMem(TColor32 f, TColor32& b) { BlendPixel(f, b); }

void MMXBlendMemEx(TColor32 f, TColor32& b, uint32_t m) {
  uint32_t fa = f >> 24;
  if (fa == 0) return;
  uint32_t w = ((ClampWeight(m) + 1) * fa) >> 8;
  if (w == 0) return;
  b = Mix(f, b, w);
}

#if defined(__SSE2__)

// Four pixels per step: the weights are the source alphas; alpha 255 stores the source word.
void MMXBlendLine(const TColor32* src, TColor32* dst, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i a = _mm_and_si128(s, alphaMask);
    __m128i opaque = _mm_cmpeq_epi32(a, alphaMask);
    int opaqueBits = _mm_movemask_epi8(opaque);
    if (opaqueBits == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    __m128i mixed = _mm_packus_epi16(MixLanes(sLo, dLo, SpreadAlpha(sLo)), MixLanes(sHi, dHi, SpreadAlpha(sHi)));
    if (opaqueBits != 0) mixed = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mixed);
  }
  for (; i < count; ++i) BlendPixel(src[i], dst[i]);
}

// Four pixels per step: each weight is ((alpha + 1) * m) shr 8; no end of the weight is special.
void MMXBlendLineEx(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  m = ClampWeight(m);
  if (m == 0) return;  // every weight is 0
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i one = _mm_set1_epi16(1);
  const __m128i master = _mm_set1_epi16(short(m));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero)) == 0xFFFF) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    __m128i wLo = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(SpreadAlpha(sLo), one), master), 8);
    __m128i wHi = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(SpreadAlpha(sHi), one), master), 8);
    __m128i mixed = _mm_packus_epi16(MixLanes(sLo, dLo, wLo), MixLanes(sHi, dHi, wHi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mixed);
  }
  for (; i < count; ++i) BlendPixelLineEx(src[i], dst[i], m);
}

#else

void MMXBlendLine(const TColor32* src, TColor32* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) BlendPixel(src[i], dst[i]);
}

void MMXBlendLineEx(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  m = ClampWeight(m);
  for (int32_t i = 0; i < count; ++i) BlendPixelLineEx(src[i], dst[i], m);
}

#endif

}  // namespace brm::blendset
