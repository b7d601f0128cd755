#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "publish/album_format.h"

namespace brm {
namespace {

// Half runs that deflate well, half noise that does not, so the output outgrows the first
// reservation (four times the packed size) and crosses the inflate buffer's 256 KB steps.
std::vector<uint8_t> Content(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) v[i] = (i / 4096) % 2 ? uint8_t(rng()) : uint8_t(i / 4096 * 37);
  return v;
}

std::string MessageOf(const std::vector<uint8_t>& packed, size_t limit) {
  try {
    InflateRaw(packed.data(), packed.size(), limit);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

// Sizes around the buffer steps and far past the first reservation come back byte for byte;
// a limit equal to the size passes and one byte less fails.
TEST(AlbumInflate, SizesAroundTheBufferStepsAndTheLimit) {
  const size_t kStep = size_t(256) << 10;
  const size_t sizes[] = {0, 1, kStep - 1, kStep, kStep + 1, 3 * kStep + 17, size_t(9) << 20};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> data = Content(n, uint32_t(n));
    const std::vector<uint8_t> packed = DeflateRaw(data.data(), data.size());
    EXPECT_EQ(InflateRaw(packed.data(), packed.size()), data);
    EXPECT_EQ(InflateRaw(packed.data(), packed.size(), n), data);
    if (n > 0) {
      EXPECT_NE(MessageOf(packed, n - 1).find("past its limit"), std::string::npos);
    }
  }
}

// Whatever part of a stream is missing or damaged, the read fails with the item's data error
// and never returns part of the item.
TEST(AlbumInflate, TruncatedAndDamagedStreamsFail) {
  const std::vector<uint8_t> data = Content(600000, 3);
  const std::vector<uint8_t> packed = DeflateRaw(data.data(), data.size());
  struct Case {
    std::vector<uint8_t> Bytes;
    const char* Message;
  };
  std::vector<uint8_t> cutHalf(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2));
  std::vector<uint8_t> cutLast(packed.begin(), packed.end() - 1);
  std::vector<uint8_t> badBlock = packed;
  badBlock[0] = 0xFF;  // block type 3 does not exist
  const Case cases[] = {
      {cutHalf, "ends early"},
      {cutLast, "ends early"},
      {badBlock, "does not inflate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_NE(MessageOf(c.Bytes, size_t(1) << 31).find(c.Message), std::string::npos);
  }
}

}  // namespace
}  // namespace brm
