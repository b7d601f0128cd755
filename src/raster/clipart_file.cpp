/*
 * Converts between a stamp with alpha and an opaque side-by-side bitmap. Reading splits each row
 * into a colour half and a mask half, then turns the mask's intensity into alpha; writing rebuilds
 * both halves from the stamp's words.
 */
#include "raster/clipart_file.h"

#include <algorithm>
#include <vector>

#include "codecs/picture_io.h"
#include "platform/exceptions.h"
#include "raster/filters.h"

namespace brm {

void ReadClipArt(const std::string& fileName, TBitmap32& picture) {
  // Decoding and splitting use local bitmaps and picture is assigned last, so an exception before
  // that leaves the caller's stamp unchanged.
  TBitmap32 file;
  file.LoadFromFile(fileName);
  const int32_t half = file.Width() / 2, h = file.Height();
  if (half < 1 || h < 1) throw EInvalidGraphic("The clip art file " + fileName + " holds no picture and mask");
  TBitmap32 colours, mask;
  colours.SetSize(half, h);
  mask.SetSize(half, h);
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = file.ScanLine(y);
    std::copy(row, row + half, colours.ScanLine(y));
    std::copy(row + half, row + 2 * half, mask.ScanLine(y));
  }
  IntensityToAlpha(colours, mask);
  picture.Assign(&colours);
}

void WriteClipArt(const std::string& fileName, const TBitmap32& stamp) {
  const int32_t w = stamp.Width(), h = stamp.Height();
  if (w < 1 || h < 1) throw EInvalidGraphic("There is no clip art picture to write");
  std::vector<uint32_t> px(size_t(2 * w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* src = stamp.ScanLine(y);
    uint32_t* row = px.data() + size_t(y) * size_t(2 * w);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t a = src[x] >> 24;
      row[x] = 0xFF000000u | (src[x] & 0x00FFFFFFu);
      // The intensity weights 61, 174 and 21 add up to 256, so a grey of level a reads back as
      // exactly a.
      row[w + x] = 0xFF000000u | a << 16 | a << 8 | a;
    }
  }
  TBitmapWriteOptions options;
  options.BitsPerPixel = 24;
  SaveBitmapFile(fileName, px.data(), 2 * w, h, options);
}

}  // namespace brm
