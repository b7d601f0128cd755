#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/test_util.h"
#include "raster/clipart_file.h"

namespace brm {
namespace {

// A 24-bit file of the given pixels (TColor32, rows top to bottom).
void SaveClipArtPixels(const std::string& path, const std::vector<uint32_t>& px, int32_t w, int32_t h) {
  TBitmapWriteOptions options;
  options.BitsPerPixel = 24;
  SaveBitmapFile(path, px.data(), w, h, options);
}

// The right half's grey level becomes the alpha by (61 R + 174 G + 21 B) shr 8, worked out by
// hand for coloured masks; an odd width drops the last column.
TEST(ClipArtFile, TheRightHalfsIntensityBecomesTheAlphaAndAnOddWidthLosesItsLastColumn) {
  test::TTempDir dir;
  // Width 5: picture columns 0 and 1, mask columns 2 and 3, column 4 unused.
  const std::vector<uint32_t> px = {
      0xFF102030u, 0xFF405060u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,  // row 0
      0xFF708090u, 0xFFA0B0C0u, 0xFF808080u, 0xFF0A141Eu, 0xFFFFFFFFu,  // row 1
  };
  SaveClipArtPixels(dir / "five.bmp", px, 5, 2);
  TBitmap32 picture;
  ReadClipArt(dir / "five.bmp", picture);
  ASSERT_EQ(picture.Width(), 2);
  ASSERT_EQ(picture.Height(), 2);
  struct Case {
    int32_t x, y;
    uint32_t rgb;
    uint32_t alpha;
  };
  const Case cases[] = {
      {0, 0, 0x102030u, (61u * 255) >> 8},                           // pure red mask: 60
      {1, 0, 0x405060u, (174u * 255) >> 8},                          // pure green mask: 173
      {0, 1, 0x708090u, (61u * 128 + 174u * 128 + 21u * 128) >> 8},  // mid grey: 128
      {1, 1, 0xA0B0C0u, (61u * 10 + 174u * 20 + 21u * 30) >> 8},     // 16
  };
  for (const Case& c : cases) {
    const uint32_t p = picture.ScanLine(c.y)[c.x];
    EXPECT_EQ(p & 0xFFFFFFu, c.rgb) << c.x << "," << c.y;
    EXPECT_EQ(p >> 24, c.alpha) << c.x << "," << c.y;
  }
}

TEST(ClipArtFile, WhatIsWrittenReadsBackWithItsColoursAndAlpha) {
  test::TTempDir dir;
  TBitmap32 stamp;
  stamp.SetSize(3, 2);
  const uint32_t colours[6] = {0x00112233u, 0x40445566u, 0x80778899u, 0xC0AABBCCu, 0xFFDDEEFFu, 0xFF000000u};
  for (int32_t i = 0; i < 6; ++i) stamp.ScanLine(i / 3)[i % 3] = colours[i];
  WriteClipArt(dir / "stamp.bmp", stamp);
  // The file itself is 6 x 2, opaque, with the grey alpha on the right.
  const TRawImage file = LoadPictureFile(dir / "stamp.bmp");
  ASSERT_EQ(file.Width, 6);
  EXPECT_EQ(file.Pixels[4], 0xFF404040u);
  EXPECT_EQ(file.Pixels[0], 0xFF112233u);
  TBitmap32 back;
  ReadClipArt(dir / "stamp.bmp", back);
  ASSERT_EQ(back.Width(), 3);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(back.ScanLine(i / 3)[i % 3], colours[i]) << i;
  TBitmap32 empty;
  EXPECT_THROW(WriteClipArt(dir / "empty.bmp", empty), std::exception);
}

// A missing file, a file one pixel wide and a damaged file raise and leave the picture alone.
TEST(ClipArtFile, AFileThatCannotServeRaisesAndLeavesThePictureAsItWas) {
  test::TTempDir dir;
  SaveClipArtPixels(dir / "narrow.bmp", {0xFFFFFFFFu, 0xFFFFFFFFu}, 1, 2);
  test::WriteFile(dir / "junk.bmp", std::string("BM not a picture at all"));
  TBitmap32 picture;
  picture.SetSize(2, 2);
  picture.Clear(0x12345678u);
  for (const char* name : {"missing.bmp", "narrow.bmp", "junk.bmp"}) {
    EXPECT_THROW(ReadClipArt(dir / name, picture), std::exception) << name;
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.ScanLine(1)[1], 0x12345678u) << name;
  }
}

// The bad files of the BMP suite are refused without a crash; the good ones are read.
TEST(ClipArtFile, TheBmpSuiteIsReadOrRefusedNeverACrash) {
  const std::filesystem::path root = std::string(BRM_TESTDATA) + "/images/bmp";
  ASSERT_TRUE(std::filesystem::is_directory(root / "b")) << root;
  int32_t read = 0;
  for (const char* sub : {"b", "q", "g"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / sub)) {
      TBitmap32 picture;
      try {
        ReadClipArt(entry.path().string(), picture);
        EXPECT_GE(picture.Width(), 1);
        if (std::string(sub) == "g") ++read;
      } catch (const std::exception&) {
        EXPECT_NE(std::string(sub), "g") << entry.path();
      }
    }
  }
  EXPECT_GT(read, 10);
}

}  // namespace
}  // namespace brm
