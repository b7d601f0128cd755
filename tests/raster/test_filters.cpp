/*
 * Checks the alpha-to-grey filter and the inversion filters pixel by pixel against values worked
 * out from the source. ChangeKeepingAlpha is run twice: with an inversion, where it must match
 * InvertColors, and with a mirror, where alpha must travel with its pixel.
 */
#include <gtest/gtest.h>

#include "raster/filters.h"

using namespace brm;

TEST(Filters, AlphaToGrayscaleTakesTheSourceSizeAndGreyOfItsAlpha) {
  // Colour channels differ from the alpha in every pixel, so a channel mix-up shows.
  const TColor32 pixels[] = {0x00FFFFFFu, 0x01FE0203u, 0x7F102030u, 0x80EFDFCFu, 0xFE000000u, 0xFF123456u};
  TBitmap32 src, dst;
  src.SetSize(3, 2);
  for (int i = 0; i < 6; ++i) src.SetPixel(i % 3, i / 3, pixels[i]);
  // The target starts with another size and a solid colour, so a filter that fails to resize it or
  // to write every pixel is caught.
  dst.SetSize(7, 5);
  dst.Clear(0x11223344u);
  AlphaToGrayscale(dst, src);
  ASSERT_EQ(dst.Width(), 3);
  ASSERT_EQ(dst.Height(), 2);
  for (int i = 0; i < 6; ++i) {
    const uint32_t a = pixels[i] >> 24;
    EXPECT_EQ(dst.GetPixel(i % 3, i / 3), 0xFF000000u | a << 16 | a << 8 | a) << i;
  }
  EXPECT_EQ(src.GetPixel(1, 0), 0x01FE0203u);  // the source is left as it was
}

namespace brm {
namespace {

TEST(Filters, InvertingThroughTheGreyAlphaEqualsTheOnePassInversion) {
  TBitmap32 picture;
  picture.SetSize(5, 3);
  // The largest alpha, red and green values are 202, 160 and 180, so no term spills out of its
  // byte.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x)
      picture.SetPixel(x, y, uint32_t(x * 50 + y) << 24 | uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | 17u);
  TBitmap32 through, fast, all;
  through.Assign(&picture);
  fast.Assign(&picture);
  ChangeKeepingAlpha(through, [](TBitmap32& b) { InvertPicture(b, b); });
  InvertColors(fast);
  InvertPicture(all, picture);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const TColor32 p = picture.GetPixel(x, y);
      EXPECT_EQ(fast.GetPixel(x, y), p ^ 0x00FFFFFFu);
      EXPECT_EQ(through.GetPixel(x, y), fast.GetPixel(x, y));
      // Unlike the two colour-only routes, this one flips alpha too: alpha 50 at column 1, row 0
      // becomes 205.
      EXPECT_EQ(all.GetPixel(x, y), ~p);
    }
}

TEST(Filters, AGeometricChangeMovesTheAlphaWithTheColours) {
  TBitmap32 picture;
  picture.SetSize(3, 1);
  picture.SetPixel(0, 0, 0x10AABBCCu);
  picture.SetPixel(1, 0, 0x80000000u);
  picture.SetPixel(2, 0, 0xFF112233u);
  // Mirrors the row and spoils alpha as a 24-bit engine would; the grey is mirrored alike.
  auto mirror = [](TBitmap32& b) { std::swap(b.ScanLine(0)[0], b.ScanLine(0)[2]); };
  ChangeKeepingAlpha(
      picture,
      [&](TBitmap32& b) {
        mirror(b);
        // Every alpha is now 255, so the 0x10 expected at column 2 has to come from the separately
        // mirrored grey.
        for (int32_t x = 0; x < 3; ++x) b.ScanLine(0)[x] |= 0xFF000000u;
      },
      mirror);
  EXPECT_EQ(picture.GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(picture.GetPixel(1, 0), 0x80000000u);
  EXPECT_EQ(picture.GetPixel(2, 0), 0x10AABBCCu);
}

}  // namespace
}  // namespace brm
