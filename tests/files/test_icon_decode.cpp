#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/icon_test_util.h"
#include "files/icons/icon_decode.h"
#include "files/icons/icon_records.h"
#include "platform/exceptions.h"

namespace brm {
namespace icon_decode_test {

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
  const std::vector<std::string> files = {"black_and_white.ico",   "deerstalker.cur", "hopper.ico", "hopper_mask.ico",
                                          "hopper_unexpected.ico", "mask_1.cur",      "python.ico", "pillow.ico",
                                          "hopper_draw.ico"};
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
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(strip.Thumbnails[size_t(i)].Picture.GetPixelS(3, 3), 0xFF000000u | uint32_t(i * 10));
  // A box 200 wide wraps when x reaches 150: four to a row.
  EXPECT_EQ(strip.Thumbnails[0].Left, 10);
  EXPECT_EQ(strip.Thumbnails[3].Left, 130);
  EXPECT_EQ(strip.Thumbnails[4].Left, 10);
  EXPECT_EQ(strip.Thumbnails[4].Top, 50);
  EXPECT_EQ(strip.Thumbnails[16].Top, 170);
  EXPECT_EQ(strip.FirstIconTag, (16u << 24) | (16u << 16) | 31u);
}

// The strip's rows end once x reaches the preview width less 50; an image is stretched when it is
// larger than 32 pixels in either direction.
TEST(IconDecode, StripWrapsAtTheWidthLess50AndStretchesAbove32) {
  struct Case {
    int32_t width;
    size_t perRow;
  } cases[] = {{219, 4}, {220, 4}, {221, 5}};
  const std::vector<TestImage> images(6, Solid(16, 16, 32, 0xFF336699u));
  for (const Case& c : cases) {
    Errors errors;
    TIconPalette palette{};
    const TIconThumbnailStrip strip = Thumbs(IconFile(images), errors, palette, c.width);
    ASSERT_EQ(strip.Thumbnails.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(strip.Thumbnails[i].Left, 10 + 40 * int32_t(i % c.perRow)) << c.width << ": " << i;
      EXPECT_EQ(strip.Thumbnails[i].Top, 10 + 40 * int32_t(i / c.perRow)) << c.width << ": " << i;
    }
  }
  struct Size {
    int32_t w, h;
    bool stretch;
  } sizes[] = {{32, 32, false}, {33, 32, true}, {32, 33, true}, {31, 16, false}};
  std::vector<TestImage> mixed;
  for (const Size& s : sizes) mixed.push_back(Solid(s.w, s.h, 32, 0xFF336699u));
  Errors errors;
  TIconPalette palette{};
  const TIconThumbnailStrip strip = Thumbs(IconFile(mixed), errors, palette);
  EXPECT_TRUE(errors.texts.empty());
  ASSERT_EQ(strip.Thumbnails.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(strip.Thumbnails[i].Stretch, sizes[i].stretch) << sizes[i].w << "x" << sizes[i].h;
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

// A truncated file: the thumbnails read before stay and the end of the data is reported. An image
// whose pixel rows run past the end is refused before its picture is made (its pixels are stored
// uncompressed, so the file cannot fill it); one cut in its mask is shown, and the mask pass
// reports the end of the data.
TEST(IconDecode, TruncatedFileKeepsWhatWasRead) {
  const Bytes whole = IconFile({Solid(16, 16, 24, 0x00FF00), Solid(16, 16, 24, 0x0000FF)});
  struct Case {
    const char* what;
    size_t cut;  // bytes taken off the end; the second image's mask is its last 64 bytes
    size_t thumbnails;
  };
  const Case cases[] = {{"cut in the pixel rows", 300, 1},
                        {"cut one byte into the pixel rows", 65, 1},
                        {"cut just after the pixel rows", 64, 2},
                        {"cut in the mask", 30, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file(whole.begin(), whole.end() - ptrdiff_t(c.cut));
    Errors errors;
    TIconPalette palette{};
    const TIconThumbnailStrip strip = Thumbs(file, errors, palette);
    ASSERT_EQ(strip.Thumbnails.size(), c.thumbnails);
    EXPECT_EQ(strip.Thumbnails[0].Picture.GetPixelS(0, 15), 0xFF00FF00u);
    if (c.thumbnails == 2) {
      EXPECT_EQ(strip.Thumbnails[1].Picture.GetPixelS(0, 0), 0xFF0000FFu);
      EXPECT_EQ(strip.Thumbnails[1].Picture.GetPixelS(15, 15), 0xFF0000FFu);
    }
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Stream read error"});
  }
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
  ASSERT_TRUE(rec.Palette);
  EXPECT_EQ((*rec.Palette)[5], 0xFFABCDEFu);
  // A 16-entry program palette gets its own first sixteen colours back.
  EXPECT_EQ(program[5], 0xFF010203u);
  EXPECT_EQ(program[100], clBlack32);
}

}  // namespace icon_decode_test
}  // namespace brm

namespace brm {
namespace icon_decode_test {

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

}  // namespace icon_decode_test
}  // namespace brm

namespace brm {
namespace icon_decode_test {

using namespace icontest;

// A directory naming one large image many times: the pixels decoded in all are bounded.
TEST(IconDecode, RepeatedLargeImagesAreBounded) {
  // Seventeen entries, all pointing at one 1024 x 1024 two-colour image: the pixels made in all
  // are bounded. The same header without its pixel rows is refused before any picture is made.
  for (const bool withPixels : {true, false}) {
    SCOPED_TRACE(withPixels ? "with pixels" : "header alone");
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 17);
    const uint32_t at = 6 + 16 * 17;
    for (int i = 0; i < 17; ++i) {
      b.insert(b.end(), {0, 0, 2, 0});
      Put16(b, 1);
      Put16(b, 1);
      Put32(b, 40 + 8 + 2 * 1024 * 128);
      Put32(b, at);
    }
    Put32(b, 40);
    Put32(b, 1024);
    Put32(b, 2048);
    Put16(b, 1);
    Put16(b, 1);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    if (withPixels) {
      Put32(b, 0x000000);
      Put32(b, 0xFFFFFF);
      b.resize(b.size() + 2 * 1024 * 128, 0x55);  // pixel rows and mask
    }
    std::vector<std::string> errors;
    TIconPalette palette{};
    TMemoryStream s(b);
    const TIconThumbnailStrip strip =
        ReadIconThumbnails(s, 200, 0, palette, [&](const std::exception& e) { errors.push_back(e.what()); });
    EXPECT_EQ(strip.Thumbnails.size(), withPixels ? size_t(MaxDecodedPixels >> 20) : 0u);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), withPixels ? "Invalid image" : "Stream read error");
  }
}

}  // namespace icon_decode_test
}  // namespace brm

namespace brm {
namespace icon_decode_test {

using namespace icontest;

// 13 x 11 pixels that differ in every channel from their neighbours.
uint32_t Varied(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t(x * 19 + 7) << 16 | uint32_t(y * 23 + 3) << 8 | uint32_t((x + 2 * y) * 5 + 1);
}

TestImage VariedImage(int bits) {
  TestImage t;
  t.w = 13;
  t.h = 11;
  t.bits = bits;
  if (bits <= 8)
    for (uint32_t i = 0; i < (1u << bits); ++i)
      t.palette.push_back(((i * 37) & 0xFF) << 16 | ((i * 91) & 0xFF) << 8 | (i * 13 & 0xFF));
  for (int32_t y = 0; y < t.h; ++y)
    for (int32_t x = 0; x < t.w; ++x) {
      uint32_t v = bits <= 8 ? uint32_t(x * 3 + y) % (1u << bits) : Varied(x, y);
      if (bits == 32 && (x + y) % 5 == 0) v &= 0x00FFFFFFu;  // some fully transparent
      if (bits == 32 && (x + y) % 5 == 1) v = (v & 0x00FFFFFFu) | 0x7F000000u;
      if (bits == 24 && x == 4) v = 0xFFFFFF;  // white, masked below: inverts the screen
      t.px.push_back(v);
    }
  t.mask.assign(size_t(t.w) * size_t(t.h), 0);
  for (size_t i = 0; i < t.mask.size(); i += 3) t.mask[i] = 1;
  return t;
}

// A target of w x h whose memory holds a junk pattern.
struct Target {
  std::vector<TColor32> pixels;
  int32_t w, h;
  Target(int32_t width, int32_t height, TColor32 fill)
      : pixels(size_t(width) * size_t(height), fill), w(width), h(height) {}
  TPixelTarget Pixels() { return {pixels.data(), w, h}; }
};

// Decoding into a target with `unset` gives exactly what decoding into a target filled with that
// colour first gives: for every depth, both flavours, targets larger and smaller than the image,
// and the data cut anywhere (in the colour table, the pixels or the mask).
TEST(IconDecode, UnsetPixelsAreAsIfFilledFirst) {
  constexpr TColor32 kUnset = 0x40A0B0C0u;
  struct Image {
    const char* what;
    Bytes bytes;
  };
  std::vector<Image> images;
  for (int bits : {1, 4, 8, 24, 32}) images.push_back({"bitmap", ImageBytes(VariedImage(bits))});
  std::vector<uint32_t> rgba;
  for (int32_t y = 0; y < 11; ++y)
    for (int32_t x = 0; x < 13; ++x) rgba.push_back(x == y ? Varied(x, y) & 0x00FFFFFFu : Varied(x, y));
  images.push_back({"png", EncodePng(rgba.data(), 13, 11)});
  const std::pair<int32_t, int32_t> targets[] = {{13, 11}, {20, 17}, {5, 7}, {13, 4}, {1, 1}};
  for (size_t n = 0; n < images.size(); ++n) {
    const Bytes& whole = images[n].bytes;
    // Every 5th cut point, the whole image and a cut one byte short of it.
    std::vector<size_t> cuts = {whole.size(), whole.size() - 1};
    for (size_t cut = 40; cut < whole.size(); cut += 5) cuts.push_back(cut);
    TMemoryStream full(whole);
    const TIconImageInfo info = ReadIconImageHeader(full, 0);
    for (size_t cut : cuts) {
      // The header as the whole image gives it, the data cut short.
      const Bytes file(whole.begin(), whole.begin() + ptrdiff_t(cut));
      TMemoryStream s(file);
      for (TIconFlavour flavour : {TIconFlavour::Thumbnail, TIconFlavour::Record})
        for (const auto& [w, h] : targets) {
          SCOPED_TRACE(std::string(images[n].what) + " " + std::to_string(n) + " cut " + std::to_string(cut) +
                       " target " + std::to_string(w) + "x" + std::to_string(h) +
                       (flavour == TIconFlavour::Record ? " record" : " thumbnail"));
          Target filled(w, h, kUnset), unset(w, h, 0xDEADBEEFu);
          Errors errorsFilled, errorsUnset;
          TIconPalette paletteFilled{}, paletteUnset{};
          DecodeIconImage(s, info, flavour, paletteFilled, kPaper, filled.Pixels(), errorsFilled.fn());
          DecodeIconImage(s, info, flavour, paletteUnset, kPaper, unset.Pixels(), errorsUnset.fn(), kUnset);
          ASSERT_EQ(unset.pixels, filled.pixels);
          EXPECT_EQ(errorsUnset.texts, errorsFilled.texts);
          EXPECT_EQ(paletteUnset, paletteFilled);
        }
    }
  }
}

// The record decoder sizes the bitmap from the image's header. An image whose pixel rows the
// data cannot hold is refused with the read error and leaves the bitmap as it was. When the new
// size is a new bitmap, what the image does not paint (a PNG that cannot be decoded) is the paper
// colour at alpha 0; a bitmap already of the image's size keeps what it held.
TEST(IconDecode, RecordPixelsTheImageDoesNotPaint) {
  const Bytes whole = IconFile({Solid(16, 16, 24, 0x00FF00)});
  const Bytes cut(whole.begin(), whole.begin() + 22 + 40 + 8 * 48);  // 8 of the 16 pixel rows
  // A PNG image of 20 x 12 whose data after the header chunk is damaged.
  std::vector<uint32_t> px(20 * 12, 0xFF102030u);
  Bytes png = EncodePng(px.data(), 20, 12);
  png.resize(33);
  png.resize(120, 0x5A);
  Bytes broken = {0, 0, 1, 0, 1, 0, 20, 12, 0, 0, 1, 0, 32, 0};
  Put32(broken, uint32_t(png.size()));
  Put32(broken, 22);
  broken.insert(broken.end(), png.begin(), png.end());
  struct Case {
    const char* what;
    const Bytes* file;
    int32_t w, h;  // the record bitmap's size before decoding, 0: none
    int32_t wantW, wantH;
    TColor32 want;  // every pixel afterwards
    const char* error;
  };
  const TColor32 paper = SetAlpha(kPaper, 0);
  const Case cases[] = {{"cut pixels, no bitmap", &cut, 0, 0, 0, 0, 0, "Stream read error"},
                        {"cut pixels, a bitmap", &cut, 5, 3, 5, 3, 0x12345678u, "Stream read error"},
                        {"broken png, no bitmap", &broken, 0, 0, 20, 12, paper, "Invalid image"},
                        {"broken png, a bitmap of another size", &broken, 40, 3, 20, 12, paper, "Invalid image"},
                        {"broken png, a bitmap of another shape", &broken, 12, 20, 20, 12, paper, "Invalid image"},
                        {"broken png, a bitmap of its size", &broken, 20, 12, 20, 12, 0x12345678u, "Invalid image"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TIconPalette program{};
    TIconReaderContext ctx;
    ctx.ProgramPalette = &program;
    ctx.PaperColor = kPaper;
    Errors errors;
    ctx.OnError = errors.fn();
    tMultiRec rec;
    if (c.w) {
      rec.Bitmap = std::make_unique<TMultiBitmap>();
      rec.Bitmap->SetSize(c.w, c.h);
      rec.Bitmap->Clear(0x12345678u);
    }
    TMemoryStream s(*c.file);
    DecodeIconToRecord(s, rec, ctx);
    EXPECT_EQ(errors.texts, std::vector<std::string>{c.error});
    if (!c.wantW) {
      EXPECT_FALSE(rec.Bitmap);
      continue;
    }
    ASSERT_TRUE(rec.Bitmap);
    ASSERT_EQ(rec.Bitmap->Width(), c.wantW);
    ASSERT_EQ(rec.Bitmap->Height(), c.wantH);
    for (int32_t y = 0; y < c.wantH; ++y)
      for (int32_t x = 0; x < c.wantW; ++x) ASSERT_EQ(rec.Bitmap->GetPixelS(x, y), c.want) << x << "," << y;
  }
}

// A PNG image's header must name a pairing of bit depth and colour type that PNG has, and the
// bytes from the image's offset must be able to hold its rows (each a filter byte and the pixels
// at that depth) at deflate's best, 1032 bytes a byte; else it is refused before anything is made.
TEST(IconDecode, PngHeaderBudget) {
  struct Case {
    uint8_t depth, colourType;
    uint32_t w, h;
    size_t bytes;  // from the image's offset, the header included
    bool accepted;
  };
  const Case cases[] = {
      // 1024 rows of 1 + 4096 bytes: 4066 bytes at 1032 a byte.
      {8, 6, 1024, 1024, 4066, true},
      {8, 6, 1024, 1024, 4065, false},
      {16, 6, 1024, 1024, 4066, false},
      // 1024 rows of 1 + 128 bytes: 128 bytes.
      {1, 0, 1024, 1024, 128, true},
      {1, 0, 1024, 1024, 127, false},
      {2, 3, 1024, 1024, 128, false},
      {8, 2, 100, 7, 26, true},
      {16, 4, 1, 1, 26, true},
      // Pairings that PNG does not have.
      {0, 0, 16, 16, 4096, false},
      {4, 2, 16, 16, 4096, false},
      {16, 3, 16, 16, 4096, false},
      {8, 5, 16, 16, 4096, false},
      {3, 0, 16, 16, 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + "/" + std::to_string(c.colourType) + " " + std::to_string(c.bytes));
    Bytes b(7, 0xEE);  // the image starts at 7
    b.insert(b.end(), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (uint32_t v : {c.w, c.h})
      for (int k = 3; k >= 0; --k) b.push_back(uint8_t(v >> (8 * k)));
    b.push_back(c.depth);
    b.push_back(c.colourType);
    b.resize(7 + c.bytes, 0);
    TMemoryStream s(b);
    if (c.accepted) {
      const TIconImageInfo info = ReadIconImageHeader(s, 7);
      EXPECT_TRUE(info.Png);
      EXPECT_EQ(info.Width, int32_t(c.w));
      EXPECT_EQ(info.Height, int32_t(c.h));
    } else {
      EXPECT_THROW(ReadIconImageHeader(s, 7), EInvalidGraphic);
    }
  }
}

TEST(IconDecode, PictureSizingAndCopying) {
  TIconPicture p;
  EXPECT_TRUE(p.SetSize(3, 2, 0xFF010203u));
  p.SetPixelS(2, 1, 0xFF0A0B0Cu);
  // The same size keeps the pixels, whichever call asks for it.
  EXPECT_FALSE(p.SetSizeForOverwrite(3, 2));
  EXPECT_FALSE(p.SetSize(3, 2, 0));
  EXPECT_EQ(p.GetPixelS(2, 1), 0xFF0A0B0Cu);
  EXPECT_EQ(p.GetPixelS(0, 0), 0xFF010203u);
  EXPECT_TRUE(p.SetSizeForOverwrite(4, 5));
  EXPECT_EQ(p.Pixels().size(), 20u);
  EXPECT_TRUE(p.SetSizeForOverwrite(0, 5));
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Height(), 0);
  EXPECT_TRUE(p.Pixels().empty());

  const std::vector<TColor32> src = {1, 2, 3, 4, 5, 6};
  TIconPicture q;
  q.Assign(src.data(), 2, 3);
  EXPECT_EQ(q.Width(), 2);
  EXPECT_EQ(q.Height(), 3);
  EXPECT_EQ(q.GetPixelS(1, 2), 6u);
  EXPECT_EQ(q.GetPixelS(0, 1), 3u);
  q.Assign(nullptr, 2, 3);
  EXPECT_EQ(q.Width(), 0);
  EXPECT_TRUE(q.Pixels().empty());
  TBitmap32 b;
  b.SetSize(3, 1);
  b.Clear(0xFF445566u);
  const TIconPicture r = PictureOf(b);
  EXPECT_EQ(r.Width(), 3);
  EXPECT_EQ(r.GetPixelS(2, 0), 0xFF445566u);
  EXPECT_EQ(PictureOf(TBitmap32()).Width(), 0);
}

}  // namespace icon_decode_test
}  // namespace brm
