/*
 * Turns a QImage into the header, colour table and packed rows of a device-independent bitmap.
 * InitializeBitmapInfoHeader settles the bit depth and image size from the `colors` request;
 * DIBSizes and ReadDIBBits both start from it, so for the same arguments they agree on the layout.
 * ReadDIBBits then fills the colour table before it touches the rows, because MapToPalette needs
 * the finished table to turn pixels into indexes.
 */
#include "codecs/dib_bits.h"

#include <algorithm>
#include <cstring>

#include "codecs/color_quantize.h"

namespace brm {

namespace {

// The colour table a reading without a palette uses.
std::vector<uint32_t> DefaultColorTable(int bitCount) {
  if (bitCount == 1) return {0x000000, 0xFFFFFF};
  if (bitCount == 4)
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  std::vector<uint32_t> table;
  // Blue varies fastest, so the cube colour r, g, b sits at index 36r + 6g + b, and the steps of
  // 51 reach exactly 255.
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t g = 0; g < 6; ++g)
      for (uint32_t b = 0; b < 6; ++b) table.push_back((r * 51) << 16 | (g * 51) << 8 | b * 51);
  // 40 greys between the cube's steps.
  for (uint32_t i = 1; table.size() < 256; ++i) {
    // Dividing by 41 keeps both ends off black and white, which the cube already holds: i = 1
    // gives 6 and i = 40 gives 248.
    const uint32_t v = i * 255 / 41;
    table.push_back(v << 16 | v << 8 | v);
  }
  return table;
}

}  // namespace

void InitializeBitmapInfoHeader(const QImage& bitmap, TBitmapInfoHeader& info, int32_t colors) {
  info = TBitmapInfoHeader();
  info.biWidth = bitmap.isNull() ? 0 : bitmap.width();
  info.biHeight = bitmap.isNull() ? 0 : bitmap.height();
  switch (colors) {
    case 0: info.biBitCount = uint16_t(bitmap.isNull() ? 0 : bitmap.depth()); break;  // one plane
    case 2: info.biBitCount = 1; break;
    case 16: info.biBitCount = 4; break;
    case 256: info.biBitCount = 8; break;
    case 257: info.biBitCount = 24; break;
    default: info.biBitCount = 0; break;
  }
  info.biClrUsed = info.biBitCount < 9 ? uint32_t(colors) : 0;
  // 16 and 32 bits (and the deeper formats a picture here may have) are read as 24.
  if (info.biBitCount > 8) info.biBitCount = 24;
  // Rows round up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes. The 64-bit arithmetic keeps wide pictures from overflowing on the way.
  info.biSizeImage = uint32_t(int64_t(info.biHeight) * ((int64_t(info.biWidth) * info.biBitCount + 31) / 32) * 4);
}

void DIBSizes(const QImage& bitmap, int32_t& infoHeaderSize, int32_t& imageSize, int32_t colors) {
  TBitmapInfoHeader info;
  InitializeBitmapInfoHeader(bitmap, info, colors);
  // For example 1064 bytes for 8 bits (40 + 4 x 256) and 48 for 1 bit.
  infoHeaderSize = info.biBitCount == 24 ? 40 : 40 + 4 * (1 << info.biBitCount);
  imageSize = int32_t(info.biSizeImage);
}

bool ReadDIBBits(const QImage& bitmap, const std::vector<uint32_t>* palette, TBitmapInfo& info, int32_t colors,
                 std::vector<uint8_t>& bits) {
  InitializeBitmapInfoHeader(bitmap, info.bmiHeader, colors);
  info.bmiColors.clear();
  const TBitmapInfoHeader& h = info.bmiHeader;
  const int bitCount = h.biBitCount;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
  // A null bitmap with `colors` 256 still gets a bit count of 8, so the size needs its own test.
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;
  if (bitCount <= 8) {
    const size_t entries = size_t(1) << bitCount;
    if (palette) {
      info.bmiColors.assign(palette->begin(), palette->begin() + std::min(entries, palette->size()));
      info.bmiColors.resize(entries, 0);
      // The top byte is the reserved one of each quad and stays zero, whatever alpha the palette
      // carried.
      for (uint32_t& c : info.bmiColors) c &= 0x00FFFFFFu;
    } else {
      info.bmiColors = DefaultColorTable(bitCount);
    }
  }
  const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
  const size_t rowSize = size_t((int64_t(h.biWidth) * bitCount + 31) / 32) * 4;
  // The zero fill matters: indexes are OR-ed into the bytes below, and the row padding is never
  // written.
  bits.assign(rowSize * size_t(h.biHeight), 0);
  for (int32_t y = 0; y < h.biHeight; ++y) {
    // Bottom-up: the picture's last row comes first.
    uint8_t* out = bits.data() + size_t(h.biHeight - 1 - y) * rowSize;
    const uint32_t* in = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
    if (bitCount == 24) {
      for (int32_t x = 0; x < h.biWidth; ++x) {
        out[x * 3] = uint8_t(in[x]);
        out[x * 3 + 1] = uint8_t(in[x] >> 8);
        out[x * 3 + 2] = uint8_t(in[x] >> 16);
      }
      continue;
    }
    const std::vector<uint8_t> index = MapToPalette(in, size_t(h.biWidth), info.bmiColors);
    const int perByte = 8 / bitCount;
    for (int32_t x = 0; x < h.biWidth; ++x) {
      // The leftmost pixel takes the highest bits: with 4 bits x = 0 shifts by 4 and x = 1 by 0;
      // with 1 bit x = 0 shifts by 7.
      const int shift = 8 - bitCount * (x % perByte + 1);
      out[x / perByte] |= uint8_t(index[size_t(x)] << shift);
    }
  }
  return true;
}

}  // namespace brm
