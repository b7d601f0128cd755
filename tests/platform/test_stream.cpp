#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/sandbox.h"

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

// The read-only file stream against the file's own bytes: reads inside one window, across its
// edge, larger than a window, at the end and one past it, after seeks from every origin; a seek
// before the start leaves the position.
TEST(Stream, ReadOnlyFileStreamReadsWhatTheFileHolds) {
  constexpr size_t W = TReadOnlyFileStream::kWindowSize;
  std::vector<uint8_t> bytes(2 * W + 1234);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  const std::string name = testing_tools::SandboxDir() + "/window.bin";
  TMemoryStream(bytes).SaveToFile(name);
  TReadOnlyFileStream f(name);
  EXPECT_EQ(f.Size(), int64_t(bytes.size()));
  const int64_t n = int64_t(bytes.size());
  struct Case {
    int64_t Offset;
    TSeekOrigin Origin;
    size_t Count;
    int64_t At;       // the position the seek gives
    size_t Expected;  // the bytes the read gives
  };
  const Case cases[] = {
      {0, soBeginning, 16, 0, 16},
      {5, soCurrent, 3, 21, 3},                             // inside the window just read
      {int64_t(W) - 2, soBeginning, 5, int64_t(W) - 2, 5},  // across a window's edge
      {-10, soCurrent, 4, int64_t(W) - 7, 4},               // back into the window before
      {1, soBeginning, W + 1, 1, W + 1},                    // larger than a window
      {-3, soEnd, 8, n - 3, 3},                             // stops at the end
      {-1, soEnd, 1, n - 1, 1},                             // the last byte
      {0, soEnd, 1, n, 0},                                  // at the end
      {5, soEnd, 1, n + 5, 0},                              // past it
      {W + 100, soBeginning, 2 * W, int64_t(W) + 100, bytes.size() - (W + 100)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(f.Seek(c.Offset, c.Origin), c.At) << c.Offset << " " << c.Origin;
    std::vector<uint8_t> got(c.Count + 1, 0xEE);
    ASSERT_EQ(f.Read(got.data(), c.Count), c.Expected) << c.Offset << " " << c.Origin;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + int64_t(c.Expected), bytes.begin() + c.At)) << c.At;
    EXPECT_EQ(got[c.Expected], 0xEE) << "wrote past what it read";
    EXPECT_EQ(f.Position(), c.At + int64_t(c.Expected));
  }
  f.Seek(40, soBeginning);
  EXPECT_EQ(f.Seek(-41, soCurrent), 40);
  EXPECT_EQ(f.Seek(-1, soBeginning), 40);
  EXPECT_EQ(f.Seek(-40, soCurrent), 0);
  EXPECT_EQ(f.ReadU32(), uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24));
  EXPECT_EQ(f.Write(bytes.data(), 4), 0u);
  EXPECT_THROW(f.SetSize(0), EWriteError);
}

// A file smaller than a window: its window is the file, read again wherever a read leads.
TEST(Stream, ReadOnlyFileStreamReadsASmallFile) {
  const std::vector<uint8_t> bytes = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9};
  const std::string name = testing_tools::SandboxDir() + "/small.bin";
  TMemoryStream(bytes).SaveToFile(name);
  TReadOnlyFileStream f(name);
  uint8_t buf[16] = {};
  f.Seek(7, soBeginning);
  ASSERT_EQ(f.Read(buf, 16), 3u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), std::vector<uint8_t>(bytes.begin() + 7, bytes.end()));
  f.Seek(1, soBeginning);
  ASSERT_EQ(f.Read(buf, 9), 9u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 9), std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
  EXPECT_EQ(f.Read(buf, 1), 0u);
}

TEST(Stream, ReadOnlyFileStreamRaisesTheOpenErrorOfAFileStream) {
  const std::string missing = testing_tools::SandboxDir() + "/no such file.bin";
  try {
    TReadOnlyFileStream f(missing);
    ADD_FAILURE() << "a missing file opened";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + missing + "\". ", 0), 0u) << e.what();
  }
}

// CopyFrom copies `count` bytes from the source's position; a count of 0 copies the whole source
// from its start. Copies longer than one buffer arrive whole; a source too short raises.
TEST(Stream, CopyFromCopiesACountOrTheWholeSource) {
  std::vector<uint8_t> bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 256);
  struct Case {
    int64_t start, count;
    size_t from, length;  // the bytes expected
  } cases[] = {
      {100, 0, 0, 70000}, {100, 10, 100, 10}, {3, 65536, 3, 65536}, {0, 69999, 0, 69999}, {5, 69995, 5, 69995}};
  for (const Case& c : cases) {
    TMemoryStream source(bytes), target;
    source.Seek(c.start, soBeginning);
    EXPECT_EQ(target.CopyFrom(source, c.count), int64_t(c.length)) << c.start << " " << c.count;
    EXPECT_EQ(target.Bytes(), std::vector<uint8_t>(bytes.begin() + c.from, bytes.begin() + c.from + c.length))
        << c.start << " " << c.count;
    EXPECT_EQ(source.Position(), int64_t(c.from + c.length));
  }
  TMemoryStream source(bytes), target;
  source.Seek(69990, soBeginning);
  EXPECT_THROW(target.CopyFrom(source, 11), EReadError);
}

}  // namespace
}  // namespace brm
