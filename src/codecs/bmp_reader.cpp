// Reading Windows and OS/2 bitmap files: every depth from 1 to 32 bits, core, info, v4 and v5
// headers, colour masks, RLE4 and RLE8, and PNG or JPEG data embedded in a bitmap file.
// Every size, count and offset is checked against the file before it is used.
#include <bit>
#include <cstring>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

constexpr const char* kBmpFormat = "Invalid bitmap file";

[[noreturn]] void Bad(const std::string& reason) { Fail(kBmpFormat, reason); }

struct TChannelMask {
  uint32_t Mask = 0;
  int Shift = 0, Bits = 0;
};

TChannelMask MakeMask(uint32_t mask, int bitCount) {
  TChannelMask m;
  m.Mask = mask;
  if (mask == 0) return m;
  if (bitCount < 32 && (mask >> bitCount) != 0) Bad("a colour mask lies outside the pixel");
  m.Shift = std::countr_zero(mask);
  uint32_t v = mask >> m.Shift;
  m.Bits = std::countr_one(v);
  if (m.Bits < 32 && (v >> m.Bits) != 0) Bad("a colour mask is not one run of bits");
  return m;
}

inline uint32_t Channel(uint32_t pixel, const TChannelMask& m) {
  if (!m.Mask) return 0;
  return ExpandTo8((pixel & m.Mask) >> m.Shift, m.Bits);
}

struct THeader {
  uint32_t OffBits = 0;
  uint32_t HeaderSize = 0;
  bool Core = false;  // 12-byte OS/2 1.x header: 3-byte palette entries
  bool Os2v2 = false;
  int64_t Width = 0, Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = BI_RGB;
  uint32_t SizeImage = 0;
  uint32_t ClrUsed = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool HasMasks = false;
  size_t PaletteStart = 0;
};

// The pixels of a paletted bitmap in file order (row 0 at the bottom unless top-down).
class TPaletteWriter {
 public:
  TPaletteWriter(const std::vector<uint32_t>& palette) : palette_(palette) {}
  uint32_t operator()(uint32_t index) const {
    if (index >= palette_.size())
      Bad("a pixel refers to colour " + std::to_string(index) + " of a palette of " + std::to_string(palette_.size()));
    return palette_[index];
  }

 private:
  const std::vector<uint32_t>& palette_;
};

THeader ReadHeader(const uint8_t* d, size_t size) {
  THeader h;
  if (size < 18) Bad("the file is truncated");
  uint32_t fileSize = LoadU32LE(d + 2);
  if (fileSize > size)
    Bad("the file is shorter than its header says (" + std::to_string(size) + " of " + std::to_string(fileSize) +
        " bytes)");
  h.OffBits = LoadU32LE(d + 10);
  h.HeaderSize = LoadU32LE(d + 14);
  uint32_t hs = h.HeaderSize;
  bool info = hs == 40 || hs == 52 || hs == 56 || hs == 108 || hs == 124;
  h.Core = hs == 12;
  h.Os2v2 = !info && !h.Core && hs >= 16 && hs <= 64 && hs % 4 == 0;
  if (!info && !h.Core && !h.Os2v2) Bad("unknown header size " + std::to_string(hs));
  if (14 + size_t(hs) > size) Bad("the file is truncated");
  const uint8_t* p = d + 14;
  if (h.Core) {
    h.Width = LoadU16LE(p + 4);
    h.Height = LoadU16LE(p + 6);
    h.BitCount = LoadU16LE(p + 10);
  } else {
    h.Width = int32_t(LoadU32LE(p + 4));
    h.Height = int32_t(LoadU32LE(p + 8));
    h.BitCount = LoadU16LE(p + 14);
    // Fields beyond a short OS/2 2.x header count as 0.
    auto field = [&](uint32_t at) { return at + 4 <= hs ? LoadU32LE(p + at) : 0u; };
    h.Compression = field(16);
    h.SizeImage = field(20);
    int32_t xDensity = int32_t(field(24)), yDensity = int32_t(field(28));
    h.ClrUsed = field(32);
    // Resolutions beyond 1,000,000 pixels per metre (25,400 dpi) or below 0 are damage.
    if (xDensity < 0 || yDensity < 0 || xDensity > 1000000 || yDensity > 1000000)
      Bad("the resolution fields are invalid");
    if (hs >= 52) {
      for (int i = 0; i < 3; ++i) h.Masks[i] = LoadU32LE(p + 40 + 4 * i);
      if (hs >= 56) h.Masks[3] = LoadU32LE(p + 52);
    }
  }
  // A bitmap has exactly one colour plane; any other count is damage.
  const uint32_t planes = LoadU16LE(p + (h.Core ? 8 : 12));
  if (planes != 1) Bad("the number of colour planes is " + std::to_string(planes) + ", not 1");
  if (h.Height < 0) {
    h.TopDown = true;
    h.Height = -h.Height;
  }
  if (h.Width <= 0 || h.Height <= 0) Bad("invalid size " + std::to_string(h.Width) + " x " + std::to_string(h.Height));
  CheckDimensions(kBmpFormat, h.Width, h.Height);

  int bc = h.BitCount;
  const bool embedded = !h.Core && !h.Os2v2 && (h.Compression == BI_JPEG || h.Compression == BI_PNG);
  // Embedded JPEG or PNG data carries its own depth; the header's may be 0.
  const bool bitCountOk = h.Core ? (bc == 1 || bc == 4 || bc == 8 || bc == 24)
                                 : (bc == 1 || bc == 2 || bc == 4 || bc == 8 || bc == 16 || bc == 24 || bc == 32);
  if (!embedded && !bitCountOk) Bad("unsupported bit count " + std::to_string(bc));

  size_t afterHeader = 14 + hs;
  switch (h.Compression) {
    case BI_RGB: break;
    case BI_RLE8:
      if (bc != 8) Bad("RLE8 compression needs 8 bits per pixel");
      break;
    case BI_RLE4:
      if (bc != 4) Bad("RLE4 compression needs 4 bits per pixel");
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (h.Os2v2) Bad("OS/2 Huffman compression is not supported");
      if (bc != 16 && bc != 32) Bad("colour masks need 16 or 32 bits per pixel");
      if (hs == 40) {
        size_t n = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
        if (afterHeader + 4 * n > size) Bad("the file is truncated");
        for (size_t i = 0; i < n; ++i) h.Masks[i] = LoadU32LE(d + afterHeader + 4 * i);
        afterHeader += 4 * n;
      }
      h.HasMasks = true;
      break;
    case BI_JPEG:
    case BI_PNG:
      if (h.Os2v2) Bad("OS/2 RLE24 compression is not supported");
      break;
    default: Bad("unknown compression " + std::to_string(h.Compression));
  }
  if ((h.Compression == BI_RLE8 || h.Compression == BI_RLE4) && h.TopDown)
    Bad("a compressed bitmap cannot be top-down");
  h.PaletteStart = afterHeader;
  return h;
}

std::vector<uint32_t> ReadPalette(const uint8_t* d, size_t size, const THeader& h) {
  std::vector<uint32_t> pal;
  if (h.BitCount > 8) return pal;
  size_t maxEntries = size_t(1) << h.BitCount;
  size_t entrySize = h.Core ? 3 : 4;
  size_t count = h.ClrUsed ? h.ClrUsed : maxEntries;
  if (h.ClrUsed > maxEntries)
    Bad("the palette has " + std::to_string(h.ClrUsed) + " colours, more than " + std::to_string(maxEntries));
  // A palette ends where the pixels begin: files may hold fewer entries than the depth allows.
  if (h.OffBits > h.PaletteStart) count = std::min(count, (h.OffBits - h.PaletteStart) / entrySize);
  if (h.PaletteStart + count * entrySize > size) Bad("the file is truncated inside the palette");
  if (count == 0) Bad("the bitmap has no palette");
  pal.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = d + h.PaletteStart + i * entrySize;
    pal[i] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  return pal;
}

// Decodes RLE8 or RLE4 data into rows stored bottom-up. Pixels that the stream skips (by a delta,
// an early end of line or the end of the bitmap) keep palette colour 0.
void DecodeRle(const uint8_t* src, size_t n, const THeader& h, const TPaletteWriter& color, TPixelBuffer& out) {
  const int64_t w = h.Width, ht = h.Height;
  const bool four = h.Compression == BI_RLE4;
  const uint32_t fill = color(0);
  std::fill(out.begin(), out.end(), fill);
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  auto put = [&](uint32_t index) {
    if (y >= ht) Bad("the compressed data runs past the last row");
    if (x >= w) Bad("the compressed data runs past the end of a row");
    out[size_t((ht - 1 - y) * w + x)] = color(index);
    ++x;
  };
  for (;;) {
    if (i + 2 > n) {
      if (y >= ht) return;  // every row written; no end-of-bitmap marker
      Bad("the compressed data is truncated");
    }
    uint8_t count = src[i], value = src[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(four ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta
        if (i + 2 > n) Bad("the compressed data is truncated");
        x += src[i];
        y += src[i + 1];
        i += 2;
        if (y > ht || (y == ht && x > 0) || x > w) Bad("a delta moves outside the bitmap");
        break;
      }
      default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
        size_t bytes = four ? (size_t(value) + 1) / 2 : value;
        if (i + bytes > n) Bad("the compressed data is truncated");
        for (int k = 0; k < value; ++k)
          put(four ? (k % 2 == 0 ? src[i + k / 2] >> 4 : src[i + k / 2] & 15) : src[i + k]);
        i += bytes + (bytes & 1);
        break;
      }
    }
  }
}

TRawImage ReadEmbedded(const uint8_t* d, size_t size, const THeader& h) {
  if (h.OffBits >= size) Bad("the pixel data lies outside the file");
  size_t n = size - h.OffBits;
  if (h.SizeImage && h.SizeImage < n) n = h.SizeImage;
  TRawImage img = h.Compression == BI_PNG ? ReadPngStream(d + h.OffBits, n) : ReadJpegStream(d + h.OffBits, n);
  if (img.Width != h.Width || img.Height != h.Height) Bad("the embedded picture's size differs from the header's");
  return img;
}

}  // namespace

TRawImage ReadBitmapStream(const uint8_t* d, size_t size) {
  if (!d || size < 2 || d[0] != 'B' || d[1] != 'M') Bad("the file does not start with \"BM\"");
  THeader h = ReadHeader(d, size);
  if (h.Compression == BI_JPEG || h.Compression == BI_PNG) return ReadEmbedded(d, size, h);

  std::vector<uint32_t> palette = ReadPalette(d, size, h);
  size_t offBits = h.OffBits;
  if (offBits < h.PaletteStart + (h.Core ? 3 : 4) * palette.size()) {
    // An offset of 0 (or one pointing into the headers) is damage unless the pixels follow the
    // palette directly; only a zero offset is taken to mean that.
    if (offBits != 0) Bad("the pixel offset " + std::to_string(offBits) + " points into the headers");
    offBits = h.PaletteStart + (h.Core ? 3 : 4) * palette.size();
  }
  if (offBits > size) Bad("the pixel data lies outside the file");
  const uint8_t* src = d + offBits;
  size_t avail = size - offBits;

  const int64_t w = h.Width, ht = h.Height;
  TRawImage img;
  img.BitsPerPixel = h.BitCount;
  TPaletteWriter color(palette);

  if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
    size_t n = avail;
    if (h.SizeImage && h.SizeImage < n) n = h.SizeImage;
    // A short stream cannot sensibly stand for an enormous picture: refuse before allocating.
    // Runs give at most 255 pixels for 2 bytes; deltas and an early end of the bitmap skip more,
    // so the bound is generous, and pictures up to a million pixels pass whatever their data.
    if (w * ht > (int64_t(n) + 1) * 4096 + (int64_t(1) << 20))
      Bad("the compressed data is far too short for the picture size");
    img.Pixels.ResizeForOverwrite(size_t(w * ht));  // DecodeRle fills it first
    DecodeRle(src, n, h, color, img.Pixels);
    img.Width = int32_t(w);
    img.Height = int32_t(ht);
    return img;
  }

  const int64_t stride = ((w * h.BitCount + 31) / 32) * 4;
  // The last row needs only its own pixels, not its padding.
  const int64_t lastRow = (w * h.BitCount + 7) / 8;
  if (stride * (ht - 1) + lastRow > int64_t(avail))
    Bad("the pixel data is truncated (" + std::to_string(avail) + " of " + std::to_string(stride * ht) + " bytes)");
  if (h.SizeImage > size) Bad("the image size field is larger than the file");

  TChannelMask mr, mg, mb, ma;
  bool alphaFromFourthByte = false;
  if (h.BitCount == 16 || h.BitCount == 32) {
    uint32_t r, g, b, a = 0;
    if (h.HasMasks) {
      r = h.Masks[0], g = h.Masks[1], b = h.Masks[2], a = h.Masks[3];
    } else if (h.BitCount == 16) {
      r = 0x7C00, g = 0x03E0, b = 0x001F;
    } else {
      r = 0xFF0000, g = 0xFF00, b = 0xFF;
      alphaFromFourthByte = true;
    }
    mr = MakeMask(r, h.BitCount), mg = MakeMask(g, h.BitCount), mb = MakeMask(b, h.BitCount),
    ma = MakeMask(a, h.BitCount);
  }

  // Every row below is written whole.
  TPixelBuffer& pixels = img.Pixels;
  pixels.ResizeForOverwrite(size_t(w * ht));
  bool anyAlphaByte = false;
  for (int64_t row = 0; row < ht; ++row) {
    const uint8_t* s = src + row * stride;
    uint32_t* o = pixels.data() + (h.TopDown ? row : ht - 1 - row) * w;
    switch (h.BitCount) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const int bc = h.BitCount;
        const int perByte = 8 / bc;
        const uint32_t mask = (1u << bc) - 1;
        for (int64_t x = 0; x < w; ++x) {
          int shift = 8 - bc * int(x % perByte + 1);
          o[x] = color((s[x / perByte] >> shift) & mask);
        }
        break;
      }
      case 16:
        for (int64_t x = 0; x < w; ++x) {
          uint32_t v = LoadU16LE(s + 2 * x);
          uint32_t a = ma.Mask ? Channel(v, ma) : 255;
          o[x] = a << 24 | Channel(v, mr) << 16 | Channel(v, mg) << 8 | Channel(v, mb);
        }
        break;
      case 24:
        for (int64_t x = 0; x < w; ++x)
          o[x] = 0xFF000000u | uint32_t(s[3 * x + 2]) << 16 | uint32_t(s[3 * x + 1]) << 8 | s[3 * x];
        break;
      case 32:
        if (alphaFromFourthByte) {
          for (int64_t x = 0; x < w; ++x) {
            uint32_t v = LoadU32LE(s + 4 * x);
            anyAlphaByte |= (v >> 24) != 0;
            o[x] = v;
          }
        } else {
          for (int64_t x = 0; x < w; ++x) {
            uint32_t v = LoadU32LE(s + 4 * x);
            uint32_t a = ma.Mask ? Channel(v, ma) : 255;
            o[x] = a << 24 | Channel(v, mr) << 16 | Channel(v, mg) << 8 | Channel(v, mb);
          }
        }
        break;
    }
  }
  if (alphaFromFourthByte) {
    // Plain 32-bit bitmaps usually leave the fourth byte 0; then it is no alpha channel.
    if (anyAlphaByte)
      img.HasAlpha = true;
    else
      for (uint32_t& p : pixels) p |= 0xFF000000u;
  } else if (ma.Mask) {
    img.HasAlpha = true;
  }
  img.Width = int32_t(w);
  img.Height = int32_t(ht);
  return img;
}

}  // namespace brm
