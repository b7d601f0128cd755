#include "players/common/player_icon.h"

#include <array>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/palette.h"

namespace brm {

int32_t IconColorValue(int32_t bitsPerPixel) {
  if (bitsPerPixel == 32) return 32;
  if (bitsPerPixel >= 9 || bitsPerPixel < 0) return 257;
  return int32_t(1) << bitsPerPixel;
}

namespace {

class TIconBytes {
 public:
  TIconBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* At(uint64_t offset, uint64_t count) const {
    if (offset > size_ || count > size_ - offset) throw Exception("Icon data end early");
    return data_ + offset;
  }
  uint8_t Byte(uint64_t offset) const { return *At(offset, 1); }
  uint32_t U32(uint64_t offset) const {
    const uint8_t* p = At(offset, 4);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Bytes of one padded row of `width` pixels at `bits` per pixel.
uint64_t RowBytes(int32_t width, int32_t bits) { return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4; }

TColor32 Opaque(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

}  // namespace

namespace {

// Bits a pixel of the row layout that a colour value is read with: 16-bit images are read with
// the 24-bit layout, and paletted ones with the smallest of 1, 2, 4 and 8 bits that holds the
// colour count.
int32_t LayoutBits(int32_t colors) {
  if (colors == 32) return 32;
  if (colors == 257) return 24;
  if (colors <= 2) return 1;
  if (colors <= 4) return 2;
  if (colors <= 16) return 4;
  return 8;
}

// Reads `colors` palette entries (blue, green, red, unused) at `at` into the lookup table and
// into `entries`.
void ReadIconPalette(const TIconBytes& bytes, uint64_t at, int32_t colors, std::array<TColor32, 256>& palette,
                     TPaletteEntries& entries) {
  const uint8_t* p = bytes.At(at, uint64_t(colors) * 4);
  for (int32_t i = 0; i < colors; ++i) {
    entries[size_t(i)] = {p[i * 4 + 2], p[i * 4 + 1], p[i * 4], 0};
    palette[size_t(i)] = Opaque(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]);
  }
}

// Draws the pixel rows that start at `rows` and, except for 32-bit images, the AND mask that
// follows them, bottom row first, onto `target` (already width x height and cleared).
void DrawIconRows(const TIconBytes& bytes, uint64_t rows, int32_t width, int32_t height, int32_t colors,
                  const std::array<TColor32, 256>& palette, TColor32 clear, TBitmap32& target) {
  if (width <= 0 || height <= 0) return;
  const int32_t bits = LayoutBits(colors);
  const uint64_t rowBytes = RowBytes(width, bits);
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* p = bytes.At(rows + uint64_t(row) * rowBytes, rowBytes);
    TColor32* line = target.ScanLine(height - 1 - row);
    for (int32_t x = 0; x < width; ++x) {
      switch (bits) {
        case 1: line[x] = (p[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u; break;
        case 2: line[x] = palette[(p[x >> 2] >> (6 - 2 * (x & 3))) & 3]; break;
        case 4: line[x] = palette[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)]; break;
        case 8: line[x] = palette[p[x]]; break;
        case 24: line[x] = Opaque(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]); break;
        default: {
          const uint8_t alpha = p[x * 4 + 3];
          const TColor32 pixel = Opaque(p[x * 4 + 2], p[x * 4 + 1], p[x * 4]);
          line[x] = alpha == 0 ? clear : (CombineReg(pixel, clear, alpha) | 0xFF000000u);
          EMMS();
        }
      }
    }
  }
  if (colors == 32) return;
  const uint64_t mask = rows + uint64_t(height) * rowBytes;
  const uint64_t maskRow = RowBytes(width, 1);
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* p = bytes.At(mask + uint64_t(row) * maskRow, maskRow);
    TColor32* line = target.ScanLine(height - 1 - row);
    for (int32_t x = 0; x < width; ++x)
      if (p[x >> 3] & (0x80 >> (x & 7))) line[x] = clear;
  }
}

// Sets the program palette from the image's colour table (a two-colour image of an icon stream
// keeps the program palette but for the built-in sixteen) and draws the image into target,
// which takes its size. What was drawn before a failure stays.
void DrawIconImage(const TIconBytes& bytes, uint64_t image, int32_t width, int32_t height, int32_t colors,
                   TColor32 clear, bool builtInTwoColours, TBitmap32& target) {
  std::array<TColor32, 256> palette{};
  uint64_t rows = image + 40;
  if (colors <= 256 && colors != 32) {
    TPaletteEntries entries{};
    if (colors > 2 || !builtInTwoColours) {
      ReadIconPalette(bytes, rows, colors, palette, entries);
    } else {
      if (ProgramPalette)
        for (size_t i = 0; i < entries.size() && i < ProgramPalette->palPalEntry.size(); ++i)
          entries[i] = ProgramPalette->palPalEntry[i];
      for (size_t i = 0; i < 16; ++i) entries[i] = DefaultPalette16[i];
    }
    SetProgramPalette(entries, 256);
    rows += uint64_t(colors) * 4;
  }

  target.SetSize(width, height);
  target.Clear(clear);
  struct TChanged {
    TBitmap32& t;
    ~TChanged() { t.Changed(); }
  } changed{target};
  DrawIconRows(bytes, rows, width, height, colors, palette, clear, target);
}

}  // namespace

void DecodePlayerIcon(const uint8_t* data, size_t size, TColor32 backdrop, bool printMode, TBitmap32& target,
                      TPlayerIconInfo* info) {
  const TIconBytes bytes(data, size);
  const int32_t width = bytes.Byte(6);
  const int32_t height = bytes.Byte(7);
  const uint64_t image = bytes.U32(18);
  const int32_t bits = bytes.Byte(image + 14);
  const int32_t colors = IconColorValue(bits);
  if (info) *info = {width, height, colors};
  DrawIconImage(bytes, image, width, height, colors, printMode ? 0xFFFFFFFFu : (backdrop | 0xFF000000u), false, target);
}

void DecodeIconStream(const uint8_t* data, size_t size, TColor32 backdrop, bool printMode, TBitmap32& target) {
  const TIconBytes bytes(data, size);
  const uint64_t image = bytes.Byte(18);
  const int32_t width = int32_t(bytes.U32(image + 4));
  const int32_t height = int32_t(bytes.U32(image + 8)) / 2;
  const int32_t bits = bytes.Byte(image + 14);
  int32_t colors = bits == 32 ? 32 : bytes.Byte(8);
  if (colors == 0) colors = IconColorValue(bits);
  if (colors > 256) colors = 257;
  // The header's size is the library's to give; a picture larger than an icon can be is refused.
  if (width < 0 || height < 0 || width > 4096 || height > 4096) throw Exception("Invalid image");
  DrawIconImage(bytes, image, width, height, colors, printMode ? 0xFFFFFFFFu : (backdrop | 0xFF000000u), true, target);
}

std::vector<uint8_t> OneImageIconStream(const uint8_t* entry12, const uint8_t* image, size_t imageSize) {
  std::vector<uint8_t> stream(22 + imageSize, 0);
  stream[2] = 1;
  stream[4] = 1;
  std::memcpy(stream.data() + 6, entry12, 12);
  stream[18] = 22;
  if (imageSize) std::memcpy(stream.data() + 22, image, imageSize);
  return stream;
}

}  // namespace brm
