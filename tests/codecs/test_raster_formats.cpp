#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// An 18-byte TGA header.
std::vector<uint8_t> TgaHeader(uint8_t type, int w, int h, int bpp, uint8_t descriptor, int mapLength = 0,
                               int mapBits = 0) {
  std::vector<uint8_t> d(18, 0);
  d[1] = mapLength ? 1 : 0;
  d[2] = type;
  d[5] = uint8_t(mapLength);
  d[6] = uint8_t(mapLength >> 8);
  d[7] = uint8_t(mapBits);
  d[12] = uint8_t(w);
  d[13] = uint8_t(w >> 8);
  d[14] = uint8_t(h);
  d[15] = uint8_t(h >> 8);
  d[16] = uint8_t(bpp);
  d[17] = descriptor;
  return d;
}

TEST(TgaReader, OriginsRunsAndSixteenBitAlpha) {
  // 3 x 2 true colour, bottom-left origin, right-to-left: stored rows are bottom first and
  // reversed.
  std::vector<uint8_t> d = TgaHeader(2, 3, 2, 24, 0x10);
  const uint8_t px[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  d.insert(d.end(), px, px + sizeof px);
  TRawImage img = ReadTgaStream(d.data(), d.size());
  EXPECT_EQ(img.Pixels,
            (std::vector<uint32_t>{0xFF121110u, 0xFF0F0E0Du, 0xFF0C0B0Au, 0xFF090807u, 0xFF060504u, 0xFF030201u}));
  // A run-length packet that crosses from one row into the next (top-left origin).
  d = TgaHeader(10, 3, 2, 24, 0x20);
  d.insert(d.end(), {0x83, 0x30, 0x20, 0x10, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  img = ReadTgaStream(d.data(), d.size());
  EXPECT_EQ(img.Pixels,
            (std::vector<uint32_t>{0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF030201u, 0xFF060504u}));
  // 16 bits: the top bit is alpha when the descriptor gives alpha bits.
  d = TgaHeader(2, 2, 1, 16, 0x21);
  d.insert(d.end(), {0x1F, 0x80, 0xE0, 0x03});  // opaque blue, transparent green
  img = ReadTgaStream(d.data(), d.size());
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFF0000FFu, 0x0000FF00u}));
  EXPECT_TRUE(img.HasAlpha);
}

// The facts give the layout as stored: grey is one 8-bit sample, or two with its alpha byte;
// 15 and 16-bit true colour keep 5 bits a channel, with a fourth sample when the descriptor
// gives alpha bits; 24 and 32 bits keep 8.
TEST(TgaReader, FactsGiveTheStoredSamples) {
  struct TCase {
    uint8_t Type;
    int Bpp;
    uint8_t Descriptor;
    std::vector<uint8_t> Pixel;  // one pixel as stored (raw) or one packet (run-length)
    uint32_t Colour;
    int BitsPerSample, SamplesPerPixel;
  };
  const TCase cases[] = {
      {3, 8, 0x20, {0x40}, 0xFF404040u, 8, 1},        {3, 16, 0x28, {0x40, 0x80}, 0x80404040u, 8, 2},
      {11, 8, 0x20, {0x80, 0x40}, 0xFF404040u, 8, 1}, {11, 16, 0x28, {0x80, 0x40, 0x80}, 0x80404040u, 8, 2},
      {2, 15, 0x20, {0x1F, 0x00}, 0xFF0000FFu, 5, 3}, {2, 16, 0x20, {0x1F, 0x00}, 0xFF0000FFu, 5, 3},
      {2, 16, 0x21, {0x1F, 0x80}, 0xFF0000FFu, 5, 4}, {2, 24, 0x20, {1, 2, 3}, 0xFF030201u, 8, 3},
      {2, 32, 0x28, {1, 2, 3, 4}, 0x04030201u, 8, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << ", " << c.Bpp << " bits");
    std::vector<uint8_t> d = TgaHeader(c.Type, 1, 1, c.Bpp, c.Descriptor);
    d.insert(d.end(), c.Pixel.begin(), c.Pixel.end());
    TPictureFacts facts;
    const TRawImage img = ReadTgaStream(d.data(), d.size(), &facts);
    EXPECT_EQ(img.Pixels, std::vector<uint32_t>{c.Colour});
    EXPECT_EQ(facts.BitsPerSample, c.BitsPerSample);
    EXPECT_EQ(facts.SamplesPerPixel, c.SamplesPerPixel);
    EXPECT_TRUE(facts.Palette.empty());
  }
}

// Colour maps longer than 8-bit indexes reach: the palette the facts report holds what the
// indexes see (entry i is map entry i - first), never more than 256 entries.
TEST(TgaReader, LongColourMapsGiveAtMost256PaletteEntries) {
  struct TCase {
    int Bpp, First, Length, Index;
    size_t PaletteSize;
  };
  const TCase cases[] = {
      {8, 0, 256, 255, 256},  // the whole 8-bit range
      {8, 2, 257, 3, 256},    // one entry past what 8-bit indexes reach, starting at 2
      {8, 5, 10, 14, 15},     // a short map starting at 5
      {16, 0, 300, 299, 0},   // 16-bit indexes: reported as true colour
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Bpp << " bits, first " << c.First << ", length " << c.Length);
    std::vector<uint8_t> d = TgaHeader(1, 1, 1, c.Bpp, 0x20, c.Length, 24);
    d[3] = uint8_t(c.First);
    d[4] = uint8_t(c.First >> 8);
    // Entry k is (blue k, green k >> 8, red 7): every entry differs.
    for (int k = 0; k < c.Length; ++k) d.insert(d.end(), {uint8_t(k), uint8_t(k >> 8), 7});
    d.push_back(uint8_t(c.Index));
    if (c.Bpp == 16) d.push_back(uint8_t(c.Index >> 8));
    TPictureFacts facts;
    const TRawImage img = ReadTgaStream(d.data(), d.size(), &facts);
    const int k = c.Index - c.First;
    EXPECT_EQ(img.Pixels[0], 0xFF070000u | uint32_t(k >> 8) << 8 | uint32_t(k & 255));
    ASSERT_EQ(facts.Palette.size(), c.PaletteSize);
    if (c.PaletteSize) {
      EXPECT_EQ(facts.Palette[size_t(c.Index)], img.Pixels[0]);
      EXPECT_EQ(facts.Palette[size_t(c.First)], 0xFF070000u);
      EXPECT_EQ(facts.SamplesPerPixel, 1);
    } else {
      EXPECT_EQ(facts.SamplesPerPixel, 3);
    }
  }
  // A damaged run-length file of 257 map entries found by fuzzing: refused or read, never a
  // palette past 256 entries.
  const std::string path = std::string(BRM_SOURCE_ROOT) + "/tests/data/tga/colour-map-of-257-entries.tga";
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file(4096);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  try {
    TPictureFacts facts;
    ReadTgaStream(file.data(), file.size(), &facts);
    EXPECT_LE(facts.Palette.size(), 256u);
  } catch (const Exception&) {
  }
}

TEST(TgaReader, DamageRaises) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  };
  std::vector<TCase> cases;
  {
    std::vector<uint8_t> d = TgaHeader(2, 2, 2, 24, 0x20);
    d.resize(18 + 12 - 1);  // one byte short
    cases.push_back({"raw one byte short", d});
  }
  {
    std::vector<uint8_t> d = TgaHeader(10, 2, 2, 24, 0x20);
    d.insert(d.end(), {0x84, 1, 2, 3});  // a run of 5 for 4 pixels
    cases.push_back({"run past the picture", d});
  }
  {
    std::vector<uint8_t> d = TgaHeader(1, 2, 1, 8, 0x20, 2, 24);
    d.insert(d.end(), {1, 2, 3, 4, 5, 6, 1, 2});  // index 2 of a 2-entry map
    cases.push_back({"index outside the map", d});
  }
  {
    std::vector<uint8_t> d = TgaHeader(1, 2, 1, 8, 0x20, 300, 24);
    d.insert(d.end(), 100, 0);
    cases.push_back({"map past the end", d});
  }
  cases.push_back({"no pixels", TgaHeader(2, 0, 5, 24, 0)});
  cases.push_back({"unknown type", TgaHeader(7, 1, 1, 24, 0)});
  cases.push_back({"short header", std::vector<uint8_t>(17, 0)});
  for (const TCase& c : cases) EXPECT_THROW(ReadTgaStream(c.Data.data(), c.Data.size()), EInvalidGraphic) << c.Name;
  // At the limit: the same raw file with all its bytes reads.
  std::vector<uint8_t> whole = TgaHeader(2, 2, 2, 24, 0x20);
  whole.resize(18 + 12, 7);
  EXPECT_NO_THROW(ReadTgaStream(whole.data(), whole.size()));
}

TEST(TgaWriter, RunLengthRowsOfLongRunsReadBack) {
  // 300 pixels a row: runs longer than one packet, literal stretches, paletted and 32 bits.
  std::vector<uint32_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 300; ++x) px.push_back(x < 140 ? 0x80102030u : 0xFF000000u | uint32_t(x * 7 + y) << 4);
  for (int bpp : {24, 32}) {
    TTgaWriteOptions o;
    o.BitsPerPixel = bpp;
    o.Rle = true;
    const std::vector<uint8_t> file = EncodeTga(px.data(), 300, 3, o);
    const TRawImage img = ReadTgaStream(file.data(), file.size());
    for (size_t i = 0; i < px.size(); ++i)
      ASSERT_EQ(img.Pixels[i], bpp == 32 ? px[i] : px[i] | 0xFF000000u) << bpp << " " << i;
  }
}

std::vector<uint8_t> PcxHeader(int w, int h, int bits, int planes, int bytesPerLine) {
  std::vector<uint8_t> d(128, 0);
  d[0] = 10;
  d[1] = 5;
  d[2] = 1;
  d[3] = uint8_t(bits);
  d[8] = uint8_t(w - 1);
  d[10] = uint8_t(h - 1);
  d[65] = uint8_t(planes);
  d[66] = uint8_t(bytesPerLine);
  return d;
}

TEST(PcxReader, RunsCarryOverLineEndsAndDamageRaises) {
  // 24 bits in three planes, 2 x 2, bytes per line 2 (lines of 6 bytes): a run of 7 fills the
  // first line and carries one byte into the second.
  std::vector<uint8_t> d = PcxHeader(2, 2, 8, 3, 2);
  d.insert(d.end(), {0xC7, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55});
  TRawImage img = ReadPcxStream(d.data(), d.size());
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFF404040u, 0xFF404040u, 0xFF402244u, 0xFF113355u}));
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  };
  std::vector<TCase> cases;
  std::vector<uint8_t> shortLine = PcxHeader(17, 1, 1, 1, 2);  // 17 pixels need 3 bytes
  shortLine.insert(shortLine.end(), 6, 0);
  cases.push_back({"line too short", shortLine});
  std::vector<uint8_t> noPalette = PcxHeader(2, 1, 8, 1, 2);
  noPalette.insert(noPalette.end(), 800, 1);
  cases.push_back({"no 256-colour palette", noPalette});
  std::vector<uint8_t> early = PcxHeader(4, 4, 8, 3, 4);
  early.insert(early.end(), {0xC5, 1});
  cases.push_back({"data end early", early});
  std::vector<uint8_t> planes = PcxHeader(2, 2, 4, 2, 2);
  cases.push_back({"two planes of four bits", planes});
  for (const TCase& c : cases) EXPECT_THROW(ReadPcxStream(c.Data.data(), c.Data.size()), EInvalidGraphic) << c.Name;
}

TEST(PcxWriter, EveryDepthReadsBackWithItsPalette) {
  std::vector<uint32_t> px;
  const uint32_t colours[4] = {0xFF0A1B2Cu, 0xFFD0C0B0u, 0xFFC0C0C0u, 0xFF123456u};
  for (int i = 0; i < 70 * 3; ++i) px.push_back(colours[(i / 65 + i % 3) % 4]);  // runs past 63
  for (int bpp : {4, 8, 24}) {
    TPcxWriteOptions o;
    o.BitsPerPixel = bpp;
    const std::vector<uint8_t> file = EncodePcx(px.data(), 70, 3, o);
    TPictureFacts facts;
    const TRawImage img = ReadPcxStream(file.data(), file.size(), &facts);
    EXPECT_EQ(img.Pixels, px) << bpp;
  }
}

TEST(PnmReader, FormsMaximumValuesAndLimits) {
  struct TGood {
    std::string Text;
    std::vector<uint32_t> Pixels;
  };
  const TGood good[] = {
      {"P2\n# c\n3 1\n255\n0 128 255\n", {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}},
      // A comment may start right after the magic number.
      {"P2# made by hand\n2 1 255 0 255\n", {0xFF000000u, 0xFFFFFFFFu}},
      {"P3 2 1 65535 65535 0 32768 1 2 3\n", {0xFFFF0080u, 0xFF000000u}},
      {"P1\n3 1\n101", {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}},
      {"P2 2 1 1 1 0\n", {0xFFFFFFFFu, 0xFF000000u}},
      {std::string("P5 2 1 65535\n\x01\x00\xFF\xFF", 17), {0xFF010101u, 0xFFFFFFFFu}},
      {std::string("P4 9 1\n\x80\x80", 9),
       {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
        0xFF000000u}},
  };
  for (const TGood& g : good) {
    const std::vector<uint8_t> d = Bytes(g.Text);
    EXPECT_EQ(ReadPnmStream(d.data(), d.size()).Pixels, g.Pixels) << g.Text;
  }
  const char* bad[] = {"P2 2 1 65536 1 2", "P2 2 1 10 1 11", "P5 2 2 255\n\x01\x02\x03",
                       "P7 1 1 255 0",     "P2 1 1 255",     "P3 1 1 255 1 2",
                       "P1 2 1 12",        "P2 0 1 255\n"};
  for (const char* b : bad) {
    const std::vector<uint8_t> d = Bytes(b);
    EXPECT_THROW(ReadPnmStream(d.data(), d.size()), EInvalidGraphic) << b;
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

TEST(ScrReader, CellColoursBrightnessAndSizes) {
  std::vector<uint8_t> d(6912, 0);
  // Pixel (3, 9): row 9 lies at 256 + 32 in the interleaved order.
  d[288] = 0x10;
  d[6144 + 32] = 0x40 | 5 << 3 | 2;  // cell (0, 1): bright, cyan paper, red ink
  d[6144 + 1] = 7 << 3;              // cell (1, 0): white paper, black ink
  TPictureFacts facts;
  TRawImage img = ReadScrStream(d.data(), d.size(), &facts);
  ASSERT_EQ(img.Width, 256);
  ASSERT_EQ(img.Height, 192);
  EXPECT_EQ(img.Pixels[9 * 256 + 3], 0xFFFF0000u);
  EXPECT_EQ(img.Pixels[9 * 256 + 4], 0xFF00FFFFu);
  EXPECT_EQ(img.Pixels[0], 0xFF000000u);
  EXPECT_EQ(img.Pixels[8], 0xFFD7D7D7u);
  EXPECT_EQ(facts.Palette.size(), 16u);
  // The bitmap alone: black ink on white paper.
  img = ReadScrStream(d.data(), 6144);
  EXPECT_EQ(img.Pixels[9 * 256 + 3], 0xFF000000u);
  EXPECT_EQ(img.Pixels[9 * 256 + 4], 0xFFFFFFFFu);
  for (size_t n : {size_t(6143), size_t(6145), size_t(6911), size_t(6913)})
    EXPECT_THROW(ReadScrStream(d.data(), n), EInvalidGraphic) << n;
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// 16-colour files keep their colours in four one-bit planes: plane p gives bit p of the index,
// the leftmost pixel in each byte's top bit. An empty header palette means the standard EGA
// colours; two-colour files with an empty or one-colour palette are black and white.
TEST(PcxReader, PlanarIndexesAndDefaultPalettes) {
  // Plane bytes chosen so that every pixel of the 8 has another index and bit order shows:
  // indexes 7, 3, 5, 1, 6, 2, 4, 8.
  const std::vector<uint8_t> planar = {0xC1, 0xF0, 0xC1, 0xCC, 0xAA, 0x01};
  struct TCase {
    const char* Name;
    int Planes;
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> HeaderPalette;  // bytes from offset 16
    std::vector<uint32_t> Expected;
  };
  const TCase cases[] = {
      {"16 colours, empty palette",
       4,
       planar,
       {},
       {0xFFAAAAAAu, 0xFF00AAAAu, 0xFFAA00AAu, 0xFF0000AAu, 0xFFAA5500u, 0xFF00AA00u, 0xFFAA0000u, 0xFF555555u}},
      {"16 colours, own palette",
       4,
       planar,
       {0,    0,    0,    0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x41, 0x42,
        0x43, 0x51, 0x52, 0x53, 0x61, 0x62, 0x63, 0x71, 0x72, 0x73, 0x81, 0x82, 0x83},
       {0xFF717273u, 0xFF313233u, 0xFF515253u, 0xFF111213u, 0xFF616263u, 0xFF212223u, 0xFF414243u, 0xFF818283u}},
      {"2 colours, empty palette",
       1,
       {0xA6},
       {},
       {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}},
      {"2 colours, one colour twice",
       1,
       {0xA6},
       {9, 8, 7, 9, 8, 7},
       {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}},
      {"2 colours, own palette",
       1,
       {0xA6},
       {0x10, 0x20, 0x30, 0xC0, 0xB0, 0xA0},
       {0xFFC0B0A0u, 0xFF102030u, 0xFFC0B0A0u, 0xFF102030u, 0xFF102030u, 0xFFC0B0A0u, 0xFFC0B0A0u, 0xFF102030u}},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> d = PcxHeader(8, 1, 1, c.Planes, 1);
    std::copy(c.HeaderPalette.begin(), c.HeaderPalette.end(), d.begin() + 16);
    d.insert(d.end(), c.Pixels.begin(), c.Pixels.end());
    const TRawImage img = ReadPcxStream(d.data(), d.size());
    EXPECT_EQ(img.Pixels, c.Expected) << c.Name;
  }
}

// Binary grey and colour maps store one byte a sample up to a maximum of 255, two from 256.
TEST(PnmReader, SampleWidthChangesAboveTwoHundredFiftyFive) {
  struct TCase {
    std::string Text;
    std::vector<uint32_t> Pixels;
  };
  const TCase cases[] = {
      {std::string("P5 2 1 255\n\x80\xFE", 13), {0xFF808080u, 0xFFFEFEFEu}},
      {std::string("P6 1 1 255\n\x10\x80\xFE", 14), {0xFF1080FEu}},
      // 256: two bytes, big endian; 0x0081 of 256 is 129 * 255 / 256 = 128.496, 0x0100 is 255.
      {std::string("P5 2 1 256\n\x00\x81\x01\x00", 15), {0xFF808080u, 0xFFFFFFFFu}},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> d = Bytes(c.Text);
    EXPECT_EQ(ReadPnmStream(d.data(), d.size()).Pixels, c.Pixels) << c.Text;
  }
}

// A two-plane GEM image with its extended header: colours given as 0..1000 a channel are rounded
// to 0..255, values above 1000 count as 1000.
TEST(GemReader, ExtendedHeaderPaletteRoundsEveryChannel) {
  std::vector<uint8_t> d = {0, 1, 0, 23, 0, 2, 0, 1, 0, 0, 0, 0, 0, 8, 0, 1, 'X', 'I', 'M', 'G', 0, 0};
  const uint16_t rgb[4][3] = {{1000, 500, 0}, {1, 2, 3}, {333, 667, 999}, {1200, 4, 996}};
  for (const auto& c : rgb)
    for (uint16_t v : c) d.insert(d.end(), {uint8_t(v >> 8), uint8_t(v)});
  ASSERT_EQ(d.size(), 46u);
  // One line as a bit string: plane 0 then plane 1, indexes 0, 1, 2, 3, 3, 2, 1, 0.
  d.insert(d.end(), {0x80, 2, 0x5A, 0x3C});
  TPictureFacts facts;
  const TRawImage img = ReadGemStream(d.data(), d.size(), &facts);
  const std::vector<uint32_t> palette = {0xFFFF8000u, 0xFF000101u, 0xFF55AAFFu, 0xFFFF01FEu};
  EXPECT_EQ(facts.Palette, palette);
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{palette[0], palette[1], palette[2], palette[3], palette[3], palette[2],
                                               palette[1], palette[0]}));
  EXPECT_EQ(facts.DpiX, 0);
  // Pixel size in microns to dots per inch, rounded: 25400 / 85 = 298.8, 25400 / 127 = 200 exactly.
  for (auto [microns, dpi] : {std::pair{85, 299}, std::pair{127, 200}, std::pair{25401, 1}}) {
    d[8] = uint8_t(microns >> 8);
    d[9] = uint8_t(microns);
    ReadGemStream(d.data(), d.size(), &facts);
    EXPECT_EQ(facts.DpiX, dpi) << microns;
    EXPECT_EQ(facts.DpiY, dpi) << microns;
  }
}

}  // namespace
// Runs and repeated lines: a pattern run of 8 bytes repeated 255 times fills 2040 bytes of a line,
// and one repeat marker makes 255 lines of it. That is the format's best packing, so a picture one
// line taller from the same bytes is refused before anything is decoded.
TEST(GemReader, BestPackedPictureReadsAndOneLineMoreIsRefused) {
  // One group: a repeat marker of 255 lines, then a pattern run of 8 bytes repeated 255 times.
  const std::vector<uint8_t> group = {0, 0, 0xFF, 0xFF, 0, 0xFF, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  auto file = [&](uint16_t height, size_t groupBytes) {
    std::vector<uint8_t> d = {
        0, 1, 0, 8, 0, 1, 0, 8, 0, 0, 0, 0, 16320 >> 8, 16320 & 0xFF, uint8_t(height >> 8), uint8_t(height)};
    for (size_t i = 0; i < groupBytes; ++i) d.push_back(group[i % group.size()]);
    return d;
  };
  const std::vector<uint8_t> fits = file(255, 14);
  const TRawImage img = ReadGemStream(fits.data(), fits.size(), nullptr);
  ASSERT_EQ(img.Width, 16320);
  ASSERT_EQ(img.Height, 255);
  // Byte k of each 8 sets bit 7 - k: pixel x is black (index 1) where x % 64 == 9 * (x / 8 % 8).
  for (int32_t y : {0, 128, 254})
    for (int32_t x : {0, 1, 9, 10, 18, 63, 16320 - 1}) {
      const bool black = x % 64 == 9 * (x / 8 % 8);
      EXPECT_EQ(img.Pixels[size_t(y) * 16320 + size_t(x)], black ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
    }
  // One line more needs a second group, and a second group its own 4-byte marker: 510 lines
  // from 14 + 9 bytes are refused before any data is read, from two whole groups they read.
  for (const std::vector<uint8_t>& tooShort : {file(256, 14), file(510, 23)}) {
    try {
      ReadGemStream(tooShort.data(), tooShort.size(), nullptr);
      ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("too short for its picture"), std::string::npos) << e.what();
    }
  }
  const std::vector<uint8_t> two = file(510, 28);
  const TRawImage both = ReadGemStream(two.data(), two.size(), nullptr);
  ASSERT_EQ(both.Height, 510);
  EXPECT_EQ(both.Pixels[509 * size_t(16320) + 9], 0xFF000000u);
  EXPECT_EQ(both.Pixels[509 * size_t(16320) + 10], 0xFFFFFFFFu);
  // Two whole groups and a cut third: the stream ends early, and says so.
  const std::vector<uint8_t> cut = file(600, 40);
  try {
    ReadGemStream(cut.data(), cut.size(), nullptr);
    ADD_FAILURE() << "read";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("end early"), std::string::npos) << e.what();
  }
  // Two lines: a solid run of 1 black byte, then 1 white byte; the second line repeated once more.
  const std::vector<uint8_t> runs = {0, 1,  0, 8, 0,    1,    0, 1, 0,    0, 0,    0,
                                     0, 16, 0, 3, 0x81, 0x01, 0, 0, 0xFF, 2, 0x01, 0x81};
  const TRawImage small = ReadGemStream(runs.data(), runs.size(), nullptr);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(small.Pixels[size_t(y) * 16 + size_t(x)], (x < 8) == (y == 0) ? 0xFF000000u : 0xFFFFFFFFu)
          << x << "," << y;
}

}  // namespace brm
