#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "codecs/avi_file.h"

namespace brm {
namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

void Tag(std::vector<uint8_t>& v, const char* s) { v.insert(v.end(), s, s + 4); }

void Chunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& data) {
  Tag(v, id);
  Put32(v, uint32_t(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  if (data.size() & 1) v.push_back(0);
}

std::vector<uint8_t> List(const char* type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> v;
  Tag(v, "LIST");
  Put32(v, uint32_t(4 + body.size()));
  Tag(v, type);
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

// An uncompressed video stream without an index: the video format (header, then `extra`, the
// bit masks or a colour table) and one chunk per frame, each frame inside a "rec " list when
// `records` is set.
std::vector<uint8_t> Avi(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t headerSize,
                         const std::vector<uint8_t>& extra, const std::vector<std::vector<uint8_t>>& frames,
                         bool records = false) {
  std::vector<uint8_t> strh;
  Tag(strh, "vids");
  Tag(strh, "DIB ");
  for (uint32_t v : {0u, 0u, 0u, 1u, 15u, 0u, uint32_t(frames.size()), 0u, 0u, 0u}) Put32(strh, v);
  for (uint32_t v : {0u, 0u, uint32_t(w), uint32_t(h)}) Put16(strh, v);
  std::vector<uint8_t> strf;
  Put32(strf, headerSize);
  Put32(strf, uint32_t(w));
  Put32(strf, uint32_t(h));
  Put16(strf, 1);
  Put16(strf, bits);
  for (uint32_t v : {compression, 0u, 0u, 0u, 0u, 0u}) Put32(strf, v);
  strf.resize(headerSize, 0);
  strf.insert(strf.end(), extra.begin(), extra.end());
  std::vector<uint8_t> strl, hdrl, movi;
  Chunk(strl, "strh", strh);
  Chunk(strl, "strf", strf);
  hdrl = List("strl", strl);
  for (const std::vector<uint8_t>& f : frames) {
    std::vector<uint8_t> c;
    Chunk(c, "00db", f);
    if (records) c = List("rec ", c);
    movi.insert(movi.end(), c.begin(), c.end());
  }
  std::vector<uint8_t> body;
  Tag(body, "AVI ");
  const std::vector<uint8_t> h1 = List("hdrl", hdrl), m = List("movi", movi);
  body.insert(body.end(), h1.begin(), h1.end());
  body.insert(body.end(), m.begin(), m.end());
  std::vector<uint8_t> file;
  Tag(file, "RIFF");
  Put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::vector<uint8_t> Masks(uint32_t r, uint32_t g, uint32_t b) {
  std::vector<uint8_t> v;
  for (uint32_t m : {r, g, b}) Put32(v, m);
  return v;
}

// Rows of 16 or 32-bit pixel values, bottom row first as stored, each padded to 4 bytes.
std::vector<uint8_t> Rows(const std::vector<std::vector<uint32_t>>& topDown, int bits) {
  std::vector<uint8_t> v;
  for (auto row = topDown.rbegin(); row != topDown.rend(); ++row) {
    for (uint32_t p : *row) bits == 16 ? Put16(v, p) : Put32(v, p);
    while (v.size() % 4) v.push_back(0);
  }
  return v;
}

// 16 and 32-bit frames: without bit masks the standard layouts (5 bits a channel, or the low
// three bytes), with masks each channel's bits scaled to 8 by repeating them from the top.
TEST(AviReader, SixteenAndThirtyTwoBitFramesFollowTheirMasks) {
  constexpr uint32_t kRgb = 0, kFields = 3;
  struct TCase {
    const char* Name;
    uint16_t Bits;
    uint32_t Compression, HeaderSize;
    std::vector<uint8_t> Extra;
    std::vector<std::vector<uint32_t>> Stored;  // top row first
    std::vector<uint32_t> Pixels;
  };
  const TCase cases[] = {
      {"16 bits, 5 a channel",
       16,
       kRgb,
       40,
       {},
       {{0x7C00, 0x03E0, 0x001F}, {0x4210, 0x0000, 0x7FFF}},
       {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848484u, 0xFF000000u, 0xFFFFFFFFu}},
      {"16 bits, masks 5-6-5",
       16,
       kFields,
       40,
       Masks(0xF800, 0x07E0, 0x001F),
       {{0xF800, 0x07E0, 0x001F}, {0x8410, 0x0400, 0x0001}},
       {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848284u, 0xFF008200u, 0xFF000008u}},
      {"32 bits, low three bytes",
       32,
       kRgb,
       40,
       {},
       {{0xAB123456u, 0x00FFFFFFu}, {0x00000001u, 0x00800000u}},
       {0xFF123456u, 0xFFFFFFFFu, 0xFF000001u, 0xFF800000u}},
      {"32 bits, masks of 10 bits",
       32,
       kFields,
       40,
       Masks(0x3FF00000u, 0x000FFC00u, 0x000003FFu),
       {{0x3FF00000u, 0x000FFC00u}, {0x000003FFu, 0x20080200u}},
       {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u}},
      {"32 bits, no blue mask",
       32,
       kFields,
       40,
       Masks(0x00FF0000u, 0x0000FF00u, 0),
       {{0x00123456u, 0x00FFFFFFu}},
       {0xFF123400u, 0xFFFFFF00u}},
      {"16 bits, masks inside a longer header", 16, kFields, 56, {}, {{0x003F, 0x0FC0}}, {0xFF0000FFu, 0xFFFF0000u}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t h = int32_t(c.Stored.size()), w = int32_t(c.Stored[0].size());
    std::vector<uint8_t> file = Avi(w, h, c.Bits, c.Compression, c.HeaderSize, c.Extra, {Rows(c.Stored, c.Bits)});
    if (c.HeaderSize == 56) {
      // A header of 56 bytes holds the red, green and blue masks itself (here 6 bits each: blue
      // in the low bits, red above it, green unused).
      const std::vector<uint8_t> masks = Masks(0x0FC0, 0, 0x003F);
      size_t at = 0;
      for (size_t i = 0; i + 4 < file.size(); ++i)
        if (file[i] == 's' && file[i + 1] == 't' && file[i + 2] == 'r' && file[i + 3] == 'f') at = i + 8 + 40;
      ASSERT_GT(at, 0u);
      std::copy(masks.begin(), masks.end(), file.begin() + std::ptrdiff_t(at));
    }
    auto avi = TAviFile::FromMemory(file);
    ASSERT_EQ(avi->FrameCount(), 1);
    TAviFrame frame;
    ASSERT_TRUE(avi->GetFrame(0, frame));
    EXPECT_EQ(frame.Width, w);
    EXPECT_EQ(frame.Height, h);
    EXPECT_EQ(frame.BitCount, c.Bits);
    EXPECT_EQ(frame.Pixels, c.Pixels);
  }
}

// Without an index the frames are found by walking the movie list, into the "rec " lists that
// group a frame with its sound; a list that claims more than its parent holds is not entered.
TEST(AviReader, FramesInsideRecordListsAreFoundWithoutAnIndex) {
  const std::vector<std::vector<uint8_t>> frames = {Rows({{0x00010203u}}, 32), Rows({{0x00040506u}}, 32),
                                                    Rows({{0x00070809u}}, 32)};
  for (bool records : {false, true}) {
    SCOPED_TRACE(records ? "in record lists" : "plain");
    auto avi = TAviFile::FromMemory(Avi(1, 1, 32, 0, 40, {}, frames, records));
    ASSERT_EQ(avi->FrameCount(), 3);
    const uint32_t expected[] = {0xFF010203u, 0xFF040506u, 0xFF070809u};
    for (int32_t n = 2; n >= 0; --n) {
      TAviFrame frame;
      ASSERT_TRUE(avi->GetFrame(n, frame));
      EXPECT_EQ(frame.Pixels, std::vector<uint32_t>{expected[n]}) << n;
    }
  }
}

// 24-bit frames are three bytes a pixel, blue first, each row padded to four bytes; a negative
// height stores the rows top row first, at any depth.
TEST(AviReader, TwentyFourBitFramesAndTopDownRowsGiveTheirPixels) {
  const std::vector<uint8_t> top24 = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> bottom24 = {0, 0, 0x80, 0, 0x10, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
  const std::vector<uint32_t> pixels24 = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF800000u, 0xFF001000u, 0xFFFFFFFFu};
  const std::vector<std::vector<uint32_t>> stored16 = {{0x7C00, 0x03E0, 0x001F}, {0x4210, 0x0000, 0x7FFF}};
  const std::vector<uint32_t> pixels16 = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848484u, 0xFF000000u, 0xFFFFFFFFu};
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    std::vector<uint8_t> rows24 = topDown ? top24 : bottom24;
    const std::vector<uint8_t>& next24 = topDown ? bottom24 : top24;
    rows24.insert(rows24.end(), next24.begin(), next24.end());
    // Rows() stores the bottom row first; reversed, the top row comes first.
    std::vector<std::vector<uint32_t>> order16 = stored16;
    if (topDown) std::reverse(order16.begin(), order16.end());
    const int32_t h = topDown ? -2 : 2;
    for (const auto& [bits, rows, pixels] :
         {std::tuple{uint16_t(24), rows24, pixels24}, std::tuple{uint16_t(16), Rows(order16, 16), pixels16}}) {
      auto avi = TAviFile::FromMemory(Avi(3, h, bits, 0, 40, {}, {rows}));
      TAviFrame frame;
      ASSERT_TRUE(avi->GetFrame(0, frame)) << bits;
      EXPECT_EQ(frame.Width, 3);
      EXPECT_EQ(frame.Height, 2);
      EXPECT_EQ(frame.Pixels, pixels) << bits;
    }
  }
}

// The stream header ("strh") gives each field from its own place: type and handler at 0 and 4,
// flags at 8, scale and rate at 20 and 24, start and length at 28 and 32, the suggested buffer
// at 36, the sample size at 44 and the frame rectangle's four signed 16-bit sides from 48. The
// fields between (priority, language, initial frames, quality) are filled so that a field read
// one place off shows.
TEST(AviReader, StreamHeaderFieldsComeFromTheirOwnPlaces) {
  std::vector<uint8_t> file = Avi(1, 1, 32, 0, 40, {}, {Rows({{0x00010203u}}, 32)});
  const uint8_t strh[] = {'s', 't', 'r', 'h'};
  const auto found = std::search(file.begin(), file.end(), std::begin(strh), std::end(strh));
  ASSERT_NE(found, file.end());
  const size_t at = size_t(found - file.begin()) + 8;
  const std::vector<uint8_t> fields = [] {
    std::vector<uint8_t> v;
    Tag(v, "vids");
    for (uint32_t x :
         {0x44434241u, 0x00010010u, 0xEEEEEEEEu, 0xDDDDDDDDu, 1001u, 30000u, 2u, 3u, 0x00123456u, 0xCCCCCCCCu, 7u})
      Put32(v, x);
    for (uint32_t x : {0xFFFDu, 5u, 640u, 480u}) Put16(v, x);
    return v;
  }();
  ASSERT_EQ(fields.size(), 56u);
  std::copy(fields.begin(), fields.end(), file.begin() + std::ptrdiff_t(at));
  auto avi = TAviFile::FromMemory(file);
  const TAviStreamInfo& info = avi->VideoInfo();
  struct Field {
    const char* name;
    int64_t got, want;
  } cases[] = {
      {"type", info.fccType, 0x73646976},  // "vids"
      {"handler", info.fccHandler, 0x44434241},
      {"flags", info.dwFlags, 0x00010010},
      {"scale", info.dwScale, 1001},
      {"rate", info.dwRate, 30000},
      {"start", info.dwStart, 2},
      {"length", info.dwLength, 3},
      {"suggested buffer", info.dwSuggestedBufferSize, 0x00123456},
      {"sample size", info.dwSampleSize, 7},
      {"left", info.rcLeft, -3},
      {"top", info.rcTop, 5},
      {"right", info.rcRight, 640},
      {"bottom", info.rcBottom, 480},
  };
  for (const Field& f : cases) EXPECT_EQ(f.got, f.want) << f.name;
  // The one frame held counts from the stream's start: it is frame 2.
  EXPECT_EQ(avi->FrameCount(), 1);
  TAviFrame frame;
  EXPECT_FALSE(avi->GetFrame(1, frame));
  ASSERT_TRUE(avi->GetFrame(2, frame));
  EXPECT_EQ(frame.Pixels, std::vector<uint32_t>{0xFF010203u});
}

// A file with a video and a sound stream: the "auds" stream is the sound, with its format block
// as stored (PCM, one channel, 8000 samples a second, 8 bits) and its stream header.
TEST(AviReader, TheSoundStreamIsTheAudio) {
  auto avi = TAviFile::Open(std::string(BRM_SOURCE_ROOT) + "/tests/data/avi/raw_sound.avi");
  ASSERT_TRUE(avi);
  ASSERT_TRUE(avi->HasAudio());
  EXPECT_EQ(avi->AudioInfo().fccType, 0x73647561u);  // "auds"
  EXPECT_EQ(avi->AudioInfo().dwRate, 8000u);
  const std::vector<uint8_t>& f = avi->AudioFormat();
  ASSERT_GE(f.size(), 16u);
  auto u16 = [&](size_t at) { return uint32_t(f[at] | f[at + 1] << 8); };
  EXPECT_EQ(u16(0), 1u);  // PCM
  EXPECT_EQ(u16(2), 1u);  // channels
  EXPECT_EQ(u16(4) | u16(6) << 16, 8000u);
  EXPECT_EQ(u16(14), 8u);
  EXPECT_GT(avi->AudioSampleCount(), 0);
}

// Motion-JPEG frames: the frames of a real clip decode; a frame whose data is no JPEG, or a JPEG
// cut short, only fails that frame.
TEST(AviReader, AMotionJpegFrameThatDoesNotDecodeFailsAlone) {
  auto clip = TAviFile::Open(std::string(BRM_SOURCE_ROOT) + "/tests/data/avi/mjpeg.avi");
  ASSERT_TRUE(clip);
  ASSERT_GE(clip->FrameCount(), 1);
  TAviFrame good;
  ASSERT_TRUE(clip->GetFrame(int32_t(clip->VideoInfo().dwStart), good));
  ASSERT_FALSE(good.Pixels.empty());
  const uint32_t mjpg = 'M' | 'J' << 8 | 'P' << 16 | uint32_t('G') << 24;
  const std::vector<uint8_t> soi = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  auto avi = TAviFile::FromMemory(Avi(2, 2, 24, mjpg, 40, {}, {std::vector<uint8_t>(64, 0x5A), soi}));
  ASSERT_EQ(avi->FrameCount(), 2);
  for (int32_t n : {0, 1}) {
    SCOPED_TRACE(n);
    TAviFrame frame;
    EXPECT_FALSE(avi->GetFrame(n, frame));
  }
}

}  // namespace
}  // namespace brm
