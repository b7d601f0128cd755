#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/color_quantize.h"

namespace brm {
namespace {

// The nearest entry by a full search, the lowest index among equally near ones.
uint8_t NearestByFullSearch(uint32_t c, const std::vector<uint32_t>& palette) {
  int best = 0, bestDist = 1 << 30;
  for (size_t i = 0; i < palette.size() && i < 256; ++i) {
    const int dr = int((palette[i] >> 16) & 255) - int((c >> 16) & 255);
    const int dg = int((palette[i] >> 8) & 255) - int((c >> 8) & 255);
    const int db = int(palette[i] & 255) - int(c & 255);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) bestDist = d, best = int(i);
  }
  return uint8_t(best);
}

TEST(MapToPalette, SameChoiceAsTheFullSearchTiesToTheLowestIndex) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<std::vector<uint32_t>> palettes;
  std::vector<uint32_t> random(256), clustered, grey, ties, longer(300);
  for (uint32_t& c : random) c = 0xFF000000u | (next() >> 8);
  for (int i = 0; i < 40; ++i) clustered.push_back(0xFF000000u | uint32_t(100 + i % 7) << 16 | uint32_t(90 + i / 7) << 8 | 17);
  for (int i = 0; i < 256; i += 5) grey.push_back(0xFF000000u | uint32_t(i) * 0x010101u);
  // Entries equally far from many colours, and repeated entries: the lower index must win.
  ties = {0xFF101010u, 0xFF303030u, 0xFF101010u, 0xFF202020u, 0xFF000000u, 0xFF303030u, 0xFF0F1010u};
  for (uint32_t& c : longer) c = 0xFF000000u | (next() >> 8);
  longer[280] = 0xFF7F7F7Fu;  // past entry 255: never chosen
  palettes = {random, clustered, grey, ties, longer, {0xFFABCDEFu}};
  std::vector<uint32_t> colours;
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) colours.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
  for (int i = 0; i < 20000; ++i) colours.push_back(next());
  // Cell corners and edges of the colour cube, where the search switches cells.
  for (int v : {0, 15, 16, 17, 127, 128, 239, 240, 255}) colours.push_back(uint32_t(v) * 0x010101u), colours.push_back(uint32_t(v) << 8);
  for (size_t p = 0; p < palettes.size(); ++p) {
    const std::vector<uint8_t> got = MapToPalette(colours.data(), colours.size(), palettes[p]);
    int wrong = 0;
    for (size_t i = 0; i < colours.size(); ++i) wrong += got[i] != NearestByFullSearch(colours[i], palettes[p]);
    EXPECT_EQ(wrong, 0) << "palette " << p;
  }
  EXPECT_EQ(MapToPalette(colours.data(), 3, {}), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(ChoosePalette, DistinctColoursUpToTheLimitThenRoundedAverages) {
  // At the limit: the distinct colours in order of first appearance, alpha ignored.
  const std::vector<uint32_t> two = {0x10A0B0C0u, 0xFF010203u, 0x00A0B0C0u};
  EXPECT_EQ(ChoosePalette(two.data(), two.size(), 2), (std::vector<uint32_t>{0xFFA0B0C0u, 0xFF010203u}));
  // One past it: a box of all pixels gives their average, rounded to nearest in every channel
  // (32 / 3 = 10.7, 62 / 3 = 20.7, 95 / 3 = 31.7).
  const std::vector<uint32_t> averaged = {0xFF0A141Fu, 0xFF0B1520u, 0x7F0B1520u};
  EXPECT_EQ(ChoosePalette(averaged.data(), averaged.size(), 1), (std::vector<uint32_t>{0xFF0B1520u}));
}

}  // namespace
}  // namespace brm
