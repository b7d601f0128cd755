#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "codecs/color_quantize.h"
#include "platform/exceptions.h"
#include "platform/worker_pool.h"

namespace brm {
namespace {

// The 16 standard colours of a VGA palette.
const std::vector<uint32_t> kStandard16 = {0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u,
                                           0xFF008080u, 0xFFC0C0C0u, 0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u,
                                           0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};

int Dist2(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s : {16, 8, 0}) {
    const int e = int((a >> s) & 255) - int((b >> s) & 255);
    d += e * e;
  }
  return d;
}

TEST(ReduceToPalette, NoDitherTakesTheNearestEntryForEveryPixel) {
  // Colours with different channels, some exactly between two entries of a small palette.
  const std::vector<uint32_t> palette = {0xFF102030u, 0xFFF0E0D0u, 0xFF40C080u, 0xFF000000u};
  std::vector<uint32_t> pixels;
  for (uint32_t r = 0; r < 256; r += 17)
    for (uint32_t g = 3; g < 256; g += 41)
      for (uint32_t b = 7; b < 256; b += 63) pixels.push_back(0x80000000u | r << 16 | g << 8 | b);
  for (int flags : {int(rfNoDither), 0, int(rfMedian)}) {
    const TReducedImage r = ReduceToPalette(pixels.data(), int32_t(pixels.size()), 1, palette, flags);
    ASSERT_EQ(r.Indexes.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      int best = 1 << 30;
      for (uint32_t p : palette) best = std::min(best, Dist2(pixels[i], p));
      EXPECT_EQ(Dist2(pixels[i], palette[r.Indexes[i]]), best) << "flags " << flags << " pixel " << i;
    }
  }
}

// Mean grey of each 8 x 8 block of a reduced picture against the original's.
struct BlockErrors {
  std::vector<double> Errors;
  double Sum = 0;
};

BlockErrors BlockMeanErrors(const std::vector<uint32_t>& original, const std::vector<uint32_t>& reduced, int w, int h) {
  BlockErrors e;
  for (int by = 0; by < h; by += 8)
    for (int bx = 0; bx < w; bx += 8) {
      double a = 0, b = 0;
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x) {
          a += double(original[size_t(y * w + x)] & 255);
          b += double(reduced[size_t(y * w + x)] & 255);
        }
      const double err = std::fabs(a - b) / 64.0;
      e.Errors.push_back(err);
      e.Sum += err;
    }
  return e;
}

TEST(ReduceToPalette, DitheringKeepsBlockMeansOfAGreyGradient) {
  // A horizontal grey gradient 0..255 over 256 columns, 16 rows; each 8 x 8 block spans 8 greys.
  const int w = 256, h = 16;
  std::vector<uint32_t> grey(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grey[size_t(y * w + x)] = 0xFF000000u | uint32_t(x) * 0x010101u;
  const BlockErrors none =
      BlockMeanErrors(grey, ExpandReduced(ReduceToPalette(grey.data(), w, h, kStandard16, rfNoDither)), w, h);
  for (int flags : {int(rfBurkes), int(rfBayer), int(rfFloyd)}) {
    const BlockErrors dithered =
        BlockMeanErrors(grey, ExpandReduced(ReduceToPalette(grey.data(), w, h, kStandard16, flags)), w, h);
    for (size_t i = 0; i < none.Errors.size(); ++i) {
      // Blocks whose greys sit next to a palette grey have almost no error undithered; elsewhere
      // the dithered mean must be closer.
      if (none.Errors[i] > 4.0) {
        EXPECT_LT(dithered.Errors[i], none.Errors[i]) << "flags " << flags << " block " << i;
      } else {
        EXPECT_LE(dithered.Errors[i], 4.0) << "flags " << flags << " block " << i;
      }
    }
    EXPECT_LT(dithered.Sum * 4, none.Sum) << "flags " << flags;
  }
}

TEST(ReduceToPalette, DitheredPixelsStayInsideThePalette) {
  // A colourful fixture: every index written must name a palette entry.
  std::vector<uint32_t> pixels(40 * 30);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const std::vector<uint32_t> palette(kStandard16.begin(), kStandard16.begin() + 5);
  for (int flags : {int(rfBurkes), int(rfBayer), int(rfFloyd)}) {
    const TReducedImage r = ReduceToPalette(pixels.data(), 40, 30, palette, flags);
    for (uint8_t idx : r.Indexes) ASSERT_LT(idx, palette.size()) << "flags " << flags;
  }
}

TEST(ReduceToPalette, RefusesBadPalettesAndSizes) {
  const uint32_t px[2] = {0xFF123456u, 0xFF654321u};
  EXPECT_THROW(ReduceToPalette(px, 2, 1, {}, rfNoDither), EInvalidGraphic);
  EXPECT_THROW(ReduceToPalette(px, 2, 1, std::vector<uint32_t>(257, 0), rfNoDither), EInvalidGraphic);
  EXPECT_NO_THROW(ReduceToPalette(px, 2, 1, std::vector<uint32_t>(256, 0), rfFloyd));
  EXPECT_THROW(ReduceToPalette(px, -1, 1, kStandard16, rfNoDither), EInvalidGraphic);
  EXPECT_TRUE(ReduceToPalette(px, 0, 0, kStandard16, rfFloyd).Indexes.empty());
}

TEST(ReduceColors, AtMost256ColoursLoseNoneOneMoreIsReduced) {
  // 256 distinct colours in all three channels, then one more.
  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 256; ++i)
    pixels.push_back(0xFF000000u | (i * 7 & 255) << 16 | (255 - i) << 8 | (i * 13 & 255));
  for (int flags : {int(rfNoDither), int(rfFloyd), int(rfBayer)}) {
    const TReducedImage r = ReduceColors(pixels.data(), 16, 16, 256, flags);
    EXPECT_EQ(ExpandReduced(r), pixels) << "flags " << flags;
  }
  pixels.push_back(0xFF010203u);
  pixels.resize(17 * 16, 0xFF010203u);
  const TReducedImage r = ReduceColors(pixels.data(), 17, 16, 256, rfNoDither);
  EXPECT_LE(r.Palette.size(), 256u);
  EXPECT_NE(ExpandReduced(r), pixels);
}

TEST(ReduceColors, KeepsEachSourceAlphaWhenExpanded) {
  const std::vector<uint32_t> px = {0x10203040u, 0xFFA0B0C0u, 0x7FA0B0C0u};
  const TReducedImage r = ReduceColors(px.data(), 3, 1, 2, rfNoDither);
  EXPECT_EQ(ExpandReduced(r, px.data()), px);
}

// The palette choice and the mapping share the pixels out over the worker pool: every worker
// count gives the palette and the indexes of one worker, without dithering and with the ordered
// dithering (the error diffusion runs in order on one thread).
TEST(ReduceColors, EveryWorkerCountGivesTheResultOfOne) {
  const int32_t w = 701, h = 613;
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  uint32_t seed = 5;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      px[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t((x * 3 + (seed >> 29)) & 0xFF) << 16 |
                                              uint32_t((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF);
    }
  auto runAll = [&](int32_t workers) {
    const TWorkerCountScope scope(workers);
    std::vector<std::vector<uint8_t>> indexes;
    std::vector<std::vector<uint32_t>> palettes;
    for (int flags : {rfNoDither, rfBayer, rfMedian}) {
      const TReducedImage r = ReduceColors(px.data(), w, h, 200, flags);
      indexes.push_back(r.Indexes);
      palettes.push_back(r.Palette);
    }
    indexes.push_back(MapToPalette(px.data(), px.size(), kStandard16));
    palettes.push_back(ChoosePalette(px.data(), px.size(), 64));
    return std::pair{indexes, palettes};
  };
  const auto one = runAll(1);
  for (int32_t workers : {3, 8}) {
    const auto many = runAll(workers);
    EXPECT_TRUE(many.first == one.first) << workers << " workers";
    EXPECT_TRUE(many.second == one.second) << workers << " workers";
  }
}

// The palette chooser counts colours in pieces of a million pixels on the worker pool: pictures
// large enough to be split give the palette of one worker, whether their colours are counted
// exactly (few colours, kept in order of first appearance) or by cells of the colour cube (many
// colours, also where each piece alone has few enough but all of them together too many).
TEST(ReduceColors, SplitColourCountsGiveThePaletteOfOneWorker) {
  const int32_t w = 1700, h = 1500;  // 2.55 million pixels: two pieces and more
  const size_t n = size_t(w) * size_t(h), half = n / 2;
  auto picture = [&](auto colourOf) {
    std::vector<uint32_t> px(n);
    for (size_t i = 0; i < n; ++i) px[i] = colourOf(i);
    return px;
  };
  // A few colours, half of them first seen in the second half of the picture (runs of 7).
  const std::vector<uint32_t> few = picture([&](size_t i) {
    const uint32_t k = i < half ? uint32_t(i / 7 % 100) : uint32_t((i - half) / 7 % 100) + 100u;
    return 0xFF000000u | (k * 2654435761u & 0xFFFFFFu);
  });
  // 20,000 colours in each half, different ones: each half alone could be counted exactly.
  const std::vector<uint32_t> split = picture([&](size_t i) {
    const uint32_t k = uint32_t(i % 20000) + (i >= half ? 20000u : 0u);
    return 0xFF000000u | (k * 40503u & 0xFFFFFFu);
  });
  // Grain everywhere.
  uint32_t seed = 11;
  const std::vector<uint32_t> grain =
      picture([&](size_t) { return 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8); });
  auto choose = [&](int32_t workers) {
    const TWorkerCountScope scope(workers);
    return std::vector<std::vector<uint32_t>>{ChoosePalette(few.data(), n, 256), ChoosePalette(few.data(), n, 64),
                                              ChoosePalette(split.data(), n, 256), ChoosePalette(grain.data(), n, 256)};
  };
  const auto one = choose(1);
  // 200 colours fit in 256: all of them in order of first appearance.
  ASSERT_EQ(one[0].size(), 200u);
  for (size_t k = 0; k < 200; ++k) EXPECT_EQ(one[0][k], 0xFF000000u | (uint32_t(k) * 2654435761u & 0xFFFFFFu)) << k;
  for (int32_t workers : {2, 3, 8}) {
    const auto many = choose(workers);
    for (size_t c = 0; c < one.size(); ++c) EXPECT_TRUE(many[c] == one[c]) << workers << " workers, case " << c;
  }
}

// One worker counts a picture of more than 16 million pixels in one piece, merging its cell table
// into the totals every 16 million pixels and clearing it: the palette is that of many workers,
// whose pieces are far shorter. Counted exactly, runs of one colour weigh as many pixels as they
// hold: a colour in long runs outweighs one seen more often in short runs.
TEST(ReduceColors, LongPiecesAndRunsOfOneColourCountEveryPixel) {
  const size_t n = (size_t(1) << 24) + 300000;
  std::vector<uint32_t> grain(n);
  uint32_t seed = 23;
  for (uint32_t& p : grain) p = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
  std::vector<uint32_t> one, many;
  {
    const TWorkerCountScope scope(1);
    one = ChoosePalette(grain.data(), n, 256);
  }
  {
    const TWorkerCountScope scope(4);
    many = ChoosePalette(grain.data(), n, 256);
  }
  EXPECT_TRUE(one == many);

  // Three colours to be told apart by two entries: 100 runs of 50 pixels of red, 2,000 single
  // pixels each of green and blue, alternating. Red holds most pixels and keeps an entry of its own.
  std::vector<uint32_t> runs;
  for (int32_t k = 0; k < 100; ++k) runs.insert(runs.end(), 50, 0xFFFF0000u);
  for (int32_t k = 0; k < 2000; ++k) {
    runs.push_back(0xFF00FF00u);
    runs.push_back(0xFF0000FFu);
  }
  const std::vector<uint32_t> two = ChoosePalette(runs.data(), runs.size(), 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(two[0] == 0xFFFF0000u || two[1] == 0xFFFF0000u) << std::hex << two[0] << " " << two[1];
}

}  // namespace
}  // namespace brm
