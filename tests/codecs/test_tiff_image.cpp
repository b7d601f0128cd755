#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"
#include "common/outside_tools.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& p) { return testing_tools::ReadFileBytes(p); }

// ImageMagick's reading of the first page as sRGB RGBA bytes; empty when it refuses the file.
std::vector<uint8_t> MagickFirstPage(const fs::path& file, int& w, int& h) {
  return testing_tools::MagickRgba(file.string(), 0, &w, &h, "-colorspace sRGB");
}

class TiffFiles : public ::testing::Test {
 protected:
  void SetUp() override { InstallLzwCodecs(); }
};

// Largest channel difference of our picture against ImageMagick's RGBA bytes, per pixel over a
// tolerance.
int Mismatches(const TRawImage& img, const std::vector<uint8_t>& ref, int tolerance) {
  if (ref.size() != img.Pixels.size() * 4) return -1;
  int bad = 0;
  for (size_t i = 0; i < img.Pixels.size(); ++i) {
    uint32_t p = img.Pixels[i];
    const uint8_t* r = &ref[i * 4];
    int d = std::max({std::abs(int((p >> 16) & 255) - r[0]), std::abs(int((p >> 8) & 255) - r[1]),
                      std::abs(int(p & 255) - r[2]), std::abs(int(p >> 24) - r[3])});
    if (d > tolerance) ++bad;
  }
  return bad;
}

TEST_F(TiffFiles, RealFilesReadLikeImageMagickOrRaise) {
  // Files libtiff itself refuses, each with its message.
  const std::set<std::string> unsupported = {};
  // Old-style JPEG: ImageMagick 6 shows the YCbCr samples unconverted (a green page); libtiff's own
  // conversion (tiff2rgba) is the reference there.
  const std::set<std::string> libtiffReference = {"old-style-jpeg-compression.tif"};
  // Minimum-is-white files that ImageMagick shows uninverted; checked against their twins below.
  const std::set<std::string> whiteIsZeroTwins = {"hopper2I.tif", "hopper2IR.tif", "hopper4I.tif", "hopper4IR.tif"};
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(BRM_TESTDATA) / "images/tiff")) {
    std::string name = entry.path().filename().string();
    if (whiteIsZeroTwins.count(name)) continue;
    auto bytes = ReadFile(entry.path());
    int w = 0, h = 0;
    std::vector<uint8_t> ref;
    if (libtiffReference.count(name)) {
      const fs::path converted = fs::temp_directory_path() / ("brm_tiff2rgba_" + std::to_string(getpid()) + ".tif");
      ASSERT_EQ(
          std::system(("tiff2rgba '" + entry.path().string() + "' '" + converted.string() + "' 2>/dev/null").c_str()),
          0);
      ref = MagickFirstPage(converted, w, h);
      fs::remove(converted);
    } else {
      ref = MagickFirstPage(entry.path(), w, h);
    }
    TRawImage img;
    try {
      img = ReadTiffStream(bytes.data(), bytes.size());
    } catch (const EInvalidGraphic& e) {
      EXPECT_TRUE(ref.empty() || unsupported.count(name)) << name << ": refused (" << e.what() << ")";
      continue;
    }
    if (ref.empty()) continue;  // damaged for ImageMagick; reading it without harm is our choice
    // CIELab goes through a colour conversion whose constants differ slightly between readers.
    int tolerance = name.find("Lab") != std::string::npos ? 24 : 1;
    EXPECT_EQ(Mismatches(img, ref, tolerance), 0) << name << " " << w << "x" << h;
    ++compared;
  }
  EXPECT_GT(compared, 50);
}

TEST_F(TiffFiles, MinimumIsWhiteMatchesItsMinimumIsBlackTwin) {
  const fs::path dir = fs::path(BRM_TESTDATA) / "images/tiff";
  for (auto [inverted, plain] : {std::pair{"hopper2I.tif", "hopper2.tif"},
                                 {"hopper2IR.tif", "hopper2R.tif"},
                                 {"hopper4I.tif", "hopper4.tif"},
                                 {"hopper4IR.tif", "hopper4R.tif"}}) {
    if (!fs::exists(dir / plain)) plain = inverted[6] == '2' ? "hopper2.tif" : "hopper4R.tif";
    auto a = ReadFile(dir / inverted), b = ReadFile(dir / plain);
    TRawImage ia = ReadTiffStream(a.data(), a.size()), ib = ReadTiffStream(b.data(), b.size());
    EXPECT_EQ(ia.Pixels, ib.Pixels) << inverted << " against " << plain;
  }
}

// A little-endian TIFF of one page built in memory: data blocks first (each starting on an even
// offset), then the directory, whose offset goes into the header.
struct TTiffBuilder {
  struct TEntry {
    uint16_t tag, type;
    uint32_t count, value;  // a single SHORT sits in the low half, little-endian
  };
  std::vector<uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
  void Put16(uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  void Put32(uint32_t v) {
    Put16(v & 0xFFFF);
    Put16(v >> 16);
  }
  // Appends a block and gives its offset.
  uint32_t Block(const std::vector<uint8_t>& bytes) {
    if (out.size() & 1) out.push_back(0);
    const uint32_t at = uint32_t(out.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return at;
  }
  uint32_t Shorts(const std::vector<uint16_t>& values) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : values) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
    return Block(bytes);
  }
  std::vector<uint8_t> Finish(const std::vector<TEntry>& entries) {
    if (out.size() & 1) out.push_back(0);
    const uint32_t ifdAt = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(ifdAt >> (8 * i));
    Put16(uint32_t(entries.size()));
    for (const TEntry& e : entries) {
      Put16(e.tag);
      Put16(e.type);
      Put32(e.count);
      Put32(e.value);
    }
    Put32(0);
    return out;
  }
};

// An uncompressed one-sample TIFF of w x h written here: one sample a pixel, packed from the
// most significant bit, rows padded to whole bytes, and for palette pictures a colour map.
std::vector<uint8_t> OneSampleTiff(int w, int h, int bps, uint16_t photometric, const std::vector<uint8_t>& samples,
                                   const std::vector<uint16_t>& map) {
  const size_t rowBytes = (size_t(w) * size_t(bps) + 7) / 8;
  std::vector<uint8_t> strip(rowBytes * size_t(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t bit = size_t(x) * size_t(bps);
      strip[size_t(y) * rowBytes + bit / 8] |= uint8_t(samples[size_t(y * w + x)] << (8 - bps - int(bit % 8)));
    }
  TTiffBuilder tiff;
  const uint32_t stripAt = tiff.Block(strip);
  const uint32_t mapAt = tiff.Shorts(map);
  std::vector<TTiffBuilder::TEntry> entries = {
      {256, 3, 1, uint32_t(w)}, {257, 3, 1, uint32_t(h)}, {258, 3, 1, uint32_t(bps)},
      {259, 3, 1, 1},           {262, 3, 1, photometric}, {273, 4, 1, stripAt},
      {277, 3, 1, 1},           {278, 3, 1, uint32_t(h)}, {279, 4, 1, uint32_t(strip.size())}};
  if (!map.empty()) entries.push_back({320, 3, uint32_t(map.size()), mapAt});
  return tiff.Finish(entries);
}

TEST_F(TiffFiles, OneSamplePicturesOfEveryPackedDepthReadPixelForPixel) {
  // 5 x 3 pixels, so that rows of 1, 2 and 4 bits end inside a byte; samples vary along both axes.
  constexpr int w = 5, h = 3;
  struct TCase {
    const char* Name;
    int Bps;
    uint16_t Photometric;  // 0 minimum is white, 1 minimum is black, 3 palette
  } cases[] = {
      {"1-bit palette", 1, 3},       {"2-bit palette", 2, 3},       {"4-bit palette", 4, 3},
      {"8-bit palette", 8, 3},       {"2-bit white is zero", 2, 0}, {"4-bit black is zero", 4, 1},
      {"8-bit white is zero", 8, 0}, {"8-bit black is zero", 8, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const uint32_t values = 1u << c.Bps, max = values - 1;
    std::vector<uint8_t> samples(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) samples[size_t(y * w + x)] = uint8_t((x * 3 + y * 7 + 1) % values);
    // Each channel of the map a different byte, stored as byte * 257 so that it reads back exactly.
    auto channel = [](uint32_t i, uint32_t ch) { return uint32_t((i * 37 + ch * 91 + 11) & 255); };
    std::vector<uint16_t> map;
    if (c.Photometric == 3)
      for (uint32_t ch = 0; ch < 3; ++ch)
        for (uint32_t i = 0; i < values; ++i) map.push_back(uint16_t(channel(i, ch) * 257));
    const std::vector<uint8_t> file = OneSampleTiff(w, h, c.Bps, c.Photometric, samples, map);
    const TRawImage img = ReadTiffStream(file.data(), file.size());
    ASSERT_EQ(img.Width, w);
    ASSERT_EQ(img.Height, h);
    for (size_t i = 0; i < samples.size(); ++i) {
      const uint32_t v = samples[i];
      uint32_t want;
      if (c.Photometric == 3) {
        want = 0xFF000000u | channel(v, 0) << 16 | channel(v, 1) << 8 | channel(v, 2);
      } else {
        const uint32_t grey = (c.Photometric == 0 ? max - v : v) * 255 / max;
        want = 0xFF000000u | grey * 0x010101u;
      }
      EXPECT_EQ(img.Pixels[i], want) << "pixel " << i;
    }
  }
}

// An uncompressed TIFF of w x h pixels of `spp` (3 or more) 8-bit samples each, stored together in one
// strip; the sample depths lie apart, as more than two of them do not fit in their entry.
std::vector<uint8_t> EightBitSamplesTiff(int w, int h, int spp, uint16_t photometric,
                                         const std::vector<uint8_t>& samples) {
  TTiffBuilder tiff;
  const uint32_t stripAt = tiff.Block(samples);
  const uint32_t depthsAt = tiff.Shorts(std::vector<uint16_t>(size_t(spp), 8));  // BitsPerSample, one per sample
  return tiff.Finish({{256, 3, 1, uint32_t(w)},
                      {257, 3, 1, uint32_t(h)},
                      {258, 3, uint32_t(spp), depthsAt},
                      {259, 3, 1, 1},
                      {262, 3, 1, photometric},
                      {273, 4, 1, stripAt},
                      {277, 3, 1, uint32_t(spp)},
                      {278, 3, 1, uint32_t(h)},
                      {279, 4, 1, uint32_t(samples.size())}});
}

// Ink samples take away from white: each channel is (255 - ink) x (255 - black) / 255, full ink or
// full black leaving none of it, whatever the other.
TEST_F(TiffFiles, InkSamplesTakeTheirShareFromWhite) {
  const struct {
    uint8_t C, M, Y, K;
    uint32_t Want;
  } cases[] = {
      {0, 0, 0, 0, 0xFFFFFFFFu},       {0, 0, 0, 255, 0xFF000000u},     {255, 0, 0, 128, 0xFF007F7Fu},
      {0, 255, 0, 64, 0xFFBF00BFu},    {0, 0, 255, 200, 0xFF373700u},   {51, 102, 153, 0, 0xFFCC9966u},
      {204, 0, 255, 250, 0xFF010500u}, {255, 255, 255, 0, 0xFF000000u},
  };
  std::vector<uint8_t> samples;
  for (const auto& c : cases) samples.insert(samples.end(), {c.C, c.M, c.Y, c.K});
  const int w = int(std::size(cases));
  const std::vector<uint8_t> file = EightBitSamplesTiff(w, 1, 4, 5, samples);
  const TRawImage img = ReadTiffStream(file.data(), file.size());
  ASSERT_EQ(img.Width, w);
  ASSERT_EQ(img.Height, 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(img.Pixels[i], c.Want) << "C " << int(c.C) << " M " << int(c.M) << " Y " << int(c.Y) << " K " << int(c.K);
  }
}

TEST_F(TiffFiles, PagesAndDamagedFiles) {
  const fs::path dir = fs::path(BRM_TESTDATA) / "images/tiff";
  auto multi = ReadFile(dir / "multipage.tiff");
  EXPECT_EQ(TiffPageCount(multi.data(), multi.size()), 3);
  EXPECT_EQ(ReadTiff(multi.data(), multi.size()).size(), 3u);
  // A directory chain that loops back ends instead of running forever.
  auto loop = ReadFile(dir / "multipage_single_frame_loop.tiff");
  EXPECT_GE(TiffPageCount(loop.data(), loop.size()), 1);
  for (const char* bad : {"seek_too_large.tif", "oom-225817ca0f8c663be7ab4b9e717b02c661e66834.tif",
                          "crash-1152ec2d1a1a71395b6f2ce6721c38924d025bf3.tif"}) {
    auto bytes = ReadFile(dir / bad);
    EXPECT_THROW(ReadTiffStream(bytes.data(), bytes.size()), EInvalidGraphic) << bad;
  }
  std::vector<uint8_t> junk = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
  EXPECT_THROW(ReadTiffStream(junk.data(), junk.size()), EInvalidGraphic);
  auto lzw = ReadFile(dir / "hopper_lzw.tif");
  TLzwHooks none;
  EXPECT_THROW(ReadTiff(lzw.data(), lzw.size(), none), EInvalidGraphic);
}

// Pictures whose colour only libtiff's conversion reads (YCbCr outside JPEG), kept in tests/data:
// whole ones read as libtiff's tiff2rgba converts them, in tiles with edge tiles partly outside
// and in strips with a short last strip; one whose chunks all fail to decode is refused
// (ImageMagick refuses it too); one with a single good strip is read with the rest black; one a
// single column wide keeps every row its own.
TEST_F(TiffFiles, LibtiffColourPicturesAreReadChunkByChunk) {
  const fs::path dir = fs::path(BRM_SOURCE_ROOT) / "tests/data/tiff";
  // The gradient's first pixel: Y 30, Cb 100, Cr 160 as libtiff converts it.
  auto tiles = ReadFile(dir / "ycbcr-deflate-tiles-gradient.tif");
  EXPECT_EQ(ReadTiffStream(tiles.data(), tiles.size()).Pixels[0], 0xFF4B1100u);
  const bool tools = testing_tools::HaveTool("tiff2rgba") && testing_tools::HaveTool("convert");
  for (const char* name : {"ycbcr-deflate-tiles-gradient.tif", "ycbcr-deflate-strips-of-3-gradient.tif"}) {
    if (!tools) break;
    auto bytes = ReadFile(dir / name);
    const TRawImage img = ReadTiffStream(bytes.data(), bytes.size());
    const fs::path converted = fs::temp_directory_path() / ("brm_tiff2rgba_" + std::to_string(getpid()) + ".tif");
    ASSERT_EQ(std::system(("tiff2rgba '" + (dir / name).string() + "' '" + converted.string() + "'").c_str()), 0);
    int w = 0, h = 0;
    const std::vector<uint8_t> ref = MagickFirstPage(converted, w, h);
    fs::remove(converted);
    EXPECT_EQ(img.Width, w) << name;
    EXPECT_EQ(img.Height, h) << name;
    EXPECT_EQ(Mismatches(img, ref, 0), 0) << name;
  }

  for (const char* name : {"ycbcr-deflate-tiles-none-decode.tif", "ycbcr-deflate-strips-none-decode.tif"}) {
    auto bytes = ReadFile(dir / name);
    EXPECT_THROW(ReadTiffStream(bytes.data(), bytes.size()), EInvalidGraphic) << name;
    EXPECT_THROW(ReadTiff(bytes.data(), bytes.size()), EInvalidGraphic) << name;
    if (testing_tools::HaveTool("convert")) {
      int w = 0, h = 0;
      EXPECT_TRUE(MagickFirstPage(dir / name, w, h).empty()) << name << ": ImageMagick reads it";
    }
  }

  auto one = ReadFile(dir / "ycbcr-deflate-strips-one-decodes.tif");
  const TRawImage img = ReadTiffStream(one.data(), one.size());
  ASSERT_EQ(img.Width, 20);
  ASSERT_EQ(img.Height, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(img.Pixels[size_t(y * 20 + x)], y == 5 ? 0xFF808080u : 0xFF000000u) << x << "," << y;

  // A picture one column wide, in strips of 3 rows: each row keeps its own grey.
  auto column = ReadFile(dir / "ycbcr-deflate-one-column-greys.tif");
  const TRawImage greys = ReadTiffStream(column.data(), column.size());
  ASSERT_EQ(greys.Width, 1);
  ASSERT_EQ(greys.Height, 7);
  for (uint32_t y = 0; y < 7; ++y) EXPECT_EQ(greys.Pixels[y], 0xFF000000u | (20 + 30 * y) * 0x010101u) << y;
}

std::vector<uint32_t> TestPicture(int w, int h, unsigned seed, bool alpha) {
  std::mt19937 gen(seed);
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = alpha ? (gen() % 4 == 0 ? 0x80u : 0xFFu) : 0xFFu;
      px[size_t(y * w + x)] = a << 24 | uint32_t(x * 255 / std::max(1, w - 1)) << 16 |
                              uint32_t(y * 255 / std::max(1, h - 1)) << 8 | (gen() % 3 == 0 ? 0x40u : 0xC0u);
    }
  return px;
}

TEST_F(TiffFiles, WrittenFilesReadBackAndPassLibtiff) {
  struct Case {
    uint16_t compression;
    int bpp;
    bool predictor;
  };
  const Case cases[] = {{tcUncompressed, 24, false}, {tcLzw, 24, false},         {tcLzw, 24, true},
                        {tcLzw, 32, false},          {tcPackBits, 24, false},    {tcDeflate, 32, true},
                        {tcLzw, 8, false},           {tcUncompressed, 1, false}, {tcLzma, 24, false},
                        {tcDeflate, 8, true},        {tcLzw, 4, false},          {tcPackBits, 4, false},
                        {tcDeflate, 4, true}};
  unsigned seed = 5;
  for (const Case& c : cases) {
    TRawImage a, b;
    a.Width = 97;
    a.Height = 61;
    a.Pixels = TestPicture(a.Width, a.Height, seed++, c.bpp == 32);
    b.Width = 13;
    b.Height = 300;
    b.Pixels = TestPicture(b.Width, b.Height, seed++, c.bpp == 32);
    TTiffWriteOptions o;
    o.Compression = c.compression;
    o.BitsPerPixel = c.bpp;
    o.Predictor = c.predictor;
    auto bytes = EncodeTiff({a, b}, o);
    auto pages = ReadTiff(bytes.data(), bytes.size());
    ASSERT_EQ(pages.size(), 2u);
    const TRawImage* originals[] = {&a, &b};
    for (int p = 0; p < 2; ++p) {
      const TRawImage& got = pages[size_t(p)].Image;
      ASSERT_EQ(got.Width, originals[p]->Width);
      if (c.bpp >= 24) {
        EXPECT_EQ(got.Pixels, originals[p]->Pixels) << "compression " << c.compression << " bpp " << c.bpp;
      }
    }
    // libtiff reads every strip of what we wrote without complaint, and ImageMagick sees the
    // same pixels.
    fs::path file = fs::temp_directory_path() / ("brm_tiff_" + std::to_string(getpid()) + ".tif");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string log = file.string() + ".log";
    EXPECT_EQ(std::system(("tiffinfo -D '" + file.string() + "' >'" + log + "' 2>&1").c_str()), 0);
    auto text = ReadFile(log);
    std::string out(text.begin(), text.end());
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    EXPECT_EQ(std::system(("tiffcp '" + file.string() + "' '" + file.string() + ".copy.tif' 2>/dev/null").c_str()), 0);
    int w = 0, h = 0;
    auto ref = MagickFirstPage(file, w, h);
    EXPECT_EQ(Mismatches(pages[0].Image, ref, 0), 0) << "compression " << c.compression << " bpp " << c.bpp;
    fs::remove(file);
    fs::remove(log);
    fs::remove(file.string() + ".copy.tif");
  }
}

// A picture of sixteen colours is written with 4 bits a pixel, two pixels a byte, and reads back
// pixel for pixel, whatever the width's parity.
// Without the LZW coder installed only LZW is refused: every other compression still writes a
// file that reads back.
TEST_F(TiffFiles, WithoutTheLzwCoderOnlyLzwIsRefused) {
  TRawImage a;
  a.Width = 9;
  a.Height = 7;
  a.Pixels = TestPicture(a.Width, a.Height, 3, false);
  const TLzwHooks none;
  for (const uint16_t compression : {tcUncompressed, tcPackBits, tcDeflate}) {
    TTiffWriteOptions o;
    o.Compression = compression;
    std::vector<uint8_t> bytes;
    ASSERT_NO_THROW(bytes = EncodeTiff({a}, o, none)) << compression;
    const auto pages = ReadTiff(bytes.data(), bytes.size());
    ASSERT_EQ(pages.size(), 1u) << compression;
    EXPECT_EQ(pages[0].Image.Width, 9) << compression;
  }
  TTiffWriteOptions lzw;
  lzw.Compression = tcLzw;
  try {
    EncodeTiff({a}, lzw, none);
    ADD_FAILURE() << "LZW written without its coder";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "LZW support is not installed");
  }
}

// A page without a single pixel, or with fewer pixels than its size, is refused; nothing is
// written, and a file the pages were to be added to stays as it was.
TEST_F(TiffFiles, PagesWithoutPixelsAreRefusedAndAddNothing) {
  TRawImage good;
  good.Width = 3;
  good.Height = 2;
  good.Pixels = TestPicture(3, 2, 1, false);
  const struct {
    int32_t Width, Height;
    size_t Pixels;
  } cases[] = {{0, 4, 0}, {4, 0, 0}, {0, 0, 0}, {-2, 3, 0}, {3, -2, 0}, {3, 2, 5}};
  std::vector<uint8_t> file = EncodeTiff({good}, TTiffWriteOptions{});
  const std::vector<uint8_t> before = file;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << ", " << c.Pixels << " pixels");
    TRawImage page;
    page.Width = c.Width;
    page.Height = c.Height;
    page.Pixels.assign(c.Pixels, 0xFF336699u);
    try {
      EncodeTiff({good, page}, TTiffWriteOptions{});
      ADD_FAILURE() << "written";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "A TIFF page needs a picture");
    }
    EXPECT_THROW(AppendTiffPages(file, {page}, TTiffWriteOptions{}), EInvalidGraphic);
    EXPECT_EQ(file, before);
  }
}

TEST_F(TiffFiles, SixteenColoursAreWrittenInFourBitsAndReadBackExactly) {
  for (const int32_t width : {7, 8}) {
    TRawImage img;
    img.Width = width;
    img.Height = 5;
    for (int32_t i = 0; i < img.Width * img.Height; ++i) {
      const uint32_t k = uint32_t(i * 7 % 16);
      img.Pixels.push_back(0xFF000000u | (k * 16) << 16 | (255 - k * 16) << 8 | (k * 5));
    }
    TTiffWriteOptions o;
    o.Compression = tcUncompressed;
    o.BitsPerPixel = 4;
    const auto bytes = EncodeTiff({img}, o);
    const auto pages = ReadTiff(bytes.data(), bytes.size());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].BitsPerSample, 4) << width;
    EXPECT_EQ(pages[0].SamplesPerPixel, 1) << width;
    EXPECT_EQ(pages[0].Image.Pixels, img.Pixels) << width;
    // The strip holds a row in (width + 1) / 2 bytes.
    EXPECT_LE(bytes.size(), size_t(img.Height * ((width + 1) / 2)) + 600) << width;
  }
}

TEST_F(TiffFiles, LibtiffLzwFilesReadLikeTheirUncompressedSource) {
  // libtiff compresses one of our uncompressed files with LZW (with and without the predictor);
  // our reader gets the same pixels back.
  TRawImage a;
  a.Width = 150;
  a.Height = 90;
  a.Pixels = TestPicture(a.Width, a.Height, 77, false);
  TTiffWriteOptions o;
  o.Compression = tcUncompressed;
  auto bytes = EncodeTiff({a}, o);
  fs::path file = fs::temp_directory_path() / ("brm_tiffsrc_" + std::to_string(getpid()) + ".tif");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  for (const char* mode : {"lzw", "lzw:2", "zip", "packbits"}) {
    std::string out = file.string() + "." + mode + ".tif";
    ASSERT_EQ(std::system(("tiffcp -c " + std::string(mode) + " '" + file.string() + "' '" + out + "'").c_str()), 0);
    auto packed = ReadFile(out);
    EXPECT_EQ(ReadTiffStream(packed.data(), packed.size()).Pixels, a.Pixels) << mode;
    fs::remove(out);
  }
  fs::remove(file);
}

// Strips long enough that the code table fills and is cleared many times, with noise (short
// strings) and long runs (strings that run across rows): libtiff decodes our LZW strips to the
// exact bytes, and we decode libtiff's LZW strips of the same picture to the exact bytes.
TEST_F(TiffFiles, LongLzwStripsMatchLibtiffBothWays) {
  const fs::path dir = fs::temp_directory_path() / ("brm_tifflzw_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::mt19937 gen(99);
  for (bool runs : {false, true}) {
    TRawImage a;
    a.Width = 301;
    a.Height = 200;
    uint32_t cur = 0xFF000000u;
    for (int i = 0; i < a.Width * a.Height; ++i) {
      if (!runs || gen() % 700 == 0) cur = 0xFF000000u | (gen() & 0xFFFFFFu);
      a.Pixels.push_back(cur);
    }
    const char* what = runs ? "runs" : "noise";
    for (int32_t rowsPerStrip : {0, 200}) {
      TTiffWriteOptions o;
      o.Compression = tcLzw;
      o.RowsPerStrip = rowsPerStrip;
      auto ours = EncodeTiff({a}, o);
      const fs::path lzw = dir / "ours.tif", plain = dir / "plain.tif";
      std::ofstream(lzw, std::ios::binary)
          .write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size()));
      ASSERT_EQ(std::system(("tiffcp -c none '" + lzw.string() + "' '" + plain.string() + "' 2>/dev/null").c_str()), 0)
          << what;
      auto bytes = ReadFile(plain);
      EXPECT_TRUE(ReadTiffStream(bytes.data(), bytes.size()).Pixels == a.Pixels) << what << " libtiff decoding ours";
    }
    TTiffWriteOptions o;
    o.Compression = tcUncompressed;
    auto raw = EncodeTiff({a}, o);
    const fs::path plain = dir / "source.tif", lzw = dir / "libtiff.tif";
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    ASSERT_EQ(std::system(("tiffcp -c lzw -r 200 '" + plain.string() + "' '" + lzw.string() + "' 2>/dev/null").c_str()),
              0);
    auto bytes = ReadFile(lzw);
    EXPECT_TRUE(ReadTiffStream(bytes.data(), bytes.size()).Pixels == a.Pixels) << what << " ours decoding libtiff's";
  }
  fs::remove_all(dir);
}

TEST_F(TiffFiles, BlackAndWhiteInEveryFaxCodingRoundTripsAndLibtiffAgrees) {
  // Runs of every length, some rows alike (the two-dimensional codings code them as references).
  TRawImage a;
  a.Width = 203;
  a.Height = 37;
  std::mt19937 gen(9);
  for (int y = 0; y < a.Height; ++y) {
    int x = 0;
    bool black = gen() % 2;
    while (x < a.Width) {
      const int run = 1 + int(gen() % (y % 5 == 0 ? 150 : 12));
      for (int i = x; i < std::min(a.Width, x + run); ++i) a.Pixels.push_back(black ? 0xFF000000u : 0xFFFFFFFFu);
      x += run;
      black = !black;
    }
  }
  const fs::path file = fs::temp_directory_path() / ("brm_tifffax_" + std::to_string(getpid()) + ".tif");
  // The fax codings store white as zero, as the fax standards define them; the others store
  // black as zero.
  for (uint16_t compression : {tcCcittRle, tcCcittFax3, tcCcittFax4, tcUncompressed, tcPackBits, tcLzw}) {
    TTiffWriteOptions o;
    o.Compression = compression;
    o.BitsPerPixel = 1;
    auto bytes = EncodeTiff({a}, o);
    auto pages = ReadTiff(bytes.data(), bytes.size());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Compression, compression);
    const bool fax = compression == tcCcittRle || compression == tcCcittFax3 || compression == tcCcittFax4;
    EXPECT_EQ(pages[0].Photometric, fax ? 0 : 1) << "compression " << compression;
    EXPECT_EQ(pages[0].Image.Pixels, a.Pixels) << "compression " << compression;
    testing_tools::WriteFileBytes(file, bytes);
    int w = 0, h = 0;
    EXPECT_EQ(Mismatches(a, MagickFirstPage(file, w, h), 0), 0) << "compression " << compression;
  }
  fs::remove(file);
  // A depth the fax codings cannot hold is refused before anything is written.
  TTiffWriteOptions colour;
  colour.Compression = tcCcittFax4;
  EXPECT_THROW(EncodeTiff({a}, colour), EInvalidGraphic);
}

// A flat picture packs far tighter than one with detail: LERC keeps a strip of one colour in a
// few dozen bytes, some 80,000 decoded bytes to one stored, past what zstd or LZMA reach. Such a
// strip is a sound file and reads whole.
TEST_F(TiffFiles, AFlatLercStripReadsWhole) {
  TRawImage a;
  a.Width = 2048;
  a.Height = 1024;
  a.Pixels.assign(size_t(a.Width) * size_t(a.Height), 0xFF4080C0u);
  TTiffWriteOptions o;
  o.Compression = tcUncompressed;
  const auto bytes = EncodeTiff({a}, o);
  const fs::path file = fs::temp_directory_path() / ("brm_tiffflat_" + std::to_string(getpid()) + ".tif");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string out = file.string() + ".lerc.tif";
  ASSERT_EQ(std::system(("tiffcp -c lerc -r 1024 '" + file.string() + "' '" + out + "'").c_str()), 0);
  const auto packed = ReadFile(out);
  fs::remove(file);
  fs::remove(out);
  // The one strip's stored size, from the directory of the little-endian file tiffcp wrote.
  ASSERT_GE(packed.size(), 8u);
  ASSERT_EQ(packed[0], 'I');
  const auto u16 = [&](size_t at) { return uint32_t(packed.at(at)) | uint32_t(packed.at(at + 1)) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const size_t ifd = u32(4);
  uint32_t stored = 0;
  for (uint32_t i = 0; i < u16(ifd); ++i) {
    const size_t e = ifd + 2 + 12 * size_t(i);
    if (u16(e) == 279) stored = u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8);
  }
  ASSERT_GT(stored, 0u);
  const uint64_t decoded = uint64_t(a.Width) * uint64_t(a.Height) * 3;
  ASSERT_GT(decoded / stored, 65536u) << stored << " bytes: not as tight as this file is meant to be";
  const TRawImage img = ReadTiffStream(packed.data(), packed.size());
  ASSERT_EQ(img.Width, a.Width);
  ASSERT_EQ(img.Height, a.Height);
  EXPECT_TRUE(img.Pixels == a.Pixels);
}

// Files of layouts the common writers make that a reader must take: 12-bit grey, signed and
// floating-point samples, WebP, ZSTD and LZMA strips, tiles and planes. Each is written by
// ImageMagick or libtiff's tools from one picture, and must read as ImageMagick reads it.
TEST_F(TiffFiles, LayoutsOfOtherWritersReadAsImageMagickReadsThem) {
  const fs::path dir = fs::temp_directory_path() / ("brm_tifflayouts_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string source = (dir / "source.png").string();
  ASSERT_EQ(std::system(("convert -size 61x37 gradient:'#1080F0-#F04010' -fill '#30C060' -draw 'circle 30,18 40,25' "
                         "-fill '#FFFFFF80' -draw 'rectangle 2,2 20,9' '" +
                         source + "'")
                            .c_str()),
            0);
  struct TCase {
    const char* Name;
    std::string Command;  // makes "out.tif" from the source
    // ImageMagick misreads 24-bit samples: those files are held against the source picture.
    bool AgainstSource = false;
  } cases[] = {
      {"12-bit grey", "convert SRC -colorspace gray -depth 12 -compress none OUT"},
      {"signed 8-bit grey", "convert SRC -colorspace gray -depth 8 -define quantum:format=signed -compress none OUT"},
      {"signed 16-bit RGB", "convert SRC -alpha off -depth 16 -define quantum:format=signed -compress none OUT"},
      {"signed 8-bit RGB", "convert SRC -alpha off -depth 8 -define quantum:format=signed -compress none OUT"},
      {"half floats", "convert SRC -alpha off -depth 16 -define quantum:format=floating-point -compress zip OUT"},
      {"32-bit floats", "convert SRC -depth 32 -define quantum:format=floating-point -compress zip OUT"},
      {"64-bit floats",
       "convert SRC -colorspace gray -depth 64 -define quantum:format=floating-point -compress zip OUT"},
      {"WebP strips", "convert SRC -alpha off -depth 8 -compress none MID && tiffcp -c webp MID OUT"},
      {"ZSTD strips", "convert SRC -depth 16 -compress none MID && tiffcp -c zstd MID OUT"},
      {"LZMA with predictor", "convert SRC -depth 16 -compress none MID && tiffcp -c lzma:2 MID OUT"},
      {"tiles of 16", "convert SRC -depth 8 -compress none MID && tiffcp -t -w 16 -l 16 -c zip MID OUT"},
      {"planes, LZW", "convert SRC -depth 8 -compress none MID && tiffcp -p separate -c lzw MID OUT"},
      {"big-endian 16-bit LZW with predictor",
       "convert SRC -depth 16 -endian MSB -compress none MID && tiffcp -B -c lzw:2 MID OUT"},
      {"24-bit LZW", "convert SRC -alpha off -depth 24 -compress none MID && tiffcp -c lzw MID OUT", true},
      {"big-endian 24-bit LZW", "convert SRC -alpha off -depth 24 -compress none MID && tiffcp -B -c lzw MID OUT",
       true},
      {"big-endian 32-bit float LZW",
       "convert SRC -depth 32 -define quantum:format=floating-point -compress zip MID && tiffcp -B -c lzw:1 MID OUT"},
      {"big-endian 64-bit float LZW",
       "convert SRC -colorspace gray -depth 64 -define quantum:format=floating-point -compress zip MID && "
       "tiffcp -B -c lzw:1 MID OUT"},
      {"LZW, least significant bit first",
       "convert SRC -depth 8 -compress none MID && tiffcp -c lzw -f lsb2msb MID OUT"},
      {"2-bit grey", "convert SRC -colorspace gray -depth 2 -compress none OUT"},
      {"JPEG YCbCr", "convert SRC -alpha off -depth 8 -compress none MID && tiffcp -c jpeg:r MID OUT"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string command = c.Command;
    const std::string out = (dir / "out.tif").string(), mid = (dir / "mid.tif").string();
    for (auto [from, to] : {std::pair<std::string, std::string>{"SRC", "'" + source + "'"},
                            {"OUT", "'" + out + "'"},
                            {"MID", "'" + mid + "'"}})
      for (size_t at; (at = command.find(from)) != std::string::npos;) command.replace(at, from.size(), to);
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
    auto bytes = ReadFile(out);
    const TRawImage img = ReadTiffStream(bytes.data(), bytes.size());
    int w = 0, h = 0;
    auto ref =
        c.AgainstSource ? testing_tools::MagickRgba(source, 0, &w, &h, "-alpha off") : MagickFirstPage(out, w, h);
    ASSERT_EQ(img.Width, w);
    ASSERT_EQ(img.Height, h);
    // JPEG decoders may differ by a level or two in their colour conversion.
    EXPECT_EQ(Mismatches(img, ref, std::string(c.Name) == "JPEG YCbCr" ? 3 : 1), 0);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brm
