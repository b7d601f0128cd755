#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"
#include "common/outside_tools.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

// Files whose headers declare far more than their bytes can hold: each is refused with the
// reader's own message before the declared size is allocated.
TEST(SizeBudget, CrashersAreRefusedBeforeAllocating) {
  InstallLzwCodecs();
  struct Case {
    const char* File;
    const char* Message;  // part of the refusal
  } cases[] = {
      {"gif-huge-screen.gif", "Invalid GIF image"},          {"tiff-bilevel-16384-one-byte.tif", "Invalid TIFF image"},
      {"tiff-float-tag-overflow.tif", "Invalid TIFF image"}, {"tiff-huge-picture-tiny-strip.tif", "Invalid TIFF image"},
      {"tiff-huge-tile-on-1x1.tif", "Invalid TIFF image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    std::vector<uint8_t> bytes = testing_tools::ReadFileBytes(fs::path(BRM_TESTDATA) / "crashers" / c.File);
    ASSERT_FALSE(bytes.empty());
    try {
      LoadPictureStream(bytes.data(), bytes.size());
      ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

// A little-endian grey TIFF of one strip: `count` is the strip's stored byte count, `present` the
// bytes that actually follow the directory.
std::vector<uint8_t> GreyTiff(uint32_t width, uint32_t height, uint16_t compression, uint32_t count, size_t present) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const uint16_t entries = 9;
  const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
  const uint32_t fields[entries][3] = {{256, 4, width},       {257, 4, height}, {258, 3, 8},
                                       {259, 3, compression}, {262, 3, 1},      {273, 4, dataAt},
                                       {277, 3, 1},           {278, 4, height}, {279, 4, count}};
  put16(entries);
  for (const auto& f : fields) {
    put16(f[0]);
    put16(f[1]);
    put32(1);
    put32(f[2]);
  }
  put32(0);
  // PackBits data as runs of 128 equal bytes (0x81, value); plain data as varied bytes.
  for (size_t i = 0; i < present; ++i) b.push_back(compression == 32773 && i % 2 == 0 ? 0x81 : uint8_t(i * 37 + 11));
  return b;
}

// Uncompressed data gives one byte a byte: a strip exactly as long as the picture reads, one
// byte less (declared and present, or present) is refused by the budget; a PackBits strip may be 64 times
// shorter than the picture and no shorter.
TEST(SizeBudget, TiffStripsAtTheLimitAndOnePast) {
  struct Case {
    uint32_t Width, Height;
    uint16_t Compression;
    uint32_t Count;
    size_t Present;
    bool Refused;
  } cases[] = {
      {16, 8, 1, 128, 128, false},    {16, 8, 1, 127, 127, true},    {16, 8, 1, 128, 127, true},
      {64, 64, 32773, 64, 64, false}, {64, 64, 32773, 63, 63, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " compression " << c.Compression << " count "
                                    << c.Count << " present " << c.Present);
    const std::vector<uint8_t> file = GreyTiff(c.Width, c.Height, c.Compression, c.Count, c.Present);
    try {
      const TRawImage img = LoadPictureStream(file.data(), file.size());
      EXPECT_FALSE(c.Refused);
      EXPECT_EQ(img.Width, int32_t(c.Width));
      EXPECT_EQ(img.Height, int32_t(c.Height));
    } catch (const EInvalidGraphic& e) {
      EXPECT_TRUE(c.Refused) << e.what();
      if (c.Refused) {
        EXPECT_NE(std::string(e.what()).find("the file's data"), std::string::npos) << e.what();
      }
    }
  }
}

// A JPEG strip gives at most 3072 bytes of samples a stored byte: a grey strip of 3072 (6144)
// samples in 1 (2) stored bytes passes the budget and fails only where its junk data is decoded,
// one sample more is refused by the budget before anything is decoded.
TEST(SizeBudget, TiffJpegStripsAtTheLimitAndOnePast) {
  const struct {
    uint32_t Width, Count;
    bool Refused;
  } cases[] = {{3072, 1, false}, {3073, 1, true}, {6144, 2, false}, {6145, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x 1 in " << c.Count);
    const std::vector<uint8_t> file = GreyTiff(c.Width, 1, 7, c.Count, c.Count);
    std::string message;
    try {
      LoadPictureStream(file.data(), file.size());
    } catch (const EInvalidGraphic& e) {
      message = e.what();
    }
    EXPECT_EQ(message.find("the file's data") != std::string::npos, c.Refused) << message;
  }
}

// A GIF's logical screen must be coverable by the file's bytes at LZW's best (10923 pixels a
// byte): a screen of 10923 x 300 needs a file of 300 bytes; 299 bytes are refused.
TEST(SizeBudget, GifScreenAtTheLimitAndOnePast) {
  InstallLzwCodecs();
  const uint32_t pixels[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  std::vector<uint8_t> base = EncodeGifImage(pixels, 2, 2);
  ASSERT_LT(base.size(), 299u);
  base[6] = uint8_t(10923 & 0xFF);
  base[7] = uint8_t(10923 >> 8);
  base[8] = uint8_t(300 & 0xFF);
  base[9] = uint8_t(300 >> 8);
  for (size_t size : {size_t(300), size_t(299)}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> file = base;
    file.resize(size, 0);  // bytes after the trailer count towards the file, not the picture
    if (size == 300) {
      const TRawImage img = LoadPictureStream(file.data(), file.size());
      EXPECT_EQ(img.Width, 10923);
      EXPECT_EQ(img.Height, 300);
      EXPECT_EQ(img.Pixels[1], 0xFF405060u);
      EXPECT_EQ(img.Pixels[10923], 0xFF708090u);
      EXPECT_EQ(img.Pixels[2], 0u);  // outside the frame: uncovered
    } else {
      EXPECT_THROW(LoadPictureStream(file.data(), file.size()), EInvalidGraphic);
    }
  }
}

// Files the fuzzers found slow, each read as ImageMagick reads it: a two-level fax page of
// 3307 x 4677 in 3 KB (Group 4 needs only a bit or so a row, so the budget lets it through).
TEST(SizeBudget, FuzzFindingsReadAsImageMagickReadsThem) {
  InstallLzwCodecs();
  const fs::path file = fs::path(BRM_SOURCE_ROOT) / "tests/data/tiff/fax-g4-page-3307x4677.tif";
  const std::vector<uint8_t> bytes = testing_tools::ReadFileBytes(file);
  const TRawImage img = LoadPictureStream(bytes.data(), bytes.size());
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> ref = testing_tools::MagickRgba(file.string(), 0, &w, &h);
  ASSERT_EQ(img.Width, w);
  ASSERT_EQ(img.Height, h);
  ASSERT_EQ(ref.size(), img.Pixels.size() * 4);
  size_t wrong = 0;
  for (size_t i = 0; i < img.Pixels.size(); ++i) {
    const uint32_t p = img.Pixels[i];
    wrong += ref[i * 4] != ((p >> 16) & 255) || ref[i * 4 + 1] != ((p >> 8) & 255) || ref[i * 4 + 2] != (p & 255) ||
             ref[i * 4 + 3] != (p >> 24);
  }
  EXPECT_EQ(wrong, 0u);
}

// The peak resident size of this process in KiB (the kernel's high-water mark).
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Files the fuzzers found slow: LZW strips whose byte counts declare far more than the file
// holds. Each is read or refused without touching more than a few megabytes; the read runs in a
// child process so that the peaks of earlier tests do not hide its own.
TEST(SizeBudget, StripByteCountsPastTheFileAllocateNothingLarge) {
  InstallLzwCodecs();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(BRM_SOURCE_ROOT) / "tests/data/tiff"))
    if (e.path().filename().string().rfind("lzw-strip-count-past-file-", 0) == 0) files.push_back(e.path());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = testing_tools::ReadFileBytes(file);
    EXPECT_EXIT(
        {
          const long before = PeakResidentKiB();
          try {
            LoadPictureStream(bytes.data(), bytes.size());
          } catch (const Exception&) {
          }
          const long grew = PeakResidentKiB() - before;
          std::fprintf(stderr, "grew %ld KiB\n", grew);
          std::_Exit(before > 0 && grew < 32 * 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "grew");
  }
}

}  // namespace
}  // namespace brm
