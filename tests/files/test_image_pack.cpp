#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "codecs/gif_image.h"
#include "codecs/metafile_writers.h"
#include "codecs/tif_lzw.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "common/test_util.h"
#include "files/icon_test_util.h"
#include "files/image_pack.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using testing_tools::MagickRgba;
using testing_tools::ReadFileBytes;
using testing_tools::RunTool;
using testing_tools::SandboxDir;
using testing_tools::WriteFileBytes;

class ImagePack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallLzwCodecs(); }
  std::string Path(const std::string& name) {
    const fs::path dir = fs::path(SandboxDir()) / "image_pack";
    fs::create_directories(dir);
    return (dir / name).string();
  }
};

// A picture whose pixels differ in every channel, odd-sized so row padding shows.
TRawImage Gradient(int32_t w, int32_t h) {
  TRawImage img;
  img.Width = w;
  img.Height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      img.Pixels.push_back(0xFF000000u | uint32_t((x * 37 + y * 11) & 255) << 16 |
                           uint32_t((x * 5 + y * 53) & 255) << 8 | uint32_t((x * 91 + y * 7) & 255));
  return img;
}

// A picture of the first n colours of a table whose entries differ in every channel.
TRawImage FewColours(int32_t w, int32_t h, int n) {
  static const uint32_t table[16] = {0xFF102030u, 0xFFE0C0A0u, 0xFF3070B0u, 0xFFB07030u, 0xFF21A3C5u, 0xFFC5A321u,
                                     0xFF7F017Eu, 0xFF017E7Fu, 0xFF445566u, 0xFF665544u, 0xFF09F10Au, 0xFFF10A09u,
                                     0xFF8899AAu, 0xFFAA9988u, 0xFF0F0F70u, 0xFF70F00Fu};
  TRawImage img;
  img.Width = w;
  img.Height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.Pixels.push_back(table[(x * 3 + y * 5) % n]);
  return img;
}

std::vector<uint32_t> Rgb(const TRawImage& img) {
  std::vector<uint32_t> out;
  for (uint32_t p : img.Pixels) out.push_back(p | 0xFF000000u);
  return out;
}

// ImageMagick's pixels as TColor32 words, alpha forced to 255.
std::vector<uint32_t> MagickPixels(const std::string& file, int index, int32_t* w, int32_t* h, bool keepAlpha = false) {
  // ImageMagick gives rows in stored order unless told to apply the file's orientation.
  const std::vector<uint8_t> rgba = MagickRgba(file, index, w, h, "-auto-orient");
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    out.push_back((keepAlpha ? uint32_t(rgba[i + 3]) : 255u) << 24 | uint32_t(rgba[i]) << 16 |
                  uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  return out;
}

// ImageMagick reads one-plane 1-bit PCX files with their two colours swapped against the header
// palette (a black-on-white page comes out white on black); its pixels are swapped back before
// they are compared.
bool OneBitPcx(const std::string& file) {
  const std::vector<uint8_t> head = ReadFileBytes(file);
  return head.size() >= 128 && head[0] == 10 && head[3] == 1 && head[65] == 1;
}
void SwapBlackAndWhite(std::vector<uint32_t>& pixels) {
  for (uint32_t& p : pixels) p ^= 0x00FFFFFFu;
}

int MaxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (int s : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int((a[i] >> s) & 255) - int((b[i] >> s) & 255)));
  return a.size() == b.size() ? worst : 999;
}

// ---------------------------------------------------------------------------------------------
// Writers: every file reads back through ours and through ImageMagick.

struct TRoundTrip {
  const char* Name;
  int Bits, Samples;  // the depth asked for
  int Tolerance;      // largest channel difference allowed (lossy formats)
  // 0: the gradient; 1: as many colours as the depth holds; 2: black and white (ImageMagick reads
  // 1-bit PCX files as black and white whatever their header palette); 3: a smooth
  // gradient (JPEG's chroma subsampling blurs colour changes from pixel to pixel).
  int Fixture;
  const char* Tool;  // outside check that must succeed on the file (%s: the file)
};

TEST_F(ImagePack, EveryWriterReadsBackThroughOursAndTheOutsideTool) {
  const TRoundTrip cases[] = {
      {"a.bmp", 8, 3, 0, 0, nullptr},           {"a1.bmp", 1, 1, 0, 1, nullptr},
      {"a4.bmp", 4, 1, 0, 1, nullptr},          {"a8.bmp", 8, 1, 0, 1, nullptr},
      {"a.rle", 8, 1, 0, 1, nullptr},           {"a.dib", 8, 3, 0, 0, nullptr},
      {"a.jpg", 8, 3, 8, 3, "identify %s"},     {"a.png", 8, 3, 0, 0, "pngcheck -q %s"},
      {"a1.png", 1, 1, 0, 1, "pngcheck -q %s"}, {"a4.png", 4, 1, 0, 1, "pngcheck -q %s"},
      {"a8.png", 8, 1, 0, 1, "pngcheck -q %s"}, {"a.gif", 8, 1, 0, 1, "giftext %s"},
      {"a.tif", 8, 3, 0, 0, "tiffinfo %s"},     {"a8.tif", 8, 1, 0, 1, "tiffinfo %s"},
      {"a.pcx", 8, 3, 0, 0, nullptr},           {"a1.pcx", 1, 1, 0, 2, nullptr},
      {"a4.pcx", 4, 1, 0, 1, nullptr},          {"a8.pcx", 8, 1, 0, 1, nullptr},
      {"a.tga", 8, 3, 0, 0, nullptr},           {"a8.tga", 8, 1, 0, 1, nullptr},
      {"a.ppm", 8, 3, 0, 0, "pnmfile %s"},
  };
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(c.Name);
    const int colours = c.Samples == 1 ? 1 << c.Bits : 0;
    TRawImage src = c.Fixture == 1 ? FewColours(13, 7, std::min(colours, 16)) : Gradient(13, 7);
    if (c.Fixture == 2) {
      for (uint32_t& px : src.Pixels) px = (px & 0x100) ? 0xFFFFFFFFu : 0xFF000000u;
    } else if (c.Fixture == 3) {
      for (int32_t i = 0; i < 13 * 7; ++i)
        src.Pixels[size_t(i)] = 0xFF000000u | uint32_t(40 + (i % 13) * 9) << 16 | uint32_t(90 + (i / 13) * 11) << 8 |
                                uint32_t(200 - (i % 13) * 5);
    }
    TImagePackParams p;
    p.BitsPerSample = c.Bits;
    p.SamplesPerPixel = c.Samples;
    p.JpegQuality = 100;
    const std::string file = Path(c.Name);
    WriteImageFile(file, src, p);
    TRawImage back;
    TImagePackParams got;
    ReadImageFile(file, back, got);
    ASSERT_EQ(back.Width, 13);
    ASSERT_EQ(back.Height, 7);
    EXPECT_LE(MaxChannelDifference(Rgb(back), src.Pixels), c.Tolerance);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> theirs = MagickPixels(file, 0, &w, &h);
    if (OneBitPcx(file)) SwapBlackAndWhite(theirs);
    ASSERT_EQ(w, 13);
    ASSERT_EQ(h, 7);
    EXPECT_LE(MaxChannelDifference(theirs, src.Pixels), c.Tolerance);
    if (c.Tool) {
      int status = 0;
      char command[512];
      std::snprintf(command, sizeof command, c.Tool, ("'" + file + "'").c_str());
      RunTool(std::string(command) + " >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0) << command;
    }
  }
}

TEST_F(ImagePack, GreyAndBitmapAnymapsReduceAsStated) {
  // PGM keeps the luminance; PBM sets black below 128.
  const TRawImage src = Gradient(9, 5);
  for (const char* name : {"g.pgm", "g.pbm"}) {
    SCOPED_TRACE(name);
    const std::string file = Path(name);
    WriteImageFile(file, src, {});
    TRawImage back;
    TImagePackParams got;
    ReadImageFile(file, back, got);
    ASSERT_EQ(back.Pixels.size(), src.Pixels.size());
    const bool bitmap = std::string(name) == "g.pbm";
    for (size_t i = 0; i < src.Pixels.size(); ++i) {
      const uint32_t c = src.Pixels[i];
      const uint32_t lum = (((c >> 16) & 255) * 299 + ((c >> 8) & 255) * 587 + (c & 255) * 114 + 500) / 1000;
      const uint32_t want = bitmap ? (lum < 128 ? 0u : 255u) : lum;
      EXPECT_EQ(back.Pixels[i], 0xFF000000u | want * 0x010101u) << i;
    }
    int status = 0;
    RunTool("pnmfile '" + file + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(ImagePack, OutsideToolsFilesReadWithOurs) {
  // Files written by ImageMagick and netpbm from one PPM of ours.
  const TRawImage src = Gradient(11, 6);
  const std::string ppm = Path("src.ppm");
  WriteImageFile(ppm, src, {});
  struct TOutside {
    const char* Name;
    const char* Command;  // %1 source, %2 target
    int Tolerance;
  };
  const TOutside cases[] = {
      {"im.bmp", "convert %1 %2", 0},
      {"im3.bmp", "convert %1 BMP3:%2", 0},
      {"im2.bmp", "convert %1 BMP2:%2", 0},
      {"im.png", "convert %1 %2", 0},
      {"im.tif", "convert %1 -compress lzw %2", 0},
      {"zip.tif", "convert %1 -compress zip %2", 0},
      {"im.tga", "convert %1 %2", 0},
      {"rle.tga", "convert %1 -compress rle %2", 0},
      {"im.pcx", "convert %1 %2", 0},
      {"im.jpg", "convert %1 -quality 100 %2", 24},
      {"net.pgm", "ppmtopgm %1 > %2", 0},
      {"text.ppm", "pnmtoplainpnm %1 > %2", 0},
      {"im.sgi", "convert %1 %2", 0},
      {"im.psd", "convert %1 %2", 0},
      {"im.wbmp", "convert %1 -threshold 50%% %2", 0},
  };
  for (const TOutside& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string target = Path(c.Name);
    std::string command = c.Command;
    command.replace(command.find("%1"), 2, "'" + ppm + "'");
    command.replace(command.find("%2"), 2, "'" + target + "'");
    if (command.find("%%") != std::string::npos) command.replace(command.find("%%"), 2, "%");
    int status = 0;
    RunTool(command + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << command;
    TRawImage ours;
    TImagePackParams p;
    ReadImageFile(target, ours, p);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> theirs = MagickPixels(target, 0, &w, &h);
    ASSERT_EQ(ours.Width, w);
    ASSERT_EQ(ours.Height, h);
    EXPECT_LE(MaxChannelDifference(Rgb(ours), theirs), c.Tolerance);
  }
}

TEST_F(ImagePack, PalettesOfTwoAndSixteenColoursAreKept) {
  const struct {
    const char* Name;
    int Bits;
    int Colours;
  } cases[] = {{"k1.bmp", 1, 2}, {"k4.bmp", 4, 16}, {"k1.png", 1, 2},  {"k4.png", 4, 16},
               {"k1.pcx", 1, 2}, {"k4.pcx", 4, 16}, {"k4.gif", 4, 16}, {"k0.bmp", 4, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRawImage src = FewColours(10, 6, c.Colours);
    TImagePackParams p;
    p.BitsPerSample = c.Bits;
    p.SamplesPerPixel = 1;
    // A palette given in an order of its own, which the file must keep entry by entry.
    std::set<uint32_t> distinct(src.Pixels.begin(), src.Pixels.end());
    p.Palette.assign(distinct.rbegin(), distinct.rend());
    if (std::string(c.Name) == "k0.bmp") p.BmpVersion = 0;
    const std::string file = Path(c.Name);
    WriteImageFile(file, src, p);
    TRawImage back;
    TImagePackParams got;
    ReadImageFile(file, back, got);
    EXPECT_EQ(got.BitsPerSample, c.Bits);
    EXPECT_EQ(got.SamplesPerPixel, 1);
    EXPECT_EQ(got.Palette, p.Palette);
    EXPECT_EQ(back.Pixels, src.Pixels);
  }
}

// The version codes of the save options: 0 old Windows and 1 Windows 3.x or newer, 2 OS/2 1.x
// (the 12-byte header, as the old Windows one) and 3 OS/2 2.x (the 64-byte header, four-byte
// colour table entries). Our reader and the outside readers read them back; `file` names the
// OS/2 headers. ImageMagick 6 reads the colour table of a 64-byte header with three-byte entries
// (the BMP suite's pal8os2v2.bmp comes out with wrong colours there, while ffmpeg reads it as
// pal8.bmp), so paletted OS/2 2.x pixels are checked with ffmpeg.
TEST_F(ImagePack, BitmapHeaderVersionsReadEverywhere) {
  const TRawImage few = FewColours(9, 4, 16);
  const TRawImage many = Gradient(9, 4);
  const bool ffmpeg = testing_tools::HaveTool("ffmpeg");
  for (int version = 0; version <= 3; ++version)
    for (int bits : {4, 8, 24, 32}) {
      SCOPED_TRACE(std::to_string(version) + " " + std::to_string(bits));
      const TRawImage& src = bits <= 8 ? few : many;
      TImagePackParams p;
      p.BmpVersion = version;
      p.BitsPerSample = bits <= 8 ? bits : 8;
      p.SamplesPerPixel = bits <= 8 ? 1 : bits / 8;
      const std::string file = Path("v" + std::to_string(version) + "_" + std::to_string(bits) + ".bmp");
      WriteImageFile(file, src, p);
      const std::vector<uint8_t> bytes = ReadFileBytes(file);
      const uint32_t headerSizes[] = {12, 40, 12, 64};
      ASSERT_GT(bytes.size(), 30u);
      EXPECT_EQ(bytes[14] | bytes[15] << 8 | bytes[16] << 16 | bytes[17] << 24, headerSizes[version]);
      // The headers without room for 32 bits hold the picture in 24.
      const int written = version != 1 && bits == 32 ? 24 : bits;
      EXPECT_EQ(bytes[14 + (headerSizes[version] == 12 ? 10 : 14)], written);
      TRawImage back;
      TImagePackParams got;
      ReadImageFile(file, back, got);
      EXPECT_EQ(Rgb(back), Rgb(src));
      if (version >= 2) {
        const std::string kind = RunTool("file -b '" + file + "'");
        EXPECT_NE(kind.find(version == 2 ? "OS/2 1.x format" : "OS/2 2.x format"), std::string::npos) << kind;
      }
      int32_t w = 0, h = 0;
      if (version == 3 && bits <= 8) {
        if (!ffmpeg) continue;
        const std::string raw = RunTool("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
        std::vector<uint32_t> theirs;
        for (size_t i = 0; i + 2 < raw.size(); i += 3)
          theirs.push_back(0xFF000000u | uint32_t(uint8_t(raw[i])) << 16 | uint32_t(uint8_t(raw[i + 1])) << 8 |
                           uint8_t(raw[i + 2]));
        EXPECT_EQ(theirs, Rgb(src));
      } else {
        EXPECT_EQ(MagickPixels(file, 0, &w, &h), Rgb(src));
        EXPECT_EQ(w, 9);
        EXPECT_EQ(h, 4);
      }
    }
}

// ---------------------------------------------------------------------------------------------
// What reads report

TEST_F(ImagePack, TwoFrameGifReportsEachFrame) {
  TGifFile gif;
  gif.ScreenWidth = 20;
  gif.ScreenHeight = 12;
  gif.LoopCount = 0;
  const std::vector<uint32_t> pal = {0xFF112233u, 0xFFCC8844u, 0xFF4488CCu, 0xFF00FF7Fu};
  TGifFrame a;
  a.Width = 20;
  a.Height = 12;
  a.Indexes.assign(240, 1);
  a.Palette = pal;
  a.LocalPalette = true;
  a.DelayCs = 7;
  a.Disposal = gdKeep;
  TGifFrame b;
  b.Left = 5;
  b.Top = 3;
  b.Width = 9;
  b.Height = 4;
  b.Indexes.assign(36, 2);
  b.Indexes[0] = 3;  // the transparent index
  b.Palette = pal;
  b.LocalPalette = true;
  b.TransparentIndex = 3;
  b.DelayCs = 55;
  b.Disposal = gdKeep;
  gif.Frames = {a, b};
  const std::string file = Path("two.gif");
  WriteFileBytes(file, EncodeGif(gif));

  TImagePackParams p;
  ReadImageParams(file, p);
  ASSERT_EQ(p.GifImageCount, 2);
  ASSERT_EQ(p.GifFrames.size(), 2u);
  EXPECT_EQ(p.GifScreenWidth, 20);
  EXPECT_EQ(p.GifScreenHeight, 12);
  const int32_t want[2][7] = {{0, 0, 20, 12, 7, 1, -1}, {5, 3, 9, 4, 55, 1, 3}};
  for (int i = 0; i < 2; ++i) {
    const TImagePackGifFrame& f = p.GifFrames[size_t(i)];
    EXPECT_EQ((std::vector<int32_t>{f.Left, f.Top, f.Width, f.Height, f.DelayCs, f.Disposal, f.TransparentIndex}),
              std::vector<int32_t>(want[i], want[i] + 7))
        << "frame " << i;
  }
  // The second frame alone, its transparent pixel in the fill colour.
  TRawImage img;
  p.ImageIndex = 1;
  p.GifFillColor = 0xFFABCDEFu;
  ReadImageFile(file, img, p);
  EXPECT_EQ(img.Width, 9);
  EXPECT_EQ(img.Height, 4);
  EXPECT_EQ(img.Pixels[0], 0xFFABCDEFu);
  EXPECT_EQ(img.Pixels[1], 0xFF4488CCu);
  EXPECT_TRUE(p.GifTransparent);
  EXPECT_EQ(p.GifDelayCs, 55);
  // giftext sees two images.
  const std::string text = RunTool("giftext '" + file + "' 2>/dev/null");
  size_t images = 0;
  for (size_t at = text.find("Image #"); at != std::string::npos; at = text.find("Image #", at + 1)) ++images;
  EXPECT_EQ(images, 2u);
  // A frame past the last raises and leaves the picture alone.
  p.ImageIndex = 2;
  EXPECT_THROW(ReadImageFile(file, img, p), EInvalidGraphic);
  EXPECT_EQ(img.Width, 9);
}

TEST_F(ImagePack, MultiFrameGifWriterKeepsDelaysDisposalAndTransparency) {
  std::vector<TRawImage> frames = {FewColours(8, 5, 4), FewColours(8, 5, 6)};
  std::vector<TImagePackParams> params(2);
  params[0].GifLoopCount = 0;
  params[0].GifDelayCs = 12;
  params[1].GifDelayCs = 34;
  params[1].GifDisposal = 2;
  params[1].GifTransparent = true;
  params[1].GifTransparentColor = frames[1].Pixels[0];
  const std::string file = Path("anim.gif");
  WriteGifAnimation(file, frames, params);
  TImagePackParams got;
  ReadImageParams(file, got);
  ASSERT_EQ(got.GifImageCount, 2);
  EXPECT_EQ(got.GifLoopCount, 0);
  EXPECT_EQ(got.GifFrames[0].DelayCs, 12);
  EXPECT_EQ(got.GifFrames[1].DelayCs, 34);
  EXPECT_EQ(got.GifFrames[1].Disposal, 2);
  EXPECT_GE(got.GifFrames[1].TransparentIndex, 0);
  EXPECT_EQ(got.GifFrames[0].TransparentIndex, -1);
  EXPECT_EQ(RunTool("identify -format '%T ' '" + file + "'"), "12 34 ");
}

TEST_F(ImagePack, ThreePageTiffReportsThreeAndReadsPageTwoAlone) {
  const std::string file = Path("pages.tif");
  const TRawImage pages[3] = {Gradient(10, 4), Gradient(7, 9), FewColours(5, 5, 3)};
  TImagePackParams p;
  for (int i = 0; i < 3; ++i) {
    p.TiffAppend = i > 0;
    WriteImageFile(file, pages[i], p);
  }
  TImagePackParams got;
  ReadImageParams(file, got);
  EXPECT_EQ(got.TiffPageCount, 3);
  TRawImage img;
  got.ImageIndex = 1;
  ReadImageFile(file, img, got);
  EXPECT_EQ(img.Width, 7);
  EXPECT_EQ(img.Height, 9);
  EXPECT_EQ(Rgb(img), pages[1].Pixels);
  const std::string dirs = RunTool("tiffinfo '" + file + "' 2>/dev/null | grep -c 'TIFF Directory'");
  EXPECT_EQ(dirs, "3\n");
  // tiffcp copies it page for page, and ours reads the copy.
  const std::string copy = Path("pages_copy.tif");
  int status = 0;
  RunTool("tiffcp -c lzw '" + file + "' '" + copy + "' 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  TImagePackParams copied;
  copied.ImageIndex = 2;
  ReadImageFile(copy, img, copied);
  EXPECT_EQ(copied.TiffPageCount, 3);
  EXPECT_EQ(Rgb(img), pages[2].Pixels);
}

TEST_F(ImagePack, TiffCompressionSettingsAndFaxFiles) {
  // Settings 0-6: none, modified Huffman, Group 3 1-D and 2-D, Group 4, PackBits, LZW.
  const char* names[7] = {"None", "CCITT RLE", "CCITT Group 3", "CCITT Group 3", "CCITT Group 4", "PackBits", "LZW"};
  TRawImage bw = FewColours(33, 17, 2);
  for (uint32_t& c : bw.Pixels) c = (c & 0xFF) > 0x80 ? 0xFFFFFFFFu : 0xFF000000u;
  for (int setting = 0; setting <= 6; ++setting) {
    SCOPED_TRACE(setting);
    TImagePackParams p;
    p.TiffCompression = setting;
    const std::string file = Path("c" + std::to_string(setting) + ".tif");
    WriteImageFile(file, bw, p);
    const std::string info = RunTool("tiffinfo '" + file + "' 2>/dev/null");
    EXPECT_NE(info.find(std::string("Compression Scheme: ") + names[setting]), std::string::npos) << info;
    if (setting == 3) {
      EXPECT_NE(info.find("2-d encoding"), std::string::npos) << info;
    }
    TRawImage back;
    TImagePackParams got;
    ReadImageFile(file, back, got);
    EXPECT_EQ(Rgb(back), bw.Pixels);
  }
  const std::string fax = Path("page.fax");
  WriteImageFile(fax, bw, {});
  EXPECT_NE(RunTool("tiffinfo '" + fax + "' 2>/dev/null").find("CCITT Group 3"), std::string::npos);
  TRawImage back;
  TImagePackParams got;
  ReadImageFile(fax, back, got);
  EXPECT_EQ(Rgb(back), bw.Pixels);
}

TEST_F(ImagePack, JpegResolutionIsReported) {
  for (int dpi : {300, 72, 96}) {
    TImagePackParams p;
    p.DpiX = p.DpiY = dpi;
    const std::string file = Path("dpi" + std::to_string(dpi) + ".jpg");
    WriteImageFile(file, Gradient(8, 8), p);
    TImagePackParams got;
    ReadImageParams(file, got);
    EXPECT_EQ(got.DpiX, dpi);
    EXPECT_EQ(got.DpiY, dpi);
    EXPECT_EQ(got.SamplesPerPixel, 3);
    EXPECT_EQ(RunTool("identify -format '%x' '" + file + "'"), std::to_string(dpi));
  }
}

TEST_F(ImagePack, PngTransparencyPutsTheBackgroundEntryInTrns) {
  TRawImage src = FewColours(6, 4, 5);
  TImagePackParams p;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  p.PngTransparent = true;
  p.PngBackground = src.Pixels[0];
  const std::string file = Path("trns.png");
  WriteImageFile(file, src, p);
  const std::string chunks = RunTool("pngcheck -v '" + file + "' 2>/dev/null");
  EXPECT_NE(chunks.find("tRNS"), std::string::npos);
  EXPECT_NE(chunks.find("bKGD"), std::string::npos);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> theirs = MagickPixels(file, 0, &w, &h, true);
  ASSERT_EQ(theirs.size(), src.Pixels.size());
  for (size_t i = 0; i < theirs.size(); ++i)
    EXPECT_EQ(theirs[i] >> 24, src.Pixels[i] == src.Pixels[0] ? 0u : 255u) << i;
}

// A PNG with transparency read for a document is laid over the background colour asked for and
// becomes opaque; read plainly, its alpha is kept as stored.
TEST_F(ImagePack, PngReadOverTheBackgroundBecomesOpaque) {
  TRawImage src;
  src.Width = 3;
  src.Height = 1;
  src.Pixels = {0xFF00FF00u, 0x80FF0000u, 0x00000000u};  // opaque green, half red, transparent black
  TImagePackParams w;
  w.BitsPerSample = 8;
  w.SamplesPerPixel = 4;
  const std::string file = Path("alpha.png");
  WriteImageFile(file, src, w);
  struct TCase {
    bool Over;
    uint32_t Background;
    std::vector<uint32_t> Want;
  };
  const TCase cases[] = {{false, 0xFFFFFFFFu, src.Pixels},
                         {true, 0xFFFFFFFFu, {0xFF00FF00u, 0xFFFF7F7Fu, 0xFFFFFFFFu}},
                         {true, 0xFF000000u, {0xFF00FF00u, 0xFF800000u, 0xFF000000u}},
                         {true, 0xFF2040C0u, {0xFF00FF00u, 0xFF902060u, 0xFF2040C0u}}};
  for (const TCase& c : cases) {
    TImagePackParams r;
    r.PngOverBackground = c.Over;
    r.PngBackground = c.Background;
    TRawImage got;
    ReadImageFile(file, got, r);
    EXPECT_EQ(got.Pixels, c.Want) << c.Over << " " << std::hex << c.Background;
  }
}

// A PNG save that fails says so in the words of every other format's save: the file that cannot
// be made, the device that fills up, the file that may grow no further (removed, never left half
// written); and a refused save never touches an existing file by that name beforehand.
TEST_F(ImagePack, PngSavesThatFailSayWhyInTheFormatsWords) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  const TRawImage src = Gradient(301, 203);
  TImagePackParams p;
  p.PngCompression = 0;  // stored: the file is larger than the limit below
  const std::string limited = Path("limited.png");
  // The full device under a name the image pack takes for a PNG file.
  const std::string full = Path("full.png");
  fs::remove(full);
  fs::create_symlink("/dev/full", full);
  struct TCase {
    std::string File;
    rlim_t SizeLimit;  // 0: none
    std::string Want;
    bool Remains;
  } cases[] = {
      {Path("no_such_folder") + "/a.png", 0,
       "Cannot create file \"" + Path("no_such_folder") + "/a.png\". No such file or directory", false},
      {full, 0, "Cannot write file \"" + full + "\". No space left on device", true},
      {limited, 4096, "Cannot write file \"" + limited + "\". File too large", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    std::string message;
    int code = 0;
    {
      const test::TFileSizeLimit limit(c.SizeLimit);
      try {
        WriteImageFile(c.File, src, p);
      } catch (const EInOutError& e) {
        message = e.what();
        code = e.ErrorCode;
      }
    }
    EXPECT_EQ(message, c.Want);
    EXPECT_NE(code, 0);
    EXPECT_EQ(fs::exists(c.File), c.Remains);
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
  // The same picture without a limit is written whole and reads back.
  WriteImageFile(limited, src, p);
  TRawImage back;
  TImagePackParams q;
  ReadImageFile(limited, back, q);
  EXPECT_EQ(Rgb(back), Rgb(src));
  // A picture the writer refuses leaves the file that was there as it was.
  const std::vector<uint8_t> before = ReadFileBytes(limited);
  TRawImage empty;
  EXPECT_THROW(WriteImageFile(limited, empty, p), Exception);
  EXPECT_EQ(ReadFileBytes(limited), before);
}

TEST_F(ImagePack, PageFormatsHoldThePicture) {
  const TRawImage src = Gradient(12, 9);
  // EPS through Ghostscript; WPG and WMF through the outside library's coders.
  for (const char* name : {"p.eps", "p.wpg", "p.wmf"}) {
    SCOPED_TRACE(name);
    const std::string file = Path(name);
    TImagePackParams p;
    WriteImageFile(file, src, p);
    TRawImage back;
    TImagePackParams got;
    ReadImageFile(file, back, got);
    ASSERT_EQ(back.Width, 12);
    ASSERT_EQ(back.Height, 9);
    EXPECT_LE(MaxChannelDifference(Rgb(back), src.Pixels), 1);
  }
  // EMF: the header's size and record count agree with the file.
  const std::string emf = Path("p.emf");
  WriteImageFile(emf, src, {});
  const std::vector<uint8_t> bytes = ReadFileBytes(emf);
  ASSERT_GE(bytes.size(), 88u);
  EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24, 0x464D4520);
  EXPECT_EQ(size_t(bytes[48] | bytes[49] << 8 | bytes[50] << 16 | bytes[51] << 24), bytes.size());
}

// Files whose first bytes are not of the format their name says are refused before they are read
// whole (the message says so); a large file of the format is mapped, not read into memory.
TEST_F(ImagePack, FilesAreJudgedByTheirFirstBytesAndLargeOnesMapped) {
  const int64_t twoGigabytes = int64_t(2) << 30;
  struct Case {
    const char* name;
    std::string head;
    const char* refusal;  // null: refused by the reader, after the signature
  };
  const std::string pngSignature = "\x89PNG\r\n\x1a\n";
  const Case cases[] = {
      {"sparse.png", "", "Invalid image: the file is no PNG file"},
      {"sparse.pcx", "", "Invalid image: the file is no PCX file"},
      {"signed.png", pngSignature, nullptr},
  };
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path(c.name);
    test::WriteFile(file, c.head);
    fs::resize_file(file, uintmax_t(twoGigabytes));  // a hole: no disk blocks
    TRawImage img;
    TImagePackParams p;
    try {
      ReadImageFile(file, img, p);
      ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
      if (c.refusal) {
        EXPECT_STREQ(e.what(), c.refusal);
      }
    }
    fs::remove(file);
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // Peak memory grew by far less than one file's bytes.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes";
  // A WordPerfect graphic's header followed by text is no picture.
  const std::string wpg = Path("text.wpg");
  test::WriteFile(wpg,
                  std::string("\xFFWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0", 16) + "Some words of text, no drawing.\n");
  TRawImage img;
  TImagePackParams p;
  EXPECT_THROW(ReadImageFile(wpg, img, p), EInvalidGraphic);
}

// A metafile is drawn at 72 dots an inch within the vector pixel budget and scaled down beyond it;
// so is the picture of a WordPerfect graphic.
TEST_F(ImagePack, VectorPicturesPastTheBudgetAreScaledDown) {
  const TRawImage src = Gradient(8, 6);
  std::vector<uint8_t> wmf = EncodeWmf(src.Pixels.data(), 8, 6, 72);
  // One unit an inch: the 8 x 6 units are 8 x 6 inches, 576 x 432 pixels.
  wmf[14] = 1;
  wmf[15] = 0;
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(wmf[i] | wmf[i + 1] << 8);
  wmf[20] = uint8_t(sum);
  wmf[21] = uint8_t(sum >> 8);
  const std::string file = Path("inches.wmf");
  test::WriteFile(file, wmf);
  struct Case {
    int64_t budget;
    int32_t width, height;
  };
  for (const Case& c : {Case{DefaultVectorPixels, 576, 432}, Case{100 * 75, 100, 75}}) {
    SCOPED_TRACE(c.budget);
    TRawImage img;
    TImagePackParams p;
    p.VectorPixels = c.budget;
    ReadImageFile(file, img, p);
    EXPECT_NEAR(img.Width, c.width, 1);
    EXPECT_NEAR(img.Height, c.height, 1);
    EXPECT_LE(int64_t(img.Width) * img.Height, c.budget);
  }
  // A WordPerfect graphic's picture past the budget is scaled down to fit it.
  const std::string wpg = Path("picture.wpg");
  WriteImageFile(wpg, Gradient(40, 30), {});
  TRawImage img;
  TImagePackParams p;
  p.VectorPixels = 20 * 15;
  ReadImageFile(wpg, img, p);
  EXPECT_EQ(img.Width, 20);
  EXPECT_EQ(img.Height, 15);
}

// ---------------------------------------------------------------------------------------------
// The shared test files

bool Damaged(const std::string& name) {
  for (const char* mark : {"crash", "timeout", "oob", "ossfuzz", "truncated", "broken", "bad", "oom", "fuzz"})
    if (name.find(mark) != std::string::npos) return true;
  return false;
}

TEST_F(ImagePack, SharedFilesReadToImageMagicksPixelsOrRaise) {
  const fs::path root = fs::path(BRM_TESTDATA) / "images";
  for (const char* folder : {"tga", "pcx", "other"}) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      const std::string file = entry.path().string();
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(file);
      TRawImage ours;
      ours.Width = 3;
      TImagePackParams p;
      const std::clock_t start = std::clock();
      bool raised = false;
      try {
        ReadImageFile(file, ours, p);
      } catch (const Exception&) {
        raised = true;
      }
      const double cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
      // p_8.tga is its 18-byte header alone: ImageMagick makes up a picture, ours raises.
      if (Damaged(name) || name == "p_8.tga") {
        // The "timeout" files once made readers loop: a read must end, not be fast (speed is
        // the benchmarks' business). Processor time, so that a loaded machine does not fail it.
        EXPECT_LT(cpuSeconds, 10.0);
        if (raised) {
          EXPECT_EQ(ours.Width, 3);
        }
        continue;
      }
      if (raised) {
        // Ours refuses only what ImageMagick reports as damaged too.
        const std::string complaint = RunTool("identify '" + file + "' 2>&1 >/dev/null");
        EXPECT_NE(complaint.find("error"), std::string::npos) << complaint;
        continue;
      }
      // Grey pictures with alpha: ImageMagick reads their two bytes as one colour pixel, so they
      // are compared with the plain grey file of the same picture.
      std::string reference = file;
      if (name.rfind("200x32_la_", 0) == 0)
        reference = (root / "tga" / "200x32_l_bl_raw.tga").string();
      else if (name == "la.tga")
        continue;
      int32_t w = 0, h = 0;
      std::vector<uint32_t> theirs = MagickPixels(reference, 0, &w, &h, true);
      if (OneBitPcx(reference)) SwapBlackAndWhite(theirs);
      ASSERT_EQ(ours.Width, w);
      ASSERT_EQ(ours.Height, h);
      // Alpha is compared where the file says it has alpha; colour everywhere it is not clear.
      int worst = 0;
      for (size_t i = 0; i < theirs.size(); ++i) {
        const uint32_t a = ours.Pixels[i], b = theirs[i];
        if (ours.HasAlpha && reference == file && (a >> 24) != (b >> 24)) worst = 255;
        if (ours.HasAlpha && (a >> 24) == 0) continue;
        worst = std::max(worst, MaxChannelDifference({a | 0xFF000000u}, {b | 0xFF000000u}));
      }
      EXPECT_LE(worst, 1);
    }
  }
}

// An icon file gives its largest image; of images of one size, the one of most colours (1, 4
// and 8 bits below 24 below 32), and of equals the first.
TEST_F(ImagePack, IconsGiveTheirLargestImageOfMostColours) {
  struct Image {
    int32_t side;
    int bits;
  };
  struct Case {
    std::vector<Image> images;
    size_t chosen;
    int32_t bitsPerSample, samples;
  } cases[] = {
      {{{16, 4}, {16, 8}, {16, 32}}, 2, 8, 4}, {{{16, 32}, {16, 8}}, 0, 8, 4}, {{{16, 8}, {16, 24}, {16, 4}}, 1, 8, 3},
      {{{16, 24}, {16, 1}}, 0, 8, 3},          {{{16, 1}, {16, 4}}, 1, 4, 1},  {{{16, 8}, {16, 8}}, 0, 8, 1},
      {{{32, 4}, {16, 32}}, 0, 4, 1},          {{{16, 32}, {24, 4}}, 1, 4, 1},
  };
  const uint32_t colours[] = {0x204060, 0x608020, 0xA0C0E0};
  int n = 0;
  for (const Case& c : cases) {
    std::vector<icontest::TestImage> images;
    for (size_t k = 0; k < c.images.size(); ++k) {
      const Image& i = c.images[k];
      images.push_back(i.bits <= 8 ? icontest::Solid(i.side, i.side, i.bits, 1, {0, colours[k]})
                                   : icontest::Solid(i.side, i.side, i.bits, 0xFF000000u | colours[k]));
    }
    const std::string file = Path("choice" + std::to_string(n++) + ".ico");
    WriteFileBytes(file, icontest::IconFile(images));
    TRawImage ours;
    TImagePackParams p;
    ReadImageFile(file, ours, p);
    SCOPED_TRACE(file);
    EXPECT_EQ(ours.Width, c.images[c.chosen].side);
    EXPECT_EQ(ours.Height, c.images[c.chosen].side);
    ASSERT_FALSE(ours.Pixels.empty());
    EXPECT_EQ(ours.Pixels[0] & 0xFFFFFFu, colours[c.chosen]);
    EXPECT_EQ(p.BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(p.SamplesPerPixel, c.samples);
  }
}

TEST_F(ImagePack, SharedIconsReadTheirLargestImage) {
  const fs::path root = fs::path(BRM_TESTDATA) / "images" / "ico";
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string file = entry.path().string();
    SCOPED_TRACE(file);
    TRawImage ours;
    TImagePackParams p;
    try {
      ReadImageFile(file, ours, p);
    } catch (const Exception& e) {
      // A damaged icon raises; ImageMagick must refuse it too.
      int32_t w = 0, h = 0;
      EXPECT_TRUE(MagickRgba(file, 0, &w, &h).empty()) << e.what();
      continue;
    }
    // The image of the same size in ImageMagick's reading, compared where it is opaque.
    const std::string sizes = RunTool("identify -format '%w %h\\n' '" + file + "' 2>/dev/null");
    int index = 0, found = -1;
    for (size_t at = 0; at < sizes.size(); ++index) {
      int w = 0, h = 0;
      if (std::sscanf(sizes.c_str() + at, "%d %d", &w, &h) == 2 && w == ours.Width && h == ours.Height && found < 0)
        found = index;
      at = sizes.find('\n', at);
      if (at == std::string::npos) break;
      ++at;
    }
    ASSERT_GE(found, 0) << sizes;
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> theirs = MagickPixels(file, found, &w, &h, true);
    ASSERT_EQ(theirs.size(), ours.Pixels.size());
    size_t compared = 0;
    for (size_t i = 0; i < theirs.size(); ++i) {
      if ((theirs[i] >> 24) != 255 || (ours.Pixels[i] >> 24) != 255) continue;
      ++compared;
      ASSERT_EQ(ours.Pixels[i], theirs[i]) << i;
    }
    EXPECT_GT(compared, 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(ImagePack, TruncatedAndCorruptFilesRaiseAndLeaveThePictureAsItWas) {
  const TRawImage src = Gradient(40, 30);
  const char* names[] = {"t.bmp", "t.png", "t.jpg", "t.gif", "t.tif", "t.pcx", "t.tga", "t.ppm", "t.pgm", "t.pbm"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string file = Path(name);
    WriteImageFile(file, src, {});
    const std::vector<uint8_t> whole = ReadFileBytes(file);
    std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)),
        std::vector<uint8_t>(whole.begin(), whole.begin() + 10),
        {},
    };
    for (const auto& bytes : damaged) {
      WriteFileBytes(file, bytes);
      TRawImage kept = FewColours(3, 2, 2);
      TImagePackParams params;
      params.DpiX = 123;
      EXPECT_THROW(ReadImageFile(file, kept, params), Exception) << bytes.size() << " bytes";
      EXPECT_EQ(kept.Pixels, FewColours(3, 2, 2).Pixels);
      EXPECT_EQ(params.DpiX, 123);
    }
  }
  // A file that is not of its extension's format.
  const std::string wrong = Path("not.psd");
  WriteFileBytes(wrong, std::vector<uint8_t>(600, 'x'));
  TRawImage kept;
  TImagePackParams params;
  EXPECT_THROW(ReadImageFile(wrong, kept, params), EInvalidGraphic);
  EXPECT_THROW(ReadImageFile(Path("missing.bmp"), kept, params), EInOutError);
  EXPECT_THROW(WriteImageFile(Path("x.xyz"), src, params), EInvalidGraphic);
}

// Bitmap files hold their resolution in pixels a metre, rounded to the nearest: 72 dpi is
// 2834.6, 96 dpi 3779.5; no resolution stays 0. Width and height each keep their own.
TEST_F(ImagePack, BitmapResolutionIsRoundedToPixelsAMetre) {
  struct TCase {
    int32_t DpiX, DpiY;
    uint32_t MetreX, MetreY;
  };
  const TCase cases[] = {{72, 96, 2835, 3780}, {300, 1, 11811, 39}, {0, 150, 0, 5906}};
  for (const TCase& c : cases) {
    TImagePackParams p;
    p.DpiX = c.DpiX;
    p.DpiY = c.DpiY;
    const std::string file = Path("res" + std::to_string(c.DpiX) + ".bmp");
    WriteImageFile(file, Gradient(5, 3), p);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 54u);
    ASSERT_EQ(bytes[14], 40u);  // the 40-byte header
    auto u32 = [&](size_t at) {
      return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
             uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(u32(38), c.MetreX) << c.DpiX;
    EXPECT_EQ(u32(42), c.MetreY) << c.DpiY;
  }
}

// Reading into a bitmap gives the pixels and record of the plain read; writing from pixels
// writes a JPEG file straight from them (JPEG keeps no alpha, so the file is that of the opaque
// picture) and other formats from an opaque copy.
TEST_F(ImagePack, BitmapReadsAndPixelWritesGiveThePlainOnesResults) {
  TRawImage img = Gradient(37, 23);
  for (size_t i = 0; i < img.Pixels.size(); ++i) img.Pixels[i] = (img.Pixels[i] & 0x00FFFFFFu) | uint32_t(i * 7) << 24;
  TRawImage opaque = img;
  for (uint32_t& p : opaque.Pixels) p |= 0xFF000000u;
  for (const char* name : {"a.jpg", "a.png", "a.bmp"}) {
    SCOPED_TRACE(name);
    TImagePackParams params;
    params.Width = img.Width;
    params.Height = img.Height;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    const std::string fromPixels = Path(std::string("pixels_") + name),
                      fromOpaque = Path(std::string("opaque_") + name);
    WriteOpaqueImageFile(fromPixels, img.Pixels.data(), img.Width, img.Height, params);
    WriteImageFile(fromOpaque, opaque, params);
    EXPECT_EQ(ReadFileBytes(fromPixels), ReadFileBytes(fromOpaque));

    TRawImage plain;
    TImagePackParams plainParams, bitmapParams;
    ReadImageFile(fromPixels, plain, plainParams);
    TBitmap32 bitmap;
    ReadImageBitmap(fromPixels, bitmap, bitmapParams);
    ASSERT_EQ(bitmap.Width(), plain.Width);
    ASSERT_EQ(bitmap.Height(), plain.Height);
    EXPECT_TRUE(std::equal(plain.Pixels.begin(), plain.Pixels.end(), bitmap.Bits()));
    EXPECT_EQ(bitmapParams.BitsPerSample, plainParams.BitsPerSample);
    EXPECT_EQ(bitmapParams.SamplesPerPixel, plainParams.SamplesPerPixel);
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// The read-only formats added at start refuse a save as aborted and leave no file; a damaged
// Photoshop file raises "Invalid image" and leaves the picture and the record as they were; a
// Photoshop picture in memory is read without a name.
TEST_F(ImagePack, ExtraFormatsRefuseSavesAndKeepThePictureOnDamage) {
  const TRawImage src = Gradient(9, 5);
  for (const char* name : {"no.psd", "no.PDD", "no.pcd", "no.cut"}) {
    const std::string file = Path(name);
    fs::remove(file);
    EXPECT_THROW(WriteImageFile(file, src, {}), ESaveAborted) << name;
    EXPECT_FALSE(fs::exists(file)) << name;
  }
  EXPECT_FALSE(ImagePackCanWrite(Path("no.psd")));
  EXPECT_TRUE(ImagePackCanRead(Path("x.pdd")));

  const fs::path psd = fs::path(BRM_TESTDATA) / "images/other/hopper_merged.psd";
  const std::vector<uint8_t> whole = ReadFileBytes(psd);
  const std::string truncated = Path("truncated.psd");
  WriteFileBytes(truncated, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
  TBitmap32 bitmap;
  bitmap.SetSize(3, 2);
  bitmap.Clear(0xFF123456u);
  TImagePackParams params;
  params.DpiX = 123;
  try {
    ReadImageBitmap(truncated, bitmap, params);
    ADD_FAILURE() << "a truncated file was read";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Invalid image", 0), 0u) << e.what();
  }
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.GetPixel(2, 1), 0xFF123456u);
  EXPECT_EQ(params.DpiX, 123);

  TRawImage named, unnamed;
  TImagePackParams a, b;
  ReadImageFile(psd.string(), named, a);
  ReadImageStream(whole.data(), whole.size(), unnamed, b);
  EXPECT_EQ(unnamed.Width, named.Width);
  EXPECT_TRUE(unnamed.Pixels == named.Pixels);
  const std::vector<uint8_t> junk(40, 0x11);
  EXPECT_THROW(ReadImageStream(junk.data(), junk.size(), unnamed, b), EInvalidGraphic);
}

}  // namespace
}  // namespace brm
