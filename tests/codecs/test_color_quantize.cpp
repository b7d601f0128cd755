#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/color_quantize.h"

namespace brm {
namespace {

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
