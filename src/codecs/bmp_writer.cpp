// Writing Windows and OS/2 bitmap files: 1, 4 and 8 bits with a palette (optionally RLE4 or
// RLE8), 16 bits (5-5-5), 24 bits, and 32 bits with the alpha bytes kept.
#include "codecs/color_quantize.h"
#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

// Appends one row of palette indexes as RLE8 or RLE4 commands, followed by an end of line.
void EncodeRleRow(const uint8_t* row, int32_t w, bool four, std::vector<uint8_t>& out) {
  // A row is cut greedily into repeated runs and stretches of differing pixels. In 8 bits the row
  // 1 2 3 4 4 becomes 00 03 01 02 03 00 for the first three pixels, 02 04 for the pair, and 00 00
  // for the end of the line.
  int32_t i = 0;
  while (i < w) {
    // The count has to fit in one byte, so a longer run is split: 300 equal pixels become runs of
    // 255 and 45.
    int32_t run = 1;
    while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
    // A lone pixel among the last two of the row also goes out as a run of one, because too few
    // pixels are left for an absolute run.
    if (run >= 2 || w - i < 3) {
      out.push_back(uint8_t(run));
      // RLE4 takes the colours of a run alternately from the high and the low half of the byte, so
      // both halves get the same index.
      out.push_back(four ? uint8_t(row[i] << 4 | row[i]) : row[i]);
      i += run;
      continue;
    }
    // Absolute run: up to the next pair of equal pixels.
    int32_t j = i;
    while (j < w && j - i < 255 && !(j + 1 < w && row[j] == row[j + 1])) ++j;
    int32_t len = j - i;
    // After a zero byte the values 0, 1 and 2 mean end of line, end of bitmap and delta, so a
    // shorter length would be read as a command. Runs of one pixel carry these instead.
    if (len < 3) {  // absolute runs need at least three pixels
      for (int32_t k = 0; k < len; ++k) {
        out.push_back(1);
        out.push_back(four ? uint8_t(row[i + k] << 4) : row[i + k]);
      }
    } else {
      out.push_back(0);
      out.push_back(uint8_t(len));
      size_t bytes = 0;
      if (four) {
        for (int32_t k = 0; k < len; k += 2) {
          out.push_back(uint8_t(row[i + k] << 4 | (k + 1 < len ? row[i + k + 1] : 0)));
          ++bytes;
        }
      } else {
        for (int32_t k = 0; k < len; ++k) out.push_back(row[i + k]);
        bytes = size_t(len);
      }
      // Absolute data ends on a 16-bit boundary, counted in bytes and not in pixels: five 4-bit
      // pixels take three bytes and so get one byte of padding.
      if (bytes & 1) out.push_back(0);
    }
    i += len;
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

// Builds the whole file in memory: checks the options, settles the palette, encodes the pixels and
// only then writes the headers, which need the data's size. The input holds the top row first, the
// file the bottom row first. Every combination the chosen header cannot hold raises
// EInvalidGraphic.
std::vector<uint8_t> EncodeBitmap(const uint32_t* bits, int32_t width, int32_t height,
                                  const TBitmapWriteOptions& options) {
  CheckWriteArguments("BMP", bits, width, height);
  const int bpp = options.BitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw EInvalidGraphic("A bitmap file cannot hold " + std::to_string(bpp) + " bits per pixel");
  const size_t count = size_t(width) * size_t(height);

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    palette = options.Palette.empty() ? ChoosePalette(bits, count, 1 << bpp) : options.Palette;
    // This also guards a palette passed in by the caller. An index too large for the depth would
    // spill into the neighbouring pixel when the bits are packed.
    if (palette.size() > (size_t(1) << bpp))
      throw EInvalidGraphic("The palette has more colours than " + std::to_string(bpp) + " bits can hold");
  }
  const int version = options.HeaderVersion;
  if (version < 0 || version > 3) throw EInvalidGraphic("Unknown bitmap header version " + std::to_string(version));
  // The old Windows and the OS/2 1.x bitmaps share the 12-byte core header.
  const bool core = version == 0 || version == 2;
  if (core && (bpp == 16 || bpp == 32))
    throw EInvalidGraphic("A core bitmap header cannot hold " + std::to_string(bpp) + " bits per pixel");
  if (version == 3 && (bpp == 16 || bpp == 32))
    throw EInvalidGraphic("An OS/2 2.x bitmap header cannot hold " + std::to_string(bpp) + " bits per pixel");
  if (core && (width > 0xFFFF || height > 0xFFFF))
    throw EInvalidGraphic("The picture is too large for a core bitmap header");
  const uint32_t headerSize = core ? 12 : version == 1 ? 40 : 64;
  const uint32_t entrySize = core ? 3 : 4;
  // A request for RLE is ignored, not refused, where it cannot apply: the core header has no
  // compression field, and only 4 and 8 bits have an RLE form.
  const bool rle = options.Rle && !core && (bpp == 4 || bpp == 8);
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
  // words, so the row takes 16 bytes.
  const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;

  // Pixel data first, so that the headers can give its size.
  std::vector<uint8_t> data;
  std::vector<uint8_t> indexes;
  if (bpp <= 8) {
    TPaletteMapper mapper(palette);
    indexes.resize(count);
    for (size_t i = 0; i < count; ++i) indexes[i] = mapper.Index(bits[i]);
  }
  if (rle) {
    for (int32_t y = height - 1; y >= 0; --y) EncodeRleRow(indexes.data() + size_t(y) * width, width, bpp == 4, data);
    data.push_back(0);
    data.push_back(1);
  } else {
    if (stride * uint64_t(height) > 0x7FFFFFF0u) throw EInvalidGraphic("The picture is too large for a bitmap file");
    // The zeros matter: packed pixels are merged in with OR, and the row padding is never written
    // afterwards.
    data.assign(size_t(stride) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* o = data.data() + size_t(height - 1 - y) * size_t(stride);  // bottom-up
      const uint32_t* s = bits + size_t(y) * width;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const uint8_t* ix = indexes.data() + size_t(y) * width;
          const int perByte = 8 / bpp;
          // The leftmost pixel takes the highest bits. With 4 bits, pixel 0 is shifted by 4 and
          // pixel 1 by 0.
          for (int32_t x = 0; x < width; ++x) o[x / perByte] |= uint8_t(ix[x] << (8 - bpp * (x % perByte + 1)));
          break;
        }
        case 16:
          for (int32_t x = 0; x < width; ++x) {
            uint32_t c = s[x];
            // Keeps the top five bits of each channel. The colour 0xFF8040 gives 31, 16 and 8,
            // which pack to 0x7E08 and are stored as 08 7E.
            uint32_t v = ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
            o[2 * x] = uint8_t(v);
            o[2 * x + 1] = uint8_t(v >> 8);
          }
          break;
        case 24:
          for (int32_t x = 0; x < width; ++x) {
            o[3 * x] = uint8_t(s[x]);
            o[3 * x + 1] = uint8_t(s[x] >> 8);
            o[3 * x + 2] = uint8_t(s[x] >> 16);
          }
          break;
        case 32:
          for (int32_t x = 0; x < width; ++x) {
            o[4 * x] = uint8_t(s[x]);
            o[4 * x + 1] = uint8_t(s[x] >> 8);
            o[4 * x + 2] = uint8_t(s[x] >> 16);
            o[4 * x + 3] = uint8_t(s[x] >> 24);
          }
          break;
      }
    }
  }

  // A core header has no count of colours: its table always holds 2^bits entries.
  if (core && bpp <= 8) palette.resize(size_t(1) << bpp, 0xFF000000u);
  // For 8 bits with 256 colours under the 40-byte header this is 14 + 40 + 1024 = 1078. The
  // palette must have its final length by now. It is empty above 8 bits.
  const uint32_t offBits = uint32_t(14 + headerSize + entrySize * palette.size());
  const uint64_t fileSize = uint64_t(offBits) + data.size();
  // Uncompressed data was limited above, so this catches an RLE stream that has grown too long for
  // the 32-bit size field.
  if (fileSize > 0xFFFFFFFFu) throw EInvalidGraphic("The picture is too large for a bitmap file");
  std::vector<uint8_t> out;
  out.reserve(size_t(fileSize));
  out.push_back('B');
  out.push_back('M');
  AppendU32LE(out, uint32_t(fileSize));
  AppendU32LE(out, 0);
  AppendU32LE(out, offBits);
  AppendU32LE(out, headerSize);
  if (core) {
    AppendU16LE(out, uint32_t(width));
    AppendU16LE(out, uint32_t(height));
    AppendU16LE(out, 1);
    AppendU16LE(out, uint32_t(bpp));
    for (uint32_t c : palette) {
      out.push_back(uint8_t(c));
      out.push_back(uint8_t(c >> 8));
      out.push_back(uint8_t(c >> 16));
    }
  } else {
    AppendU32LE(out, uint32_t(width));
    AppendU32LE(out, uint32_t(height));
    AppendU16LE(out, 1);
    AppendU16LE(out, uint32_t(bpp));
    AppendU32LE(out, rle ? (bpp == 8 ? 1u : 2u) : 0u);
    AppendU32LE(out, uint32_t(data.size()));
    AppendU32LE(out, uint32_t(options.XPelsPerMeter));
    AppendU32LE(out, uint32_t(options.YPelsPerMeter));
    // Gives the real number of entries, since this table may be shorter than the depth allows.
    AppendU32LE(out, uint32_t(palette.size()));
    AppendU32LE(out, 0);
    // OS/2 2.x: resolution in pixels per metre, rows bottom-up, no halftoning, RGB colours.
    if (version == 3) out.insert(out.end(), 24, 0);
    // The fourth byte of a palette entry is reserved, so the alpha is cleared.
    for (uint32_t c : palette) AppendU32LE(out, c & 0x00FFFFFFu);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The picture is encoded completely before the file is touched, so a refused format raises its
// exception without writing anything.
void SaveBitmapFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                    const TBitmapWriteOptions& options) {
  WriteWholeFile(fileName, EncodeBitmap(bits, width, height, options));
}

void SaveBitmapFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height) {
  SaveBitmapFile(fileName, bits, width, height, TBitmapWriteOptions{});
}

}  // namespace brm
