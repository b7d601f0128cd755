// The two row routines of the MMX-rule set again, eight pixels a step with AVX2, for processors
// that have it (chosen at start). Each channel becomes B + (((F - B) * w + 128) shr 8), which is
// ((F - B) * w + B * 256 + 128) shr 8 of the SSE2 rows since B * 256 is a multiple of 256. The
// correction is one rounding multiply: pmulhrsw makes (x * y + 2^14) shr 15, which for x = B - F
// and y = -128 w (w 0..256, y down to -32768) is exactly it. Red and blue are taken from the low
// byte of each 16-bit lane, alpha and green shifted down into it; both corrections are then added
// to the destination's lanes as they stand: a channel's result stays within 0..255, so adding
// the low byte's correction never carries into the high byte.
// Rows shorter than a step, and the end of every row, go to the SSE2 routines.
#include "raster/blend_sets.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRM_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace brm::blendset {

#if defined(BRM_BLEND_AVX2)

namespace {

#define BRM_AVX2 __attribute__((target("avx2")))

struct TRowMix8 {
  __m256i lowBytes;

  BRM_AVX2 TRowMix8() : lowBytes(_mm256_set1_epi16(0x00FF)) {}

  // negW: minus 128 times the weight 0..256 in both lanes of each pixel.
  BRM_AVX2 __m256i operator()(__m256i s, __m256i d, __m256i negW) const {
    const __m256i rb =
        _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_and_si256(d, lowBytes), _mm256_and_si256(s, lowBytes)), negW);
    const __m256i ag = _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_epi16(d, 8), _mm256_srli_epi16(s, 8)), negW);
    return _mm256_add_epi16(_mm256_add_epi16(d, rb), _mm256_slli_epi16(ag, 8));
  }
};

BRM_AVX2 inline __m256i Load8(const TColor32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
BRM_AVX2 inline void Store8(TColor32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

}  // namespace

const bool kHaveAVX2Rows = true;

// Also asked from start-up code, which may run before the compiler's own processor probe.
bool ProcessorHasAVX2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Eight pixels a step: all transparent skips, all opaque copies (one test tells both from a
// mixture); otherwise the weights are the alphas with 255 raised to 256 (which stores the source
// word): one byte shuffle spreads each alpha into both 16-bit lanes of its word, and taking it
// from the mask of the lanes holding 255 (-1) gives minus the weight, 128 times by a shift.
BRM_AVX2 void MMXBlendLineAVX2(const TColor32* src, TColor32* dst, int32_t count) {
  const TRowMix8 mix;
  const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                          -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = Load8(src + i);
    // Neither every alpha 0 nor every alpha 255.
    if (!_mm256_testnzc_si256(s, alphaMask)) {
      if (_mm256_testc_si256(s, alphaMask)) Store8(dst + i, s);
      continue;
    }
    const __m256i a = _mm256_shuffle_epi8(s, spread);
    const __m256i negW = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cmpeq_epi16(a, full), a), 7);
    Store8(dst + i, mix(s, Load8(dst + i), negW));
  }
  if (i < count) MMXBlendLineSSE2(src + i, dst + i, count - i);
}

// Eight pixels a step: each weight is ((alpha + 1) * m) shr 8; all transparent skips.
BRM_AVX2 void MMXBlendLineExAVX2(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  if (m > 255) m = 255;
  if (m == 0) return;  // every weight is 0
  const TRowMix8 mix;
  const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i master = _mm256_set1_epi16(short(m));
  const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                          -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = Load8(src + i);
    if (_mm256_testz_si256(s, alphaMask)) continue;
    // Each alpha in both 16-bit lanes of its word; (alpha + 1) * m fits a lane (at most 256 * 255).
    const __m256i w =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_add_epi16(_mm256_shuffle_epi8(s, spread), one), master), 8);
    Store8(dst + i, mix(s, Load8(dst + i), _mm256_slli_epi16(_mm256_sub_epi16(zero, w), 7)));
  }
  if (i < count) MMXBlendLineExSSE2(src + i, dst + i, count - i, m);
}

#else

const bool kHaveAVX2Rows = false;

bool ProcessorHasAVX2() { return false; }

void MMXBlendLineAVX2(const TColor32* src, TColor32* dst, int32_t count) { MMXBlendLineSSE2(src, dst, count); }

void MMXBlendLineExAVX2(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  MMXBlendLineExSSE2(src, dst, count, m);
}

#endif

}  // namespace brm::blendset
