#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/icons/icon_decode.h"
#include "files/icons/icon_records.h"
#include "files/icon_test_util.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

using namespace icontest;

constexpr TColor32 kBk = 0xFF102030u;
constexpr TColor32 kPaper = 0xFFC0C0C0u;

struct Errors {
  std::vector<std::string> texts;
  std::function<void(const std::exception&)> fn() {
    return [this](const std::exception& e) { texts.push_back(e.what()); };
  }
};

TIconThumbnailStrip Thumbs(const Bytes& file, Errors& errors, TIconPalette& palette, int32_t width = 200) {
  TMemoryStream s(file);
  return ReadIconThumbnails(s, width, kBk, palette, errors.fn());
}

// Decodes image `index` of an icon file the way the records are decoded (alpha kept).
TIconPicture RecordImage(const Bytes& file, int index, Errors& errors) {
  TMemoryStream s(file);
  const uint32_t offset = Get32(file, 6 + 16 * size_t(index) + 12);
  const TIconImageInfo info = ReadIconImageHeader(s, offset);
  TIconPicture pic(info.Width, info.Height);
  TIconPalette palette{};
  DecodeIconImage(s, info, TIconFlavour::Record, palette, kPaper, PixelsOf(pic), errors.fn());
  return pic;
}

// The shared test files that are good icons and cursors decode to ImageMagick's pixels: colours
// equal wherever a pixel is visible, transparent exactly where ImageMagick finds it transparent.
TEST(IconDecode, RealFilesMatchImageMagick) {
  ASSERT_TRUE(HaveTool("convert"));
  const std::string dir = std::string(BRM_TESTDATA) + "/images/ico/";
  const std::vector<std::string> files = {"black_and_white.ico", "deerstalker.cur", "hopper.ico",
                                          "hopper_mask.ico",     "hopper_unexpected.ico", "mask_1.cur",
                                          "python.ico",          "pillow.ico",      "hopper_draw.ico"};
  int compared = 0;
  for (const std::string& name : files) {
    const Bytes file = ReadFile(dir + name);
    ASSERT_GE(file.size(), 6u) << name;
    const int count = Get16(file, 4);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(name + "[" + std::to_string(i) + "]");
      Errors errors;
      const TIconPicture pic = RecordImage(file, i, errors);
      EXPECT_TRUE(errors.texts.empty());
      int32_t w = 0, h = 0;
      const Bytes rgba = MagickRgba(dir + name, i, &w, &h);
      ASSERT_EQ(pic.Width(), w);
      ASSERT_EQ(pic.Height(), h);
      ASSERT_EQ(rgba.size(), size_t(w) * size_t(h) * 4);
      int mismatches = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t* m = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
          const TColor32 p = pic.GetPixelS(x, y);
          if (m[3] == 0) {
            mismatches += AlphaComponent(p) > 1;
          } else {
            mismatches += RedComponent(p) != m[0] || GreenComponent(p) != m[1] || BlueComponent(p) != m[2] ||
                          AlphaComponent(p) != m[3];
          }
        }
      EXPECT_EQ(mismatches, 0);
      ++compared;
    }
  }
  EXPECT_GE(compared, 15);
}

TEST(IconDecode, EmptyIconFileIsInvalid) {
  const Bytes file = ReadFile(std::string(BRM_TESTDATA) + "/images/ico/no_cursors.cur");
  Errors errors;
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
  EXPECT_TRUE(strip.Thumbnails.empty());
  EXPECT_EQ(errors.texts, std::vector<std::string>{"Invalid image"});
}

// Seventeen images: the first lies past byte 255 and is read from its own offset; the strip is
// laid out in rows of 40 pixels.
TEST(IconDecode, ManyImagesAndTheirLayout) {
  std::vector<TestImage> images;
  for (int i = 0; i < 17; ++i) images.push_back(Solid(16, 16, 32, 0xFF000000u | uint32_t(i * 10)));
  const Bytes file = IconFile(images);
  ASSERT_GT(Get32(file, 18), 255u);
  Errors errors;
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette, 200);
  EXPECT_TRUE(errors.texts.empty());
  ASSERT_EQ(strip.Thumbnails.size(), 17u);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(strip.Thumbnails[size_t(i)].Picture.GetPixelS(3, 3), 0xFF000000u | uint32_t(i * 10));
  // A box 200 wide wraps when x reaches 150: four to a row.
  EXPECT_EQ(strip.Thumbnails[0].Left, 10);
  EXPECT_EQ(strip.Thumbnails[3].Left, 130);
  EXPECT_EQ(strip.Thumbnails[4].Left, 10);
  EXPECT_EQ(strip.Thumbnails[4].Top, 50);
  EXPECT_EQ(strip.Thumbnails[16].Top, 170);
  EXPECT_EQ(strip.FirstIconTag, (16u << 24) | (16u << 16) | 31u);
}

TEST(IconDecode, SixteenColoursWithMask) {
  std::vector<uint32_t> pal(16, 0);
  pal[3] = 0x00FF8000;  // orange
  pal[9] = 0x000000FF;  // blue
  TestImage t = Solid(32, 32, 4, 3, pal);
  for (int x = 0; x < 32; ++x) t.px[size_t(5 * 32 + x)] = 9;
  t.mask.assign(32 * 32, 0);
  t.mask[0] = 1;  // top-left transparent
  const Bytes file = IconFile({t});
  ASSERT_EQ(file.size(), 22u + 40 + 64 + 512 + 128);
  Errors errors;
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
  ASSERT_EQ(strip.Thumbnails.size(), 1u);
  const TIconPicture& p = strip.Thumbnails[0].Picture;
  EXPECT_EQ(p.GetPixelS(0, 0), kBk);
  EXPECT_EQ(p.GetPixelS(1, 0), 0xFFFF8000u);
  EXPECT_EQ(p.GetPixelS(7, 5), 0xFF0000FFu);
  EXPECT_FALSE(strip.Thumbnails[0].Stretch);
  EXPECT_EQ(strip.FirstIconTag & 0xFFFF, 15u);
  // The program palette keeps the icon's table; entries 16 and up are black.
  EXPECT_EQ(palette[3], 0xFFFF8000u);
  EXPECT_EQ(palette[200], clBlack32);
}

TEST(IconDecode, ThirtyTwoBitIgnoresMaskAndUsesAlpha) {
  TestImage t = Solid(8, 8, 32, 0x80FF0000u);
  t.px[0] = 0x0000FF00u;  // alpha 0: transparent
  t.mask.assign(64, 1);   // every mask bit set, but ignored
  const Bytes file = IconFile({t});
  Errors errors;
  const TIconPicture rec = RecordImage(file, 0, errors);
  EXPECT_EQ(rec.GetPixelS(1, 1), 0x80FF0000u);
  EXPECT_EQ(rec.GetPixelS(0, 0), SetAlpha(kPaper, 0));
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
  EXPECT_EQ(strip.Thumbnails[0].Picture.GetPixelS(1, 1), 0xFFFF0000u);
  EXPECT_EQ(strip.Thumbnails[0].Picture.GetPixelS(0, 0), kBk);
  EXPECT_TRUE(errors.texts.empty());
}

TEST(IconDecode, TwoColoursIgnoreTheTableAndResetThePalette) {
  TestImage t = Solid(16, 16, 1, 0, {0x00FF0000, 0x0000FF00});  // a red and green table
  t.px[1] = 1;
  const Bytes file = IconFile({t});
  Errors errors;
  TIconPalette palette;
  palette.fill(0xFF123456u);
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
  EXPECT_EQ(strip.Thumbnails[0].Picture.GetPixelS(0, 0), clBlack32);
  EXPECT_EQ(strip.Thumbnails[0].Picture.GetPixelS(1, 0), clWhite32);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[size_t(i)], StandardIconColours[size_t(i)]) << i;
  EXPECT_EQ(StandardIconColours[7], Color32FromRGBA(128, 128, 128));
  EXPECT_EQ(StandardIconColours[8], Color32FromRGBA(192, 192, 192));
  for (int i = 16; i < 256; ++i) EXPECT_EQ(palette[size_t(i)], clBlack32) << i;
}

TEST(IconDecode, LargeImagesAreStretched) {
  const Bytes file = IconFile({Solid(48, 48, 32, 0xFF00FF00u), Solid(32, 32, 32, 0xFF00FF00u)});
  Errors errors;
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
  ASSERT_EQ(strip.Thumbnails.size(), 2u);
  EXPECT_TRUE(strip.Thumbnails[0].Stretch);
  EXPECT_FALSE(strip.Thumbnails[1].Stretch);
  EXPECT_EQ(strip.Thumbnails[0].Width, 36);
  EXPECT_EQ(strip.Thumbnails[0].Picture.Width(), 48);
}

// An 8-bit image 3 pixels wide has 4-byte rows; the padding byte is not drawn and does not
// shift the next row.
TEST(IconDecode, PaddingOfNarrowRowsIsSkipped) {
  std::vector<uint32_t> pal(256, 0);
  pal[1] = 0x00112233;
  pal[2] = 0x00445566;
  pal[7] = 0x00FFFFFF;
  TestImage t = Solid(3, 2, 8, 1, pal);
  t.px[3] = t.px[4] = t.px[5] = 2;
  t.padByte = 7;
  const Bytes file = IconFile({t});
  Errors errors;
  const TIconPicture rec = RecordImage(file, 0, errors);
  ASSERT_EQ(rec.Width(), 3);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(rec.GetPixelS(x, 0), 0xFF112233u);
    EXPECT_EQ(rec.GetPixelS(x, 1), 0xFF445566u);
  }
}

TEST(IconDecode, MaskedWhiteInvertsAndIsKeptApart) {
  TestImage t = Solid(8, 1, 24, 0xFFFFFF);
  t.px[1] = 0x123456;
  t.mask = {1, 1, 0, 0, 0, 0, 0, 0};
  const Bytes file = IconFile({t});
  Errors errors;
  const TIconPicture rec = RecordImage(file, 0, errors);
  EXPECT_EQ(rec.GetPixelS(0, 0), SetAlpha(kPaper, 1));  // white under the mask inverts the screen
  EXPECT_EQ(rec.GetPixelS(1, 0), SetAlpha(kPaper, 0));
  EXPECT_EQ(rec.GetPixelS(2, 0), clWhite32);
}

// A truncated file: the thumbnails read before stay, the damaged image keeps the rows it had,
// and the end of the data is reported for each pass that met it.
TEST(IconDecode, TruncatedFileKeepsWhatWasRead) {
  const Bytes whole = IconFile({Solid(16, 16, 24, 0x00FF00), Solid(16, 16, 24, 0x0000FF)});
  const Bytes file(whole.begin(), whole.end() - 300);
  Errors errors;
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
  ASSERT_EQ(strip.Thumbnails.size(), 2u);
  EXPECT_EQ(strip.Thumbnails[0].Picture.GetPixelS(0, 15), 0xFF00FF00u);
  // The second image's bottom rows were read before the data ran out.
  EXPECT_EQ(strip.Thumbnails[1].Picture.GetPixelS(0, 15), 0xFF0000FFu);
  EXPECT_EQ(errors.texts, (std::vector<std::string>{"Stream read error", "Stream read error"}));
}

TEST(IconDecode, DamagedHeadersAreRefused) {
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int thumbnails;
  };
  const Case cases[] = {
      {"huge width", 22 + 4, 0x7FFFFFFF, 0},
      {"negative height", 22 + 8, 0xFFFFFF00, 0},
      {"image offset past the end", 18, 0xFFFFFF, 0},
      {"more images than the directory holds", 4, 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = IconFile({Solid(16, 16, 32, 0xFF000000u)});
    if (c.at == 4)
      file[4] = uint8_t(c.value);
    else
      for (int k = 0; k < 4; ++k) file[c.at + size_t(k)] = uint8_t(c.value >> (8 * k));
    Errors errors;
    TIconPalette palette{};
    const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
    EXPECT_EQ(int(strip.Thumbnails.size()), c.thumbnails);
    ASSERT_EQ(errors.texts.size(), 1u);
  }
}

TEST(IconDecode, RecordGetsItsOwnPaletteAndSize) {
  std::vector<uint32_t> pal(256, 0);
  pal[5] = 0x00ABCDEF;
  const Bytes file = IconFile({Solid(24, 24, 8, 5, pal)});
  TIconPalette program{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &program;
  ctx.SystemPalette.fill(0xFF777777u);
  ctx.ProgramPaletteSize = 16;
  ctx.BuiltIn16.fill(0xFF010203u);
  ctx.PaperColor = kPaper;
  tMultiRec rec;
  TMemoryStream s(file);
  DecodeIconToRecord(s, rec, ctx);
  ASSERT_TRUE(rec.Bitmap);
  EXPECT_EQ(rec.Width, 24);
  EXPECT_EQ(rec.Height, 24);
  EXPECT_EQ(rec.Colours, 256);
  EXPECT_EQ(rec.Bitmap->GetPixelS(10, 10), 0xFFABCDEFu);
  EXPECT_EQ(rec.Palette[5], 0xFFABCDEFu);
  // A 16-entry program palette gets its own first sixteen colours back.
  EXPECT_EQ(program[5], 0xFF010203u);
  EXPECT_EQ(program[100], clBlack32);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

using namespace icontest;

// The save selector's decoder draws into the caller's bitmap and zeroes the palette above the
// image's colour code, for 32-bit images too.
TEST(IconDecode, DrawIconStreamIntoACallerSizedBitmap) {
  TestImage t = Solid(32, 32, 32, 0xFF00FF00u);
  t.px[0] = 0;  // alpha 0
  const Bytes file = IconFile({t});
  TIconPalette program;
  program.fill(0xFF445566u);
  TIconReaderContext ctx;
  ctx.ProgramPalette = &program;
  ctx.BkColor = 0xFF102030u;
  TMultiBitmap bitmap;
  bitmap.SetSize(16, 16);
  TMemoryStream s(file);
  DrawIconStream(s, bitmap, ctx);
  EXPECT_EQ(bitmap.GetPixelS(0, 0), 0xFF102030u);
  EXPECT_EQ(bitmap.GetPixelS(15, 15), 0xFF00FF00u);
  EXPECT_EQ(program[31], 0xFF445566u);
  EXPECT_EQ(program[32], clBlack32);
  EXPECT_EQ(program[255], clBlack32);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

using namespace icontest;

// A directory naming one large image many times: the pixels decoded in all are bounded.
TEST(IconDecode, RepeatedLargeImagesAreBounded) {
  // Seventeen entries, all pointing at one 1024 x 1024 header without pixels.
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 17);
  const uint32_t at = 6 + 16 * 17;
  for (int i = 0; i < 17; ++i) {
    b.insert(b.end(), {0, 0, 0, 0});
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 40);
    Put32(b, at);
  }
  Put32(b, 40);
  Put32(b, 1024);
  Put32(b, 2048);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  std::vector<std::string> errors;
  TIconPalette palette{};
  TMemoryStream s(b);
  const TIconThumbnailStrip strip =
      ReadIconThumbnails(s, 200, 0, palette, [&](const std::exception& e) { errors.push_back(e.what()); });
  EXPECT_EQ(strip.Thumbnails.size(), 16u);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Invalid image");
}

}  // namespace
}  // namespace brm
