#include <gtest/gtest.h>

#include <set>

#include "codecs/color_quantize.h"
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"

namespace brm {
namespace palette_chooser_test {

// A picture whose channels all vary, with more colours than the palette holds.
std::vector<uint32_t> Gradient(int w, int h) {
  std::vector<uint32_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(0xFF000000u | uint32_t(x * 6 + 1) << 16 | uint32_t(y * 8 + 3) << 8 |
                   uint32_t((x * y * 7 + 5) % 251));
  return px;
}

// One picture written with a chosen palette as BMP, PNG, GIF and (at 8 bits) TIFF: every format
// reads back the same pixels, each the nearest colour of the one chosen palette.
TEST(PaletteChooser, EveryFormatGetsTheSamePalette) {
  InstallLzwCodecs();
  const int w = 40, h = 30;
  const std::vector<uint32_t> px = Gradient(w, h);
  for (int bits : {4, 8}) {
    SCOPED_TRACE(bits);
    const std::vector<uint32_t> palette = ChoosePalette(px.data(), px.size(), 1 << bits);
    ASSERT_EQ(palette.size(), size_t(1) << bits);
    const std::vector<uint8_t> index = MapToPalette(px.data(), px.size(), palette);

    TBitmapWriteOptions bmp;
    bmp.BitsPerPixel = bits;
    TPngWriteOptions png;
    png.ColorType = TPngColorType::Palette;
    png.BitDepth = bits;
    TGifWriteOptions gif;
    gif.BitsPerPixel = bits;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"BMP", EncodeBitmap(px.data(), w, h, bmp)},
        {"PNG", EncodePng(px.data(), w, h, png)},
        {"GIF", EncodeGifImage(px.data(), w, h, gif)},
    };
    if (bits == 8) {
      TTiffWriteOptions tiff;
      tiff.BitsPerPixel = 8;
      TRawImage page;
      page.Width = w;
      page.Height = h;
      page.Pixels = px;
      files.push_back({"TIFF", EncodeTiff({page}, tiff)});
    }
    for (const auto& [format, bytes] : files) {
      SCOPED_TRACE(format);
      const TRawImage img = LoadPictureStream(bytes.data(), bytes.size());
      ASSERT_EQ(img.Pixels.size(), px.size());
      size_t wrong = 0;
      for (size_t i = 0; i < px.size(); ++i) wrong += (img.Pixels[i] | 0xFF000000u) != palette[index[i]];
      EXPECT_EQ(wrong, 0u);
    }
  }
}

// A picture with no more colours than the palette holds keeps them exactly, in every format.
TEST(PaletteChooser, FewColoursAreKeptExactly) {
  InstallLzwCodecs();
  const uint32_t colours[5] = {0xFF102030u, 0xFFF0E0D0u, 0xFF7F8081u, 0xFF010203u, 0xFFFEFDFCu};
  std::vector<uint32_t> px;
  for (int i = 0; i < 7 * 5; ++i) px.push_back(colours[(i * 3) % 5]);
  const std::vector<uint32_t> palette = ChoosePalette(px.data(), px.size(), 16);
  EXPECT_EQ(std::set<uint32_t>(palette.begin(), palette.end()), std::set<uint32_t>(colours, colours + 5));
  TBitmapWriteOptions bmp;
  bmp.BitsPerPixel = 4;
  TPngWriteOptions png;
  png.ColorType = TPngColorType::Palette;
  png.BitDepth = 4;
  TGifWriteOptions gif;
  gif.BitsPerPixel = 4;
  for (const std::vector<uint8_t>& bytes :
       {EncodeBitmap(px.data(), 7, 5, bmp), EncodePng(px.data(), 7, 5, png), EncodeGifImage(px.data(), 7, 5, gif)}) {
    const TRawImage img = LoadPictureStream(bytes.data(), bytes.size());
    EXPECT_EQ(img.Pixels, px);
  }
}

}  // namespace palette_chooser_test
}  // namespace brm
