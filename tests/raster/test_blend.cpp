#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/blend.h"
#include "raster/blend_sets.h"

namespace brm {
namespace {

// ---- Scalar references, one channel at a time, written straight from the rules ----

uint32_t Channel(TColor32 c, int i) { return (c >> (8 * i)) & 0xFF; }

// MMX rules: (Fc * w + Bc * (256 - w) + 128) shr 8 on all four bytes.
TColor32 RefMMXMix(TColor32 f, TColor32 b, uint32_t w) {
  TColor32 r = 0;
  for (int i = 0; i < 4; ++i) r |= ((Channel(f, i) * w + Channel(b, i) * (256 - w) + 128) >> 8) << (8 * i);
  return r;
}

// Plain rules: (Fc * w + 128) shr 8 + (Bc * (255 - w) + 128) shr 8 on the given bytes.
TColor32 RefPlainMix(TColor32 f, TColor32 b, uint32_t w, bool alphaToo) {
  TColor32 r = 0;
  for (int i = 0; i < (alphaToo ? 4 : 3); ++i)
    r |= (((Channel(f, i) * w + 128) >> 8) + ((Channel(b, i) * (255 - w) + 128) >> 8)) << (8 * i);
  return r;
}

struct TRef {
  bool mmx;
  TColor32 CombineReg(TColor32 x, TColor32 y, uint32_t w) const {
    if (mmx) return RefMMXMix(x, y, w);
    if (w == 0) return y;
    if (w == 255) return x;
    return RefPlainMix(x, y, w, true);
  }
  void CombineMem(TColor32 f, TColor32& b, uint32_t w) const {
    if (w == 0) return;
    if (w == 255)
      b = f;
    else
      b = mmx ? RefMMXMix(f, b, w) : RefPlainMix(f, b, w, false);
  }
  void BlendMem(TColor32 f, TColor32& b) const {
    uint32_t fa = f >> 24;
    if (fa == 0) return;
    if (fa == 255)
      b = f;
    else
      b = mmx ? RefMMXMix(f, b, fa) : RefPlainMix(f, b, fa, true);
  }
  void BlendMemEx(TColor32 f, TColor32& b, uint32_t m) const {
    uint32_t fa = f >> 24;
    if (fa == 0) return;
    uint32_t w = ((m + 1) * fa) >> 8;
    if (w == 0) return;
    b = mmx ? RefMMXMix(f, b, w) : RefPlainMix(f, b, w, false);
  }
  void BlendLine(const TColor32* s, TColor32* d, int32_t n) const {
    for (int32_t i = 0; i < n; ++i) BlendMem(s[i], d[i]);
  }
  void BlendLineEx(const TColor32* s, TColor32* d, int32_t n, uint32_t m) const {
    for (int32_t i = 0; i < n; ++i) {
      if (!mmx) {
        BlendMemEx(s[i], d[i], m);
        continue;
      }
      uint32_t fa = s[i] >> 24;
      if (fa == 0) continue;
      uint32_t w = ((fa + 1) * m) >> 8;  // the row rule of the MMX set swaps the operands
      if (w == 0) continue;
      d[i] = RefMMXMix(s[i], d[i], w);
    }
  }
};

struct TSetCase {
  const char* name;
  const TBlendSet& set;
  TRef ref;
};

std::vector<TSetCase> BothSets() { return {{"plain", PlainBlendSet(), {false}}, {"mmx", MMXBlendSet(), {true}}}; }

// Every row implementation this processor runs: the plain rows, the SSE2 rows of the MMX-rule set
// and, where the processor has AVX2, its eight-pixel rows.
struct TRowCase {
  const char* name;
  TBlendLine line;
  TBlendLineEx lineEx;
  TRef ref;
};

std::vector<TRowCase> AllRows() {
  std::vector<TRowCase> rows = {
      {"plain", PlainBlendSet().BlendLine, PlainBlendSet().BlendLineEx, {false}},
      {"sse2", blendset::MMXBlendLineSSE2, blendset::MMXBlendLineExSSE2, {true}},
  };
  if (blendset::kHaveAVX2Rows && blendset::ProcessorHasAVX2())
    rows.push_back({"avx2", blendset::MMXBlendLineAVX2, blendset::MMXBlendLineExAVX2, {true}});
  return rows;
}

// Colours whose alpha is 0 or 255 about a quarter of the time each, so that the skip rules of
// the rows meet every mixture of pixels inside a group of four.
TColor32 RandomPixel(std::mt19937& rng) {
  TColor32 c = TColor32(rng());
  switch (rng() % 4) {
    case 0: return c & 0x00FFFFFFu;
    case 1: return c | 0xFF000000u;
    default: return c;
  }
}

// ---- Single-pixel routines against the references ----

TEST(BlendSets, SinglePixelRoutinesMatchTheirRulesForEveryWeight) {
  for (const auto& c : BothSets()) {
    SCOPED_TRACE(c.name);
    int failures = 0;
    for (uint32_t w = 0; w < 256 && failures < 5; ++w) {
      for (uint32_t fc = 0; fc < 256; ++fc) {
        for (uint32_t bc = 0; bc < 256; bc += 3) {
          // Neighbouring bytes differ so that a carry or borrow between lanes would show.
          TColor32 f = (w << 24) | (fc << 16) | ((255 - fc) << 8) | (fc ^ 0x5A);
          TColor32 b = (((bc * 7) & 0xFF) << 24) | (bc << 16) | ((255 - bc) << 8) | (bc ^ 0xA5);
          TColor32 got = c.set.CombineReg(f, b, w);
          TColor32 want = c.ref.CombineReg(f, b, w);
          if (got != want && ++failures < 5) ADD_FAILURE() << std::hex << "CombineReg " << f << " " << b << " w=" << w;
          TColor32 gotB = b, wantB = b;
          c.set.CombineMem(f, gotB, w);
          c.ref.CombineMem(f, wantB, w);
          if (gotB != wantB && ++failures < 5)
            ADD_FAILURE() << std::hex << "CombineMem " << f << " " << b << " w=" << w;
          gotB = wantB = b;
          c.set.BlendMem(f, gotB);  // f's alpha is w
          c.ref.BlendMem(f, wantB);
          if (gotB != wantB && ++failures < 5) ADD_FAILURE() << std::hex << "BlendMem " << f << " " << b;
          uint32_t m = (fc * 31 + bc) & 0xFF;
          gotB = wantB = b;
          c.set.BlendMemEx(f, gotB, m);
          c.ref.BlendMemEx(f, wantB, m);
          if (gotB != wantB && ++failures < 5)
            ADD_FAILURE() << std::hex << "BlendMemEx " << f << " " << b << " m=" << m;
        }
      }
    }
  }
}

// ---- Rows against the references: every master weight, lengths 0..40, unaligned starts ----

TEST(BlendSets, RowsMatchTheirRulesForAllLengthsOffsetsAndMasters) {
  std::mt19937 rng(12345);
  constexpr int kGuard = 4;
  for (const auto& c : AllRows()) {
    SCOPED_TRACE(c.name);
    int failures = 0;
    for (int round = 0; round < 6 && failures == 0; ++round) {
      for (int32_t count = 0; count <= 40; ++count) {
        for (int offset = 0; offset < 8; ++offset) {
          for (uint32_t m = 0; m < 256; m += (round == 0 ? 1 : 17)) {
            // Source and destination rows start at independent misalignments.
            int dOffset = (offset + round) % 8;
            std::vector<TColor32> src(count + 2 * kGuard + 8), dst(count + 2 * kGuard + 8);
            for (auto& p : src) p = RandomPixel(rng);
            for (auto& p : dst) p = TColor32(rng());
            std::vector<TColor32> want = dst;
            const TColor32* s = src.data() + kGuard + offset;
            if (m == 0) {
              // BlendLine has no master; run it once per length and offset.
              std::vector<TColor32> got = dst;
              c.line(s, got.data() + kGuard + dOffset, count);
              c.ref.BlendLine(s, want.data() + kGuard + dOffset, count);
              if (got != want) {
                ++failures;
                ADD_FAILURE() << "BlendLine count=" << count << " offsets " << offset << "," << dOffset;
              }
              want = dst;
            }
            std::vector<TColor32> got = dst;
            c.lineEx(s, got.data() + kGuard + dOffset, count, m);
            c.ref.BlendLineEx(s, want.data() + kGuard + dOffset, count, m);
            if (got != want) {
              ++failures;
              ADD_FAILURE() << "BlendLineEx count=" << count << " m=" << m << " offsets " << offset << "," << dOffset;
            }
            if (failures > 3) return;
          }
        }
      }
    }
  }
}

// Every alpha against every pair of foreground and background bytes in each channel (the
// foreground's alpha byte meets every background alpha too), the alphas changing from pixel to
// pixel so that every step mixes, in rows that end off a whole step.
TEST(BlendSets, RowsMatchTheirRulesForEveryAlphaAndBytePair) {
  constexpr int32_t kCount = 259;
  for (const auto& c : AllRows()) {
    SCOPED_TRACE(c.name);
    int failures = 0;
    std::vector<TColor32> src(kCount + 8), dst(kCount + 8);
    for (uint32_t first = 0; first < 256 && failures < 3; ++first) {
      const int32_t offset = int32_t(first % 8);
      for (uint32_t f = 0; f < 256 && failures < 3; ++f) {
        for (int32_t i = 0; i < kCount; ++i) {
          const uint32_t b = uint32_t(i) & 0xFF, alpha = (first + uint32_t(i)) & 0xFF;
          src[size_t(offset + i)] = (alpha << 24) | (f << 16) | ((255 - f) << 8) | (f ^ 0x5A);
          dst[size_t(offset + i)] = (b << 24) | (b << 16) | ((255 - b) << 8) | (b ^ 0xA5);
        }
        const TColor32* s = src.data() + offset;
        std::vector<TColor32> got = dst, want = dst;
        c.line(s, got.data() + offset, kCount);
        c.ref.BlendLine(s, want.data() + offset, kCount);
        if (got != want && ++failures) ADD_FAILURE() << "BlendLine first alpha " << first << " foreground byte " << f;
        for (uint32_t m : {255u, 77u}) {
          got = want = dst;
          c.lineEx(s, got.data() + offset, kCount, m);
          c.ref.BlendLineEx(s, want.data() + offset, kCount, m);
          if (got != want && ++failures)
            ADD_FAILURE() << "BlendLineEx first alpha " << first << " foreground byte " << f << " m " << m;
        }
      }
    }
  }
}

TEST(BlendSets, RowsOfOneAlphaEverywhere) {
  // Whole groups of transparent, opaque and half pixels take the rows' shortcuts.
  for (const auto& c : AllRows()) {
    SCOPED_TRACE(c.name);
    for (uint32_t alpha : {0u, 1u, 128u, 254u, 255u}) {
      std::vector<TColor32> src(19), dst(19);
      for (size_t i = 0; i < src.size(); ++i) {
        src[i] = (alpha << 24) | TColor32(0x203040 + i * 0x030507);
        dst[i] = 0x80A0B0C0u + TColor32(i);
      }
      for (uint32_t m : {255u, 100u}) {
        std::vector<TColor32> got = dst, want = dst;
        c.line(src.data(), got.data(), 19);
        c.ref.BlendLine(src.data(), want.data(), 19);
        EXPECT_EQ(got, want) << "alpha " << alpha;
        got = want = dst;
        c.lineEx(src.data(), got.data(), 19, m);
        c.ref.BlendLineEx(src.data(), want.data(), 19, m);
        EXPECT_EQ(got, want) << "alpha " << alpha << " m " << m;
      }
    }
  }
}

// ---- Edge cases ----

TEST(BlendSets, ForegroundAlphaZeroAndFullInBothSets) {
  for (const auto& c : BothSets()) {
    SCOPED_TRACE(c.name);
    TColor32 b = 0x12345678u;
    c.set.BlendMem(0x00FFFFFFu, b);
    EXPECT_EQ(b, 0x12345678u);
    c.set.BlendMem(0xFF102030u, b);
    EXPECT_EQ(b, 0xFF102030u);
    std::vector<TColor32> src = {0x00FFFFFFu, 0xFF102030u, 0x00000000u, 0xFFABCDEFu, 0x00123456u};
    std::vector<TColor32> dst(5, 0x80808080u);
    c.set.BlendLine(src.data(), dst.data(), 5);
    EXPECT_EQ(dst, (std::vector<TColor32>{0x80808080u, 0xFF102030u, 0x80808080u, 0xFFABCDEFu, 0x80808080u}));
  }
}

TEST(BlendSets, CombineMemAlphaDiffersBetweenTheSets) {
  for (uint32_t w : {1u, 100u, 254u}) {
    TColor32 plain = 0xFF404040u, mmx = 0xFF404040u;
    PlainBlendSet().CombineMem(0xFF808080u, plain, w);
    MMXBlendSet().CombineMem(0xFF808080u, mmx, w);
    EXPECT_EQ(plain >> 24, 0u) << "w " << w;
    EXPECT_EQ(mmx >> 24, 255u) << "w " << w;  // 255 over 255 stays 255 in the MMX set
  }
  TColor32 b = 0x11223344u;
  PlainBlendSet().CombineMem(0xAABBCCDDu, b, 255);
  EXPECT_EQ(b, 0xAABBCCDDu);
  PlainBlendSet().CombineMem(0x55667788u, b, 0);
  EXPECT_EQ(b, 0xAABBCCDDu);
}

TEST(BlendSets, CombineRegEndsOfTheWeight) {
  const TColor32 x = 0xFFFFFFFFu, y = 0x00000000u;
  EXPECT_EQ(PlainBlendSet().CombineReg(x, y, 255), x);
  EXPECT_EQ(PlainBlendSet().CombineReg(x, y, 0), y);
  EXPECT_EQ(MMXBlendSet().CombineReg(0xFF10E020u, 0x40302010u, 0), 0x40302010u);
  // No special case at 255 in the MMX set: (X * 255 + Y + 128) shr 8.
  EXPECT_EQ(MMXBlendSet().CombineReg(x, y, 255), 0xFEFEFEFEu);
  EXPECT_EQ(MMXBlendSet().CombineReg(x, x, 255), x);
}

TEST(BlendSets, MasterWeightZeroLeavesEveryDestination) {
  std::vector<TColor32> src, dst;
  for (uint32_t a = 0; a < 256; ++a) {
    src.push_back((a << 24) | 0x00FF7F01u);
    dst.push_back(0x33445566u + a);
  }
  const std::vector<TColor32> before = dst;
  for (const auto& c : BothSets()) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < src.size(); ++i) c.set.BlendMemEx(src[i], dst[i], 0);
    EXPECT_EQ(dst, before);
  }
  for (const auto& c : AllRows()) {
    SCOPED_TRACE(c.name);
    c.lineEx(src.data(), dst.data(), int32_t(src.size()), 0);
    EXPECT_EQ(dst, before);
  }
}

TEST(BlendSets, FullMasterAndAlphaInThePlainSetStopsAt254) {
  TColor32 b = 0xFF000000u;
  PlainBlendSet().BlendMemEx(0xFFFFFFFFu, b, 255);
  EXPECT_EQ(b, 0x00FEFEFEu);  // weight 255 mixes: (255 * 255 + 128) shr 8; alpha byte 0
  std::vector<TColor32> src(6, 0xFFFFFFFFu), dst(6, 0xFF000000u);
  PlainBlendSet().BlendLineEx(src.data(), dst.data(), 6, 255);
  EXPECT_EQ(dst, std::vector<TColor32>(6, 0x00FEFEFEu));
  // The MMX row rule weighs (255 + 1) * 255 shr 8 = 255 and mixes alpha too.
  dst.assign(6, 0xFF000000u);
  MMXBlendSet().BlendLineEx(src.data(), dst.data(), 6, 255);
  EXPECT_EQ(dst, std::vector<TColor32>(6, 0xFFFEFEFEu));
}

TEST(BlendSets, EmptyAndNegativeCountsChangeNothing) {
  std::vector<TColor32> src(8, 0x80FFFFFFu), dst(8, 0x12345678u);
  for (const auto& c : AllRows()) {
    for (int32_t n : {0, -1, -100}) {
      c.line(src.data(), dst.data(), n);
      c.lineEx(src.data(), dst.data(), n, 255);
    }
  }
  EXPECT_EQ(dst, std::vector<TColor32>(8, 0x12345678u));
}

TEST(BlendSets, WeightsAboveTheRangeCountAsFull) {
  for (const auto& c : BothSets()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.set.CombineReg(0xFF123456u, 0x00ABCDEFu, 1000), c.set.CombineReg(0xFF123456u, 0x00ABCDEFu, 255));
    TColor32 a = 0x20406080u, b = a;
    c.set.BlendMemEx(0x80FFFFFFu, a, 300);
    c.set.BlendMemEx(0x80FFFFFFu, b, 255);
    EXPECT_EQ(a, b);
  }
  for (const auto& c : AllRows()) {
    SCOPED_TRACE(c.name);
    std::vector<TColor32> src(19, 0xC0FF8000u), d1(19, 0x40102030u), d2 = d1;
    c.lineEx(src.data(), d1.data(), 19, 0x1FF);
    c.lineEx(src.data(), d2.data(), 19, 255);
    EXPECT_EQ(d1, d2);
  }
}

TEST(BlendSets, Lighten) {
  struct {
    TColor32 c;
    int32_t amount;
    TColor32 want;
  } cases[] = {
      {0xFF102030u, -32, 0xFF000010u}, {0xFF102030u, 250, 0xFFFFFFFFu},       {0x7F102030u, 0, 0x7F102030u},
      {0x00FF0080u, 1, 0x00FF0181u},   {0x80808080u, INT32_MIN, 0x80000000u}, {0x80808080u, INT32_MAX, 0x80FFFFFFu},
  };
  for (const auto& k : cases)
    EXPECT_EQ(Lighten(k.c, k.amount), k.want) << std::hex << k.c << " " << std::dec << k.amount;
}

TEST(BlendSets, StartChoiceAndSelection) {
  // The MMX-rule set is chosen on every processor this is built for with SSE2.
  EXPECT_EQ(MMXActive, ProcessorHasMMX());
  EXPECT_EQ(BlendLine == MMXBlendSet().BlendLine, MMXActive);
  // The eight-pixel rows replace the SSE2 rows wherever the processor runs them.
  const bool wide = blendset::kHaveAVX2Rows && blendset::ProcessorHasAVX2();
  EXPECT_EQ(MMXBlendSet().BlendLine, wide ? blendset::MMXBlendLineAVX2 : blendset::MMXBlendLineSSE2);
  EXPECT_EQ(MMXBlendSet().BlendLineEx, wide ? blendset::MMXBlendLineExAVX2 : blendset::MMXBlendLineExSSE2);
  const bool start = MMXActive;
  SelectBlendSet(false);
  EXPECT_FALSE(MMXActive);
  EXPECT_EQ(CombineReg, PlainBlendSet().CombineReg);
  EXPECT_EQ(BlendLineEx, PlainBlendSet().BlendLineEx);
  SelectBlendSet(true);
  EXPECT_TRUE(MMXActive);
  EXPECT_EQ(CombineMem, MMXBlendSet().CombineMem);
  EXPECT_EQ(BlendMemEx, MMXBlendSet().BlendMemEx);
  SelectBlendSet(start);
  EMMS();  // harmless with or without vector code having run
  EMMS();
}

}  // namespace
}  // namespace brm
