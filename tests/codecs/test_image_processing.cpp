/*
 * Checks picture operations on 32-bit pixel words that hold alpha in the top byte, then red, green
 * and blue. The tests build small pictures in memory, run an operation on them, and compare the
 * result with hand-worked values or with the earlier picture. Where an operation rewrites its
 * buffer and the input is still needed, the test works on a copy. The Fourier object keeps state
 * between calls: Build fills it, ClearZone alters it, and Restore turns what is left back into
 * pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "codecs/image_processing.h"

namespace brm {
namespace {

// The multiplication copies v into all three colour bytes, so 100 (0x64) gives 0x646464. It holds
// for 0 to 255 only; a larger v would carry into the next byte.
uint32_t GreyPixel(int32_t v, uint32_t alpha = 0xFF) { return (alpha << 24) | (uint32_t(v) * 0x010101u); }
int32_t RedByte(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
int32_t GreenByte(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
int32_t BlueByte(uint32_t c) { return int32_t(c & 0xFF); }

// A picture with every channel different and no pattern a transform could hide a fault in.
std::vector<uint32_t> NoisyPicture(int32_t w, int32_t h) {
  std::vector<uint32_t> p(size_t(w) * size_t(h));
  uint32_t seed = 12345;
  for (auto& c : p) {
    // Unsigned overflow wraps by definition, and the seed is fixed, so every run tests the same
    // picture.
    seed = seed * 1103515245u + 12345u;
    c = 0x80000000u | ((seed >> 8) & 0xFFFFFFu);
  }
  return p;
}

TEST(ImageProcessingThreshold, WeightsSumTo99SoGrey100IsWhiteAnd99BlackAtLevel99) {
  EXPECT_EQ(ThresholdGrey(GreyPixel(255)), 252);
  // With the weights summing to 0.99, grey 100 weighs 99 and reaches the level, while grey 99
  // weighs 98.01 and falls below it.
  std::vector<uint32_t> p = {GreyPixel(100, 0x40), GreyPixel(99, 0x40), 0xFF00FF00u, 0xFFFF0000u};
  ThresholdPicture(p.data(), p.size(), 99);
  EXPECT_EQ(p[0], 0x40FFFFFFu);  // alpha kept
  EXPECT_EQ(p[1], 0x40000000u);
  EXPECT_EQ(p[2], 0xFFFFFFFFu);  // pure green: grey 181
  EXPECT_EQ(p[3], 0xFF000000u);  // pure red: grey 53
}

TEST(ImageProcessingEqualize, SpreadsANarrowRangeOverAllLevelsPerChannel) {
  std::vector<uint32_t> p;
  // Sixteen levels, four pixels each, in rising order: the loop below relies on that order to
  // check that no level overtakes another.
  for (int32_t v = 100; v < 116; ++v)
    for (int32_t k = 0; k < 4; ++k) p.push_back(0xFF000000u | (uint32_t(v) << 16) | (uint32_t(200) << 8) | uint32_t(v));
  EqualizePicture(p.data(), p.size());
  int32_t lo = 255, hi = 0, previous = -1;
  for (size_t i = 0; i < p.size(); ++i) {
    lo = std::min(lo, RedByte(p[i]));
    hi = std::max(hi, RedByte(p[i]));
    EXPECT_GE(RedByte(p[i]), previous);  // the order of levels is kept
    previous = RedByte(p[i]);
    EXPECT_EQ(RedByte(p[i]), BlueByte(p[i]));
    EXPECT_EQ(GreenByte(p[i]), 200);  // a channel of one level is left alone
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
}

TEST(ImageProcessingHistogram, CountsTheChosenChannelOrGrey) {
  const std::vector<uint32_t> p = {0xFF102030u, 0xFF102030u, 0xFFFFFFFFu};
  EXPECT_EQ(PictureHistogram(p.data(), p.size(), THistogramKind::Red)[0x10], 2u);
  EXPECT_EQ(PictureHistogram(p.data(), p.size(), THistogramKind::Green)[0x20], 2u);
  EXPECT_EQ(PictureHistogram(p.data(), p.size(), THistogramKind::Blue)[0x30], 2u);
  // White is counted at 252, not 255, because the grey weights sum to 99 percent: 255 * 0.99 =
  // 252.45.
  EXPECT_EQ(PictureHistogram(p.data(), p.size(), THistogramKind::Gray)[252], 1u);
}

TEST(ImageProcessingColours, CountsAndReducesToAtMostNColours) {
  std::vector<uint32_t> p = NoisyPicture(64, 48);
  p[0] = 0x00123456u;
  p[1] = 0xFF123456u;  // the same colour under another alpha
  const size_t before = CountPictureColors(p.data(), p.size());
  // The set compares whole words, so p[0] is left out: its other alpha would make it a second
  // entry for the colour of p[1].
  EXPECT_EQ(before, std::set<uint32_t>(p.begin() + 1, p.end()).size());
  for (int32_t n : {16, 3, 256}) {
    std::vector<uint32_t> q = p;
    ReducePictureColors(q.data(), 64, 48, n);
    EXPECT_LE(CountPictureColors(q.data(), q.size()), size_t(n));
    // The lower bound catches a reduction that meets the limit by collapsing the noise into one or
    // two colours.
    EXPECT_GE(CountPictureColors(q.data(), q.size()), size_t(std::min(n, 3)));
  }
  std::vector<uint32_t> bw = p;
  ReducePictureColors(bw.data(), 64, 48, 2);
  for (uint32_t c : bw) EXPECT_TRUE((c & 0xFFFFFFu) == 0 || (c & 0xFFFFFFu) == 0xFFFFFFu);
  EXPECT_EQ(CountPictureColors(bw.data(), bw.size()), 2u);
}

TEST(ImageProcessingDither, KeepsBlackAndWhiteAndHalftonesMidGrey) {
  for (int32_t v : {0, 255, 128}) {
    std::vector<uint32_t> p(16 * 16, GreyPixel(v));
    OrderedDitherBlackWhite(p.data(), 16, 16);
    const auto whites = std::count(p.begin(), p.end(), 0xFFFFFFFFu);
    const auto blacks = std::count(p.begin(), p.end(), 0xFF000000u);
    // Both counts compare whole words, so a total of 256 also proves that no other colour or alpha
    // was written.
    EXPECT_EQ(whites + blacks, 256);
    EXPECT_EQ(whites, v == 0 ? 0 : (v == 255 ? 256 : 128)) << v;
  }
}

TEST(ImageProcessingContrast, StretchesAgainOnEveryRunWhileLevelsRemainAtTheEnds) {
  std::vector<uint32_t> p;
  for (int32_t v = 40; v < 200; ++v)
    for (int32_t k = 0; k < 10; ++k) p.push_back(GreyPixel(v));
  AutoContrastPicture(p.data(), p.size(), 10);
  EXPECT_EQ(RedByte(p.front()), 0);
  EXPECT_EQ(RedByte(p.back()), 255);
  const std::vector<uint32_t> once = p;
  AutoContrastPicture(p.data(), p.size(), 10);
  // The operation is not idempotent: a second run on its own output must change the picture again.
  EXPECT_NE(p, once);
  // One flat level has nothing to stretch.
  std::vector<uint32_t> flat(50, GreyPixel(77));
  AutoContrastPicture(flat.data(), flat.size(), 10);
  EXPECT_EQ(flat, std::vector<uint32_t>(50, GreyPixel(77)));
}

TEST(ImageProcessingHSV, TurnsHueAndScalesSaturationAndValue) {
  std::vector<uint32_t> p = {0xFFFF0000u, 0x7FFF0000u, 0xFF808080u};
  HSVVariation(p.data(), p.size(), 120, 0, 0);
  EXPECT_EQ(p[0], 0xFF00FF00u);
  EXPECT_EQ(p[1], 0x7F00FF00u);
  EXPECT_EQ(p[2], 0xFF808080u);  // grey has no hue
  std::vector<uint32_t> q = {0xFFFF8080u};
  // Removing saturation leaves a grey of value 255, and half of that, 127.5, comes out as 128
  // (0x80).
  HSVVariation(q.data(), q.size(), 0, -100, -50);
  EXPECT_EQ(q[0], 0xFF808080u);  // no saturation, half the value
}

TEST(ImageProcessingFourier, RoundTripReturnsThePictureWithinOne) {
  for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{64, 64}, std::pair{5, 70}}) {
    const std::vector<uint32_t> p = NoisyPicture(w, h);
    TFourierImage ft;
    ft.Build(p.data(), w, h);
    // The transform is square, its side the smallest power of two that covers the longer edge: 37
    // x 23 gives 64, 5 x 70 gives 128.
    int32_t n = 1;
    while (n < std::max(w, h)) n <<= 1;
    EXPECT_EQ(ft.Size(), n);
    // The odd alpha shows that Restore writes the colour bytes only and keeps the alpha already in
    // the target.
    std::vector<uint32_t> back(p.size(), 0xAB000000u);
    ft.Restore(back.data());
    for (size_t i = 0; i < p.size(); ++i) {
      ASSERT_EQ(back[i] >> 24, 0xABu);
      EXPECT_LE(std::abs(RedByte(back[i]) - RedByte(p[i])), 1) << w << "x" << h << " at " << i;
      EXPECT_LE(std::abs(GreenByte(back[i]) - GreenByte(p[i])), 1);
      EXPECT_LE(std::abs(BlueByte(back[i]) - BlueByte(p[i])), 1);
    }
  }
}

TEST(ImageProcessingFourier, CentresTheZeroFrequencyAndClearingItRemovesTheMean) {
  const int32_t w = 16, h = 16;
  std::vector<uint32_t> flat(size_t(w * h), GreyPixel(100));
  TFourierImage ft;
  ft.Build(flat.data(), w, h);
  // The zero frequency sits at half the side, 16 / 2 = 8, and holds the plain sum of the samples,
  // not their mean.
  EXPECT_NEAR(ft.Coefficient(0, 8, 8).real(), 100.0f * 256, 1.0f);
  EXPECT_NEAR(std::abs(ft.Coefficient(0, 0, 0)), 0.0f, 1e-2f);
  ft.ClearZone(8, 8, 9, 9);
  ft.Restore(flat.data());
  for (uint32_t c : flat) EXPECT_EQ(c & 0xFFFFFFu, 0u);
  TFourierImage empty;
  // An empty picture is valid input: size 0, and the later calls must cope without pixels.
  empty.Build(nullptr, 0, 0);
  EXPECT_EQ(empty.Size(), 0);
  empty.ClearZone(0, 0, 5, 5);
  empty.Restore(nullptr);
}

TEST(ImageProcessingSobel, AVerticalStepGivesALineAtTheStepAndBlackFlatAreas) {
  const int32_t w = 12, h = 6;
  std::vector<uint32_t> p(size_t(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[size_t(y * w + x)] = GreyPixel(x < 6 ? 20 : 220, 0x33);
  std::vector<uint32_t> edges(p.size());
  SobelEdges(p.data(), edges.data(), w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = edges[size_t(y * w + x)];
      EXPECT_EQ(c >> 24, 0x33u);
      // Columns 5 and 6 both light up because each has a neighbour across the step. The outer
      // columns stay black, so the picture's border must not count as an edge.
      EXPECT_EQ(c & 0xFFFFFFu, (x == 5 || x == 6) ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  // In place gives the same.
  SobelEdges(p.data(), p.data(), w, h);
  // This fails if a pixel is computed from neighbours that were already overwritten.
  EXPECT_EQ(p, edges);
  // A gentle ramp gives a weak, even response inside.
  std::vector<uint32_t> ramp(size_t(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) ramp[size_t(y * w + x)] = GreyPixel(10 * x);
  SobelEdges(ramp.data(), edges.data(), w, h);
  // At x = 5 the neighbours are 40 and 60; their difference of 20 times the weights 1 + 2 + 1
  // gives 80.
  EXPECT_EQ(RedByte(edges[size_t(2 * w + 5)]), 80);
}

}  // namespace
}  // namespace brm
