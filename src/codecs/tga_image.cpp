// Truevision TGA files.
#include <algorithm>

#include "codecs/color_quantize.h"
#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

// Handed to Fail, CheckDimensions and CheckWriteArguments, so that the reader and the writer
// report under the same format name.
constexpr const char* kTga = "TGA";

// A 15- or 16-bit pixel (x1-r5-g5-b5, little endian); the top bit is alpha when `alpha`.
uint32_t From16(uint32_t v, bool alpha) {
  const uint32_t r = ExpandTo8((v >> 10) & 31, 5), g = ExpandTo8((v >> 5) & 31, 5), b = ExpandTo8(v & 31, 5);
  // With `alpha` false the pixel is opaque whatever its top bit holds; colour-map entries and
  // 15-bit pixels are read that way.
  const uint32_t a = alpha ? ((v & 0x8000) ? 255u : 0u) : 255u;
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace

// Checks the header, decodes the pixels in file order into `stream`, and only then places the
// rows, so both storage forms share the orientation code. `facts` may be null and is written only
// after the whole picture has decoded.
TRawImage ReadTgaStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  if (size < 18) Fail(kTga, "the file is shorter than its header");
  const uint8_t idLength = data[0], mapType = data[1], type = data[2];
  const uint32_t mapFirst = LoadU16LE(data + 3), mapLength = LoadU16LE(data + 5);
  const uint8_t mapEntryBits = data[7];
  const int32_t width = LoadU16LE(data + 12), height = LoadU16LE(data + 14);
  const int bpp = data[16];
  const uint8_t descriptor = data[17];
  const int alphaBits = descriptor & 15;
  // Types 9 to 11 are the run-length forms of 1 to 3: type 10 gives kind 2 with rle set.
  const bool rle = type >= 9 && type <= 11;
  const int kind = rle ? type - 8 : type;  // 1 colour-mapped, 2 true colour, 3 grey
  if (kind < 1 || kind > 3) Fail(kTga, "unknown image type " + std::to_string(type));
  if (mapType > 1) Fail(kTga, "unknown colour map type " + std::to_string(mapType));
  CheckDimensions(kTga, width, height);
  if (kind == 1 && (bpp != 8 && bpp != 16)) Fail(kTga, "colour-mapped pixels of " + std::to_string(bpp) + " bits");
  if (kind == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
    Fail(kTga, "true-colour pixels of " + std::to_string(bpp) + " bits");
  if (kind == 3 && bpp != 8 && bpp != 16) Fail(kTga, "grey pixels of " + std::to_string(bpp) + " bits");
  if (kind == 1 && mapType != 1) Fail(kTga, "a colour-mapped image without a colour map");

  // May already lie past the end in a short file, so `pos` is compared with `size` before anything
  // is read there or `size - pos` is formed.
  size_t pos = 18 + size_t(idLength);
  std::vector<uint32_t> map;
  if (mapType == 1) {
    if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
      Fail(kTga, "colour map entries of " + std::to_string(mapEntryBits) + " bits");
    const size_t entryBytes = (mapEntryBits + 7) / 8;
    // Dividing the bytes left avoids a product: 768 bytes at 3 an entry hold 256 entries.
    if (pos > size || (size - pos) / entryBytes < mapLength) Fail(kTga, "the colour map runs past the end of the file");
    map.resize(mapLength);
    // The map is read for true-colour and grey pictures too, because `pos` has to step over it to
    // reach the pixels.
    for (uint32_t i = 0; i < mapLength; ++i, pos += entryBytes) {
      const uint8_t* p = data + pos;
      if (entryBytes == 2)
        map[i] = From16(LoadU16LE(p), false);
      else if (entryBytes == 3)
        map[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      else
        map[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  if (pos > size) Fail(kTga, "the header runs past the end of the file");

  // Rounds up to whole bytes, so a 15-bit pixel takes (15 + 7) / 8 = 2.
  const size_t pixelBytes = size_t((bpp + 7) / 8);
  const size_t count = size_t(width) * size_t(height);
  // A run-length packet of at most 1 + pixelBytes bytes gives at most 128 pixels.
  if (!rle && (size - pos) / pixelBytes < count) Fail(kTga, "the file is truncated");
  if (rle && !FitsBudget(count, size - pos, 128)) Fail(kTga, "the file is too short for its picture");

  // Reads pixelBytes bytes at `p`; the caller must have checked that they are there.
  auto decode = [&](const uint8_t* p) -> uint32_t {
    switch (kind) {
      case 1: {
        const uint32_t index = bpp == 8 ? p[0] : LoadU16LE(p);
        // The lower bound is tested first because the subtraction is unsigned. With mapFirst 16
        // and 16 entries, indexes 16 to 31 are valid.
        if (index < mapFirst || index - mapFirst >= map.size()) Fail(kTga, "a colour index outside the colour map");
        return map[index - mapFirst];
      }
      case 2:
        if (bpp <= 16) return From16(LoadU16LE(p), bpp == 16 && alphaBits > 0);
        if (bpp == 24) return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        // When the descriptor declares no alpha bits, the fourth byte is ignored and the pixel is
        // opaque.
        return uint32_t(alphaBits ? p[3] : 255u) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      default: {
        const uint32_t a = bpp == 16 ? p[1] : 255u;
        // The multiplication copies the grey value into all three channels: 0x80 becomes 0x808080.
        return a << 24 | uint32_t(p[0]) * 0x010101u;
      }
    }
  };

  std::vector<uint32_t> stream(count);
  if (!rle) {
    for (size_t i = 0; i < count; ++i, pos += pixelBytes) stream[i] = decode(data + pos);
  } else {
    size_t i = 0;
    while (i < count) {
      if (pos >= size) Fail(kTga, "the run-length data end early");
      const uint8_t head = data[pos++];
      // The low seven bits hold the count less one: 0x83 has the top bit set and means one stored
      // pixel repeated 4 times.
      const size_t n = size_t(head & 127) + 1;
      // Packets may cross from one row to the next, since `i` counts over the whole picture, but
      // they may not pass its end: the writes below rely on that.
      if (n > count - i) Fail(kTga, "a run-length packet runs past the end of the picture");
      if (head & 128) {
        if (size - pos < pixelBytes) Fail(kTga, "the run-length data end early");
        std::fill_n(stream.begin() + std::ptrdiff_t(i), n, decode(data + pos));
        pos += pixelBytes;
      } else {
        if ((size - pos) / pixelBytes < n) Fail(kTga, "the run-length data end early");
        for (size_t k = 0; k < n; ++k, pos += pixelBytes) stream[i + k] = decode(data + pos);
      }
      i += n;
    }
  }

  TRawImage img;
  img.Width = width;
  img.Height = height;
  img.Pixels.ResizeForOverwrite(count);  // every row is copied below
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* src = stream.data() + size_t(y) * size_t(width);
    // Output rows run top down. In a bottom-up file of height 3, the first stored row goes to row
    // 2.
    uint32_t* dst = img.Pixels.data() + size_t(topDown ? y : height - 1 - y) * size_t(width);
    if (rightToLeft)
      std::reverse_copy(src, src + width, dst);
    else
      std::copy(src, src + width, dst);
  }
  img.HasAlpha = (kind == 2 && bpp >= 16 && alphaBits > 0) || (kind == 3 && bpp == 16);
  img.BitsPerPixel = bpp;
  if (facts) {
    // Built apart and moved in at the end, so that it replaces whatever the caller's object held
    // before.
    TPictureFacts f;
    if (kind == 1 && bpp == 8) {
      // The palette as the 8-bit indexes see it: entry i is colour-map entry i - mapFirst, so
      // at most 256 entries, whatever length the colour map declares.
      f.BitsPerSample = 8;
      f.SamplesPerPixel = 1;
      // With mapFirst 250 and 20 entries the reach is min(256, 270) = 256, and indexes 250 to 255
      // take map entries 0 to 5. Indexes below mapFirst stay opaque black.
      const size_t reach = std::min<size_t>(256, size_t(mapFirst) + map.size());
      f.Palette.assign(reach, 0xFF000000u);
      for (size_t i = mapFirst; i < reach; ++i) f.Palette[i] = map[i - mapFirst];
    } else if (kind == 1) {
      // 16-bit indexes reach past any 256-entry palette: the picture counts as true colour.
      f.BitsPerSample = 8;
      f.SamplesPerPixel = 3;
    } else if (kind == 3) {
      f.BitsPerSample = 8;
      f.SamplesPerPixel = bpp == 16 ? 2 : 1;
    } else {
      f.BitsPerSample = bpp <= 16 ? 5 : 8;
      f.SamplesPerPixel = img.HasAlpha ? 4 : 3;
    }
    *facts = std::move(f);
  }
  return img;
}

// Writes the header, the palette if there is one, then the rows from top to bottom. Invalid
// arguments throw before any output is built.
std::vector<uint8_t> EncodeTga(const uint32_t* bits, int32_t width, int32_t height, const TTgaWriteOptions& options) {
  CheckWriteArguments(kTga, bits, width, height);
  if (width > 0xFFFF || height > 0xFFFF) throw EInvalidGraphic("The picture is too large for a TGA file");
  const int bpp = options.BitsPerPixel;
  if (bpp != 8 && bpp != 24 && bpp != 32)
    throw EInvalidGraphic("A TGA file is not written at " + std::to_string(bpp) + " bits");
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indexes;
  if (bpp == 8) {
    palette = options.Palette.empty() ? ChoosePalette(bits, count, 256) : options.Palette;
    if (palette.empty() || palette.size() > 256) throw EInvalidGraphic("A TGA palette holds 1 to 256 colours");
    indexes = MapToPalette(bits, count, palette);
  }
  std::vector<uint8_t> out(18, 0);
  out[1] = bpp == 8 ? 1 : 0;
  // Adding 8 selects the run-length form: 1 becomes 9 and 2 becomes 10, which ReadTgaStream
  // undoes.
  out[2] = uint8_t((bpp == 8 ? 1 : 2) + (options.Rle ? 8 : 0));
  StoreU16LE(out.data() + 5, uint32_t(palette.size()));
  out[7] = bpp == 8 ? 24 : 0;
  StoreU16LE(out.data() + 12, uint32_t(width));
  StoreU16LE(out.data() + 14, uint32_t(height));
  out[16] = uint8_t(bpp);
  // The 8 declares the alpha bits of a 32-bit picture; without it ReadTgaStream would take the
  // pixels as opaque.
  out[17] = uint8_t(0x20 | (bpp == 32 ? 8 : 0));  // top-left origin
  for (uint32_t c : palette) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
    out.push_back(uint8_t(c >> 16));
  }
  const size_t pb = size_t(bpp / 8);
  // Writes the `pb` bytes of pixel `i` as they stand in the file. The run search compares these
  // bytes, so at 24 bits two pixels that differ only in alpha still form a run.
  auto pixel = [&](size_t i, uint8_t* p) {
    if (bpp == 8) {
      p[0] = indexes[i];
      return;
    }
    p[0] = uint8_t(bits[i]);
    p[1] = uint8_t(bits[i] >> 8);
    p[2] = uint8_t(bits[i] >> 16);
    if (bpp == 32) p[3] = uint8_t(bits[i] >> 24);
  };
  uint8_t a[4], b[4];
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = size_t(y) * size_t(width);
    if (!options.Rle) {
      for (int32_t x = 0; x < width; ++x) {
        pixel(row + size_t(x), a);
        out.insert(out.end(), a, a + pb);
      }
      continue;
    }
    // Packets stay within a row.
    int32_t x = 0;
    while (x < width) {
      pixel(row + size_t(x), a);
      int32_t run = 1;
      while (x + run < width && run < 128) {
        pixel(row + size_t(x + run), b);
        if (!std::equal(a, a + pb, b)) break;
        ++run;
      }
      if (run >= 2) {
        // A run of 5 is written as 0x84, followed by a single pixel.
        out.push_back(uint8_t(0x80 | (run - 1)));
        out.insert(out.end(), a, a + pb);
        x += run;
        continue;
      }
      int32_t n = 1;
      while (x + n < width && n < 128) {
        pixel(row + size_t(x + n), a);
        // A raw packet ends before two equal pixels, leaving them to the run branch. For A B C C
        // it stops at n = 2, and C C follows as a run.
        if (x + n + 1 < width) {
          pixel(row + size_t(x + n + 1), b);
          if (std::equal(a, a + pb, b)) break;
        }
        ++n;
      }
      out.push_back(uint8_t(n - 1));
      for (int32_t k = 0; k < n; ++k) {
        pixel(row + size_t(x + k), a);
        out.insert(out.end(), a, a + pb);
      }
      x += n;
    }
  }
  return out;
}

}  // namespace brm
