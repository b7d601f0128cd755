// The WordPerfect graphics writer: record lengths in their three forms and the run-length rows of
// the bitmap record, walked by the format's rules and read back by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/metafile_writers.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"

namespace brm {
namespace {

struct TWpgRecordSeen {
  uint8_t Type = 0;
  size_t LengthBytes = 0;  // bytes of the length field: 1, 3 or 5
  size_t Length = 0;
  size_t Body = 0;  // offset of the body
};

uint32_t WpgWordAt(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); }

// A length below 0xFF is one byte; 0xFF is followed by a 16-bit length, or, when that word's top
// bit is set, by the top 15 bits and then the low 16 bits of a 31-bit length.
std::vector<TWpgRecordSeen> WalkWpgRecords(const std::vector<uint8_t>& f) {
  std::vector<TWpgRecordSeen> records;
  size_t at = WpgWordAt(f, 4) | size_t(WpgWordAt(f, 6)) << 16;
  while (at < f.size()) {
    TWpgRecordSeen r;
    r.Type = f[at++];
    if (at >= f.size()) break;
    if (f[at] < 0xFF) {
      r.Length = f[at];
      r.LengthBytes = 1;
    } else if (at + 3 <= f.size() && !(WpgWordAt(f, at + 1) & 0x8000)) {
      r.Length = WpgWordAt(f, at + 1);
      r.LengthBytes = 3;
    } else if (at + 5 <= f.size()) {
      r.Length = size_t(WpgWordAt(f, at + 1) & 0x7FFF) << 16 | WpgWordAt(f, at + 3);
      r.LengthBytes = 5;
    } else {
      break;
    }
    r.Body = at + r.LengthBytes;
    records.push_back(r);
    at = r.Body + r.Length;
  }
  EXPECT_EQ(at, f.size()) << "the records do not end with the file";
  return records;
}

// Rows of four pixels: `uniform` rows of black (a run of 2 bytes), then `alternating` rows of
// black and white (4 literal bytes and their count).
std::vector<uint32_t> WpgRows(int32_t uniform, int32_t alternating) {
  std::vector<uint32_t> px;
  for (int32_t y = 0; y < uniform; ++y) px.insert(px.end(), 4, 0xFF000000u);
  for (int32_t y = 0; y < alternating; ++y) px.insert(px.end(), {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu});
  return px;
}

TEST(WpgWriter, RecordLengthsTakeTheirFormAtEachBoundary) {
  struct Case {
    int32_t uniform, alternating;
    size_t length, lengthBytes;
  } cases[] = {
      {122, 0, 254, 1},      {120, 1, 255, 3},      {123, 0, 256, 3},
      {16376, 1, 0x7FFF, 3}, {16379, 0, 0x8000, 5}, {16377, 1, 0x8001, 5},
  };
  const std::vector<uint32_t> palette = {0xFF000000u, 0xFFFFFFFFu};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bitmap record of " << c.length << " bytes");
    const int32_t h = c.uniform + c.alternating;
    const std::vector<uint32_t> px = WpgRows(c.uniform, c.alternating);
    const std::vector<uint8_t> f = EncodeWpg(px.data(), 4, h, palette);
    const std::vector<TWpgRecordSeen> records = WalkWpgRecords(f);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Type, 0x0F);
    EXPECT_EQ(records[1].Type, 0x0E);
    EXPECT_EQ(records[3].Type, 0x10);
    const TWpgRecordSeen& bitmap = records[2];
    ASSERT_EQ(bitmap.Type, 0x0B);
    EXPECT_EQ(bitmap.Length, c.length);
    EXPECT_EQ(bitmap.LengthBytes, c.lengthBytes);
    // The body: width, height, depth, resolution, then the rows.
    EXPECT_EQ(WpgWordAt(f, bitmap.Body), 4u);
    EXPECT_EQ(WpgWordAt(f, bitmap.Body + 2), uint32_t(h));
    EXPECT_EQ(WpgWordAt(f, bitmap.Body + 4), 8u);
    // The resolution is the one at which the start record gives the picture's size, in units of
    // 1/1200 inch.
    const uint32_t xres = WpgWordAt(f, bitmap.Body + 6), yres = WpgWordAt(f, bitmap.Body + 8);
    ASSERT_GT(xres, 0u);
    ASSERT_GT(yres, 0u);
    EXPECT_EQ(WpgWordAt(f, records[0].Body + 2), std::min(0xFFFFu, 4u * 1200 / xres));
    EXPECT_EQ(WpgWordAt(f, records[0].Body + 4), std::min(0xFFFFu, uint32_t(h) * 1200 / yres));
    std::vector<uint8_t> indexes;
    for (size_t at = bitmap.Body + 10; at < bitmap.Body + bitmap.Length;) {
      const uint8_t n = f[at++];
      if (n & 0x80) {
        indexes.insert(indexes.end(), n & 0x7F, f[at++]);
      } else {
        indexes.insert(indexes.end(), f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at + n));
        at += n;
      }
    }
    ASSERT_EQ(indexes.size(), px.size());
    for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(indexes[i], px[i] == palette[0] ? 0 : 1) << i;
  }
  // ImageMagick reads the pictures on both sides of the one-byte boundary.
  if (!testing_tools::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  for (const Case& c : {cases[0], cases[1]}) {
    const std::vector<uint32_t> px = WpgRows(c.uniform, c.alternating);
    const std::string file = (std::filesystem::path(testing_tools::SandboxDir()) / "rows.wpg").string();
    testing_tools::WriteFileBytes(file, EncodeWpg(px.data(), 4, c.uniform + c.alternating, palette));
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> rgba = testing_tools::MagickRgba(file, 0, &w, &h);
    ASSERT_EQ(rgba.size(), px.size() * 4) << c.length;
    for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(rgba[i * 4], px[i] & 0xFF) << c.length << ": " << i;
  }
}

// The metafile header counts in 16-bit words: a header of 9 words, the whole metafile after the
// placeable header, and its largest record; the records follow each other to the file's end.
TEST(WmfWriter, HeaderCountsMatchTheRecords) {
  const struct { int32_t width, height, dpi; } cases[] = {{1, 1, 72}, {2, 3, 96}, {5, 2, 0}, {8, 6, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<uint32_t> px(size_t(c.width) * size_t(c.height), 0xFF336699u);
    const std::vector<uint8_t> f = EncodeWmf(px.data(), c.width, c.height, c.dpi);
    auto u16 = [&](size_t at) { return WpgWordAt(f, at); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_GE(f.size(), 128u + 3u);
    ASSERT_EQ(f.size() % 2, 0u);
    // Placeable header: key, bounds in units of the picture's density, checksum of its ten words.
    EXPECT_EQ(u32(0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(10), uint32_t(c.width));
    EXPECT_EQ(u16(12), uint32_t(c.height));
    EXPECT_EQ(u16(14), uint32_t(c.dpi > 0 ? c.dpi : 72));
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= u16(i);
    EXPECT_EQ(u16(20), sum);
    // Metafile header: type, its own size in words, version, size in words, objects, largest
    // record, parameters.
    EXPECT_EQ(u16(22), 1u);
    EXPECT_EQ(u16(24), 9u);
    EXPECT_EQ(u16(26), 0x0300u);
    EXPECT_EQ(u32(28), (f.size() - 22) / 2);
    EXPECT_EQ(u16(32), 0u);
    EXPECT_EQ(u16(38), 0u);
    // Records: size in words, then the function; the last is the 3-word end record.
    std::vector<std::pair<uint32_t, uint32_t>> records;  // (words, function)
    size_t at = 40;
    while (at + 6 <= f.size()) {
      const uint32_t words = u32(at);
      ASSERT_GE(words, 3u);
      records.push_back({words, u16(at + 4)});
      at += size_t(words) * 2;
    }
    EXPECT_EQ(at, f.size());
    const uint32_t stride = (uint32_t(c.width) * 3 + 3) / 4 * 4;
    const uint32_t pictureWords = (28 + 40 + stride * uint32_t(c.height) + 1) / 2;
    using R = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(records, (std::vector<R>{{5, 0x020B}, {5, 0x020C}, {pictureWords, 0x0F43}, {3, 0}}));
    EXPECT_EQ(u32(34), pictureWords);  // the largest record
    // The window is the picture's size (parameters in reverse order).
    EXPECT_EQ(u16(46), 0u);
    EXPECT_EQ(u16(48), 0u);
    EXPECT_EQ(u16(56), uint32_t(c.height));
    EXPECT_EQ(u16(58), uint32_t(c.width));
    // The picture record: source copy, RGB colours, the source and destination rectangles, then a
    // 24-bit DIB, bottom row first, blue green red.
    EXPECT_EQ(u32(66), 0x00CC0020u);
    EXPECT_EQ(u16(70), 0u);
    const uint32_t h = uint32_t(c.height), w = uint32_t(c.width);
    const uint32_t rects[8] = {h, w, 0, 0, h, w, 0, 0};
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(u16(72 + 2 * k), rects[k]) << k;
    EXPECT_EQ(u32(88), 40u);
    EXPECT_EQ(u32(92), w);
    EXPECT_EQ(u32(96), h);
    EXPECT_EQ(u16(100), 1u);
    EXPECT_EQ(u16(102), 24u);
    EXPECT_EQ(f[128], 0x99);
    EXPECT_EQ(f[129], 0x66);
    EXPECT_EQ(f[130], 0x33);
  }
}

}  // namespace
}  // namespace brm
