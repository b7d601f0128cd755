// What BMP, PNG and JPEG headers say about depth, palette and resolution.
#include <cmath>
#include <cstring>

#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"

namespace brm {

namespace {

// Collects depth, palette and resolution from BMP, PNG and JPEG headers without decoding pixels.
// The probe picks one parser by signature; each fills the same record and stops quietly where the
// data run out or make no sense, keeping what it has found so far. BMP and PNG store pixels per
// metre, converted here: 3780 * 0.0254 = 96.01 gives 96 dpi, and zero or an implausibly large
// value gives 0.
int32_t DpiOfPerMetre(uint32_t perMetre) {
  if (perMetre == 0 || perMetre > 10000000u) return 0;
  return int32_t(std::lround(double(perMetre) * 0.0254));
}

void BitmapFacts(const uint8_t* d, size_t n, TPictureFacts& f) {
  if (n < 14 + 12) return;
  const uint32_t hsize = LoadU32LE(d + 14);
  const bool core = hsize == 12;
  // A full information header must be present, since the resolution and colour count are read at
  // fixed offsets up to byte 49.
  if (!core && (hsize < 40 || n < 14 + 40)) return;
  const int bpp = core ? LoadU16LE(d + 24) : LoadU16LE(d + 28);
  f.BitsPerSample = bpp <= 8 ? bpp : 8;
  f.SamplesPerPixel = bpp <= 8 ? 1 : bpp == 32 ? 4 : 3;
  if (bpp == 16) f.BitsPerSample = 5;
  if (!core) {
    f.DpiX = DpiOfPerMetre(LoadU32LE(d + 38));
    f.DpiY = DpiOfPerMetre(LoadU32LE(d + 42));
  }
  if (bpp > 8) return;
  uint32_t entries = core ? 0 : LoadU32LE(d + 46);
  // Zero stands for a full palette, 16 entries at 4 bits; a count too large for the depth is
  // treated likewise.
  if (entries == 0 || entries > (1u << bpp)) entries = 1u << bpp;
  const size_t entrySize = core ? 3 : 4;
  // With compression 3, twelve bytes of colour masks precede the palette. The sum is 64-bit, so a
  // huge header size cannot wrap back into the data.
  const uint64_t start = 14 + uint64_t(hsize) + (!core && LoadU32LE(d + 30) == 3 ? 12 : 0);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t at = start + uint64_t(i) * entrySize;
    if (at + 3 > n) break;
    f.Palette.push_back(0xFF000000u | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 1]) << 8 | d[at]);
  }
}

void PngFacts(const uint8_t* d, size_t n, TPictureFacts& f) {
  size_t pos = 8;
  while (pos + 8 <= n) {
    const uint32_t len = LoadU32BE(d + pos);
    const uint8_t* type = d + pos + 4;
    const uint8_t* body = d + pos + 8;
    if (len > n - pos - 8) break;
    if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
      const int depth = body[8], colorType = body[9];
      // Samples by PNG colour type; the zeros mark types that do not exist, which are reported as
      // 3.
      static const int samples[7] = {1, 0, 3, 1, 2, 0, 4};
      f.BitsPerSample = depth;
      f.SamplesPerPixel = colorType <= 6 && samples[colorType] ? samples[colorType] : 3;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      // An incomplete last entry is dropped, and 768 bytes cap the palette at 256 colours.
      for (uint32_t i = 0; i + 3 <= len && i < 768; i += 3)
        f.Palette.push_back(0xFF000000u | uint32_t(body[i]) << 16 | uint32_t(body[i + 1]) << 8 | body[i + 2]);
    } else if (std::memcmp(type, "pHYs", 4) == 0 && len >= 9 && body[8] == 1) {
      f.DpiX = DpiOfPerMetre(LoadU32BE(body));
      f.DpiY = DpiOfPerMetre(LoadU32BE(body + 4));
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The palette and resolution chunks come before the pixel data, so nothing more is to be
      // found.
      break;
    }
    // The 12 covers length, type and checksum, 4 bytes each.
    pos += size_t(len) + 12;
  }
}

void JpegFacts(const uint8_t* d, size_t n, TPictureFacts& f) {
  size_t pos = 2;
  while (pos + 4 <= n) {
    if (d[pos] != 0xFF) return;
    const uint8_t marker = d[pos + 1];
    // Any number of 0xFF fill bytes may precede a marker.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return;
    const size_t len = LoadU16BE(d + pos + 2);
    if (len < 2 || len > n - pos - 2) return;
    const uint8_t* body = d + pos + 4;
    if (marker == 0xE0 && len >= 16 && std::memcmp(body, "JFIF", 5) == 0) {
      // Unit 1 is dots per inch, unit 2 dots per centimetre: 118 * 2.54 = 299.7 gives 300. Other
      // values state only an aspect ratio, so the resolution is left alone.
      const int units = body[7];
      const uint32_t x = LoadU16BE(body + 8), y = LoadU16BE(body + 10);
      if (units == 1) {
        f.DpiX = int32_t(x);
        f.DpiY = int32_t(y);
      } else if (units == 2) {
        f.DpiX = int32_t(std::lround(x * 2.54));
        f.DpiY = int32_t(std::lround(y * 2.54));
      }
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && len >= 8) {
      // Four-component pictures are reported as three samples.
      f.BitsPerSample = body[0];
      f.SamplesPerPixel = body[5] == 4 ? 3 : body[5];
    }
    // The length counts its own two bytes but not the marker's two.
    pos += len + 2;
  }
}

}  // namespace

TPictureFacts ProbePictureFacts(const uint8_t* data, size_t size) {
  TPictureFacts f;
  if (!data) return f;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    BitmapFacts(data, size, f);
  else if (size >= 8 && data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0)
    PngFacts(data, size, f);
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8)
    JpegFacts(data, size, f);
  return f;
}

}  // namespace brm
