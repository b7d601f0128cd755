// The 5 x 5 box blur of all four channels. Each output byte is the sum of the 25 bytes around
// it (edge rows and columns repeated) divided by 25, so the result of a row depends only on the
// rows it reads: the rows are cut into bands that the worker pool blurs side by side, and every
// worker count gives the same bytes. Within a band the vertical sums slide from row to row.
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRM_BLUR_AVX2 1
#define BRM_AVX2 __attribute__((target("avx2")))
#endif

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster/blend_sets.h"
#include "raster/effects.h"
#include "raster/effects_util.h"

namespace brm {

using namespace fx;

bool BlurPumpsMessages = false;
std::function<void()> BlurYieldHook;

namespace {

// Lets the application handle its pending events: the installed hook, else the event loop of
// the application object when there is one (never re-entered).
void YieldToApplication() {
  if (BlurYieldHook) {
    BlurYieldHook();
    return;
  }
  static bool inside = false;
  if (inside || !QCoreApplication::instance()) return;
  inside = true;
  QCoreApplication::processEvents();
  inside = false;
}

// ---- the rows of one pass
//
// A pass keeps the vertical sums of the five rows around its current row, one 16-bit lane a
// channel (at most 5 x 255), four lanes a pixel. The first row sums its five rows; each next
// row adds the row that enters the window and takes away the one that leaves it. The output row
// sums five neighbouring vertical sums and divides by 25; the two pixels on each side of the
// row repeat the edge pixels. Both are exact integer sums, so every routine gives the same
// bytes.
//
// In the plain layout (the SSE2 steps, and the ends of the AVX2 and 512-bit rows) pixel p's lanes
// start kLead pixels into the sums' memory, which is 64-byte aligned. The AVX2 and 512-bit rows
// keep the rest of the sums in a layout of their own, described with them, made so that the
// bytes are widened in one step and the result comes out in pixel order.

constexpr int32_t kLead = 8;

// The sums of one row, with room for the lead, the edge pixels and the widest loads past them.
class TVerticalSums {
 public:
  explicit TVerticalSums(int32_t w) {
    // The plain layout, and after it the wider routines' own: the AVX2 rows' blocks take at most
    // (w / 2 + 24) * 16 bytes from the start, the 512-bit rows' chunks 8 w bytes after the plain.
    const size_t bytes = (size_t(w) + kLead + 32) * 4 * sizeof(uint16_t) * 2 + 1024;
    lanes_.reset(static_cast<uint16_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64)));
    if (!lanes_) throw std::bad_alloc();
    std::fill_n(lanes_.get(), bytes / sizeof(uint16_t), uint16_t(0));
  }
  uint16_t* Base() const { return lanes_.get(); }

 private:
  struct TFree {
    void operator()(uint16_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint16_t[], TFree> lanes_;
};

// The lanes of pixel p.
inline uint16_t* PixelLanes(uint16_t* base, int32_t p) { return base + size_t(p + kLead) * 4; }

// Pixels -2, -1 repeat pixel 0 and pixels w, w + 1 repeat pixel w - 1, so that the horizontal
// step needs no clamping.
void RepeatEdges(uint16_t* base, int32_t w) {
  for (int c = 0; c < 4; ++c) {
    PixelLanes(base, -2)[c] = PixelLanes(base, -1)[c] = PixelLanes(base, 0)[c];
    PixelLanes(base, w)[c] = PixelLanes(base, w + 1)[c] = PixelLanes(base, w - 1)[c];
  }
}

inline const uint8_t* Bytes(const TColor32* row) { return reinterpret_cast<const uint8_t*>(row); }

// Plain forms of the three steps, for the ends of rows.
void StartTail(const TColor32* const rows[5], int32_t from, int32_t w, uint16_t* base) {
  uint16_t* vs = PixelLanes(base, 0);
  for (int32_t i = from * 4; i < w * 4; ++i) {
    uint16_t s = 0;
    for (int k = 0; k < 5; ++k) s = uint16_t(s + Bytes(rows[k])[i]);
    vs[i] = s;
  }
}
void SlideTail(const TColor32* enter, const TColor32* leave, int32_t from, int32_t w, uint16_t* base) {
  uint16_t* vs = PixelLanes(base, 0);
  for (int32_t i = from * 4; i < w * 4; ++i) vs[i] = uint16_t(vs[i] + Bytes(enter)[i] - Bytes(leave)[i]);
}
void HorizontalTail(uint16_t* base, int32_t x, int32_t w, TColor32* out) {
  for (; x < w; ++x) {
    uint32_t px = 0;
    for (int c = 0; c < 4; ++c) {
      uint32_t s = 0;
      for (int k = -2; k <= 2; ++k) s += PixelLanes(base, x + k)[c];
      px |= (s / 25) << (8 * c);
    }
    out[x] = px;
  }
}

// sum div 25 for sums 0..6375 as (sum * 5243) shr 17, exact over that range.
inline __m128i Div25(__m128i sum16) { return _mm_srli_epi16(_mm_mulhi_epu16(sum16, _mm_set1_epi16(5243)), 1); }
inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

void StartSSE2(const TColor32* const rows[5], int32_t w, uint16_t* base) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 4 <= w; x += 4) {
    __m128i lo = zero, hi = zero;
    for (int k = 0; k < 5; ++k) {
      const __m128i v = Load(rows[k] + x);
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    Store(PixelLanes(base, x), lo);
    Store(PixelLanes(base, x + 2), hi);
  }
  StartTail(rows, x, w, base);
}

// From pixel `from` on (its sums and those of the pixels after it).
void SlideSSE2From(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, int32_t from) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = from;
  for (; x + 4 <= w; x += 4) {
    const __m128i in = Load(enter + x), out = Load(leave + x);
    uint16_t* p = PixelLanes(base, x);
    Store(p, _mm_sub_epi16(_mm_add_epi16(Load(p), _mm_unpacklo_epi8(in, zero)), _mm_unpacklo_epi8(out, zero)));
    Store(p + 8, _mm_sub_epi16(_mm_add_epi16(Load(p + 8), _mm_unpackhi_epi8(in, zero)), _mm_unpackhi_epi8(out, zero)));
  }
  SlideTail(enter, leave, x, w, base);
}

// The pixels from `from` on, from the sums of the pixels from from - 2 on.
void HorizontalSSE2From(uint16_t* base, int32_t w, TColor32* out, int32_t from) {
  RepeatEdges(base, w);
  int32_t x = from;
  for (; x + 4 <= w; x += 4) {
    const uint16_t* p = PixelLanes(base, x - 2);
    __m128i a = Load(p), b = Load(p + 8);
    for (int k = 1; k < 5; ++k) {
      a = _mm_add_epi16(a, Load(p + 4 * k));
      b = _mm_add_epi16(b, Load(p + 8 + 4 * k));
    }
    Store(out + x, _mm_packus_epi16(Div25(a), Div25(b)));
  }
  HorizontalTail(base, x, w, out);
}

void SlideSSE2(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base) {
  SlideSSE2From(enter, leave, w, base, 0);
}
void HorizontalSSE2(uint16_t* base, int32_t w, TColor32* out) { HorizontalSSE2From(base, w, out, 0); }

// Slide and Horizontal in one sweep over chunks of four pixels (two registers of sums, the
// pixels' own layout): the sums just slid stay in registers for the row, the pixels a position
// along come from a register pair by one shuffle, and the row is written a whole line (four
// chunks) at a time, past the caches with `stream`. The row's last chunk and the pixels after the
// last whole chunk go through the steps above.
void SlideRowSSE2(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, TColor32* out,
                  const TColor32* nextEnter, bool stream) {
  if (w < 16) {
    SlideSSE2(enter, leave, w, base);
    HorizontalSSE2(base, w, out);
    return;
  }
  const int32_t count = w / 4;
  const __m128i zero = _mm_setzero_si128();
  stream = stream && (reinterpret_cast<uintptr_t>(out) & 63) == 0;
  auto chunk = [&](int32_t c, __m128i& u0, __m128i& u1) {
    __m128i* p = reinterpret_cast<__m128i*>(PixelLanes(base, 4 * c));
    const __m128i in = Load(enter + 4 * c), gone = Load(leave + 4 * c);
    u0 = _mm_sub_epi16(_mm_add_epi16(_mm_load_si128(p), _mm_unpacklo_epi8(in, zero)), _mm_unpacklo_epi8(gone, zero));
    u1 =
        _mm_sub_epi16(_mm_add_epi16(_mm_load_si128(p + 1), _mm_unpackhi_epi8(in, zero)), _mm_unpackhi_epi8(gone, zero));
    _mm_store_si128(p, u0);
    _mm_store_si128(p + 1, u1);
  };
  // The upper pixel of lo and the lower of hi.
  auto between = [](__m128i lo, __m128i hi) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(lo), _mm_castsi128_pd(hi), 1));
  };
  __m128i u0, u1;
  chunk(0, u0, u1);
  // The pair sums of pixels -2 and -1, which repeat pixel 0.
  __m128i pairsBefore = _mm_unpacklo_epi64(_mm_add_epi16(u0, u0), _mm_add_epi16(u0, u0));
  // Slides chunk c + 1 and gives the pixels of chunk c.
  auto step = [&](int32_t c) {
    __m128i n0, n1;
    chunk(c + 1, n0, n1);
    const __m128i pairs0 = _mm_add_epi16(u0, between(u0, u1));
    const __m128i pairs1 = _mm_add_epi16(u1, between(u1, n0));
    const __m128i s0 = _mm_add_epi16(_mm_add_epi16(pairsBefore, pairs0), u1);
    const __m128i s1 = _mm_add_epi16(_mm_add_epi16(pairs0, pairs1), n0);
    pairsBefore = pairs1;
    u0 = n0;
    u1 = n1;
    return _mm_packus_epi16(Div25(s0), Div25(s1));
  };
  __m128i* const dst = reinterpret_cast<__m128i*>(out);
  int32_t c = 0;
  for (; c + 4 < count; c += 4) {
    _mm_prefetch(reinterpret_cast<const char*>(nextEnter + 4 * c), _MM_HINT_T0);
    const __m128i q0 = step(c), q1 = step(c + 1), q2 = step(c + 2), q3 = step(c + 3);
    if (stream) {
      _mm_stream_si128(dst + c, q0);
      _mm_stream_si128(dst + c + 1, q1);
      _mm_stream_si128(dst + c + 2, q2);
      _mm_stream_si128(dst + c + 3, q3);
    } else {
      Store(dst + c, q0);
      Store(dst + c + 1, q1);
      Store(dst + c + 2, q2);
      Store(dst + c + 3, q3);
    }
  }
  for (; c + 1 < count; ++c) Store(dst + c, step(c));
  SlideSSE2From(enter, leave, w, base, 4 * count);
  HorizontalSSE2From(base, w, out, 4 * (count - 1));
}

#if defined(BRM_BLUR_AVX2)

// The wide rows work in chunks of pixels that follow each other in memory: eight a chunk for
// AVX2, sixteen for AVX-512. A chunk's sums are kept as two registers in the order the byte
// interleaving gives them, two pixels in each 128-bit lane: pixels 0, 1, 4, 5 (, 8, 9, 12, 13)
// and 2, 3, 6, 7 (, 10, 11, 14, 15). So the entering and leaving rows are widened and subtracted
// in one multiply-add of interleaved bytes (+1, -1), and the packed result comes out in pixel
// order. The neighbours of a lane's pair come from the other register or, one lane along, from a
// whole-lane shift. The chunks make the row up to its last full chunk but one; the rest of the
// row keeps its sums in the plain layout and goes through the SSE2 steps. Each row is read from
// start to end and written a whole 64-byte line at a time, as a copy does.
struct TChunks {
  int32_t Count;  // chunks, all but the last made by them
  int32_t Tail;   // first pixel of the plain steps
};
template <int32_t kPixels>
inline TChunks ChunksOf(int32_t w) {
  return {w / kPixels, (w / kPixels - 1) * kPixels};
}
// The chunks' sums sit after the plain layout's (which the tail uses), 64-byte aligned.
inline char* ChunkArea(uint16_t* base, int32_t w) {
  const size_t plain = (size_t(w) + kLead + 32) * 4 * sizeof(uint16_t);
  return reinterpret_cast<char*>(base) + (plain + 63) / 64 * 64;
}

inline __m256i* Chunk8(uint16_t* base, int32_t w, int32_t c) {
  return reinterpret_cast<__m256i*>(ChunkArea(base, w)) + size_t(c) * 2;
}
// The upper lane of lo and the lower lane of hi: each lane's neighbour one lane along.
BRM_AVX2 inline __m256i NextLane(__m256i hi, __m256i lo) { return _mm256_permute2x128_si256(lo, hi, 0x21); }
// Sums 0..6375 divided by 25, as (sum * 5243) shr 17, and packed to bytes.
BRM_AVX2 inline __m256i Div25Pack(__m256i s0, __m256i s1) {
  const __m256i magic = _mm256_set1_epi16(5243);
  return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(s0, magic), 1),
                             _mm256_srli_epi16(_mm256_mulhi_epu16(s1, magic), 1));
}

constexpr int32_t kMinChunkWidth8 = 16;

BRM_AVX2 void StartAVX2(const TColor32* const rows[5], int32_t w, uint16_t* base) {
  if (w < kMinChunkWidth8) return StartSSE2(rows, w, base);
  const TChunks g = ChunksOf<8>(w);
  const __m256i zero = _mm256_setzero_si256();
  for (int32_t c = 0; c < g.Count; ++c) {
    __m256i lo = zero, hi = zero;
    for (int i = 0; i < 5; ++i) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[i] + 8 * c));
      lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(v, zero));
      hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(v, zero));
    }
    _mm256_store_si256(Chunk8(base, w, c), lo);
    _mm256_store_si256(Chunk8(base, w, c) + 1, hi);
  }
  StartTail(rows, g.Tail - 2, w, base);
}

// One sweep over the chunks: with kSlide each chunk's sums first take the entering row and give
// up the leaving one, and the row up to its last chunk is written from them (with `stream` past
// the caches); the row that enters the window next is asked for from memory meanwhile, a line
// every two chunks.
template <bool kSlide>
BRM_AVX2 void SweepAVX2(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, TColor32* out,
                        const TColor32* nextEnter, bool stream) {
  const TChunks g = ChunksOf<8>(w);
  const __m256i signs = _mm256_set1_epi16(int16_t(0xFF01));  // bytes +1, -1
  stream = stream && (reinterpret_cast<uintptr_t>(out) & 63) == 0;
  auto chunk = [&](int32_t c, __m256i & u0, __m256i & u1) __attribute__((target("avx2"), always_inline)) {
    __m256i* p = Chunk8(base, w, c);
    u0 = _mm256_load_si256(p);
    u1 = _mm256_load_si256(p + 1);
    if constexpr (kSlide) {
      const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(enter + 8 * c));
      const __m256i gone = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(leave + 8 * c));
      u0 = _mm256_add_epi16(u0, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(in, gone), signs));
      u1 = _mm256_add_epi16(u1, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(in, gone), signs));
      _mm256_store_si256(p, u0);
      _mm256_store_si256(p + 1, u1);
    }
  };
  __m256i u0, u1;
  chunk(0, u0, u1);
  // The pair sums of pixels -2 and -1 (upper lane), which repeat pixel 0.
  __m256i pairsBefore = _mm256_permute4x64_epi64(_mm256_add_epi16(u0, u0), 0);
  // Slides chunk c + 1 and gives the pixels of chunk c.
  auto step = [&](int32_t c) __attribute__((target("avx2"), always_inline)) {
    __m256i n0, n1;
    chunk(c + 1, n0, n1);
    // Each lane's next pair after u1's: u0's pair one lane along.
    const __m256i after = NextLane(n0, u0);
    const __m256i pairs0 = _mm256_add_epi16(u0, _mm256_alignr_epi8(u1, u0, 8));
    const __m256i pairs1 = _mm256_add_epi16(u1, _mm256_alignr_epi8(after, u1, 8));
    // Each lane's pair sums before u0's: u1's one lane back.
    const __m256i s0 = _mm256_add_epi16(_mm256_add_epi16(NextLane(pairs1, pairsBefore), pairs0), u1);
    const __m256i s1 = _mm256_add_epi16(_mm256_add_epi16(pairs0, pairs1), after);
    pairsBefore = pairs1;
    u0 = n0;
    u1 = n1;
    return Div25Pack(s0, s1);
  };
  __m256i* const dst = reinterpret_cast<__m256i*>(out);
  int32_t c = 0;
  // Two chunks a step: one line of the output, its two halves written one after the other (with
  // a chunk's work between the halves of a line written past the caches, a pass takes about a
  // third longer).
  for (; c + 2 < g.Count; c += 2) {
    if constexpr (kSlide) _mm_prefetch(reinterpret_cast<const char*>(nextEnter + 8 * c), _MM_HINT_T0);
    const __m256i q0 = step(c), q1 = step(c + 1);
    if (stream) {
      _mm256_stream_si256(dst + c, q0);
      _mm256_stream_si256(dst + c + 1, q1);
    } else {
      _mm256_storeu_si256(dst + c, q0);
      _mm256_storeu_si256(dst + c + 1, q1);
    }
  }
  if (c + 1 < g.Count) _mm256_storeu_si256(dst + c, step(c));
}

// The wide sweeps return before the plain steps finish the row: the SSE2 steps are built
// without the VEX encoding, and called from within a wide routine they would run with the upper
// halves of the registers dirty (the compiler does not always clear them before such a call),
// each instruction then waiting on the whole register, and every such instruction of the
// program after them too (the SSE2 rows ran three times slower after a wide pass). A wide
// routine clears them when it returns.
void HorizontalAVX2(uint16_t* base, int32_t w, TColor32* out) {
  if (w < kMinChunkWidth8) return HorizontalSSE2(base, w, out);
  SweepAVX2<false>(nullptr, nullptr, w, base, out, nullptr, false);
  HorizontalSSE2From(base, w, out, ChunksOf<8>(w).Tail);
}

void SlideRowAVX2(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, TColor32* out,
                  const TColor32* nextEnter, bool stream) {
  if (w < kMinChunkWidth8) {
    SlideSSE2(enter, leave, w, base);
    HorizontalSSE2(base, w, out);
    return;
  }
  SweepAVX2<true>(enter, leave, w, base, out, nextEnter, stream);
  const int32_t tail = ChunksOf<8>(w).Tail;
  SlideSSE2From(enter, leave, w, base, tail - 2);
  HorizontalSSE2From(base, w, out, tail);
}

#define BRM_AVX512 __attribute__((target("avx512f,avx512bw")))

// The 512-bit rows: the chunks above, of sixteen pixels.
inline __m512i* ChunkLanes(uint16_t* base, int32_t w, int32_t c) {
  return reinterpret_cast<__m512i*>(ChunkArea(base, w)) + size_t(c) * 2;
}
// Lanes n .. n + 3 of the eight in lo, hi (the zero-masked form: the plain one's undefined
// filler trips the compiler's uninitialised-use check).
template <int N>
BRM_AVX512 inline __m512i ShiftLanes(__m512i hi, __m512i lo) {
  return _mm512_maskz_alignr_epi64(0xFF, hi, lo, N * 2);
}

BRM_AVX512 void StartAVX512(const TColor32* const rows[5], int32_t w, uint16_t* base) {
  if (w < 32) return StartSSE2(rows, w, base);
  const TChunks g = ChunksOf<16>(w);
  const __m512i zero = _mm512_setzero_si512();
  for (int32_t c = 0; c < g.Count; ++c) {
    __m512i lo = zero, hi = zero;
    for (int i = 0; i < 5; ++i) {
      const __m512i v = _mm512_loadu_si512(rows[i] + 16 * c);
      lo = _mm512_add_epi16(lo, _mm512_unpacklo_epi8(v, zero));
      hi = _mm512_add_epi16(hi, _mm512_unpackhi_epi8(v, zero));
    }
    _mm512_store_si512(ChunkLanes(base, w, c), lo);
    _mm512_store_si512(ChunkLanes(base, w, c) + 1, hi);
  }
  StartTail(rows, g.Tail - 2, w, base);
}

// One sweep over the chunks: with kSlide each chunk's sums first take the entering row and give
// up the leaving one, and the row up to its last chunk is written from them (with `stream` past
// the caches, a whole line at a time); the row that enters the window next is asked for from
// memory meanwhile.
template <bool kSlide>
BRM_AVX512 void SweepAVX512(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, TColor32* out,
                            const TColor32* nextEnter, bool stream) {
  const TChunks g = ChunksOf<16>(w);
  const __m512i signs = _mm512_set1_epi16(int16_t(0xFF01));  // bytes +1, -1
  const __m512i magic = _mm512_set1_epi16(5243);
  stream = stream && (reinterpret_cast<uintptr_t>(out) & 63) == 0;
  auto chunk = [&](int32_t c, __m512i & u0, __m512i & u1) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    __m512i* p = ChunkLanes(base, w, c);
    u0 = _mm512_load_si512(p);
    u1 = _mm512_load_si512(p + 1);
    if constexpr (kSlide) {
      const __m512i in = _mm512_loadu_si512(enter + 16 * c), gone = _mm512_loadu_si512(leave + 16 * c);
      u0 = _mm512_add_epi16(u0, _mm512_maddubs_epi16(_mm512_unpacklo_epi8(in, gone), signs));
      u1 = _mm512_add_epi16(u1, _mm512_maddubs_epi16(_mm512_unpackhi_epi8(in, gone), signs));
      _mm512_store_si512(p, u0);
      _mm512_store_si512(p + 1, u1);
    }
  };
  __m512i u0, u1;
  chunk(0, u0, u1);
  // The pair sums of pixels -2 and -1 (lane 3), which repeat pixel 0.
  __m512i pairsBefore = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_setzero_si512(), _mm512_add_epi16(u0, u0));
  for (int32_t c = 0; c + 1 < g.Count; ++c) {
    if constexpr (kSlide) _mm_prefetch(reinterpret_cast<const char*>(nextEnter + 16 * c), _MM_HINT_T0);
    __m512i n0, n1;
    chunk(c + 1, n0, n1);
    // Each lane's next pair after u1's: u0's pair one lane along.
    const __m512i after = ShiftLanes<1>(n0, u0);
    const __m512i pairs0 = _mm512_add_epi16(u0, _mm512_alignr_epi8(u1, u0, 8));
    const __m512i pairs1 = _mm512_add_epi16(u1, _mm512_alignr_epi8(after, u1, 8));
    // Each lane's pair sums before u0's: u1's one lane back.
    const __m512i s0 = _mm512_add_epi16(_mm512_add_epi16(ShiftLanes<3>(pairs1, pairsBefore), pairs0), u1);
    const __m512i s1 = _mm512_add_epi16(_mm512_add_epi16(pairs0, pairs1), after);
    const __m512i q = _mm512_packus_epi16(_mm512_srli_epi16(_mm512_mulhi_epu16(s0, magic), 1),
                                          _mm512_srli_epi16(_mm512_mulhi_epu16(s1, magic), 1));
    if (stream)
      _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 16 * c), q);
    else
      _mm512_storeu_si512(out + 16 * c, q);
    pairsBefore = pairs1;
    u0 = n0;
    u1 = n1;
  }
}

// The plain steps finish the row after the sweep has returned, as for AVX2.
void HorizontalAVX512(uint16_t* base, int32_t w, TColor32* out) {
  if (w < 32) return HorizontalSSE2(base, w, out);
  SweepAVX512<false>(nullptr, nullptr, w, base, out, nullptr, false);
  HorizontalSSE2From(base, w, out, ChunksOf<16>(w).Tail);
}

void SlideRowAVX512(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, TColor32* out,
                    const TColor32* nextEnter, bool stream) {
  if (w < 32) {
    SlideSSE2(enter, leave, w, base);
    HorizontalSSE2(base, w, out);
    return;
  }
  SweepAVX512<true>(enter, leave, w, base, out, nextEnter, stream);
  const int32_t tail = ChunksOf<16>(w).Tail;
  SlideSSE2From(enter, leave, w, base, tail - 2);
  HorizontalSSE2From(base, w, out, tail);
}

#endif

struct TBlurRoutines {
  // The sums of a row from its five rows, and the row from its sums.
  void (*Start)(const TColor32* const rows[5], int32_t w, uint16_t* base);
  void (*Horizontal)(uint16_t* base, int32_t w, TColor32* out);
  // The next row: its sums slid by the entering and leaving rows, and the row from them, in one
  // sweep. It asks for the next entering row ahead and, with `stream`, writes the row past the
  // caches.
  void (*SlideRow)(const TColor32* enter, const TColor32* leave, int32_t w, uint16_t* base, TColor32* out,
                   const TColor32* nextEnter, bool stream);
};

TBlurRows gBlurRows = TBlurRows::Widest;

const TBlurRoutines& ChosenRoutines() {
  static const TBlurRoutines sse2{StartSSE2, HorizontalSSE2, SlideRowSSE2};
#if defined(BRM_BLUR_AVX2)
  static const TBlurRoutines avx2{StartAVX2, HorizontalAVX2, SlideRowAVX2};
  static const TBlurRoutines avx512{StartAVX512, HorizontalAVX512, SlideRowAVX512};
  static const bool hasAvx2 = blendset::ProcessorHasAVX2();
  static const bool hasAvx512 = hasAvx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (hasAvx512 && gBlurRows == TBlurRows::Widest) return avx512;
  if (hasAvx2 && gBlurRows != TBlurRows::SSE2) return avx2;
#endif
  return sse2;
}

// One pass over consecutive rows: Row(r, rowOf, out) makes row r from the rows rowOf(i) gives
// (i clamped to the picture), sliding the window when r follows the row made before.
class TPassRows {
 public:
  TPassRows(int32_t w, const TBlurRoutines& routines) : w_(w), routines_(routines), vsum_(w) {}

  // With `stream` the output row goes past the caches (a large final result, read much later).
  template <class RowOf>
  void Row(int32_t r, RowOf&& rowOf, TColor32* out, bool stream = false) {
    if (r == last_ + 1) {
      routines_.SlideRow(rowOf(r + 2), rowOf(r - 3), w_, vsum_.Base(), out, rowOf(r + 3), stream);
    } else {
      const TColor32* rows[5];
      for (int32_t i = 0; i < 5; ++i) rows[i] = rowOf(r + i - 2);
      routines_.Start(rows, w_, vsum_.Base());
      routines_.Horizontal(vsum_.Base(), w_, out);
    }
    last_ = r;
  }

 private:
  int32_t w_;
  const TBlurRoutines& routines_;
  TVerticalSums vsum_;
  int32_t last_ = INT32_MIN;
};

// ---- bands of rows

constexpr size_t kStreamBytes = size_t(16) << 20;

// Rows [y0, y1) of `passes` passes over the whole of src into dst (src's size; dst != src):
// pass k reads the rows of pass k - 1 around its row from a ring of six rows (the five of its
// window and the one that just left it), computing two rows more on each side than the pass
// after it needs, so that a band needs nothing of another band and the picture is read once
// however many passes.
void BlurBand(const TBitmap32& dst, const TBitmap32& src, int32_t passes, int32_t y0, int32_t y1,
              const TBlurRoutines& routines, bool stream) {
  const int32_t w = src.Width(), h = src.Height();
  constexpr int32_t kRing = 6;
  // The rings stay with the thread from one band to the next (every row is written before it is
  // read): fresh memory costs a page fault per 4 KB at its first write. More than a megabyte is
  // given back after the band.
  thread_local std::vector<TColor32> rings;
  const size_t ringPixels = size_t(passes - 1) * kRing * size_t(w);
  if (rings.size() < ringPixels) rings.resize(ringPixels);
  struct TTrimRings {
    ~TTrimRings() {
      if (rings.size() * sizeof(TColor32) > (size_t(1) << 20)) std::vector<TColor32>().swap(rings);
    }
  } trimRings;
  std::vector<TPassRows> pass;
  for (int32_t k = 0; k < passes; ++k) pass.emplace_back(w, routines);
  auto ringRow = [&](int32_t k, int32_t r) {
    return rings.data() + (size_t(k) * kRing + size_t(r % kRing)) * size_t(w);
  };
  // The rows pass k computes: two more on each side for each pass after it.
  auto first = [&](int32_t k) { return std::max(0, y0 - 2 * (passes - 1 - k)); };
  auto end = [&](int32_t k) { return std::min(h, y1 + 2 * (passes - 1 - k)); };
  // At step t pass k computes its row t - 2k: the rows it reads of pass k - 1 (up to two below)
  // are then among the six latest of that pass.
  for (int32_t t = first(0); t < end(passes - 1) + 2 * (passes - 1); ++t)
    for (int32_t k = 0; k < passes; ++k) {
      const int32_t r = t - 2 * k;
      if (r < first(k) || r >= end(k)) continue;
      auto rowOf = [&](int32_t i) -> const TColor32* {
        i = std::clamp(i, 0, h - 1);
        return k == 0 ? src.ScanLine(i) : ringRow(k - 1, i);
      };
      const bool last = k == passes - 1;
      pass[size_t(k)].Row(r, rowOf, last ? dst.ScanLine(r) : ringRow(k, r), last && stream);
    }
  // Written past the caches: made visible before the band counts as done.
  if (stream) _mm_sfence();
}

// Runs body(first, last) over the rows [0, h) on the worker pool. While BlurPumpsMessages is set the
// rows go in waves, with the application's events handled between them on this thread (on the
// first wave, then at most every 30 ms) while no worker runs.
void OverRows(int32_t h, int32_t w, int32_t passes, const std::function<void(int64_t, int64_t)>& body) {
  // A band recomputes 4 (passes - 1) rows of earlier passes at its edges; bands of at least
  // about a quarter megapixel and 8 rows a pass keep that small.
  const int64_t grain = std::max<int64_t>(int64_t(8) * passes, (int64_t(1) << 18) / std::max(w, 1));
  if (!BlurPumpsMessages) {
    ParallelFor(h, grain, body);
    return;
  }
  const int64_t wave = std::max<int64_t>(64, grain) * WorkerCount();
  auto last = std::chrono::steady_clock::time_point::min();
  for (int64_t y = 0; y < h; y += wave) {
    const auto now = std::chrono::steady_clock::now();
    if (last == std::chrono::steady_clock::time_point::min() || now - last > std::chrono::milliseconds(30)) {
      YieldToApplication();
      last = now;
    }
    const int64_t top = y, rows = std::min<int64_t>(wave, h - y);
    ParallelFor(rows, grain, [&](int64_t a, int64_t b) { body(top + a, top + b); });
  }
}

// The source takes the destination's pixels and what Assign carries besides them.
void CopyBack(TBitmap32& src, const TBitmap32& dst) {
  const int32_t w = dst.Width();
  ParallelFor(dst.Height(), std::max<int64_t>(1, (int64_t(1) << 16) / std::max(w, 1)), [&](int64_t a, int64_t b) {
    std::copy_n(dst.ScanLine(int32_t(a)), size_t(b - a) * size_t(w), src.ScanLine(int32_t(a)));
  });
  src.SetDrawMode(dst.DrawMode());
  src.SetMasterAlpha(dst.MasterAlpha());
  src.SetOuterColor(dst.OuterColor());
  src.SetStretchFilter(dst.StretchFilter());
}

// Where a pass writes on each row: the spans of the region, or everything outside them.
struct TBlurArea {
  int32_t Area;
  std::vector<TSpan> Spans;  // the region's span per row
  bool Inside() const { return Area == 1 || Area == 3; }
};

// One pass of the effect's general form (any area, any sizes): each row of the destination's
// overlap with the source blurred from the source and written where the area says.
void BlurPass(TBitmap32& dst, const TBitmap32& src, const TBlurArea& where, const TBlurRoutines& routines) {
  const int32_t w = std::min(dst.Width(), src.Width()), h = std::min(dst.Height(), src.Height());
  const int32_t sw = src.Width(), sh = src.Height();
  OverRows(h, sw, 1, [&](int64_t y0, int64_t y1) {
    TPassRows rows(sw, routines);
    std::vector<TColor32> out(static_cast<size_t>(sw));
    auto rowOf = [&](int32_t i) { return src.ScanLine(std::clamp(i, 0, sh - 1)); };
    for (int32_t y = int32_t(y0); y < int32_t(y1); ++y) {
      TColor32* d = dst.ScanLine(y);
      if (where.Area == 0 && w == sw) {
        rows.Row(y, rowOf, d);
        continue;
      }
      rows.Row(y, rowOf, out.data());
      if (where.Area == 0) {
        std::copy_n(out.data(), w, d);
        continue;
      }
      const TSpan s = y < int32_t(where.Spans.size()) ? where.Spans[size_t(y)] : TSpan{};
      const int32_t x1 = std::clamp(s.X1, 0, w), x2 = std::clamp(s.X2, x1, w);
      if (where.Inside()) {
        std::copy(out.data() + x1, out.data() + x2, d + x1);
      } else {
        std::copy(out.data(), out.data() + x1, d);
        std::copy(out.data() + x2, out.data() + w, d + x2);
      }
    }
  });
}

}  // namespace

void SetBlurRows(TBlurRows rows) { gBlurRows = rows; }

void BlurInto(TBitmap32& dst, const TBitmap32& src, int32_t passes) {
  TQuiet quiet(dst);
  const int32_t w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0) return;
  if (dst.Width() != w || dst.Height() != h) dst.SetSize(w, h);
  if (passes <= 0) {
    std::copy_n(src.Bits(), size_t(w) * size_t(h), dst.Bits());
    return;
  }
  if (&dst == &src) {
    TBitmap32 copy;
    copy.Assign(&src);
    BlurInto(dst, copy, passes);
    return;
  }
  const TBlurRoutines& routines = ChosenRoutines();
  // A result larger than the caches is written past them: it is not read again soon, and the
  // lines need not be fetched before they are overwritten.
  const bool stream = size_t(w) * size_t(h) * 4 >= kStreamBytes;
  OverRows(h, w, passes,
           [&](int64_t y0, int64_t y1) { BlurBand(dst, src, passes, int32_t(y0), int32_t(y1), routines, stream); });
}

void Blur(TBitmap32& dst, TBitmap32& src, int32_t passes, int32_t area, int32_t margin) {
  TQuiet quietDst(dst);
  TQuiet quietSrc(src);
  const int32_t W = src.Width(), H = src.Height();
  if (area == 0 && passes > 0 && &dst != &src && dst.Width() == W && dst.Height() == H && W > 0 && H > 0) {
    BlurInto(dst, src, passes);
    CopyBack(src, dst);
    return;
  }
  // The region is made from the source's size: areas 1 and 2 the rectangle (m, m, W - 2m,
  // H - 2m), areas 3 and 4 the ellipse in it.
  TBlurArea where{area, {}};
  const int64_t m = margin;
  auto limit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const TRect box{limit(m), limit(m), limit(W - 2 * m), limit(H - 2 * m)};
  if (area == 1 || area == 2) {
    where.Spans.assign(size_t(std::max(H, 0)), TSpan{});
    for (int32_t y = std::max(box.Top, 0); y < std::min(box.Bottom, H); ++y)
      where.Spans[size_t(y)] = {std::max(box.Left, 0), std::min(box.Right, W)};
  } else if (area == 3 || area == 4) {
    where.Spans = EllipseRowSpans(box, W, H);
  }
  const TBlurRoutines& routines = ChosenRoutines();
  for (int32_t pass = 0; pass < passes; ++pass) {
    const int32_t w = std::min(dst.Width(), src.Width()), h = std::min(dst.Height(), src.Height());
    const bool sameSize = dst.Width() == src.Width() && dst.Height() == src.Height();
    if (area >= 0 && area <= 4 && w > 0 && h > 0) {
      if (&dst == &src) {
        // Every row reads the pass's input, not rows it has already rewritten.
        TBitmap32 input;
        input.Assign(&src);
        BlurPass(dst, input, where, routines);
        continue;
      }
      BlurPass(dst, src, where, routines);
      // With equal sizes the source ends the pass as a copy of the destination.
      if (sameSize) {
        CopyBack(src, dst);
        continue;
      }
    }
    src.Assign(&dst);
  }
}

}  // namespace brm
