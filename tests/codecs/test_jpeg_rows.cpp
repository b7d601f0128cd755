#include <gtest/gtest.h>

#include <cstdio>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "codecs/picture_io.h"

namespace brm {

namespace {

// libjpeg's own decode to red, green, blue rows, one row a call, apart from the reader.
std::vector<uint32_t> PlainRgbDecode(const std::vector<uint8_t>& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<uint32_t> px;
  std::vector<uint8_t> row(size_t(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (size_t x = 0; x < cinfo.output_width; ++x)
      px.push_back(0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return px;
}

// Colour pictures decode straight into the pixel words, many rows a call: every pixel, the last
// rows of a height that is no multiple of the block rows included, equals libjpeg's own RGB
// decode with alpha 255.
TEST(JpegReader, ColourRowsDecodedInPlaceEqualLibjpegsRgbRows) {
  struct Size {
    int32_t W, H;
  } sizes[] = {{1, 1}, {37, 23}, {16, 16}, {17, 33}, {300, 47}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
    std::vector<uint32_t> px(size_t(s.W) * size_t(s.H));
    for (int32_t y = 0; y < s.H; ++y)
      for (int32_t x = 0; x < s.W; ++x)
        px[size_t(y) * size_t(s.W) + size_t(x)] =
            0xFF000000u | uint32_t(x * 255 / s.W) << 16 | uint32_t(y * 255 / s.H) << 8 | uint32_t((x * 7 + y * 13) & 0xFF);
    const std::vector<uint8_t> file = EncodeJpeg(px.data(), s.W, s.H, {85});
    const TRawImage img = ReadJpegStream(file.data(), file.size());
    ASSERT_EQ(img.Width, s.W);
    ASSERT_EQ(img.Height, s.H);
    EXPECT_EQ(img.BitsPerPixel, 24);
    EXPECT_TRUE(img.Pixels == PlainRgbDecode(file));
  }
}

}  // namespace
}  // namespace brm
