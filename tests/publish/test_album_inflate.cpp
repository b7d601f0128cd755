#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "publish/album/album_format.h"

namespace brm {
namespace {

// Half runs that deflate well, half noise that does not, so the output outgrows the first
// reservation (four times the packed size) and crosses the inflate buffer many times.
std::vector<uint8_t> Content(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) v[i] = (i / 4096) % 2 ? uint8_t(rng()) : uint8_t(i / 4096 * 37);
  return v;
}

// Bits in deflate's order: fields from their lowest bit, Huffman codes from their highest.
struct TBitWriter {
  std::vector<uint8_t> Bytes;
  size_t Used = 0;
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++Used) {
      if (Used % 8 == 0) Bytes.push_back(0);
      Bytes.back() = uint8_t(Bytes.back() | ((value >> i) & 1) << (Used % 8));
    }
  }
};

// A stored block of the byte 0x7B, then a dynamic block whose literal/length code holds only
// the end of the block and the length 258 (one bit each) and whose distance code is the single
// one-bit code of distance 1: each copy of 258 bytes takes two bits, the densest deflate has.
std::vector<uint8_t> DensestStream(size_t copies) {
  TBitWriter w;
  w.Bytes = {0x00, 0x01, 0x00, 0xFE, 0xFF, 0x7B};  // not final, stored, length 1 and its complement
  w.Used = w.Bytes.size() * 8;
  w.Put(1, 1);   // final block
  w.Put(2, 2);   // dynamic codes
  w.Put(29, 5);  // 286 literal/length lengths
  w.Put(0, 5);   // 1 distance length
  w.Put(14, 4);  // 18 code-length lengths, in deflate's order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
  for (int i = 0; i < 18; ++i) w.Put(i == 2 || i == 17 ? 1 : 0, 3);  // symbols 18 and 1: one bit each
  // Code-length code: symbol 1 is "0", symbol 18 (a run of 11 to 138 zeros, 7 extra bits) is "1".
  w.Put(1, 1), w.Put(138 - 11, 7);  // literals 0-137 unused
  w.Put(1, 1), w.Put(118 - 11, 7);  // literals 138-255 unused
  w.Put(0, 1);                      // 256, the end of the block: one bit
  w.Put(1, 1), w.Put(28 - 11, 7);   // lengths 257-284 unused
  w.Put(0, 1);                      // 285, the length 258: one bit
  w.Put(0, 1);                      // distance code 0 (distance 1): one bit
  for (size_t i = 0; i < copies; ++i) {
    w.Put(1, 1);  // length 258 ("1")
    w.Put(0, 1);  // distance 1 ("0")
  }
  w.Put(0, 1);  // end of the block
  return w.Bytes;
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
  const size_t b = kRawInflateBuffer;
  const size_t sizes[] = {0, 1, b - 1, b, b + 1, kStep - 1, kStep, kStep + 1, 3 * kStep + 17, size_t(9) << 20};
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

// Streams far denser than the first reservation, whose output crosses the inflate buffer many
// times: zeros pack about a thousand to one, close to the densest deflate can be, so a stream of
// a few hundred bytes fills several buffers. The result is byte for byte, the limit holds at its
// value and one below, and the output never exceeds what the stream's size allows.
TEST(AlbumInflate, DenseStreamsCrossTheBufferManyTimes) {
  const size_t b = kRawInflateBuffer;
  const size_t sizes[] = {b - 1, b, b + 1, 5 * b + 3, 40 * b, size_t(10) << 20};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> data(n, 0);
    data[0] = 0x5A;  // a first byte that differs, and one in the middle
    data[n / 2] = 0xC3;
    const std::vector<uint8_t> packed = DeflateRaw(data.data(), data.size());
    ASSERT_LT(packed.size() * 4, n);  // the stream is far shorter than one buffer of output
    EXPECT_LE(n, MaxRawInflatedSize(packed.size()));
    EXPECT_EQ(InflateRaw(packed.data(), packed.size()), data);
    EXPECT_EQ(InflateRaw(packed.data(), packed.size(), n), data);
    EXPECT_NE(MessageOf(packed, n - 1).find("past its limit"), std::string::npos);
  }
}

// The bound of what a stream can give: at the densest code deflate has, 258 bytes in every two
// bits, the bound is reached and not exceeded.
TEST(AlbumInflate, TheOutputBoundHoldsForTheDensestCode) {
  for (size_t copies : {size_t(4), size_t(4000), size_t(40000)}) {
    SCOPED_TRACE(copies);
    const std::vector<uint8_t> stream = DensestStream(copies);
    const std::vector<uint8_t> out = InflateRaw(stream.data(), stream.size());
    EXPECT_EQ(out, std::vector<uint8_t>(1 + 258 * copies, 0x7B));
    EXPECT_LE(out.size(), MaxRawInflatedSize(stream.size()));
    if (copies >= 4000) {
      EXPECT_GT(out.size(), MaxRawInflatedSize(stream.size()) / 100 * 97);  // the bound is close, too
    }
  }
  EXPECT_EQ(MaxRawInflatedSize(0), 258u);
  EXPECT_EQ(MaxRawInflatedSize(SIZE_MAX / 2), SIZE_MAX);  // no wrap-around for absurd sizes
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
