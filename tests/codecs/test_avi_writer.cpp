// The AVI writer's limits: the WAV chunks it accepts, the formats it refuses, and row padding.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "../common/sandbox.h"
#include "codecs/avi_writer.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

std::vector<uint8_t> Wave(uint32_t dataSizeField, size_t dataBytes) {
  std::vector<uint8_t> w;
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) w.push_back(uint8_t(v >> (8 * k)));
  };
  auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF"), put32(0), tag("WAVE"), tag("fmt "), put32(16);
  w.insert(w.end(), {1, 0, 2, 0}), put32(11025), put32(44100), w.insert(w.end(), {4, 0, 16, 0});
  tag("data"), put32(dataSizeField);
  for (size_t i = 0; i < dataBytes; ++i) w.push_back(uint8_t(i * 13 + 5));
  const uint32_t riff = uint32_t(w.size() - 8);
  for (int k = 0; k < 4; ++k) w[size_t(4 + k)] = uint8_t(riff >> (8 * k));
  return w;
}

TEST(AviWriter, WaveChunksMustFitTheFile) {
  TWaveSound s;
  ASSERT_TRUE(ParseWave(Wave(12, 12), s));  // the data chunk ends at the file's end
  EXPECT_EQ(s.Data.size(), 12u);
  EXPECT_EQ(s.Data[11], uint8_t(11 * 13 + 5));
  EXPECT_EQ(s.BlockAlign(), 4);
  EXPECT_EQ(s.AvgBytesPerSec(), 44100u);
  EXPECT_EQ(s.FormatTag(), 1);
  EXPECT_FALSE(ParseWave(Wave(13, 12), s));  // one byte past it
  std::vector<uint8_t> noWave = Wave(12, 12);
  noWave[8] = 'X';
  EXPECT_FALSE(ParseWave(noWave, s));
  EXPECT_FALSE(ParseWave({}, s));
}

TEST(AviWriter, RowsArePaddedToFourBytes) {
  struct Case {
    int32_t width, bits;
    uint32_t bytes;
  } cases[] = {{1, 24, 4}, {4, 24, 12}, {5, 24, 16}, {41, 24, 124}, {32, 1, 4},
               {33, 1, 8}, {8, 4, 4},   {9, 4, 8},   {4, 8, 4},     {5, 8, 8}};
  for (const Case& c : cases) EXPECT_EQ(AviRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

TEST(AviWriter, TrueColourFramesAreBottomUpBgrRowsWithZeroPadding) {
  // Widths whose rows need 0 to 3 bytes of padding, and a one-pixel row; every pixel's alpha is
  // set (and differs) so that a packing that lets it through shows.
  for (const int32_t w : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(w);
    const int32_t h = 3;
    std::vector<uint32_t> px(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        px[size_t(y * w + x)] = uint32_t(0x80 + x * 17 + y) << 24 | uint32_t(10 + x + 40 * y) << 16 |
                                uint32_t(100 + 3 * x + y) << 8 | uint32_t(200 + x - 5 * y);
    const std::string file = testing_tools::SandboxDir() + "/rows.avi";
    {
      TAviWriteFormat f;
      f.Width = w, f.Height = h, f.Rate = 5;
      TAviWriter writer(file, f);
      writer.AddFrame(px.data(), w, h);
      writer.AddFrame(px.data(), w, h);
      writer.Finish();
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t stride = AviRowBytes(w, 24);
    std::vector<uint8_t> expected;
    for (int32_t y = h - 1; y >= 0; --y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = px[size_t(y * w + x)];
        expected.insert(expected.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
      }
      expected.resize(expected.size() + (stride - uint32_t(w) * 3), 0);
    }
    // Two frame chunks, each the chunk header and exactly these bytes.
    const uint8_t tag[4] = {'0', '0', 'd', 'b'};
    int found = 0;
    for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
      if (std::memcmp(&bytes[at], tag, 4) != 0 || at + 8 + expected.size() > bytes.size()) continue;
      const uint32_t size = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 | uint32_t(bytes[at + 6]) << 16 |
                            uint32_t(bytes[at + 7]) << 24;
      if (size != expected.size()) continue;
      EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ptrdiff_t(at + 8), bytes.begin() + ptrdiff_t(at + 8 + size)),
                expected);
      ++found;
    }
    EXPECT_EQ(found, 2);
  }
}

// The main header gives each frame's length in whole microseconds, rounded to the nearest: one
// frame a second lasts a million, three a second 333333, two every three seconds 1500000.
TEST(AviWriter, MainHeaderGivesTheFrameLengthInMicroseconds) {
  struct Case {
    uint32_t rate, scale, microseconds;
  } cases[] = {{1, 1, 1000000}, {3, 1, 333333}, {2, 3, 1500000}, {25, 1, 40000}, {3, 2, 666667}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.scale);
    const std::string file = testing_tools::SandboxDir() + "/length.avi";
    {
      TAviWriteFormat f;
      f.Width = 2, f.Height = 2, f.Rate = c.rate, f.Scale = c.scale;
      TAviWriter writer(file, f);
      const uint32_t px[4] = {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu};
      writer.AddFrame(px, 2, 2);
      writer.Finish();
    }
    std::ifstream in(file, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t avih = all.find("avih");
    ASSERT_NE(avih, std::string::npos);
    ASSERT_LE(avih + 12, all.size());
    uint32_t us = 0;
    for (int k = 3; k >= 0; --k) us = us << 8 | uint8_t(all[avih + 8 + size_t(k)]);
    EXPECT_EQ(us, c.microseconds);
  }
}

// With a sound track, each frame chunk is followed by the whole sound blocks that play until that
// frame ends; a frame that brings no new block has no sound chunk after it, and a part block at
// the end of the WAV data is left out.
TEST(AviWriter, SoundFollowsEachFrameInWholeBlocks) {
  // 44100 bytes a second in blocks of 4; at 10 frames a second each frame plays 4410 bytes.
  // 10002 bytes are 2500 whole blocks and a part block.
  TWaveSound sound;
  ASSERT_TRUE(ParseWave(Wave(10002, 10002), sound));
  const std::string file = testing_tools::SandboxDir() + "/sound.avi";
  {
    TAviWriteFormat f;
    f.Width = 2, f.Height = 2, f.Rate = 10, f.Scale = 1;
    f.Sound = sound;
    TAviWriter writer(file, f);
    const uint32_t px[4] = {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu};
    for (int k = 0; k < 5; ++k) writer.AddFrame(px, 2, 2);
    writer.Finish();
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  const std::string all(bytes.begin(), bytes.end());
  const size_t movi = all.find("movi"), idx = all.rfind("idx1");
  ASSERT_NE(movi, std::string::npos);
  ASSERT_NE(idx, std::string::npos);
  const uint32_t entries = u32(idx + 4) / 16;
  ASSERT_EQ(idx + 8 + size_t(entries) * 16, bytes.size());
  // (id, size) of every chunk the index lists, in order; the chunk at each offset carries them.
  std::vector<std::pair<std::string, uint32_t>> chunks;
  std::vector<uint8_t> played;
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t at = idx + 8 + size_t(e) * 16;
    const std::string id(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + 4));
    const size_t chunk = movi + u32(at + 8);
    ASSERT_LE(chunk + 8 + u32(at + 12), bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + ptrdiff_t(chunk), bytes.begin() + ptrdiff_t(chunk + 4)), id);
    EXPECT_EQ(u32(chunk + 4), u32(at + 12));
    chunks.push_back({id, u32(at + 12)});
    if (id == "01wb")
      played.insert(played.end(), bytes.begin() + ptrdiff_t(chunk + 8),
                    bytes.begin() + ptrdiff_t(chunk + 8 + u32(at + 12)));
  }
  // Frames end at 4410, 8820, 13230 ... bytes, taken down to whole blocks and to the 10000 bytes
  // of whole blocks there are.
  using C = std::pair<std::string, uint32_t>;
  EXPECT_EQ(chunks, (std::vector<C>{{"00db", 16},
                                    {"01wb", 4408},
                                    {"00db", 16},
                                    {"01wb", 4412},
                                    {"00db", 16},
                                    {"01wb", 1180},
                                    {"00db", 16},
                                    {"00db", 16}}));
  EXPECT_TRUE(played == std::vector<uint8_t>(sound.Data.begin(), sound.Data.begin() + 10000));
}

TEST(AviWriter, RefusesFormatsAndFramesItCannotWrite) {
  const std::string file = testing_tools::SandboxDir() + "/refused.avi";
  auto make = [&](int32_t w, int32_t h, int32_t bits, size_t colors, uint32_t rate) {
    TAviWriteFormat f;
    f.Width = w, f.Height = h, f.BitCount = bits, f.Rate = rate, f.Scale = 1;
    f.ColorTable.assign(colors, 0xFF102030u);
    return f;
  };
  EXPECT_THROW(TAviWriter(file, make(4, 4, 16, 0, 1)), EInvalidGraphic);
  EXPECT_THROW(TAviWriter(file, make(4, 4, 8, 255, 1)), EInvalidGraphic);  // one entry short
  EXPECT_THROW(TAviWriter(file, make(4, 4, 24, 0, 0)), EInvalidGraphic);
  EXPECT_THROW(TAviWriter(file, make(0, 4, 24, 0, 1)), EInvalidGraphic);
  EXPECT_THROW(TAviWriter(file, make(0x8000, 1, 24, 0, 1)), EInvalidGraphic);
  EXPECT_THROW(TAviWriter(testing_tools::SandboxDir() + "/no/such/folder.avi", make(4, 4, 24, 0, 1)), EInOutError);

  TAviWriter w(file, make(4, 2, 4, 16, 1));
  const uint8_t inTable[8] = {0, 1, 2, 3, 15, 14, 13, 12};
  const uint8_t outside[8] = {0, 1, 2, 3, 16, 14, 13, 12};
  EXPECT_NO_THROW(w.AddIndexedFrame(inTable, 4, 2));
  try {
    w.AddIndexedFrame(outside, 4, 2);
    ADD_FAILURE() << "an index past the colour table was taken";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Could not add frame");
  }
  EXPECT_THROW(w.AddIndexedFrame(inTable, 2, 4), Exception);  // another size
  const uint32_t pixels[8] = {};
  EXPECT_THROW(w.AddFrame(pixels, 4, 2), Exception);  // true colour into a paletted stream
  EXPECT_EQ(w.FramesWritten(), 1);
  w.Finish();
  EXPECT_THROW(w.Finish(), EInOutError);
}

}  // namespace
}  // namespace brm
