/*
 * Turns icon and cursor images into 32-bit pixels and lays the images of a file out as thumbnails.
 * A header is read and checked first, its sizes are held against the stream and the pixel budget,
 * and then memory is taken and the pixel and mask passes run. Those passes seek by the
 * TIconImageInfo, so it must come from ReadIconImageHeader on the same stream. The palette is the
 * caller's and is rewritten by images with a colour table. An error inside a pass leaves a partial
 * picture; one in the directory or a header ends the strip.
 */
#include "files/icons/icon_decode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

bool TIconPicture::SetSize(int32_t w, int32_t h, TColor32 fill) {
  // One side of zero or less empties both, so a picture is never 0 by something, and sizing an
  // empty picture to 0 x 5 counts as no change.
  if (w <= 0 || h <= 0) w = h = 0;
  // At an unchanged size `fill` is not applied; a caller that needs a cleared picture then has to
  // call Clear.
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  pixels_.assign(size_t(w) * size_t(h), fill);
  return true;
}

bool TIconPicture::SetSizeForOverwrite(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) w = h = 0;
  // False means the old pixels are still there; true means the contents are undefined until
  // written.
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  pixels_.ResizeForOverwrite(size_t(w) * size_t(h));
  return true;
}

void TIconPicture::Assign(const TColor32* bits, int32_t w, int32_t h) {
  // Null bits give an empty picture whatever size is passed. Unlike SetSize, the pixels are
  // replaced even when the size stays the same.
  if (w <= 0 || h <= 0 || bits == nullptr) w = h = 0;
  width_ = w;
  height_ = h;
  const size_t n = size_t(w) * size_t(h);
  pixels_.assign(bits, bits + n);
}

void TIconPicture::Clear(TColor32 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

TColor32 TIconPicture::GetPixelS(int32_t x, int32_t y) const {
  // Both axes are tested because the buffer is one run of rows: x equal to the width would
  // otherwise land on the first pixel of the next row.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void TIconPicture::SetPixelS(int32_t x, int32_t y, TColor32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

// In entries 1 to 7 the low three bits of the index switch red, green and blue at 128; entries 9
// to 15 do the same at 255. Entry 8 breaks the pattern with silver.
const std::array<TColor32, 16> StandardIconColours = {
    Color32FromRGBA(0, 0, 0),      Color32FromRGBA(128, 0, 0),     Color32FromRGBA(0, 128, 0),
    Color32FromRGBA(128, 128, 0),  Color32FromRGBA(0, 0, 128),     Color32FromRGBA(128, 0, 128),
    Color32FromRGBA(0, 128, 128),  Color32FromRGBA(128, 128, 128), Color32FromRGBA(192, 192, 192),
    Color32FromRGBA(255, 0, 0),    Color32FromRGBA(0, 255, 0),     Color32FromRGBA(255, 255, 0),
    Color32FromRGBA(0, 0, 255),    Color32FromRGBA(255, 0, 255),   Color32FromRGBA(0, 255, 255),
    Color32FromRGBA(255, 255, 255)};

int32_t IconColourCode(int32_t bitCount) {
  if (bitCount == 32) return 32;
  // 24-bit images therefore get 257, a code above any palette size, which HasColourTable and
  // PixelRowBytes treat as having no table.
  if (bitCount < 0 || bitCount > 8) return 257;
  return int32_t(1) << bitCount;
}

uint32_t IconTagWord(int32_t width, int32_t height, int32_t colours) {
  // A side of 256 is stored as 0, since each side has one byte. A 48 x 48 image of code 257 gives
  // 0x30300100.
  return (uint32_t(width & 0xFF) << 24) | (uint32_t(height & 0xFF) << 16) | (uint32_t(colours - 1) & 0xFFFF);
}

namespace {

// One bit a pixel, rounded up to 4 bytes: 32 pixels take 4 bytes, 33 take 8.
int64_t MaskRowBytes(int64_t w) { return (w + 31) / 32 * 4; }

// Rows are padded to 4 bytes: a width of 5 takes 4 bytes at 16 colours, 8 at 256 and 16 at three
// bytes a pixel (15 rounded up). Four-byte pixels need no padding.
int64_t PixelRowBytes(int32_t colours, int64_t w) {
  switch (colours) {
    case 2: return MaskRowBytes(w);
    case 16: return (w + 7) / 8 * 4;
    case 256: return (w + 3) / 4 * 4;
    case 32: return 4 * w;
    default: return (3 * w + 3) / 4 * 4;
  }
}

// Code 32 stands for 32 bits a pixel, not for 32 colours, so it is excluded although it is below
// 256.
bool HasColourTable(int32_t colours) { return colours <= 256 && colours != 32; }

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bits a pixel of a PNG of that bit depth and colour type, 0 for a pairing PNG does not have.
uint32_t PngBitsPerPixel(uint8_t depth, uint8_t colourType) {
  // The result is channels times depth, so RGBA at depth 16 gives 64.
  const bool upTo8 = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  const bool from8 = depth == 8 || depth == 16;
  switch (colourType) {
    case 0: return upTo8 || depth == 16 ? depth : 0;  // grey
    case 2: return from8 ? 3u * depth : 0;            // RGB
    case 3: return upTo8 ? depth : 0;                 // palette
    case 4: return from8 ? 2u * depth : 0;            // grey and alpha
    case 6: return from8 ? 4u * depth : 0;            // RGBA
    default: return 0;
  }
}

// Marked noreturn so that callers can go on after the call as if their check had passed.
[[noreturn]] void InvalidImage() { throw EInvalidGraphic("Invalid image"); }

}  // namespace

// For 32 x 32 at 16 colours: 40 header + 64 table + 512 pixels + 128 mask = 744 bytes.
int64_t IconImageSize(int32_t width, int32_t height, int32_t colours) {
  const int64_t mask = int64_t(height) * MaskRowBytes(width);
  const int64_t pixels = int64_t(height) * PixelRowBytes(colours, width);
  return 40 + (HasColourTable(colours) ? 4 * int64_t(colours) : 0) + pixels + mask;
}

TIconImageInfo ReadIconImageHeader(TStream& s, int64_t offset) {
  TIconImageInfo info;
  info.Offset = offset;
  // Tested before seeking, so an offset from a directory entry cannot move the stream past its
  // data.
  if (offset < 0 || offset >= s.Size()) throw EReadError("Stream read error");
  s.SetPosition(offset);
  uint8_t h[40];
  // Sixteen bytes are enough to tell a PNG from a bitmap header; the rest is read once the kind is
  // known, as the two need different lengths.
  s.ReadBuffer(h, 16);
  if (std::equal(kPngSignature, kPngSignature + 8, h)) {
    // A PNG image: the size is in its header chunk.
    info.Png = true;
    // Bytes 16 to 25 hold width, height, bit depth and colour type. PNG stores its numbers
    // big-endian, the bitmap header little-endian.
    s.ReadBuffer(h + 16, 10);
    const uint32_t w = LoadU32BE(h + 16);
    const uint32_t ht = LoadU32BE(h + 20);
    // Compared as unsigned, before the casts below, so a huge value cannot turn negative and slip
    // under the limit.
    if (w == 0 || ht == 0 || w > uint32_t(MaxIconSide) || ht > uint32_t(MaxIconSide)) InvalidImage();
    const uint32_t bitsPerPixel = PngBitsPerPixel(h[24], h[25]);
    if (bitsPerPixel == 0) InvalidImage();  // no such PNG: it cannot be decoded
    // The PNG data must be able to fill the declared rows (each with its filter byte) at
    // deflate's best (1032 bytes a byte).
    const uint64_t rowBytes = (uint64_t(w) * bitsPerPixel + 7) / 8 + 1;
    // A 1024 x 1024 image at 32 bits a pixel has rows of 4097 bytes, about 4.2 million in all, so
    // some 4 KB of data has to follow the offset.
    if (!picture_detail::FitsBudget(uint64_t(ht) * rowBytes, uint64_t(s.Size() - offset), 1032)) InvalidImage();
    info.Width = int32_t(w);
    info.Height = int32_t(ht);
    info.Colours = 32;
    info.End = s.Size();
    return info;
  }
  s.ReadBuffer(h + 16, 24);
  const int32_t w = int32_t(LoadU32LE(h + 4));
  // The stored height counts the pixel rows and the mask rows together: 64 means a 32-row image. A
  // negative height stays negative or becomes 0 and is refused below.
  const int32_t ht = int32_t(LoadU32LE(h + 8)) / 2;
  if (w <= 0 || ht <= 0 || w > MaxIconSide || ht > MaxIconSide) InvalidImage();
  info.Width = w;
  info.Height = ht;
  info.Colours = IconColourCode(h[14]);
  if (HasColourTable(info.Colours)) {
    // A shorter table than the depth allows is stored when the header says so.
    const uint32_t used = LoadU32LE(h + 32);
    // A count of 0, or one not below the full size, means a full table. With 20 colours used at 8
    // bits, the table takes 80 bytes and the pixel rows start 120 bytes after the offset.
    info.TableEntries = used > 0 && used < uint32_t(info.Colours) ? int32_t(used) : info.Colours;
  }
  // Computed in 64 bits; the end may lie past the stream, which IconPixelsInFile and the reads
  // themselves deal with.
  info.End = offset + 40 + 4 * int64_t(info.TableEntries) + int64_t(ht) * PixelRowBytes(info.Colours, w) +
             int64_t(ht) * MaskRowBytes(w);
  return info;
}

bool IconPixelsInFile(const TIconImageInfo& info, int64_t size) {
  if (info.Png) return true;
  // End is not used here because it includes the mask. A 32 x 32 image of 16 colours at offset 22
  // needs 638 bytes to pass, while its End is 766.
  const int64_t pixelsEnd = info.Offset + 40 + 4 * int64_t(info.TableEntries) +
                            int64_t(info.Height) * PixelRowBytes(info.Colours, info.Width);
  return pixelsEnd <= size;
}

namespace {

// The stream must stand just after the 40-byte header. Images without a table leave the palette as
// the previous image set it.
void LoadColourTable(TStream& s, const TIconImageInfo& info, TIconPalette& palette) {
  if (!HasColourTable(info.Colours)) return;
  std::vector<uint8_t> table(size_t(info.TableEntries) * 4);
  // The table is read whole before any entry changes, so a short read leaves the palette
  // untouched.
  s.ReadBuffer(table.data(), table.size());
  if (info.Colours > 2)
    for (int32_t i = 0; i < info.TableEntries; ++i)
      palette[size_t(i)] = Color32FromRGBA(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
  // Entries beyond the stored table become black, so a pixel index past a short table cannot pick
  // up a colour of the image before.
  for (int32_t i = info.Colours > 2 ? info.TableEntries : info.Colours; i < 256; ++i) palette[size_t(i)] = clBlack32;
  if (info.Colours == 2) std::copy(StandardIconColours.begin(), StandardIconColours.end(), palette.begin());
}

// The part of a target that a pixel pass wrote: rows Top to Bottom - 1, columns 0 to Width - 1.
struct TCovered {
  int32_t Top = 0, Bottom = 0, Width = 0;
};

// Gives every pixel of the target outside the covered part the colour. Whole rows are copies of
// the first one filled (a block copy runs faster than a store per pixel).
void FillUncovered(TPixelTarget target, const TCovered& covered, TColor32 colour) {
  // Points to the first row filled from column 0; a row filled in part cannot serve as the
  // pattern.
  const TColor32* whole = nullptr;
  const size_t rowBytes = size_t(target.Width) * sizeof(TColor32);
  for (int32_t y = 0; y < target.Height; ++y) {
    TColor32* line = target.Bits + size_t(y) * size_t(target.Width);
    const int32_t from = y >= covered.Top && y < covered.Bottom ? covered.Width : 0;
    if (from == 0 && whole) {
      std::memcpy(line, whole, rowBytes);
      continue;
    }
    std::fill(line + from, line + target.Width, colour);
    if (from == 0) whole = line;
  }
}

// Rows are written bottom first; `covered` follows the rows written, so that it is right also
// when a read error ends the pass.
void DecodePixels(TStream& s, const TIconImageInfo& info, TIconFlavour flavour, const TIconPalette& palette,
                  TColor32 transparent, TPixelTarget target, TCovered& covered) {
  const int32_t w = info.Width;
  const int32_t n = std::max(0, std::min(w, target.Width));
  const int32_t rows = std::max(0, std::min(info.Height, target.Height));
  // Starts as an empty range at the bottom, and Top moves up with the rows. If a 32-row image
  // fails after 10 rows into an equal target, Top is 22 and rows 0 to 21 count as uncovered.
  covered = {rows, rows, n};
  std::vector<uint8_t> row(size_t(PixelRowBytes(info.Colours, w)));
  const bool record = flavour == TIconFlavour::Record;
  for (int32_t y = info.Height - 1; y >= 0; --y) {
    s.ReadBuffer(row.data(), row.size());
    // The row has been read by now: rows below the target must still be consumed, or the next read
    // would start at the wrong row.
    if (y >= target.Height) continue;
    TColor32* line = target.Bits + size_t(y) * size_t(target.Width);
    switch (info.Colours) {
      case 2: {
        // Eight pixels a byte, looked up rather than tested.
        static constexpr TColor32 kTwo[2] = {clBlack32, clWhite32};
        int32_t x = 0;
        for (; x + 8 <= n; x += 8) {
          const uint8_t b = row[size_t(x >> 3)];
          TColor32* p = line + x;
          p[0] = kTwo[b >> 7];
          p[1] = kTwo[(b >> 6) & 1];
          p[2] = kTwo[(b >> 5) & 1];
          p[3] = kTwo[(b >> 4) & 1];
          p[4] = kTwo[(b >> 3) & 1];
          p[5] = kTwo[(b >> 2) & 1];
          p[6] = kTwo[(b >> 1) & 1];
          p[7] = kTwo[b & 1];
        }
        // The last n % 8 pixels, high bit first: at width 10, pixels 8 and 9 come from bits 7 and
        // 6 of the second byte.
        for (; x < n; ++x) line[x] = kTwo[(row[size_t(x >> 3)] >> (7 - (x & 7))) & 1];
        break;
      }
      case 16: {
        int32_t x = 0;
        for (; x + 2 <= n; x += 2) {
          const uint8_t b = row[size_t(x >> 1)];
          // The high nibble is the left pixel. Alpha is forced to 255 so that a white entry equals
          // clWhite32 when DecodeMask looks for inverting pixels.
          line[x] = palette[b >> 4] | 0xFF000000u;
          line[x + 1] = palette[b & 0x0F] | 0xFF000000u;
        }
        if (x < n) line[x] = palette[row[size_t(x >> 1)] >> 4] | 0xFF000000u;
        break;
      }
      case 256:
        for (int32_t x = 0; x < n; ++x) line[x] = palette[row[size_t(x)]] | 0xFF000000u;
        break;
      case 32:
        // A record keeps partial alpha as stored; a thumbnail does no blending, so alpha 1 already
        // shows as fully opaque.
        if (record) {
          const TColor32 clear = SetAlpha(transparent, 0);
          for (int32_t x = 0; x < n; ++x) {
            const uint8_t* p = &row[size_t(4 * x)];
            line[x] = p[3] != 0 ? Color32FromRGBA(p[2], p[1], p[0], p[3]) : clear;
          }
        } else {
          for (int32_t x = 0; x < n; ++x) {
            const uint8_t* p = &row[size_t(4 * x)];
            line[x] = p[3] != 0 ? Color32FromRGBA(p[2], p[1], p[0], 255) : transparent;
          }
        }
        break;
      default:
        for (int32_t x = 0; x < n; ++x) {
          const uint8_t* p = &row[size_t(3 * x)];
          line[x] = Color32FromRGBA(p[2], p[1], p[0]);
        }
        break;
    }
    // Set after the row is complete, so a read that throws leaves this row outside the covered
    // part.
    covered.Top = y;
  }
}

// Must run after the pixel pass, since it rewrites finished pixels in place and, for a record,
// reads their colour to tell inverting pixels from transparent ones.
void DecodeMask(TStream& s, const TIconImageInfo& info, TIconFlavour flavour, TColor32 transparent,
                TPixelTarget target) {
  const int32_t w = info.Width;
  std::vector<uint8_t> row(size_t(MaskRowBytes(w)));
  for (int32_t y = info.Height - 1; y >= 0; --y) {
    s.ReadBuffer(row.data(), row.size());
    if (y >= target.Height) continue;
    TColor32* line = target.Bits + size_t(y) * size_t(target.Width);
    const int32_t n = std::min(w, target.Width);
    // Eight pixels a mask byte; a thumbnail keeps the pixels of a clear byte as they are.
    for (int32_t x = 0; x < n; x += 8) {
      const uint8_t b = row[size_t(x >> 3)];
      // The last byte may be used in part: at 10 pixels wide it supplies 2. The other bits are row
      // padding.
      const int32_t m = std::min(8, n - x);
      TColor32* p = line + x;
      if (flavour == TIconFlavour::Thumbnail) {
        // This shortcut suits thumbnails alone: a record must still raise the pixels under clear
        // bits to alpha 255.
        if (b == 0) continue;
        for (int32_t k = 0; k < m; ++k)
          if (b & (0x80 >> k)) p[k] = transparent;
        continue;
      }
      for (int32_t k = 0; k < m; ++k) {
        if (b & (0x80 >> k))
          // Opaque white under a set mask bit inverts the screen; it is kept apart by alpha 1.
          p[k] = SetAlpha(transparent, p[k] == clWhite32 ? 1 : 0);
        else
          p[k] = SetAlpha(p[k], 255);
      }
    }
  }
}

void DecodePng(TStream& s, const TIconImageInfo& info, TIconFlavour flavour, TColor32 transparent, TPixelTarget target,
               TCovered& covered);

}  // namespace

// An empty covered part contains no row, so each row is filled from column 0.
void FillPixels(TPixelTarget target, TColor32 colour) { FillUncovered(target, TCovered{}, colour); }

// The two passes have separate handlers, and the mask pass seeks to its own offset, so a pixel
// pass that fails does not stop the mask from being tried. Exceptions not derived from Exception
// go through to the caller.
void DecodeIconImage(TStream& s, const TIconImageInfo& info, TIconFlavour flavour, TIconPalette& palette,
                     TColor32 transparent, TPixelTarget target,
                     const std::function<void(const std::exception&)>& onError, std::optional<TColor32> unset) {
  auto report = [&](const std::exception& e) {
    if (onError) onError(e);
  };
  TCovered covered;
  if (info.Png) {
    try {
      DecodePng(s, info, flavour, transparent, target, covered);
    } catch (const Exception& e) {
      report(e);
    }
    // DecodePng sets `covered` as its last step, so after a failure it is still empty and the
    // whole target takes the colour.
    if (unset) FillUncovered(target, covered, *unset);
    return;
  }
  try {
    s.SetPosition(info.Offset + 40);
    LoadColourTable(s, info, palette);
    DecodePixels(s, info, flavour, palette, transparent, target, covered);
  } catch (const Exception& e) {
    report(e);
  }
  // Has to come before the mask pass: filling later would wipe out transparency the mask had set
  // in those pixels.
  if (unset) FillUncovered(target, covered, *unset);
  if (info.Colours == 32) return;  // transparency comes from alpha alone
  try {
    // Computed from the header, not from where the stream stopped, which after a read error may be
    // anywhere.
    s.SetPosition(info.Offset + 40 + 4 * int64_t(info.TableEntries) +
                  int64_t(info.Height) * PixelRowBytes(info.Colours, info.Width));
    DecodeMask(s, info, flavour, transparent, target);
  } catch (const Exception& e) {
    report(e);
  }
}

namespace {

void DecodePng(TStream& s, const TIconImageInfo& info, TIconFlavour flavour, TColor32 transparent, TPixelTarget target,
               TCovered& covered) {
  // The PNG stream runs from the image's offset; its reader stops at its own end.
  const int64_t size = s.Size() - info.Offset;
  if (size <= 0) throw EReadError("Stream read error");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  s.SetPosition(info.Offset);
  s.ReadBuffer(bytes.data(), bytes.size());
  TRawImage image;
  try {
    image = ReadPngStream(bytes.data(), bytes.size());
  } catch (const EInvalidGraphic&) {
    // Replaces the codec's own message, so a bad PNG reports the same text as a bad bitmap header.
    InvalidImage();
  }
  const bool record = flavour == TIconFlavour::Record;
  // The decoded picture's size is used, cut to the target, so neither buffer is overrun if they
  // differ.
  const int32_t w = std::min(image.Width, target.Width), h = std::min(image.Height, target.Height);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* src = &image.Pixels[size_t(y) * size_t(image.Width)];
    TColor32* line = target.Bits + size_t(y) * size_t(target.Width);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 p = src[x];
      if (AlphaComponent(p) != 0)
        line[x] = record ? p : SetAlpha(p, 255);
      else
        line[x] = record ? SetAlpha(transparent, 0) : transparent;
    }
  }
  covered = {0, std::max(h, 0), std::max(w, 0)};
}

}  // namespace

TIconThumbnailStrip ReadIconThumbnails(TStream& s, int32_t previewWidth, TColor32 bkColor, TIconPalette& programPalette,
                                       const std::function<void(const std::exception&)>& onError) {
  TIconThumbnailStrip strip;
  auto report = [&](const std::exception& e) {
    if (onError) onError(e);
  };
  try {
    s.SetPosition(0);
    s.ReadU16();  // reserved
    s.ReadU16();  // type: icon or cursor
    const uint16_t count = s.ReadU16();
    if (count == 0) InvalidImage();
    const int64_t size = s.Size();
    int32_t x = 10, y = 10;
    int64_t decoded = 0;
    for (uint16_t i = 0; i < count; ++i) {
      // Each image is read from its own directory entry, which must lie inside the file.
      const int64_t entry = 6 + 16 * int64_t(i);
      // Entries are 16 bytes after a 6-byte header, so the first spans bytes 6 to 21. The count is
      // not trusted in advance; thumbnails made before a missing entry are kept.
      if (entry + 16 > size) InvalidImage();
      // The last four bytes of an entry hold the image offset. Size and colours are taken from the
      // image's own header instead.
      s.SetPosition(entry + 12);
      const int64_t offset = s.ReadU32();
      const TIconImageInfo info = ReadIconImageHeader(s, offset);
      if (!IconPixelsInFile(info, size)) throw EReadError("Stream read error");
      // Added before the picture is allocated, and again for an image named twice. At most sixteen
      // images of 1024 x 1024 can pass.
      decoded += int64_t(info.Width) * info.Height;
      if (decoded > MaxDecodedPixels) InvalidImage();
      TIconThumbnail t;
      // Pixels the image does not paint take bkColor; the others are written once, not cleared first.
      t.Picture.SetSizeForOverwrite(info.Width, info.Height);
      t.Tag = IconTagWord(info.Width, info.Height, info.Colours);
      t.Stretch = info.Width > 32 || info.Height > 32;
      t.Left = x;
      t.Top = y;
      // bkColor is passed twice: for transparent pixels and for those left unwritten. A decoding
      // error is reported inside, so the thumbnail is still added and the loop goes on.
      DecodeIconImage(s, info, TIconFlavour::Thumbnail, programPalette, bkColor, PixelsOf(t.Picture), onError, bkColor);
      if (strip.Thumbnails.empty()) strip.FirstIconTag = t.Tag;
      strip.Thumbnails.push_back(std::move(t));
      x += 40;
      // Tested after placing, so a row holds at least one thumbnail however narrow the box. At
      // width 200 they sit at 10, 50, 90 and 130; 170 reaches the limit of 150 and wraps.
      if (x >= previewWidth - 50) {
        x = 10;
        y += 40;
      }
    }
  } catch (const Exception& e) {
    report(e);
  }
  return strip;
}

TIconThumbnailStrip ReadIconThumbnails(const std::string& fileName, int32_t previewWidth, TColor32 bkColor,
                                       TIconPalette& programPalette,
                                       const std::function<void(const std::exception&)>& onError) {
  std::unique_ptr<TFileStream> f;
  try {
    f = std::make_unique<TFileStream>(fileName, fmOpenRead);
  } catch (const Exception& e) {
    // A file that cannot be opened is reported like a read error and gives an empty strip.
    if (onError) onError(e);
    return {};
  }
  return ReadIconThumbnails(*f, previewWidth, bkColor, programPalette, onError);
}

}  // namespace brm
