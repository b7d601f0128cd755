// Describing a bitmap as a device-independent bitmap (the 40-byte bitmap information header and
// its colour table) and reading its pixels in that form: rows bottom-up, each padded to 4 bytes,
// 24-bit pixels as blue, green, red, 1-, 4- and 8-bit pixels as indexes into the colour table.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace brm {

struct TBitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;  // none
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// The header and its colour table (0x00RRGGBB, the blue-green-red-reserved quads of the file).
struct TBitmapInfo {
  TBitmapInfoHeader bmiHeader;
  std::vector<uint32_t> bmiColors;
};

// Fills the header for `colors`: 0 keeps the bitmap's own bits per pixel, 2, 16, 256 and 257 ask
// for 1, 4, 8 and 24 bits; any other count leaves the bit count 0. 16 and 32 bits (and deeper ones) become 24.
void InitializeBitmapInfoHeader(const QImage& bitmap, TBitmapInfoHeader& info, int32_t colors);

// The header size with its colour table (40 for 24 bits, else 40 + 4 x 2^bits) and the size of
// the pixels.
void DIBSizes(const QImage& bitmap, int32_t& infoHeaderSize, int32_t& imageSize, int32_t colors);

// Fills the description and reads the pixels into `bits` (resized to the image size). Pixels of
// 8 bits or fewer take the nearest colour of the table, which is the given palette's first
// entries (missing ones black), or without a palette a built-in table (black and white; the 16
// standard colours; a 6 x 6 x 6 cube with a grey ramp). False when no rows could be read: an
// empty bitmap, or a bit count of 0.
bool ReadDIBBits(const QImage& bitmap, const std::vector<uint32_t>* palette, TBitmapInfo& info, int32_t colors,
                 std::vector<uint8_t>& bits);

}  // namespace brm
