// The MMX-rule blending set, written with SSE2 intrinsics.
//
// Mixing step for weight w, on all four bytes at once in 16-bit lanes (alpha mixed like colour):
//   ((Fc - Bc) * w + Bc * 256 + 128) shr 8   =   (Fc * w + Bc * (256 - w) + 128) shr 8
// The true value never exceeds 255 * 256 + 128, so the 16-bit lane arithmetic (which wraps) ends
// with the exact result. A weight of 0 gives Bc exactly, so pixels whose weight is 0 come out
// unchanged without a branch; the rows still skip whole steps of such pixels.
// Where a row's source and destination overlap they must be the same row.
#include "raster/blend_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brm::blendset {

namespace {

inline uint32_t ClampWeightTo255(uint32_t w) { return w > 255 ? 255 : w; }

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

TColor32 MMXCombineReg(TColor32 x, TColor32 y, uint32_t w) { return Mix(x, y, ClampWeightTo255(w)); }

void MMXCombineMem(TColor32 f, TColor32& b, uint32_t w) {
  w = ClampWeightTo255(w);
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
  uint32_t w = ((ClampWeightTo255(m) + 1) * fa) >> 8;
  if (w == 0) return;
  b = Mix(f, b, w);
}

#if defined(__SSE2__)

// The rows work on four pixels at once without widening them: red and blue stay in the low byte
// of each 16-bit lane, alpha and green are shifted down into it, and each pixel's weight sits in
// both 16-bit lanes of its 32-bit word. The step is the difference form
// ((F - B) * w + B * 256 + 128) shr 8, whose lane arithmetic wraps to the exact value.
struct TRowMix {
  __m128i lowBytes = _mm_set1_epi16(0x00FF);
  __m128i highBytes = _mm_set1_epi16(short(0xFF00));
  __m128i bias = _mm_set1_epi16(128);

  // w: weight 0..256 in both lanes of each pixel.
  __m128i operator()(__m128i s, __m128i d, __m128i w) const {
    __m128i rb = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, lowBytes), _mm_and_si128(d, lowBytes)), w);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_slli_epi16(d, 8)), bias), 8);
    __m128i ag = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(s, 8), _mm_srli_epi16(d, 8)), w);
    ag = _mm_and_si128(_mm_add_epi16(_mm_add_epi16(ag, _mm_and_si128(d, highBytes)), bias), highBytes);
    return _mm_or_si128(rb, ag);
  }
};

// Each pixel's alpha in both 16-bit lanes of its word.
inline __m128i AlphaPairs(__m128i s) {
  __m128i a = _mm_srli_epi16(s, 8);  // lanes: g0 a0 g1 a1 ...
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
}

// The weights of BlendLine: the source alphas, except that alpha 255 must store the source word
// itself, which the mixing step gives for a weight of 256: (F * 256 + 128) shr 8 = F.
// opaque holds all ones in the words of pixels with alpha 255.
inline __m128i LineWeights(__m128i s, __m128i opaque) {
  __m128i w = _mm_sub_epi32(_mm_srli_epi32(s, 24), opaque);  // 255 becomes 256
  return _mm_or_si128(w, _mm_slli_epi32(w, 16));
}

// The weights of BlendLineEx: ((alpha + 1) * m) shr 8; no end of the weight is special.
inline __m128i LineExWeights(__m128i s, __m128i master) {
  return _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(AlphaPairs(s), _mm_set1_epi16(1)), master), 8);
}

inline __m128i Load(const TColor32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(TColor32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Eight pixels per step in two groups of four; a step whose pixels are all transparent is skipped
// and one whose pixels are all opaque is copied.
void MMXBlendLineSSE2(const TColor32* src, TColor32* dst, int32_t count) {
  const TRowMix mix;
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i s0 = Load(src + i), s1 = Load(src + i + 4);
    __m128i a0 = _mm_and_si128(s0, alphaMask), a1 = _mm_and_si128(s1, alphaMask);
    __m128i opaque0 = _mm_cmpeq_epi32(a0, alphaMask), opaque1 = _mm_cmpeq_epi32(a1, alphaMask);
    if (_mm_movemask_epi8(_mm_and_si128(opaque0, opaque1)) == 0xFFFF) {
      Store(dst + i, s0);
      Store(dst + i + 4, s1);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(a0, a1), zero)) == 0xFFFF) continue;
    Store(dst + i, mix(s0, Load(dst + i), LineWeights(s0, opaque0)));
    Store(dst + i + 4, mix(s1, Load(dst + i + 4), LineWeights(s1, opaque1)));
  }
  if (i + 4 <= count) {
    __m128i s = Load(src + i);
    __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask);
    Store(dst + i, mix(s, Load(dst + i), LineWeights(s, opaque)));
    i += 4;
  }
  for (; i < count; ++i) BlendPixel(src[i], dst[i]);
}

// Eight pixels per step in two groups of four; a step whose pixels are all transparent is skipped.
void MMXBlendLineExSSE2(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  m = ClampWeightTo255(m);
  if (m == 0) return;  // every weight is 0
  const TRowMix mix;
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i master = _mm_set1_epi16(short(m));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i s0 = Load(src + i), s1 = Load(src + i + 4);
    __m128i a = _mm_and_si128(_mm_or_si128(s0, s1), alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF) continue;
    Store(dst + i, mix(s0, Load(dst + i), LineExWeights(s0, master)));
    Store(dst + i + 4, mix(s1, Load(dst + i + 4), LineExWeights(s1, master)));
  }
  if (i + 4 <= count) {
    __m128i s = Load(src + i);
    Store(dst + i, mix(s, Load(dst + i), LineExWeights(s, master)));
    i += 4;
  }
  for (; i < count; ++i) BlendPixelLineEx(src[i], dst[i], m);
}

#else

void MMXBlendLineSSE2(const TColor32* src, TColor32* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) BlendPixel(src[i], dst[i]);
}

void MMXBlendLineExSSE2(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  m = ClampWeightTo255(m);
  for (int32_t i = 0; i < count; ++i) BlendPixelLineEx(src[i], dst[i], m);
}

#endif

}  // namespace brm::blendset
