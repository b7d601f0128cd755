/*
 * Builds picture files in memory, damages some of them, and checks what the readers return or
 * throw. TPspBuilder nests blocks into layered files, AnimatorPic lays out a header, a palette and
 * pixels, and several metafile tests patch single fields in the output of EncodeEmf. The bytes go
 * straight to a stream reader, and the result is compared with the pixels the file was made from.
 * Metafile reads share a converter child process that persists between reads, so one test kills it
 * and another passes in converters of its own. The last test goes through files on disk, where the
 * extension takes part in choosing the reader.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/metafile_writers.h"
#include "codecs/paint_formats.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "files/emf_reader.h"
#include "files/image_pack.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "process_test_util.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using testing_tools::SandboxDir;
using testing_tools::WriteFileBytes;

std::string SandboxPath(const std::string& name) {
  const fs::path dir = fs::path(SandboxDir()) / "paint_formats";
  // An existing folder is no error here, so each call can ask for it again.
  fs::create_directories(dir);
  return (dir / name).string();
}

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
// Writes left, top, right, bottom in that order; the cast keeps the two's complement bits of
// negative coordinates.
void PutRect(Bytes& out, int32_t l, int32_t t, int32_t r, int32_t b) {
  for (int32_t v : {l, t, r, b}) AppendU32LE(out, uint32_t(v));
}

// ---------------------------------------------------------------------------------------------
// Layered paint-program files, built byte by byte.

struct TPspLayer {
  // Right and Bottom are exclusive: 2, 1, 6, 4 describes 4 x 3 pixels, and Pixels must then hold
  // 12 values, row by row, for a consistent file.
  int32_t Left, Top, Right, Bottom;
  std::vector<uint32_t> Pixels;  // 0xAARRGGBB for 24 bits; the index (or grey level) in the low byte for 8 bits
  bool Mask = false;             // a transparency mask channel from the alpha byte
};

// Set the public fields, then call Build, which changes nothing in the builder. Nothing checks
// that the fields agree with each other, which lets the tests describe inconsistent files through
// the same code as good ones.
class TPspBuilder {
 public:
  TPspBuilder(uint16_t major, uint16_t compression, uint16_t depth, int32_t w, int32_t h)
      : major_(major), compression_(compression), depth_(depth), w_(w), h_(h) {}

  bool Grey = false;
  // Colours as 0xAARRGGBB; the alpha byte is not stored. When the list is empty no palette block
  // is written.
  std::vector<uint32_t> Palette;
  std::vector<TPspLayer> Layers;
  std::vector<uint32_t> Composite;  // full-size composite in a composite bank when not empty
  uint16_t CompositeType = 0;       // 0 the composite itself, 1 a thumbnail
  double Resolution = 118.11;
  uint8_t Metric = 2;  // per centimetre

  // Writes the 36-byte file header, then the attributes, the palette and composite bank if there
  // are any, and last the layer bank. The composite has to be encoded with the same depth and
  // compression as the layers because both go through ChannelBlocks.
  Bytes Build() const {
    Bytes out(32, 0);
    // The text takes 27 bytes and the remaining five of the 32 stay zero. With the two version
    // words behind it, the first block starts at offset 36, which the tests that patch a built
    // file rely on.
    std::memcpy(out.data(), "Paint Shop Pro Image File\n\x1a", 27);
    AppendU16LE(out, major_);
    AppendU16LE(out, 0);
    Bytes attr;
    AppendU32LE(attr, uint32_t(w_));
    AppendU32LE(attr, uint32_t(h_));
    uint64_t res;
    // The double is stored as its eight raw bytes, low half first, which matches little-endian
    // order whatever the host's own order is.
    std::memcpy(&res, &Resolution, sizeof res);
    AppendU32LE(attr, uint32_t(res));
    AppendU32LE(attr, uint32_t(res >> 32));
    attr.push_back(Metric);
    AppendU16LE(attr, compression_);
    AppendU16LE(attr, depth_);
    AppendU16LE(attr, 1);
    AppendU32LE(attr, depth_ == 24 ? 1u << 24 : 256);
    attr.push_back(Grey ? 1 : 0);
    AppendU32LE(attr, uint32_t(w_ * h_ * (depth_ / 8)));
    AppendU32LE(attr, 0);
    AppendU16LE(attr, uint16_t(Layers.size()));
    Put(out, Block(0, Chunk(attr), {}));
    if (!Palette.empty()) {
      Bytes count;
      AppendU32LE(count, uint32_t(Palette.size()));
      Bytes entries;
      // Each entry is blue, green, red and a zero byte: 0xFF102030 becomes 30 20 10 00.
      for (uint32_t c : Palette) Put(entries, {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
      Put(out, Block(2, Chunk(count), entries));
    }
    if (!Composite.empty()) {
      Bytes count;
      AppendU32LE(count, 1);
      Bytes bank;
      Bytes ca;
      AppendU32LE(ca, uint32_t(w_));
      AppendU32LE(ca, uint32_t(h_));
      AppendU16LE(ca, depth_);
      AppendU16LE(ca, compression_);
      AppendU16LE(ca, 1);
      AppendU32LE(ca, 256);
      AppendU16LE(ca, CompositeType);
      Put(bank, Block(17, Chunk(ca), {}));
      Bytes image;
      // The composite is written without a mask channel, so its alpha bytes do not reach the file.
      Put(image, ChannelBlocks(Composite, false));
      Bytes none;
      AppendU32LE(none, 0);
      // The picture's channels are sub-blocks inside block 9, and its information block 17 comes
      // before it in the bank.
      Put(bank, Block(9, Chunk(none), image));
      Put(out, Block(16, Chunk(count), bank));
    }
    Bytes layers;
    for (const TPspLayer& l : Layers) Put(layers, LayerBlock(l));
    Put(out, Block(3, {}, layers));
    return out;
  }

 private:
  uint16_t major_, compression_, depth_;
  int32_t w_, h_;

  // Version 3 has no chunk lengths: the block header's initial length says where sub-blocks start.
  Bytes Chunk(const Bytes& fields) const {
    // In the other versions the length counts its own four bytes as well: the 12 bytes of channel
    // fields get a length of 16.
    if (major_ == 3) return fields;
    Bytes c;
    AppendU32LE(c, uint32_t(fields.size() + 4));
    Put(c, fields);
    return c;
  }

  // The header takes 14 bytes in version 3, with the initial length before the total, and 10 bytes
  // otherwise. The total covers initial and rest but not the header itself, so a reader can step
  // over a whole block from the end of its header.
  Bytes Block(uint16_t id, const Bytes& initial, const Bytes& rest) const {
    Bytes b = {'~', 'B', 'K', 0};
    AppendU16LE(b, id);
    if (major_ == 3) AppendU32LE(b, uint32_t(initial.size()));
    AppendU32LE(b, uint32_t(initial.size() + rest.size()));
    Put(b, initial);
    Put(b, rest);
    return b;
  }

  // Returns the stored form of one channel for the compression in use: 0 leaves it raw, 2 is a
  // zlib stream, and any other value gives run lengths.
  Bytes Encode(const Bytes& raw) const {
    if (compression_ == 0) return raw;
    if (compression_ == 2) {
      // compressBound gives the worst-case size to allocate; compress then sets n to the size
      // really used, and the buffer is cut to that.
      uLongf n = compressBound(uLong(raw.size()));
      Bytes z(n);
      compress(z.data(), &n, raw.data(), uLong(raw.size()));
      z.resize(n);
      return z;
    }
    // Runs of equal bytes as count + 128 and the byte, the rest as literal strings.
    Bytes out;
    // Each turn writes one run or one literal string and moves i past it. The bytes 5 5 5 9 7 7
    // become 131 5, then 1 9, then 130 7. Runs stop at 127 because 128 + 127 is the largest count
    // a byte holds.
    for (size_t i = 0; i < raw.size();) {
      size_t run = 1;
      while (i + run < raw.size() && raw[i + run] == raw[i] && run < 127) ++run;
      if (run >= 2) {
        out.push_back(uint8_t(128 + run));
        out.push_back(raw[i]);
        i += run;
      } else {
        size_t lit = 1;
        // A literal string ends before the next pair of equal bytes, so that the pair can start a
        // run, or at 128 bytes, the largest count that still means literals.
        while (i + lit < raw.size() && lit < 128 && !(i + lit + 1 < raw.size() && raw[i + lit] == raw[i + lit + 1]))
          ++lit;
        out.push_back(uint8_t(lit));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(i), raw.begin() + std::ptrdiff_t(i + lit));
        i += lit;
      }
    }
    return out;
  }

  // Both sizes are stored, the encoded one first and then the raw one. They are equal when the
  // compression is 0.
  Bytes Channel(uint16_t bitmapType, uint16_t channelType, const Bytes& raw) const {
    const Bytes stored = Encode(raw);
    Bytes f;
    AppendU32LE(f, uint32_t(stored.size()));
    AppendU32LE(f, uint32_t(raw.size()));
    AppendU16LE(f, bitmapType);
    AppendU16LE(f, channelType);
    return Block(5, Chunk(f), stored);
  }

  // Splits the pixels into planes, each encoded on its own. At 24 bits, shifts of 16, 8 and 0 give
  // red, green and blue as channel types 1, 2 and 3; at 8 bits the low byte is the only colour
  // plane, with type 0. The mask follows as a plane with bitmap type 1.
  Bytes ChannelBlocks(const std::vector<uint32_t>& px, bool mask) const {
    Bytes out;
    if (depth_ == 24) {
      for (int c = 0; c < 3; ++c) {
        Bytes raw;
        for (uint32_t p : px) raw.push_back(uint8_t(p >> (16 - 8 * c)));
        Put(out, Channel(0, uint16_t(c + 1), raw));
      }
    } else {
      Bytes raw;
      for (uint32_t p : px) raw.push_back(uint8_t(p));
      Put(out, Channel(0, 0, raw));
    }
    if (mask) {
      Bytes raw;
      for (uint32_t p : px) raw.push_back(uint8_t(p >> 24));
      Put(out, Channel(1, 0, raw));
    }
    return out;
  }

  Bytes LayerBlock(const TPspLayer& l) const {
    Bytes info;
    // Version 3 has a fixed name field of 256 bytes, padded with zeros. The others store a
    // two-byte length and then just the letters.
    if (major_ == 3) {
      info.resize(256, 0);
      std::memcpy(info.data(), "Layer", 5);
    } else {
      AppendU16LE(info, 5);
      Put(info, {'L', 'a', 'y', 'e', 'r'});
    }
    info.push_back(1);  // raster
    PutRect(info, l.Left, l.Top, l.Right, l.Bottom);
    PutRect(info, l.Left, l.Top, l.Right, l.Bottom);
    Put(info, {255, 0, 1, 0, 0});
    PutRect(info, 0, 0, 0, 0);
    PutRect(info, 0, 0, 0, 0);
    Put(info, {0, 0, 0});
    AppendU16LE(info, 5);
    info.resize(info.size() + 40, 0);
    Bytes counts;
    // First the number of bitmaps, then the number of channels. A 24-bit layer with a mask has 2
    // and 4, an 8-bit one without has 1 and 1; they must match what ChannelBlocks writes.
    AppendU16LE(counts, l.Mask ? 2 : 1);
    AppendU16LE(counts, uint16_t((depth_ == 24 ? 3 : 1) + (l.Mask ? 1 : 0)));
    Bytes initial = Chunk(info);
    Bytes rest;
    // In version 3 the counts belong to the initial part, so the initial length in the block
    // header covers them and the channels start right behind. Otherwise they form a second chunk
    // with a length of its own, ahead of the channels.
    if (major_ == 3)
      Put(initial, counts);
    else
      rest = Chunk(counts);
    Put(rest, ChannelBlocks(l.Pixels, l.Mask));
    return Block(4, initial, rest);
  }
};

// Pixels that differ in every channel, with a varied alpha.
std::vector<uint32_t> LayerPixels(int32_t w, int32_t h) {
  // Only blue is reduced modulo 256, so keep the sizes small. At 5 x 3 the largest alpha is 40 + 4
  // * 50 + 2 * 3 = 246; a wider picture would wrap the alpha and, further out, carry red into it.
  std::vector<uint32_t> px;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      px.push_back(uint32_t(40 + x * 50 + y * 3) << 24 | uint32_t(x * 37 + y * 11 + 5) << 16 |
                   uint32_t(x * 5 + y * 53 + 9) << 8 | uint32_t(x * 91 + y * 7 + 200) % 256);
  return px;
}

struct TPspCase {
  uint16_t Major, Compression;
};

class PspReader : public ::testing::TestWithParam<TPspCase> {};

TEST_P(PspReader, PlacesTheFirstLayerWithItsMaskOnTheCanvas) {
  const TPspCase c = GetParam();
  TPspBuilder b(c.Major, c.Compression, 24, 7, 5);
  const std::vector<uint32_t> px = LayerPixels(4, 3);
  b.Layers.push_back({0, 0, 0, 0, {}, false});  // an empty layer is passed over
  b.Layers.push_back({2, 1, 6, 4, px, true});
  // An opaque blue layer over the whole canvas, which would show everywhere if the reader went on
  // past the first layer that has pixels.
  b.Layers.push_back({0, 0, 7, 5, std::vector<uint32_t>(35, 0xFF0000FFu), false});
  const Bytes file = b.Build();
  TPictureFacts facts;
  const TRawImage img = ReadPspStream(file.data(), file.size(), &facts);
  ASSERT_EQ(img.Width, 7);
  ASSERT_EQ(img.Height, 5);
  EXPECT_TRUE(img.HasAlpha);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      // Inside the layer, canvas point (3, 2) is layer point (1, 1), so px[1 * 4 + 1]. Outside it,
      // the canvas has to be transparent white.
      const uint32_t want = inside ? px[size_t(y - 1) * 4 + size_t(x - 2)] : 0x00FFFFFFu;
      EXPECT_EQ(img.Pixels[size_t(y) * 7 + size_t(x)], want) << x << "," << y;
    }
  EXPECT_EQ(facts.SamplesPerPixel, 3);
  EXPECT_EQ(facts.DpiX, 300);  // 118.11 per centimetre
  // Every shorter file is damaged.
  for (size_t cut = 0; cut < file.size(); ++cut) EXPECT_THROW(ReadPspStream(file.data(), cut), EInvalidGraphic) << cut;
}

INSTANTIATE_TEST_SUITE_P(VersionsAndCompressions, PspReader,
                         ::testing::Values(TPspCase{3, 0}, TPspCase{3, 1}, TPspCase{3, 2}, TPspCase{5, 0},
                                           TPspCase{5, 1}, TPspCase{5, 2}, TPspCase{6, 2}));

// The full-size composite is preferred to the layers; a composite bank whose only picture is a
// thumbnail has nothing for the canvas, and the layers give the picture.
TEST(PspFile, CompositeIsPreferredToTheLayersButAThumbnailIsNot) {
  std::vector<uint32_t> composite = LayerPixels(5, 3);
  // The composite is stored without alpha and must come back opaque, so the expected pixels are
  // made opaque too.
  for (uint32_t& p : composite) p |= 0xFF000000u;
  const std::vector<uint32_t> layer(15, 0xFF123456u);
  struct Case {
    uint16_t major, compression, compositeType;
    const std::vector<uint32_t>& expected;
  } cases[] = {{6, 1, 0, composite}, {3, 0, 1, layer}, {5, 1, 1, layer}, {6, 2, 1, layer}};
  // The composite and the layer hold different pixels, so comparing the whole picture shows which
  // of them the reader used.
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.major) + ", composite type " + std::to_string(c.compositeType));
    TPspBuilder b(c.major, c.compression, 24, 5, 3);
    b.Composite = composite;
    b.CompositeType = c.compositeType;
    b.Layers.push_back({0, 0, 5, 3, layer, false});
    const Bytes file = b.Build();
    const TRawImage img = ReadPspStream(file.data(), file.size());
    EXPECT_EQ(img.Pixels, c.expected);
    EXPECT_FALSE(img.HasAlpha);
  }
}

TEST(PspFile, PalettedAndGreyPictures) {
  const std::vector<uint32_t> palette = {0xFF102030u, 0xFFE0C0A0u, 0xFF3070B0u, 0xFFB07031u};
  std::vector<uint32_t> idx;
  // The indexes run 0, 3, 2, 1 and repeat, so all four palette entries are used and a shifted
  // lookup is noticed.
  for (int i = 0; i < 12; ++i) idx.push_back(uint32_t((i * 3) % 4));
  {
    TPspBuilder b(5, 2, 8, 4, 3);
    b.Palette = palette;
    b.Layers.push_back({0, 0, 4, 3, idx, false});
    const Bytes file = b.Build();
    TPictureFacts facts;
    const TRawImage img = ReadPspStream(file.data(), file.size(), &facts);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(img.Pixels[i], palette[idx[i]]) << i;
    EXPECT_EQ(facts.Palette, palette);
    EXPECT_EQ(facts.SamplesPerPixel, 1);
  }
  {
    TPspBuilder b(3, 0, 8, 4, 3);
    // Grey pictures carry no palette block. Each level goes into all three colour channels: level
    // 24 becomes 0xFF181818.
    b.Grey = true;
    std::vector<uint32_t> levels;
    for (int i = 0; i < 12; ++i) levels.push_back(uint32_t(i * 21 + 3));
    b.Layers.push_back({0, 0, 4, 3, levels, false});
    const Bytes file = b.Build();
    const TRawImage img = ReadPspStream(file.data(), file.size());
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(img.Pixels[i], 0xFF000000u | levels[i] * 0x010101u) << i;
  }
}

TEST(PspFile, InconsistentFilesRaise) {
  // Starts from a consistent 4 x 3 paletted file whose pixels all have index 1 of a two-entry
  // palette, and applies one change before building, so each bad file differs from it in a known
  // way.
  const auto build = [](auto change) {
    TPspBuilder b(5, 0, 8, 4, 3);
    b.Palette = {0xFF000000u, 0xFFFFFFFFu};
    b.Layers.push_back({0, 0, 4, 3, std::vector<uint32_t>(12, 1), false});
    change(b);
    return b.Build();
  };
  const std::vector<Bytes> bad = {
      build([](TPspBuilder& b) { b.Layers[0].Pixels[5] = 2; }),  // index past the palette
      build([](TPspBuilder& b) { b.Palette.clear(); }),          // paletted without a palette
      build([](TPspBuilder& b) {
        // The pixels grow with the layer, to 5 x 3 = 15, so the channel length still fits and the
        // right edge beyond the canvas is what remains wrong.
        b.Layers[0].Right = 5;
        b.Layers[0].Pixels.resize(15, 1);
      }),                                                                 // outside the canvas
      build([](TPspBuilder& b) { b.Layers[0].Pixels.resize(11); }),       // channel shorter than the layer
      build([](TPspBuilder& b) { b.Layers.clear(); }),                    // no picture at all
      build([](TPspBuilder& b) { b.Palette.assign(257, 0xFF000000u); }),  // 257 palette entries
  };
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_THROW(ReadPspStream(bad[i].data(), bad[i].size()), EInvalidGraphic) << i;
  // A width past the limit is refused before anything is allocated.
  Bytes huge = build([](TPspBuilder&) {});
  // 36 bytes of file header, 10 of block header and 4 of chunk length lead to the canvas width in
  // a version 5 file.
  StoreU32LE(huge.data() + 36 + 10 + 4, 0x7FFFFFFFu);
  EXPECT_THROW(ReadPspStream(huge.data(), huge.size()), EInvalidGraphic);
  // A block length running past the file.
  Bytes overrun = build([](TPspBuilder&) {});
  // The total length of the first block stands behind its four marker bytes and two-byte id.
  StoreU32LE(overrun.data() + 36 + 6, 0xFFFFFFF0u);
  EXPECT_THROW(ReadPspStream(overrun.data(), overrun.size()), EInvalidGraphic);
}

TEST(PspFile, CanvasMayNotOutgrowWhatTheFileCouldDescribe) {
  // One row of canvas with a single-pixel layer: the file's size is the same for every width.
  const auto build = [](int32_t width) {
    TPspBuilder b(5, 0, 24, width, 1);
    b.Layers.push_back({0, 0, 1, 1, {0xFF4A7B2Cu}, false});
    return b.Build();
  };
  // The width is a fixed-size field, so build(1) already has the size of every file here. The
  // canvas may have up to 1032 pixels for each byte of the file; the test reads a picture of just
  // that width and then asks for one more pixel.
  const int32_t limit = int32_t(build(1).size() * 1032);
  const Bytes atLimit = build(limit);
  const TRawImage img = ReadPspStream(atLimit.data(), atLimit.size());
  EXPECT_EQ(img.Width, limit);
  EXPECT_EQ(img.Pixels[0], 0xFF4A7B2Cu);
  // The far end of the row lies outside the one-pixel layer, so it shows that the whole canvas was
  // filled.
  EXPECT_EQ(img.Pixels[size_t(limit) - 1], 0x00FFFFFFu);
  const Bytes pastLimit = build(limit + 1);
  EXPECT_THROW(ReadPspStream(pastLimit.data(), pastLimit.size()), EInvalidGraphic);
}

// A run-length count of 128 copies 128 literal bytes; only counts above it repeat the next byte
// (count - 128 times). One row holds a literal string of 128, a run of 127, a run of 2 and a
// literal string behind them in every channel.
TEST(PspFile, RunLengthCountsAroundOneHundredAndTwentyEight) {
  // The steps of 7, 13 and 29 keep neighbouring bytes different in every channel, so Encode finds
  // no run in the first 128. The red plane becomes 128 and its literals, 255 3C, 130 A0, then 9
  // and nine literals; the row is 128 + 127 + 2 + 9 = 266 pixels wide.
  std::vector<uint32_t> px;
  for (uint32_t i = 0; i < 128; ++i)
    px.push_back(0xFF000000u | (i * 7 % 256) << 16 | (i * 13 + 5) % 256 << 8 | (i * 29 + 11) % 256);
  px.insert(px.end(), 127, 0xFF3C5A78u);
  px.insert(px.end(), 2, 0xFFA0B0C0u);
  for (uint32_t i = 0; i < 9; ++i) px.push_back(0xFF000000u | (i * 31 + 1) << 16 | (i * 17 + 2) << 8 | (i * 23 + 3));
  const int32_t w = int32_t(px.size());
  for (const uint16_t major : {3, 5}) {
    SCOPED_TRACE(major);
    TPspBuilder b(major, 1, 24, w, 1);
    b.Layers.push_back({0, 0, w, 1, px, false});
    const Bytes file = b.Build();
    const TRawImage img = ReadPspStream(file.data(), file.size());
    ASSERT_EQ(img.Width, w);
    ASSERT_EQ(img.Height, 1);
    EXPECT_EQ(img.Pixels, px);
  }
}

// ---------------------------------------------------------------------------------------------
// Animator pictures.

Bytes AnimatorPic(uint16_t w, uint16_t h, const std::vector<uint8_t>& px) {
  // The fields fill the first 16 bytes and the header is padded to 32. Then come 256 palette
  // entries of three bytes with levels from 0 to 63, and the indexes from offset 800. The pixel
  // count in the header is w * h, whatever the length of px.
  Bytes out;
  AppendU16LE(out, 0x9119);
  AppendU16LE(out, w);
  AppendU16LE(out, h);
  AppendU16LE(out, 3);
  AppendU16LE(out, 4);
  out.push_back(8);
  out.push_back(0);
  AppendU32LE(out, uint32_t(w) * h);
  out.resize(32, 0);
  for (int i = 0; i < 256; ++i) Put(out, {uint8_t(i % 64), uint8_t((i * 7 + 1) % 64), uint8_t(63 - i % 64)});
  Put(out, px);
  return out;
}

TEST(AnimatorPic, ReadsIndexesThroughTheSixBitPalette) {
  std::vector<uint8_t> px;
  // The indexes are 1, 18, 35 and so on up to 239, spread over the palette; pixels 0 and 2 are
  // worked out below.
  for (int i = 0; i < 15; ++i) px.push_back(uint8_t(i * 17 + 1));
  const Bytes file = AnimatorPic(5, 3, px);
  TPictureFacts facts;
  const TRawImage img = ReadAnimatorPicStream(file.data(), file.size(), &facts);
  ASSERT_EQ(img.Width, 5);
  ASSERT_EQ(img.Height, 3);
  // Index 1: levels 1, 8, 62 -> 4, 32, 251 (six bits widened by repeating their top bits).
  EXPECT_EQ(img.Pixels[0], 0xFF0420FBu);
  // Index 35: levels 35, 54, 28 -> 142, 219, 113.
  EXPECT_EQ(img.Pixels[2], 0xFF8EDB71u);
  EXPECT_EQ(facts.Palette.size(), 256u);
  EXPECT_EQ(facts.Palette[63], 0xFFFFEB00u);  // levels 63, 58, 0
  for (size_t cut = 0; cut < file.size(); ++cut)
    EXPECT_THROW(ReadAnimatorPicStream(file.data(), cut), EInvalidGraphic) << cut;
  struct TBad {
    size_t Offset;
    uint8_t Value;
  };
  // One byte is changed at a time: the file id, the 8 at offset 10, the zero behind it, the data
  // size (16 instead of 15), and the third level of palette entry 1, set to 64 where six bits end
  // at 63.
  for (const TBad& bad : {TBad{0, 0x18}, TBad{10, 4}, TBad{11, 1}, TBad{12, 16}, TBad{32 + 5, 64}}) {
    Bytes b = file;
    b[bad.Offset] = bad.Value;
    EXPECT_THROW(ReadAnimatorPicStream(b.data(), b.size()), EInvalidGraphic) << bad.Offset;
  }
}

// ---------------------------------------------------------------------------------------------
// Enhanced metafiles.

// Blocks of four colours that differ in every channel, so that a shift, flip or channel swap shows.
TRawImage Quarters(int32_t w, int32_t h) {
  TRawImage img;
  img.Width = w;
  img.Height = h;
  // Top left, top right, bottom left, bottom right, picked by adding 1 for the right half and 2
  // for the lower half.
  const uint32_t colours[4] = {0xFF1F6FC3u, 0xFFE2904Au, 0xFF35D221u, 0xFF8A0BB6u};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.Pixels.push_back(colours[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)]);
  return img;
}

TEST(EmfReader, ReadsOurMetafileBackAtItsSizeAndDensity) {
  const TRawImage src = Quarters(24, 14);
  const Bytes file = EncodeEmf(src.Pixels.data(), src.Width, src.Height, 150, 96);
  TPictureFacts facts;
  const TRawImage img = ReadEmfStream(file.data(), file.size(), &facts);
  ASSERT_EQ(img.Width, 24);
  ASSERT_EQ(img.Height, 14);
  // Drawn on white: a true-colour picture without alpha.
  EXPECT_EQ(img.BitsPerPixel, 24);
  EXPECT_FALSE(img.HasAlpha);
  EXPECT_EQ(facts.DpiX, 150);
  EXPECT_EQ(facts.DpiY, 96);
  // Away from the block edges every pixel is its block's colour.
  for (int32_t y : {1, 5, 8, 12})
    for (int32_t x : {1, 10, 13, 22})
      EXPECT_EQ(img.Pixels[size_t(y) * 24 + size_t(x)], src.Pixels[size_t(y) * 24 + size_t(x)]) << x << "," << y;
}

// Reads share one converter child; one killed between two reads is replaced by the next read.
TEST(EmfReader, ASecondReadAfterTheConverterDiedReadsThePicture) {
  const TRawImage src = Quarters(8, 6);
  const Bytes file = EncodeEmf(src.Pixels.data(), src.Width, src.Height, 72, 72);
  // The two reads must agree, and they also make sure that a converter child is running before its
  // id is taken.
  ASSERT_EQ(ReadEmfStream(file.data(), file.size()).Pixels, ReadEmfStream(file.data(), file.size()).Pixels);
  const pid_t child = EmfConverter().ChildId();
  // The id has to be positive before it goes to kill: 0 would signal the test's own process group
  // and -1 every process it may signal.
  ASSERT_GT(child, 0);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  // The next read must meet a child that is already gone, not one still dying.
  ASSERT_TRUE(testing_tools::ProcessEnded(child));
  const TRawImage again = ReadEmfStream(file.data(), file.size());
  // Point (6, 1) lies inside the top right block, away from its edges.
  EXPECT_EQ(again.Pixels[size_t(1) * 8 + 6], src.Pixels[size_t(1) * 8 + 6]);
  EXPECT_NE(EmfConverter().ChildId(), child);
}

// A converter child that dies or hangs on a drawing fails that read with the reader's own error.
TEST(EmfReader, AConverterThatDiesOrHangsFailsTheRead) {
  const TRawImage src = Quarters(6, 4);
  const Bytes file = EncodeEmf(src.Pixels.data(), src.Width, src.Height, 72, 72);
  // The time limit goes with the failure: 10000 ms leaves room for the child to die or to answer,
  // so the timeout message cannot win there, while 300 ms keeps the hanging case short.
  const struct {
    TConverterProcess::TConvert Convert;
    int Milliseconds;
    const char* Message;
  } cases[] = {
      {[](const std::string&, std::string&) -> bool {
         // SIGKILL cannot be caught, so the child ends without any answer; the return is there for
         // the lambda's result type.
         raise(SIGKILL);
         return false;
       },
       10000, "Invalid image: EMF: the drawing cannot be converted"},
      {[](const std::string&, std::string&) -> bool {
         // pause returns after a handled signal, so the loop keeps the child hanging.
         for (;;) pause();
       },
       300, "Invalid image: EMF: the drawing takes too long to convert"},
      {[](const std::string&, std::string& svg) {
         // The conversion reports success with an unfinished SVG, so the failure has to come from
         // the rendering step that follows it.
         svg = "<svg";
         return true;
       },
       10000, "Invalid image: EMF: the drawing cannot be rendered"},
  };
  for (const auto& c : cases) {
    // A new converter for each case, so a child that died or hung cannot affect the next case or
    // the shared converter.
    TConverterProcess converter(c.Convert, c.Milliseconds);
    try {
      ReadEmfStream(file.data(), file.size(), nullptr, converter);
      // Reached only when the read returns normally. An exception of another type is not caught
      // here and fails the test by itself.
      ADD_FAILURE() << c.Message;
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(EmfReader, DamagedMetafilesRaise) {
  const TRawImage src = Quarters(6, 4);
  const Bytes file = EncodeEmf(src.Pixels.data(), src.Width, src.Height, 72, 72);
  // The metafile header takes 88 bytes, so 87 cuts into it and 88 leaves the header with no
  // records behind it. The last two lengths remove bytes from the end of the file.
  for (size_t cut : {size_t(0), size_t(40), size_t(87), size_t(88), size_t(100), file.size() - 21, file.size() - 1})
    EXPECT_THROW(ReadEmfStream(file.data(), cut), EInvalidGraphic) << cut;
  struct TBad {
    size_t Offset;
    uint32_t Value;
  };
  // The first record after the header starts here, with its type at +0 and its size at +4. The bad
  // sizes are one far past the file and two below the eight bytes that type and size take
  // themselves.
  const size_t stretch = 88;
  for (const TBad& bad :
       {TBad{40, 0x464D4521u}, TBad{4, 86}, TBad{48, uint32_t(file.size() + 4)}, TBad{stretch + 4, 0x7FFFFFF0u},
        TBad{stretch + 4, 6}, TBad{stretch + 4, 2}, TBad{20, uint32_t(-50)}, TBad{16, uint32_t(-3)}, TBad{60, 0x200},
        TBad{64, 0x200} /* a description outside the header */}) {
    // Each case patches a fresh copy, so the faults do not add up. Offset 4 is the header's size,
    // 16 and 20 the right and bottom bounds, 40 the signature and 48 the file size.
    Bytes b = file;
    StoreU32LE(b.data() + bad.Offset, bad.Value);
    EXPECT_THROW(ReadEmfStream(b.data(), b.size()), EInvalidGraphic) << bad.Offset << " " << bad.Value;
  }
}

// The picture is as large as the header's bounds while they fit the pixel budget and a side of
// 16384: a side of 16384 is read whole and opaque, larger bounds are drawn scaled down to fit.
TEST(EmfReader, BoundsAtTheLargestSideAndPastItAreScaledDown) {
  const TRawImage src = Quarters(6, 4);
  const Bytes file = EncodeEmf(src.Pixels.data(), src.Width, src.Height, 72, 72);
  const struct {
    int32_t Width, Height, DrawnWidth, DrawnHeight;
  } cases[] = {{16384, 2, 16384, 2}, {3, 16384, 3, 16384}, {16385, 2, 16384, 1}, {3, 16385, 2, 16384}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    Bytes b = file;
    const int32_t left = int32_t(LoadU32LE(b.data() + 8)), top = int32_t(LoadU32LE(b.data() + 12));
    // The bounds include their last column and row, hence the - 1. The left and top edges stay as
    // encoded, and only the far edges move.
    StoreU32LE(b.data() + 16, uint32_t(left + c.Width - 1));
    StoreU32LE(b.data() + 20, uint32_t(top + c.Height - 1));
    const TRawImage img = ReadEmfStream(b.data(), b.size());
    ASSERT_EQ(img.Width, c.DrawnWidth);
    ASSERT_EQ(img.Height, c.DrawnHeight);
    ASSERT_EQ(img.Pixels.size(), size_t(c.DrawnWidth) * size_t(c.DrawnHeight));
    size_t white = 0, notOpaque = 0;
    for (uint32_t p : img.Pixels) {
      white += p == 0xFFFFFFFFu;
      notOpaque += (p >> 24) != 0xFF;
    }
    EXPECT_EQ(notOpaque, 0u);
    // A scaled drawing blends its colours, so only the size and opacity are checked for those
    // cases.
    if (c.Width != c.DrawnWidth || c.Height != c.DrawnHeight) continue;
    // The 6 x 4 drawing sits at the top left at its own size; everything else is the white ground.
    const size_t drawn = size_t(std::min(c.Width, 6)) * size_t(std::min(c.Height, 4));
    EXPECT_EQ(white, img.Pixels.size() - drawn);
    EXPECT_EQ(img.Pixels[0], src.Pixels[0]);
    EXPECT_EQ(img.Pixels[1], src.Pixels[1]);
  }
}

// Past the pixel budget the whole drawing is scaled down, its density with it; the crafted
// metafile of 16384 x 16384 bounds and no drawing gives a white picture of the budget.
TEST(EmfReader, DrawingsPastTheBudgetAreScaledDown) {
  const TRawImage src = Quarters(24, 14);
  const Bytes file = EncodeEmf(src.Pixels.data(), src.Width, src.Height, 150, 96);
  TPictureFacts facts;
  // The budget of 84 pixels is a quarter of 24 * 14 = 336, so each side is halved, and 150 and 96
  // dpi become 75 and 48.
  const TRawImage img = ReadEmfStream(file.data(), file.size(), &facts, 12 * 7);
  ASSERT_EQ(img.Width, 12);
  ASSERT_EQ(img.Height, 7);
  EXPECT_EQ(facts.DpiX, 75);
  EXPECT_EQ(facts.DpiY, 48);
  // A point maps to the source at twice its coordinates, (10, 5) to (20, 10); the chosen points
  // keep clear of the block edges, where scaling mixes colours.
  for (int32_t y : {1, 5})
    for (int32_t x : {1, 10})
      EXPECT_EQ(img.Pixels[size_t(y) * 12 + size_t(x)], src.Pixels[size_t(y * 2) * 24 + size_t(x * 2)]);
  const Bytes huge =
      testing_tools::ReadFileBytes(std::string(BRM_TESTDATA) + "/crashers/emf-huge-bounds-no-records.emf");
  ASSERT_FALSE(huge.empty());
  const TRawImage blank = ReadEmfStream(huge.data(), huge.size(), nullptr, 1000 * 1000);
  ASSERT_EQ(blank.Width, 1000);
  ASSERT_EQ(blank.Height, 1000);
  EXPECT_EQ(std::count(blank.Pixels.begin(), blank.Pixels.end(), 0xFFFFFFFFu), 1000 * 1000);
}

// A metafile whose text is drawn in a font of size 0: the drawing is rendered with the application's
// fonts into a whole picture of the metafile's frame.
TEST(EmfReader, TextInAZeroSizeFontRendersAWholePicture) {
  const std::vector<uint8_t> file =
      testing_tools::ReadFileBytes(std::string(BRM_SOURCE_ROOT) + "/tests/data/emf/text-in-a-zero-size-font.emf");
  ASSERT_FALSE(file.empty());
  // The catch turns a refusal into a failure that shows the reader's message. No exact size or
  // colours are checked, since the text depends on the fonts.
  try {
    const TRawImage img = ReadEmfStream(file.data(), file.size());
    EXPECT_GT(img.Width, 0);
    EXPECT_GT(img.Height, 0);
    EXPECT_EQ(img.Pixels.size(), size_t(img.Width) * size_t(img.Height));
  } catch (const EInvalidGraphic& e) {
    ADD_FAILURE() << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Through the image pack by extension.

TEST(PaintFormatsByExtension, OpenThroughTheImagePack) {
  TPspBuilder psp(5, 2, 24, 3, 2);
  std::vector<uint32_t> px = LayerPixels(3, 2);
  for (uint32_t& p : px) p |= 0xFF000000u;
  psp.Layers.push_back({0, 0, 3, 2, px, false});
  std::vector<uint8_t> indexes = {7, 9, 200, 3};
  const TRawImage quarters = Quarters(8, 6);
  struct TCase {
    std::string Name;
    Bytes File;
    int32_t Width, Height;
    uint32_t FirstPixel;
  };
  // The expected first pixels are worked out from the builders. Index 7 has levels 7, 50 and 56,
  // which widen to 28, 203 and 227, or 0xFF1CCBE3. One name has its extension in capitals, so the
  // lookup must not depend on case.
  const std::vector<TCase> cases = {
      {"layers.psp", psp.Build(), 3, 2, px[0]},
      {"frame.PIC", AnimatorPic(2, 2, indexes), 2, 2, 0xFF1CCBE3u},
      {"sprite.cel", AnimatorPic(2, 2, indexes), 2, 2, 0xFF1CCBE3u},
      {"drawing.emf", EncodeEmf(quarters.Pixels.data(), 8, 6, 72, 72), 8, 6, 0xFF1F6FC3u},
  };
  for (const TCase& c : cases) {
    const std::string path = SandboxPath(c.Name);
    WriteFileBytes(path, c.File);
    ASSERT_TRUE(ImagePackCanRead(path)) << c.Name;
    TRawImage img;
    TImagePackParams params;
    ReadImageFile(path, img, params);
    EXPECT_EQ(params.Width, c.Width) << c.Name;
    EXPECT_EQ(params.Height, c.Height) << c.Name;
    ASSERT_FALSE(img.Pixels.empty()) << c.Name;
    EXPECT_EQ(img.Pixels[0], c.FirstPixel) << c.Name;
    // A damaged file raises and leaves the picture as it was.
    Bytes cut = c.File;
    cut.resize(cut.size() / 2);
    // Half the file goes to the same path, so the extension still leads to the same reader and the
    // damage is what makes it fail.
    WriteFileBytes(path, cut);
    // img still holds the good picture from the first read, and this copy shows whether the failed
    // read touched it.
    const TRawImage before = img;
    EXPECT_THROW(ReadImageFile(path, img, params), EInvalidGraphic) << c.Name;
    EXPECT_EQ(img.Pixels, before.Pixels) << c.Name;
  }
}

}  // namespace
}  // namespace brm
