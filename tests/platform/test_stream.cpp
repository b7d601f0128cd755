#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {
namespace {

// Exact reads take every byte asked for or raise; a read one byte past the end raises and a read
// of exactly what is left succeeds, for both kinds of memory stream.
TEST(Stream, ReadBufferIsAllOrError) {
  const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  TMemoryStream memory(bytes);
  TByteViewStream view(bytes.data(), bytes.size());
  for (TStream* s : {static_cast<TStream*>(&memory), static_cast<TStream*>(&view)}) {
    s->Seek(1, soBeginning);
    uint8_t buf[8] = {};
    try {
      s->ReadBuffer(buf, 5);  // four are left
      ADD_FAILURE() << "a short read passed";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
    s->Seek(1, soBeginning);
    s->ReadBuffer(buf, 4);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
    s->Seek(0, soBeginning);
    EXPECT_EQ(s->ReadU16(), 0x3412u);
    EXPECT_EQ(s->ReadU16(), 0x7856u);
    EXPECT_THROW(s->ReadU16(), EReadError);  // one byte left
  }
}

// Writes that overlap the end, start at it or start past it: the bytes written are there, the
// ones before them are kept, and a gap a seek past the end leaves reads as zeros (the stream's
// old memory held other bytes there, so a gap that is not cleared shows).
TEST(Stream, MemoryWritesKeepBytesAndZeroTheGapsTheyLeave) {
  struct Case {
    const char* what;
    int64_t seek;  // from the beginning, before the second write
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"inside", 1, {0xA1, 0x51, 0x52, 0x53, 0xA5}},
      {"across the end", 3, {0xA1, 0xA2, 0xA3, 0x51, 0x52, 0x53}},
      {"at the end", 5, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x51, 0x52, 0x53}},
      {"one past the end", 6, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x00, 0x51, 0x52, 0x53}},
      {"far past the end", 9, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0, 0, 0, 0, 0x51, 0x52, 0x53}},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    // Fill the stream's memory with other bytes and shrink it, so that stale bytes sit where a
    // gap would be.
    const std::vector<uint8_t> stale(64, 0xEE);
    s.Write(stale.data(), stale.size());
    s.SetSize(0);
    s.SetPosition(0);
    const uint8_t first[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5}, second[] = {0x51, 0x52, 0x53};
    ASSERT_EQ(s.Write(first, sizeof first), sizeof first);
    s.Seek(c.seek, soBeginning);
    ASSERT_EQ(s.Write(second, sizeof second), sizeof second) << c.what;
    EXPECT_EQ(s.Position(), c.seek + 3) << c.what;
    EXPECT_EQ(s.Bytes(), c.expected) << c.what;
    EXPECT_EQ(s.Size(), int64_t(c.expected.size())) << c.what;
  }
}

// Many small appends keep every byte in order and grow the memory geometrically (a handful of
// moves, not one per write).
TEST(Stream, MemoryAppendsGrowGeometrically) {
  TMemoryStream s;
  size_t moves = 0;
  const uint8_t* last = nullptr;
  for (uint32_t i = 0; i < 100000; ++i) {
    const uint8_t b[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i * 7 + 1)};
    s.Write(b, 3);
    if (s.Memory() != last) ++moves, last = s.Memory();
  }
  ASSERT_EQ(s.Size(), 300000);
  EXPECT_LT(moves, 40u);
  for (uint32_t i : {0u, 1u, 255u, 256u, 65537u, 99999u}) {
    EXPECT_EQ(s.Bytes()[3 * i], uint8_t(i)) << i;
    EXPECT_EQ(s.Bytes()[3 * i + 1], uint8_t(i >> 8)) << i;
    EXPECT_EQ(s.Bytes()[3 * i + 2], uint8_t(i * 7 + 1)) << i;
  }
}

}  // namespace
}  // namespace brm
