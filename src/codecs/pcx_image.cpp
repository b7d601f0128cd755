// ZSoft PCX files.
#include <algorithm>

#include "codecs/color_quantize.h"
#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

// Converts PCX files to and from 32-bit pixels held in memory. Reading validates the header,
// settles the palette, then unpacks one scan line at a time into a buffer where the colour planes
// lie one after another, and builds a pixel row from it. Writing goes the other way: palette and
// indexes first, then the header, then each plane's line as runs, and for 8 bits a palette at the
// very end. Both sides count a scan line as planes times bytesPerLine bytes.
constexpr const char* kPcx = "PCX";

// The 16 colours of the standard EGA palette, for 16-colour files whose header palette is empty.
constexpr uint32_t kEga[16] = {0xFF000000u, 0xFF0000AAu, 0xFF00AA00u, 0xFF00AAAAu, 0xFFAA0000u, 0xFFAA00AAu,
                               0xFFAA5500u, 0xFFAAAAAAu, 0xFF555555u, 0xFF5555FFu, 0xFF55FF55u, 0xFF55FFFFu,
                               0xFFFF5555u, 0xFFFF55FFu, 0xFFFFFF55u, 0xFFFFFFFFu};

}  // namespace

// The facts are assigned only after the last row has decoded, so a read that fails leaves the
// caller's record untouched.
TRawImage ReadPcxStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  // Every header field read below lies within these 128 bytes, so the loads need no checks of
  // their own.
  if (size < 128) Fail(kPcx, "the file is shorter than its header");
  if (data[0] != 10) Fail(kPcx, "not a PCX file");
  if (data[2] > 1) Fail(kPcx, "unknown encoding " + std::to_string(data[2]));
  const bool encoded = data[2] == 1;
  const int bits = data[3];
  const int planes = data[65];
  const int32_t xmin = LoadU16LE(data + 4), ymin = LoadU16LE(data + 6), xmax = LoadU16LE(data + 8),
                ymax = LoadU16LE(data + 10);
  const uint32_t bytesPerLine = LoadU16LE(data + 66);
  if (xmax < xmin || ymax < ymin) Fail(kPcx, "the picture has no pixels");
  // The bounds are inclusive: xmin 0 and xmax 639 make 640 pixels. They come from 16-bit fields,
  // so the sums cannot overflow.
  const int32_t width = xmax - xmin + 1, height = ymax - ymin + 1;
  CheckDimensions(kPcx, width, height);
  const bool ok = (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
                  (bits == 1 && planes >= 2 && planes <= 4) || (bits == 8 && (planes == 3 || planes == 4));
  if (!ok) Fail(kPcx, std::to_string(planes) + " planes of " + std::to_string(bits) + " bits");
  // The pixel loop indexes the line buffer by x without a bounds check and relies on this test.
  // Ten pixels of 1 bit need 2 bytes: 1 byte gives 8 < 10 and is refused, 2 give 16. Longer lines
  // are fine, their padding is skipped.
  if (uint64_t(bytesPerLine) * 8 < uint64_t(width) * uint64_t(bits))
    Fail(kPcx, "the line length is too short for the width");

  // Palette: 256 entries after the pixel data for 8 bits in one plane, else the header's 16.
  std::vector<uint32_t> palette;
  size_t dataEnd = size;
  if (planes == 1 && bits == 8) {
    // 769 is the marker byte 12 plus 256 entries of 3 bytes. The size test also keeps dataEnd at
    // 128 or above, so dataEnd - 128 below cannot wrap around.
    if (size < 128 + 769 || data[size - 769] != 12) Fail(kPcx, "the 256-colour palette is missing");
    dataEnd = size - 769;
    for (int i = 0; i < 256; ++i) {
      const uint8_t* p = data + size - 768 + 3 * i;
      palette.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  } else if (planes * bits <= 4) {
    // One entry for each index the planes can form: two planes of 1 bit give 4, four give 16.
    const int n = 1 << (planes * bits);
    bool empty = true;
    for (int i = 0; i < 48; ++i) empty = empty && data[16 + i] == 0;
    for (int i = 0; i < n; ++i) {
      const uint8_t* p = data + 16 + 3 * i;
      palette.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    // Two equal entries would make a two-colour picture a single flat colour, so black and white
    // stand in for them.
    if (n == 2 && (empty || palette[0] == palette[1]))
      palette = {0xFF000000u, 0xFFFFFFFFu};
    else if (empty && n == 16)
      palette.assign(kEga, kEga + 16);
  }

  const size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
  const uint64_t total = uint64_t(lineBytes) * uint64_t(height);
  if (!encoded && dataEnd - 128 < total) Fail(kPcx, "the file is truncated");
  // A run byte pair gives at most 63 bytes.
  if (encoded && !FitsBudget(total, dataEnd - 128, 32)) Fail(kPcx, "the file is too short for its picture");

  TRawImage img;
  img.Width = width;
  img.Height = height;
  img.Pixels.ResizeForOverwrite(size_t(width) * size_t(height));  // every row is written or the read fails
  std::vector<uint8_t> line(lineBytes);
  size_t pos = 128;
  size_t carry = 0;  // bytes of a run still to give
  uint8_t carryValue = 0;
  for (int32_t y = 0; y < height; ++y) {
    // Runs may cross line ends in files written by some programs; the decoder carries them over.
    size_t filled = 0;
    while (filled < lineBytes) {
      if (carry) {
        // A run of 63 met with 10 bytes left in the line fills those 10 and leaves 53 in carry for
        // the next row.
        const size_t n = std::min(carry, lineBytes - filled);
        std::fill_n(line.begin() + std::ptrdiff_t(filled), n, carryValue);
        filled += n;
        carry -= n;
        continue;
      }
      if (pos >= dataEnd) Fail(kPcx, "the pixel data end early");
      uint8_t b = data[pos++];
      // The low six bits are the count: 0xC5 0x20 gives five bytes of 0x20. A count of zero still
      // uses up its value byte and adds nothing. In an unencoded file the same byte is plain data.
      if (encoded && (b & 0xC0) == 0xC0) {
        if (pos >= dataEnd) Fail(kPcx, "the pixel data end early");
        carry = b & 0x3F;
        carryValue = data[pos++];
        continue;
      }
      line[filled++] = b;
    }
    uint32_t* out = img.Pixels.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      if (planes >= 3 && bits == 8) {
        // The planes follow each other at steps of bytesPerLine, padding included, not at steps of
        // width.
        const uint32_t r = line[size_t(x)], g = line[bytesPerLine + size_t(x)], b = line[2 * bytesPerLine + size_t(x)];
        const uint32_t a = planes == 4 ? line[3 * bytesPerLine + size_t(x)] : 255u;
        out[x] = a << 24 | r << 16 | g << 8 | b;
        continue;
      }
      uint32_t index = 0;
      if (planes == 1) {
        const size_t bit = size_t(x) * size_t(bits);
        // The leftmost pixel sits in the highest bits. With 2 bits and x = 1, bit is 2 and the
        // shift is 8 - 2 - 2 = 4, which picks bits 5 and 4 of the first byte.
        index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      } else {
        // Plane p supplies bit p of the index, so a pixel set in planes 0 and 2 gets index 5.
        for (int p = 0; p < planes; ++p)
          index |= uint32_t((line[size_t(p) * bytesPerLine + size_t(x) / 8] >> (7 - x % 8)) & 1) << p;
      }
      out[x] = index < palette.size() ? palette[index] : 0xFF000000u;
    }
  }
  // Four planes of 1 bit form a palette index, so only four planes of 8 bits carry alpha.
  img.HasAlpha = planes == 4 && bits == 8;
  img.BitsPerPixel = planes * bits;
  if (facts) {
    TPictureFacts f;
    // Planes that form an index are reported as one sample of the combined depth: four planes of 1
    // bit become one 4-bit sample, while three planes of 8 bits stay three samples.
    f.BitsPerSample = planes * bits <= 8 ? planes * bits : 8;
    f.SamplesPerPixel = planes * bits <= 8 ? 1 : planes;
    f.Palette = palette;
    f.DpiX = LoadU16LE(data + 12);
    f.DpiY = LoadU16LE(data + 14);
    *facts = std::move(f);
  }
  return img;
}

std::vector<uint8_t> EncodePcx(const uint32_t* bits, int32_t width, int32_t height, const TPcxWriteOptions& options) {
  CheckWriteArguments(kPcx, bits, width, height);
  // The header stores the last column and row in 16-bit fields.
  if (width > 0xFFFF || height > 0xFFFF) throw EInvalidGraphic("The picture is too large for a PCX file");
  const int bpp = options.BitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
    throw EInvalidGraphic("A PCX file is not written at " + std::to_string(bpp) + " bits");
  const size_t count = size_t(width) * size_t(height);
  // 16-colour pictures are written as four planes of 1 bit and 24-bit ones as three planes of 8;
  // the other depths use one plane.
  const int planes = bpp == 24 ? 3 : bpp == 4 ? 4 : 1;
  const int planeBits = bpp == 8 || bpp == 24 ? 8 : 1;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indexes;
  if (bpp <= 8) {
    // A palette given by the caller is used as it stands, and one with more entries than the depth
    // can index is refused. The pixels are then matched to it.
    palette = options.Palette.empty() ? ChoosePalette(bits, count, 1 << bpp) : options.Palette;
    if (palette.empty() || palette.size() > (size_t(1) << bpp))
      throw EInvalidGraphic("The palette does not fit " + std::to_string(bpp) + " bits");
    indexes = MapToPalette(bits, count, palette);
  }
  // Rounded up to whole bytes, then to an even count: 17 pixels of 1 bit need 3 bytes and get 4.
  uint32_t bytesPerLine = uint32_t((uint64_t(width) * uint64_t(planeBits) + 7) / 8);
  bytesPerLine += bytesPerLine & 1;  // even, as readers expect
  // The zero fill leaves xmin and ymin at 0, which is why the maxima below are width - 1 and
  // height - 1.
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = uint8_t(planeBits);
  StoreU16LE(out.data() + 8, uint32_t(width - 1));
  StoreU16LE(out.data() + 10, uint32_t(height - 1));
  StoreU16LE(out.data() + 12, uint32_t(std::clamp(options.DpiX, 0, 0xFFFF)));
  StoreU16LE(out.data() + 14, uint32_t(std::clamp(options.DpiY, 0, 0xFFFF)));
  if (bpp <= 4)
    for (size_t i = 0; i < palette.size(); ++i) {
      out[16 + 3 * i] = uint8_t(palette[i] >> 16);
      out[17 + 3 * i] = uint8_t(palette[i] >> 8);
      out[18 + 3 * i] = uint8_t(palette[i]);
    }
  out[65] = uint8_t(planes);
  StoreU16LE(out.data() + 66, bytesPerLine);
  out[68] = 1;
  std::vector<uint8_t> line(size_t(bytesPerLine) * size_t(planes));
  for (int32_t y = 0; y < height; ++y) {
    // Plane bits are ORed into the buffer, so bits of the previous row would show through without
    // this. It also keeps the padding bytes zero.
    std::fill(line.begin(), line.end(), 0);
    const size_t row = size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = row + size_t(x);
      if (bpp == 24) {
        line[size_t(x)] = uint8_t(bits[i] >> 16);
        line[bytesPerLine + size_t(x)] = uint8_t(bits[i] >> 8);
        line[2 * size_t(bytesPerLine) + size_t(x)] = uint8_t(bits[i]);
      } else if (bpp == 8) {
        line[size_t(x)] = indexes[i];
      } else {
        for (int p = 0; p < planes; ++p)
          if ((indexes[i] >> p) & 1) line[size_t(p) * bytesPerLine + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
    // Runs of one plane's line; a single byte of 0xC0 or above needs a run of one.
    for (int p = 0; p < planes; ++p) {
      // Each plane's line is coded by itself, so no run crosses into the next plane or row.
      const uint8_t* l = line.data() + size_t(p) * bytesPerLine;
      size_t i = 0;
      while (i < bytesPerLine) {
        // The count has six bits, hence the limit of 63: 100 equal bytes become 0xFF v and 0xE5 v,
        // runs of 63 and 37.
        size_t run = 1;
        while (i + run < bytesPerLine && run < 63 && l[i + run] == l[i]) ++run;
        if (run > 1 || l[i] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(l[i]);
        i += run;
      }
    }
  }
  // ReadPcxStream looks for the marker exactly 769 bytes before the end, so all 256 entries are
  // written, black beyond the palette's size, and nothing may follow them.
  if (bpp == 8) {
    out.push_back(12);
    for (size_t i = 0; i < 256; ++i) {
      const uint32_t c = i < palette.size() ? palette[i] : 0;
      out.push_back(uint8_t(c >> 16));
      out.push_back(uint8_t(c >> 8));
      out.push_back(uint8_t(c));
    }
  }
  return out;
}

}  // namespace brm
