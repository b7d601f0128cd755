/*
 * Turns a 32-bit picture into the bytes of a one-image icon file, and reads the first image of a
 * true-colour icon back into a picture. The paper colour stands for transparency in both
 * directions: writing turns paper pixels into set mask bits over colour 0, and reading turns set
 * mask bits back into paper colour. Saving checks the size, creates the file, encodes and then
 * writes, so the caller's palette changes only once the file exists. The loading forms narrow down
 * to one stream reader, which fills a buffer the caller has already sized.
 */
#include "files/icons/icon_file.h"

#include <memory>

#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

const char* const SaveIconCaption = "Saving Icon File";
const char* const SaveIconSizeText =
    "Brightmere can only save icons with a Width and Height of 32 pixels.\r"
    "Use Glintmere if you wish to save icons in other sizes.";

// A negative index also falls through to 257, so no index is refused.
int32_t IconDepthColours(int32_t depthIndex) {
  switch (depthIndex) {
    case 0: return 2;
    case 1: return 16;
    case 2:
    case 3: return 256;
    default: return 257;
  }
}

namespace {

// Drops the alpha byte, so two pixels that differ only in alpha count as the same colour.
constexpr uint32_t Rgb(TColor32 c) { return c & 0x00FFFFFFu; }

// Index of the nearest palette colour among the first `entries` (the lowest index on a tie).
uint8_t NearestIndex(const TIconPalette& palette, TColor32 c, int entries) {
  int best = 0;
  int64_t bestDist = INT64_MAX;
  for (int i = 0; i < entries; ++i) {
    const int64_t dr = RedComponent(c) - RedComponent(palette[size_t(i)]);
    const int64_t dg = GreenComponent(c) - GreenComponent(palette[size_t(i)]);
    const int64_t db = BlueComponent(c) - BlueComponent(palette[size_t(i)]);
    const int64_t d = dr * dr + dg * dg + db * db;
    // Strictly less keeps the earlier entry on a tie; an exact match ends the search, since no
    // later entry can beat distance 0.
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return uint8_t(best);
}

}  // namespace

// Needs width x height pixels stored without gaps between rows. The palette is adjusted before any
// pixel is matched, so the table in the file and the indexes agree.
std::vector<uint8_t> EncodeIcon(const TColor32* bits, int32_t width, int32_t height, int32_t depthIndex,
                                TColor32 paperColor, TIconPalette& programPalette) {
  const int32_t w = width, h = height;
  const int32_t c = IconDepthColours(depthIndex);
  // Mask rows are one bit per pixel, rounded up to 32 bits: 32 x 32 gives 32 * 32 / 8 = 128 bytes.
  const int64_t mask = int64_t(h) * ((w + 31) / 32 * 32) / 8;
  int64_t imageSize = 0;
  int bitCount = 24;
  // Each size is mask plus padded pixel rows plus the 40-byte header and its colour table, 4 bytes
  // an entry. For 32 x 32 in sixteen colours that is 128 + 512 + 104 = 744, where 104 is 40 + 16 *
  // 4.
  switch (c) {
    case 2:
      imageSize = 2 * mask + 48;
      bitCount = 1;
      break;
    case 16:
      imageSize = mask + int64_t(h) * ((w + 7) / 8 * 8) / 2 + 104;
      bitCount = 4;
      break;
    case 256:
      imageSize = mask + int64_t(h) * ((w + 3) / 4 * 4) + 1064;
      bitCount = 8;
      break;
    default:
      imageSize = mask + int64_t(h) * ((3 * w + 3) / 4 * 4) + 40;
      bitCount = 24;
      break;
  }
  std::vector<uint8_t> b;
  b.reserve(size_t(22 + imageSize));
  AppendU16LE(b, 0);
  AppendU16LE(b, 1);
  AppendU16LE(b, 1);
  b.push_back(uint8_t(w));
  b.push_back(uint8_t(h));
  AppendU16LE(b, c < 256 ? uint32_t(c) : 0);
  AppendU16LE(b, 0);
  AppendU16LE(b, 0);
  AppendU32LE(b, uint32_t(imageSize));
  // The image starts right after the 6-byte file header and the single 16-byte entry.
  AppendU32LE(b, 22);
  AppendU32LE(b, 40);
  AppendU32LE(b, uint32_t(w));
  // The height is doubled because the colour rows and the mask rows are counted together: 64 for a
  // 32-pixel icon.
  AppendU32LE(b, uint32_t(2 * h));
  AppendU16LE(b, 1);
  AppendU16LE(b, uint32_t(bitCount));
  for (int i = 0; i < 4; ++i) AppendU32LE(b, 0);
  AppendU32LE(b, c < 256 ? uint32_t(c) : 0);
  AppendU32LE(b, 0);

  auto putEntry = [&](TColor32 col) {
    b.push_back(uint8_t(BlueComponent(col)));
    b.push_back(uint8_t(GreenComponent(col)));
    b.push_back(uint8_t(RedComponent(col)));
    b.push_back(0);
  };
  if (c == 2) {
    // A 0 bit selects the first of these entries and a 1 bit the second.
    putEntry(programPalette[0]);
    putEntry(programPalette[15]);
  } else if (c == 16) {
    for (int i = 16; i < 256; ++i) programPalette[size_t(i)] = clBlack32;
    for (int i = 0; i < 16; ++i) putEntry(programPalette[size_t(i)]);
  } else if (c == 256) {
    programPalette[0] = clBlack32;
    programPalette[255] = clWhite32;
    for (int i = 0; i < 256; ++i) putEntry(programPalette[size_t(i)]);
  }

  // The paper colour is compared by its red, green and blue alone everywhere, so that a pixel the
  // mask makes transparent also carries colour 0 (a set mask bit over a non-zero colour would
  // invert the screen there instead).
  const uint32_t paper = Rgb(paperColor);
  auto pixel = [&](int32_t x, int32_t y) { return bits[size_t(y) * size_t(w) + size_t(x)]; };
  // Rows are stored bottom first, while row 0 of the picture is its top.
  for (int32_t y = h - 1; y >= 0; --y) {
    // Padding is measured from the row's own start, because the 62 bytes of headers before the
    // pixels are not a multiple of four.
    const size_t rowStart = b.size();
    switch (c) {
      case 2:
        for (int32_t x = 0; x < w; x += 8) {
          uint8_t v = 0;
          // Only pure white that is not the paper colour sets a bit; every other colour becomes 0.
          // The leftmost pixel takes the highest bit.
          for (int32_t k = 0; k < 8 && x + k < w; ++k)
            if (Rgb(pixel(x + k, y)) == 0xFFFFFFu && Rgb(pixel(x + k, y)) != paper) v |= uint8_t(0x80 >> k);
          b.push_back(v);
        }
        break;
      case 16:
        for (int32_t x = 0; x < w; x += 2) {
          uint8_t v = 0;
          for (int32_t k = 0; k < 2 && x + k < w; ++k) {
            const TColor32 p = pixel(x + k, y);
            const uint8_t idx = Rgb(p) == paper ? 0 : NearestIndex(programPalette, p, 16);
            // The left pixel goes in the high half: indexes 3 and 10 make 0x3A.
            v |= uint8_t(k == 0 ? idx << 4 : idx);
          }
          b.push_back(v);
        }
        break;
      case 256:
        for (int32_t x = 0; x < w; ++x) {
          const TColor32 p = pixel(x, y);
          b.push_back(Rgb(p) == paper ? 0 : NearestIndex(programPalette, p, 256));
        }
        break;
      default:
        for (int32_t x = 0; x < w; ++x) {
          const TColor32 p = pixel(x, y);
          const bool t = Rgb(p) == paper;
          b.push_back(t ? 0 : uint8_t(BlueComponent(p)));
          b.push_back(t ? 0 : uint8_t(GreenComponent(p)));
          b.push_back(t ? 0 : uint8_t(RedComponent(p)));
        }
        break;
    }
    while ((b.size() - rowStart) % 4) b.push_back(0);
  }
  for (int32_t y = h - 1; y >= 0; --y) {
    const size_t rowStart = b.size();
    for (int32_t x = 0; x < w; x += 8) {
      uint8_t v = 0;
      for (int32_t k = 0; k < 8 && x + k < w; ++k)
        if (Rgb(pixel(x + k, y)) == paper) v |= uint8_t(0x80 >> k);
      b.push_back(v);
    }
    while ((b.size() - rowStart) % 4) b.push_back(0);
  }
  return b;
}

void SaveIcon(const std::string& fileName, const TColor32* bits, int32_t width, int32_t height, int32_t depthIndex,
              TColor32 paperColor, TIconPalette& programPalette, const TIconSaveHooks& hooks) {
  // Tested before the file is created, so a refused picture never touches an existing file.
  if (!IsIconSize(width, height) || bits == nullptr) {
    if (hooks.Alert) hooks.Alert(SaveIconCaption, SaveIconSizeText);
    return;
  }
  // Declared outside the try block so that the stream outlives it, which lets a failed creation
  // and a failed write be handled differently.
  std::unique_ptr<TFileStream> f;
  try {
    f = std::make_unique<TFileStream>(fileName, fmCreate);
  } catch (const Exception&) {
    return;  // a file that cannot be created is left alone
  }
  const std::vector<uint8_t> bytes = EncodeIcon(bits, width, height, depthIndex, paperColor, programPalette);
  try {
    f->WriteBuffer(bytes.data(), bytes.size());
  } catch (const Exception& e) {
    if (hooks.OnError) hooks.OnError(e);
  }
}

int32_t LoadIconPixels(TStream& s, TColor32* bits, int32_t width, int32_t height, TColor32 paperColor) {
  int32_t w = 0, h = 0;
  int64_t offset = 0;
  try {
    s.SetPosition(6);
    w = s.ReadU8();
    h = s.ReadU8();
    s.SetPosition(18);
    offset = s.ReadU32();
    // Held in 64 bits, so a large stored offset cannot wrap around and pass this test.
    if (offset + 14 >= s.Size()) return 0;
    s.SetPosition(offset + 14);
    if (IconColourCode(s.ReadU8()) != 257) return 0;
  } catch (const Exception&) {
    return 0;
  }
  if (w == 0) w = 256;  // 0 stands for 256
  if (h == 0) h = 256;
  try {
    s.SetPosition(offset + 40);
    // Rows are padded to four bytes: 17 pixels take 51 bytes, stored as 52.
    std::vector<uint8_t> row(size_t((3 * w + 3) / 4 * 4));
    for (int32_t y = h - 1; y >= 0; --y) {
      s.ReadBuffer(row.data(), row.size());
      // Rows below the picture's edge are still read, since the following rows and the mask are
      // found only by reading on in sequence.
      if (y >= height) continue;
      for (int32_t x = 0; x < w && x < width; ++x)
        bits[size_t(y) * size_t(width) + size_t(x)] = Color32FromRGBA(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    // The mask comes after all the colour rows and overwrites their pixels. If the file ends
    // before it, the pixels keep their stored colours.
    row.assign(size_t((w + 31) / 32 * 4), 0);
    for (int32_t y = h - 1; y >= 0; --y) {
      s.ReadBuffer(row.data(), row.size());
      if (y >= height) continue;
      // Pixel 10 is tested in byte 1, shifted right by 5.
      for (int32_t x = 0; x < w && x < width; ++x)
        if ((row[size_t(x >> 3)] >> (7 - (x & 7))) & 1) bits[size_t(y) * size_t(width) + size_t(x)] = paperColor;
    }
  } catch (const Exception&) {
    // The pixels read so far stay.
  }
  return 257;
}

int32_t LoadIconPixels(const std::string& fileName, TColor32* bits, int32_t width, int32_t height,
                       TColor32 paperColor) {
  try {
    TFileStream f(fileName, fmOpenRead);
    return LoadIconPixels(f, bits, width, height, paperColor);
  } catch (const Exception&) {
    return 0;
  }
}

void SaveIcon(const std::string& fileName, const TBitmap32& image, int32_t depthIndex, TColor32 paperColor,
              TIconPalette& programPalette, const TIconSaveHooks& hooks) {
  SaveIcon(fileName, image.Bits(), image.Width(), image.Height(), depthIndex, paperColor, programPalette, hooks);
}

// The image is never resized: a larger icon is cut at the right and bottom, and a smaller one
// leaves the rest as it was. Changed is also called after a partly failed reading, as that too
// returns 257.
int32_t LoadIcon(const std::string& fileName, TBitmap32& image, TColor32 paperColor) {
  if (image.Empty()) return 0;
  const int32_t result = LoadIconPixels(fileName, image.Bits(), image.Width(), image.Height(), paperColor);
  if (result) image.Changed();
  return result;
}

}  // namespace brm
