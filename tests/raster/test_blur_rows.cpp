// The box blur's row routines (plain SSE2, AVX2, the widest) against a plain count of the box
// rule: each byte the sum of the 25 bytes around it, edges repeated, divided by 25. The sizes sit
// where the routines change their steps: the window's edge (widths and heights 1 .. 6), the
// vector widths, the chunk counts of the wide rows (odd and even, as they make two chunks a
// step) and the plain steps that finish their rows, and rows of 2056 and 2061 pixels; pass
// counts at the ends of the effect's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "raster/effects.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

// One pass of the box rule, counted plainly.
std::vector<TColor32> BlurRowsBoxPass(const std::vector<TColor32>& in, int32_t w, int32_t h) {
  std::vector<TColor32> out(in.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      TColor32 px = 0;
      for (int c = 0; c < 32; c += 8) {
        uint32_t sum = 0;
        for (int32_t dy = -2; dy <= 2; ++dy)
          for (int32_t dx = -2; dx <= 2; ++dx) {
            const int32_t sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
            sum += (in[size_t(sy) * size_t(w) + size_t(sx)] >> c) & 0xFFu;
          }
        px |= (sum / 25) << c;
      }
      out[size_t(y) * size_t(w) + size_t(x)] = px;
    }
  return out;
}

std::vector<TColor32> BlurRowsExpected(const TBitmap32& src, int32_t passes) {
  std::vector<TColor32> p = Pixels(src);
  for (int32_t i = 0; i < passes; ++i) p = BlurRowsBoxPass(p, src.Width(), src.Height());
  return p;
}

struct TBlurRowsChoice {
  TBlurRows Rows;
  const char* Name;
};
const TBlurRowsChoice kBlurRowsChoices[] = {
    {TBlurRows::SSE2, "SSE2"}, {TBlurRows::AVX2, "AVX2"}, {TBlurRows::Widest, "widest"}};

// Every routine, on one worker and on three, gives the box rule's bytes.
void ExpectBlurRowsGiveTheBoxRule(const TBitmap32& src, int32_t passes, const std::string& what) {
  const std::vector<TColor32> expected = BlurRowsExpected(src, passes);
  for (const TBlurRowsChoice& choice : kBlurRowsChoices)
    for (int32_t workers : {1, 3}) {
      const TWorkerCountScope scope(workers);
      SetBlurRows(choice.Rows);
      TBitmap32 out;
      BlurInto(out, src, passes);
      SetBlurRows(TBlurRows::Widest);
      ASSERT_EQ(out.Width(), src.Width());
      ASSERT_EQ(out.Height(), src.Height());
      const std::vector<TColor32> got = Pixels(out);
      size_t firstBad = 0;
      while (firstBad < got.size() && got[firstBad] == expected[firstBad]) ++firstBad;
      EXPECT_EQ(firstBad, got.size()) << what << ", " << passes << " passes, " << choice.Name << " rows, " << workers
                                      << " workers: first wrong pixel at x " << firstBad % size_t(src.Width()) << ", y "
                                      << firstBad / size_t(src.Width());
    }
}

TEST(BlurRows, EveryRoutineGivesTheBoxRuleAtTheEdgesOfItsSteps) {
  // Widths: the window (1 .. 6), the SSE2 steps (7 .. 9), the first widths of the AVX2 chunks
  // (15 .. 17) and of the 512-bit ones (31 .. 33), two to six chunks of each with every count of
  // leftover pixels (23 .. 25, 39 .. 41, 47 .. 72), and longer rows.
  const int32_t widths[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  15, 16, 17, 23, 24, 25, 31, 32, 33, 39,  40,  41,
                            47, 48, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 79, 80, 95, 96, 97, 100, 127, 129};
  for (int32_t w : widths)
    for (int32_t h : {1, 2, 4, 5, 6, 9}) {
      TBitmap32 src;
      FillNoise(src, w, h, uint32_t(w * 31 + h));
      ExpectBlurRowsGiveTheBoxRule(src, 1, std::to_string(w) + " x " + std::to_string(h));
    }
}

TEST(BlurRows, PassCountsAtTheEndsOfTheRangeGiveTheBoxRule) {
  for (int32_t w : {5, 64, 67, 130})
    for (int32_t h : {4, 23}) {
      TBitmap32 src;
      FillNoise(src, w, h, uint32_t(w + 7 * h));
      for (int32_t passes : {1, 2, 10})
        ExpectBlurRowsGiveTheBoxRule(src, passes, std::to_string(w) + " x " + std::to_string(h));
    }
}

TEST(BlurRows, RowsOfTwoThousandPixelsGiveTheBoxRule) {
  for (int32_t w : {2056, 2061}) {
    TBitmap32 src;
    FillNoise(src, w, 12, uint32_t(w));
    ExpectBlurRowsGiveTheBoxRule(src, 1, std::to_string(w) + " x 12");
  }
}

// The division by 25 is a multiply and a shift: a picture whose windows meet every sum a
// window can have, 0 .. 25 x 255, shows it exact for each. Bands of five rows hold one value a
// (a different one in each channel), with single pixels of value b five columns apart on the
// band's middle row: the windows around such a pixel sum to 24 a + b, every value from 0 to
// 6375 for a and b in 0 .. 255.
TEST(BlurRows, EverySumAWindowCanMeetDividesExactly) {
  constexpr int32_t kBands = 64, kSpots = 256;
  const int32_t w = kSpots * 5, h = kBands * 5;
  TBitmap32 src;
  Fill(src, w, h, [](int32_t x, int32_t y) {
    const uint32_t band = uint32_t(y / 5);
    TColor32 px = 0;
    for (uint32_t c = 0; c < 4; ++c) {
      const uint32_t a = band * 4 + c;
      const uint32_t b = uint32_t(x / 5);
      px |= ((y % 5 == 2 && x % 5 == 2) ? b : a) << (8 * c);
    }
    return px;
  });
  // The fixture reaches every sum.
  std::set<uint32_t> sums;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t b = 0; b < 256; ++b) sums.insert(24 * a + b);
  ASSERT_EQ(sums.size(), 6376u);
  ASSERT_EQ(*sums.rbegin(), 6375u);
  ExpectBlurRowsGiveTheBoxRule(src, 1, "every sum");
}

}  // namespace
