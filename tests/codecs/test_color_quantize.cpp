#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "codecs/color_quantize.h"
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"
#include "common/outside_tools.h"

namespace brm {
namespace {

// The nearest entry by a full search, the lowest index among equally near ones.
uint8_t NearestByFullSearch(uint32_t c, const std::vector<uint32_t>& palette) {
  int best = 0, bestDist = 1 << 30;
  for (size_t i = 0; i < palette.size() && i < 256; ++i) {
    const int dr = int((palette[i] >> 16) & 255) - int((c >> 16) & 255);
    const int dg = int((palette[i] >> 8) & 255) - int((c >> 8) & 255);
    const int db = int(palette[i] & 255) - int(c & 255);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) bestDist = d, best = int(i);
  }
  return uint8_t(best);
}

TEST(MapToPalette, SameChoiceAsTheFullSearchTiesToTheLowestIndex) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<std::vector<uint32_t>> palettes;
  std::vector<uint32_t> random(256), clustered, grey, ties, longer(300);
  for (uint32_t& c : random) c = 0xFF000000u | (next() >> 8);
  for (int i = 0; i < 40; ++i)
    clustered.push_back(0xFF000000u | uint32_t(100 + i % 7) << 16 | uint32_t(90 + i / 7) << 8 | 17);
  for (int i = 0; i < 256; i += 5) grey.push_back(0xFF000000u | uint32_t(i) * 0x010101u);
  // Entries equally far from many colours, and repeated entries: the lower index must win.
  ties = {0xFF101010u, 0xFF303030u, 0xFF101010u, 0xFF202020u, 0xFF000000u, 0xFF303030u, 0xFF0F1010u};
  for (uint32_t& c : longer) c = 0xFF000000u | (next() >> 8);
  longer[280] = 0xFF7F7F7Fu;  // past entry 255: never chosen
  palettes = {random, clustered, grey, ties, longer, {0xFFABCDEFu}};
  std::vector<uint32_t> colours;
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) colours.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
  for (int i = 0; i < 20000; ++i) colours.push_back(next());
  // Cell corners and edges of the colour cube, where the search switches cells.
  for (int v : {0, 15, 16, 17, 127, 128, 239, 240, 255})
    colours.push_back(uint32_t(v) * 0x010101u), colours.push_back(uint32_t(v) << 8);
  for (size_t p = 0; p < palettes.size(); ++p) {
    const std::vector<uint8_t> got = MapToPalette(colours.data(), colours.size(), palettes[p]);
    int wrong = 0;
    for (size_t i = 0; i < colours.size(); ++i) wrong += got[i] != NearestByFullSearch(colours[i], palettes[p]);
    EXPECT_EQ(wrong, 0) << "palette " << p;
  }
  EXPECT_EQ(MapToPalette(colours.data(), 3, {}), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(ChoosePalette, DistinctColoursUpToTheLimitThenRoundedAverages) {
  // At the limit: the distinct colours in order of first appearance, alpha ignored.
  const std::vector<uint32_t> two = {0x10A0B0C0u, 0xFF010203u, 0x00A0B0C0u};
  EXPECT_EQ(ChoosePalette(two.data(), two.size(), 2), (std::vector<uint32_t>{0xFFA0B0C0u, 0xFF010203u}));
  // One past it: a box of all pixels gives their average, rounded to nearest in every channel
  // (32 / 3 = 10.7, 62 / 3 = 20.7, 95 / 3 = 31.7).
  const std::vector<uint32_t> averaged = {0xFF0A141Fu, 0xFF0B1520u, 0x7F0B1520u};
  EXPECT_EQ(ChoosePalette(averaged.data(), averaged.size(), 1), (std::vector<uint32_t>{0xFF0B1520u}));
}

// Peak signal-to-noise ratio of a reduction over the red, green and blue channels, in dB.
double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  double squared = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {16, 8, 0}) {
      const double e = double(a[i] >> shift & 255) - double(b[i] >> shift & 255);
      squared += e * e;
    }
  return squared == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * 3.0 * double(a.size()) / squared);
}

size_t ColoursUsed(const std::vector<uint32_t>& px) {
  std::set<uint32_t> s;
  for (uint32_t c : px) s.insert(c & 0xFFFFFFu);
  return s.size();
}

// The picture reduced to 256 colours as every paletted save reduces it: the chosen palette,
// each pixel to its nearest entry.
std::vector<uint32_t> Reduced(const TRawImage& img) {
  const std::vector<uint32_t> palette = ChoosePalette(img.Pixels.data(), img.Pixels.size(), 256);
  EXPECT_LE(palette.size(), 256u);
  const std::vector<uint8_t> index = MapToPalette(img.Pixels.data(), img.Pixels.size(), palette);
  std::vector<uint32_t> out(index.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = palette[index[i]];
  return out;
}

// ImageMagick's `-colors 256` without dithering (as the saves map: each pixel to its colour) on
// the same pixels, handed over as a PPM file.
std::vector<uint32_t> MagickReduced(const TRawImage& img) {
  char name[] = "/tmp/brm-quantize-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  std::vector<uint8_t> ppm;
  const std::string head = "P6\n" + std::to_string(img.Width) + " " + std::to_string(img.Height) + "\n255\n";
  ppm.assign(head.begin(), head.end());
  for (uint32_t c : img.Pixels) ppm.insert(ppm.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  testing_tools::WriteFileBytes(name, ppm);
  int status = 0;
  const std::string rgb = testing_tools::RunTool(
      std::string("convert 'ppm:") + name + "' +dither -colors 256 -depth 8 rgb:- 2>/dev/null", &status);
  std::remove(name);
  if (status != 0 || rgb.size() != img.Pixels.size() * 3) return {};
  std::vector<uint32_t> out(img.Pixels.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = 0xFF000000u | uint32_t(uint8_t(rgb[i * 3])) << 16 | uint32_t(uint8_t(rgb[i * 3 + 1])) << 8 |
             uint8_t(rgb[i * 3 + 2]);
  return out;
}

// Photographs from the outside test files: the reduction to 256 colours reaches a floor of
// quality and is no worse than ImageMagick's, in PSNR and in colours used.
TEST(ChoosePalette, PhotographsReduceNoWorseThanImageMagick) {
  ASSERT_TRUE(testing_tools::HaveTool("convert"));
  InstallLzwCodecs();
  struct Case {
    const char* file;
    double floor;  // dB
  } cases[] = {{"tiff/hopper_lzw.tif", 37.5},
               {"tiff/tiff_adobe_deflate.tif", 39.8},
               {"tiff/tiff_strip_ycbcr_jpeg_2x2_sampling.tif", 36.7},
               {"tiff/tiff_strip_ycbcr_jpeg_1x1_sampling.tif", 35.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TRawImage img = LoadPictureFile(std::string(BRM_TESTDATA) + "/images/" + c.file);
    ASSERT_GT(img.Pixels.size(), 10000u);
    ASSERT_GT(ColoursUsed(std::vector<uint32_t>(img.Pixels.begin(), img.Pixels.end())), 2000u);
    const std::vector<uint32_t> original(img.Pixels.begin(), img.Pixels.end());
    const std::vector<uint32_t> ours = Reduced(img);
    const std::vector<uint32_t> magick = MagickReduced(img);
    ASSERT_EQ(magick.size(), ours.size());
    const double ourPsnr = Psnr(original, ours), magickPsnr = Psnr(original, magick);
    EXPECT_GE(ourPsnr, c.floor);
    EXPECT_GE(ourPsnr, magickPsnr);
    EXPECT_GE(ColoursUsed(ours), ColoursUsed(magick));
  }
}

// A 256-colour picture with a few strokes of new colours: the colours that cover the picture
// stay exactly, only pixels of the strokes' soft edges move to a near colour.
TEST(ChoosePalette, NewColoursOnA256ColourPictureKeepTheColoursThere) {
  InstallLzwCodecs();
  TRawImage img = LoadPictureFile(std::string(BRM_TESTDATA) + "/images/tiff/hopper_lzw.tif");
  ASSERT_GT(img.Pixels.size(), 10000u);
  const std::vector<uint32_t> base = Reduced(img);
  ASSERT_EQ(ColoursUsed(base), 256u);
  std::vector<uint32_t> painted = base;
  std::vector<bool> stroke(painted.size(), false);
  for (int32_t y = 0; y < img.Height; ++y)
    for (int32_t x = 0; x < img.Width; ++x) {
      const double d = std::fabs(double(y) - 0.6 * double(x) - 20.0) / std::sqrt(1.36);
      const double cover = std::clamp(2.0 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      const size_t i = size_t(y) * size_t(img.Width) + size_t(x);
      const uint32_t c = painted[i];
      auto mix = [&](int shift) {
        return uint32_t(std::lround(double(c >> shift & 255) * (1 - cover) + 30 * cover)) << shift;
      };
      painted[i] = 0xFF000000u | mix(16) | mix(8) | mix(0);
      stroke[i] = true;
    }
  ASSERT_GT(ColoursUsed(painted), 300u);
  std::copy(painted.begin(), painted.end(), img.Pixels.begin());
  const std::vector<uint32_t> out = Reduced(img);
  size_t changedOutside = 0, outside = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (!stroke[i]) ++outside, changedOutside += out[i] != painted[i];
  EXPECT_GE(ColoursUsed(out), 250u);
  EXPECT_GE(Psnr(painted, out), 45.0);
  EXPECT_LE(changedOutside, outside / 100);
}

// A picture of exactly 256 colours is written by every paletted writer with exactly those
// colours and reads back pixel for pixel.
TEST(ChoosePalette, ExactlyTwoHundredFiftySixColoursRoundTripThroughEveryWriter) {
  InstallLzwCodecs();
  const int32_t w = 64, h = 40;
  std::vector<uint32_t> px;
  for (int32_t i = 0; i < w * h; ++i) {
    const uint32_t k = uint32_t(i * 7 + i / w) % 256;
    px.push_back(0xFF000000u | (k * 37 % 256) << 16 | (255 - k) << 8 | (k * 11 % 256));
  }
  ASSERT_EQ(ColoursUsed(px), 256u);
  const std::vector<uint32_t> palette = ChoosePalette(px.data(), px.size(), 256);
  EXPECT_EQ(std::set<uint32_t>(palette.begin(), palette.end()), std::set<uint32_t>(px.begin(), px.end()));
  TBitmapWriteOptions bmp;
  bmp.BitsPerPixel = 8;
  TPngWriteOptions png;
  png.ColorType = TPngColorType::Palette;
  png.BitDepth = 8;
  TGifWriteOptions gif;
  gif.BitsPerPixel = 8;
  TTiffWriteOptions tiff;
  tiff.BitsPerPixel = 8;
  TRawImage page;
  page.Width = w;
  page.Height = h;
  page.Pixels.assign(px.begin(), px.end());
  for (const std::vector<uint8_t>& bytes : {EncodeBitmap(px.data(), w, h, bmp), EncodePng(px.data(), w, h, png),
                                            EncodeGifImage(px.data(), w, h, gif), EncodeTiff({page}, tiff)}) {
    const TRawImage back = LoadPictureStream(bytes.data(), bytes.size());
    EXPECT_EQ(std::vector<uint32_t>(back.Pixels.begin(), back.Pixels.end()), px);
  }
}

}  // namespace
}  // namespace brm
