#include <gtest/gtest.h>

#include "raster/filters.h"

using namespace brm;

TEST(Filters, AlphaToGrayscaleTakesTheSourceSizeAndGreyOfItsAlpha) {
  // Colour channels differ from the alpha in every pixel, so a channel mix-up shows.
  const TColor32 pixels[] = {0x00FFFFFFu, 0x01FE0203u, 0x7F102030u, 0x80EFDFCFu, 0xFE000000u, 0xFF123456u};
  TBitmap32 src, dst;
  src.SetSize(3, 2);
  for (int i = 0; i < 6; ++i) src.SetPixel(i % 3, i / 3, pixels[i]);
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
