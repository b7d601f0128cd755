// Encapsulated PostScript, WordPerfect graphics, Windows metafiles and enhanced metafiles that
// hold one picture.
#include "codecs/metafile_writers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "codecs/color_quantize.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

// A 24-bit bottom-up device-independent bitmap: the 40-byte header and the rows.
void AppendDib(std::vector<uint8_t>& out, const uint32_t* bits, int32_t width, int32_t height, bool withHeader,
               bool withBits) {
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  if (withHeader) {
    AppendU32LE(out, 40);
    AppendU32LE(out, uint32_t(width));
    // A positive height marks the rows as bottom-up, which the loop below must match by starting
    // at the last row.
    AppendU32LE(out, uint32_t(height));
    AppendU16LE(out, 1);
    AppendU16LE(out, 24);
    AppendU32LE(out, 0);
    AppendU32LE(out, uint32_t(stride * size_t(height)));
    AppendU32LE(out, 0);
    AppendU32LE(out, 0);
    AppendU32LE(out, 0);
    AppendU32LE(out, 0);
  }
  if (!withBits) return;
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t* row = bits + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      // Bytes go out as blue, green, red; the top byte of the pixel is dropped, so transparency is
      // lost.
      out.push_back(uint8_t(row[x]));
      out.push_back(uint8_t(row[x] >> 8));
      out.push_back(uint8_t(row[x] >> 16));
    }
    out.insert(out.end(), stride - size_t(width) * 3, 0);
  }
}

// Must use the same row padding as AppendDib, because the metafile writers put this size into
// record headers before the pixels are written. A 5 x 2 picture gives 16 * 2 = 32 bytes.
size_t DibBitsSize(int32_t width, int32_t height) { return (size_t(width) * 3 + 3) / 4 * 4 * size_t(height); }

// An unknown density counts as 72, which makes one pixel one point and keeps the callers from
// dividing by zero.
int32_t Dpi(int32_t dpi) { return dpi > 0 ? dpi : 72; }

}  // namespace

// Writes a text header, a small program that draws the picture, and the pixels as hexadecimal
// digits that the program reads from the file itself. The picture fills a unit square that is
// scaled to its size in points.
std::vector<uint8_t> EncodeEps(const uint32_t* bits, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY) {
  CheckWriteArguments("EPS", bits, width, height);
  const double w = width * 72.0 / Dpi(dpiX), h = height * 72.0 / Dpi(dpiY);
  char box[256];
  // The integer box is rounded up so that it never cuts the picture: 101 pixels at 96 dpi are
  // 75.75 points, giving 76. The doubled percent signs are printf escapes for single ones.
  std::snprintf(box, sizeof box, "%%%%BoundingBox: 0 0 %d %d\n%%%%HiResBoundingBox: 0 0 %.3f %.3f\n", int(std::ceil(w)),
                int(std::ceil(h)), w, h);
  std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Brightmere\n";
  head += box;
  head += "%%LanguageLevel: 1\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
  char body[512];
  // The string holds one row of width * 3 bytes, and each call of the procedure fills it once. The
  // matrix has a negative height because the rows are stored top first while PostScript's y axis
  // points up.
  std::snprintf(body, sizeof body,
                "gsave\n%.3f %.3f scale\n/line %d string def\n%d %d 8 [%d 0 0 -%d 0 %d]\n"
                "{currentfile line readhexstring pop} false 3 colorimage\n",
                w, h, width * 3, width, height, width, height, height);
  head += body;
  std::vector<uint8_t> out(head.begin(), head.end());
  static const char hex[] = "0123456789ABCDEF";
  size_t column = 0;
  const size_t count = size_t(width) * size_t(height);
  // Six digits a pixel and a line break after every 13 pixels, with 64 bytes spare for the tail.
  out.reserve(out.size() + count * 6 + count / 13 + 64);
  for (size_t i = 0; i < count; ++i) {
    for (int shift : {16, 8, 0}) {
      const uint8_t v = uint8_t(bits[i] >> shift);
      out.push_back(uint8_t(hex[v >> 4]));
      out.push_back(uint8_t(hex[v & 15]));
    }
    // Lines hold 13 * 6 = 78 digits and take no notice of where a picture row ends, since
    // readhexstring skips line breaks.
    if (++column == 13) {
      out.push_back('\n');
      column = 0;
    }
  }
  // A break is added only after a partly filled line; with 26 pixels the loop has just written
  // one.
  const std::string tail = std::string(column ? "\n" : "") + "grestore\nshowpage\n%%Trailer\n%%EOF\n";
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// ---------------------------------------------------------------------------------------------
// WordPerfect graphics, version 1

namespace {

// The length takes one of three forms. 254 is the single byte FE; 300 is FF and the word 012C;
// 100000 (186A0 hex) is FF, then the words 8001 and 86A0, high part first. The top bit of the
// first word tells the last two forms apart, and 255 itself needs the second form because FF is
// the escape.
void AppendWpgRecord(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& body) {
  out.push_back(type);
  const size_t n = body.size();
  if (n < 0xFF) {
    out.push_back(uint8_t(n));
  } else if (n < 0x8000) {
    out.push_back(0xFF);
    AppendU16LE(out, uint32_t(n));
  } else {
    if (n > 0x7FFFFFFFu) throw EInvalidGraphic("The picture is too large for a WPG file");
    out.push_back(0xFF);
    AppendU16LE(out, uint32_t(0x8000 | (n >> 16)));
    AppendU16LE(out, uint32_t(n & 0xFFFF));
  }
  out.insert(out.end(), body.begin(), body.end());
}

// Run-length coding of one row of bytes: 0x80 | n repeats the next byte n times (n 1..127); n
// alone (1..127) copies the next n bytes.
void AppendWpgRow(std::vector<uint8_t>& out, const uint8_t* row, size_t n) {
  // The bytes 5 5 5 5 7 8 become 84 05 for the run, then 02 07 08 for the copied rest.
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 127 && row[i + run] == row[i]) ++run;
    // A run of two would save nothing over copying and could split a stretch of literals, so runs
    // start at three.
    if (run >= 3) {
      out.push_back(uint8_t(0x80 | run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t lit = 0;
    while (i + lit < n && lit < 127) {
      // Copying stops where three equal bytes begin, so that the next round codes them as a run.
      // This cannot happen at the first byte, where the run test has just failed, so each round
      // takes at least one byte and the loop ends.
      if (i + lit + 2 < n && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]) break;
      ++lit;
    }
    out.push_back(uint8_t(lit));
    out.insert(out.end(), row + i, row + i + lit);
    i += lit;
  }
}

}  // namespace

// Builds a 16-byte file header and four records: start, colour map, bitmap and end. Each body is
// assembled in its own vector first, because its length precedes it in the file.
std::vector<uint8_t> EncodeWpg(const uint32_t* bits, int32_t width, int32_t height,
                               const std::vector<uint32_t>& palette) {
  CheckWriteArguments("WPG", bits, width, height);
  if (width > 0x7FFF || height > 0x7FFF) throw EInvalidGraphic("The picture is too large for a WPG file");
  if (palette.empty() || palette.size() > 256) throw EInvalidGraphic("A WPG palette holds 1 to 256 colours");
  std::vector<uint8_t> out = {0xFF, 'W', 'P', 'C'};
  // Offset of the first record: the 4 bytes above, these 4 and the 8 below.
  AppendU32LE(out, 16);
  out.insert(out.end(), {1, 0x16, 1, 0, 0, 0, 0, 0});
  // Start: version, flags, size in WPG units (1200 a inch) of the picture at 72 dots an inch.
  std::vector<uint8_t> start = {1, 0};
  // Multiplying before dividing keeps the fraction of 1200 / 72: 720 pixels give 12000 units. From
  // 3933 pixels on the result passes 16 bits and is held at 65535.
  AppendU16LE(start, uint32_t(std::min(0xFFFF, width * 1200 / 72)));
  AppendU16LE(start, uint32_t(std::min(0xFFFF, height * 1200 / 72)));
  AppendWpgRecord(out, 0x0F, start);
  std::vector<uint8_t> map;
  // First palette index, then the number of entries that follow as red, green, blue.
  AppendU16LE(map, 0);
  AppendU16LE(map, uint32_t(palette.size()));
  for (uint32_t c : palette) map.insert(map.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  AppendWpgRecord(out, 0x0E, map);
  std::vector<uint8_t> bitmap;
  AppendU16LE(bitmap, uint32_t(width));
  AppendU16LE(bitmap, uint32_t(height));
  // Eight bits a pixel whatever the palette size, matching the one index byte a pixel from
  // MapToPalette.
  AppendU16LE(bitmap, 8);
  AppendU16LE(bitmap, 72);
  AppendU16LE(bitmap, 72);
  const std::vector<uint8_t> indexes = MapToPalette(bits, size_t(width) * size_t(height), palette);
  // Rows are coded one by one, so no run crosses from one row into the next.
  for (int32_t y = 0; y < height; ++y) AppendWpgRow(bitmap, indexes.data() + size_t(y) * size_t(width), size_t(width));
  AppendWpgRecord(out, 0x0B, bitmap);
  AppendWpgRecord(out, 0x10, {});
  return out;
}

// ---------------------------------------------------------------------------------------------
// Windows metafile (placeable) holding one StretchDIB record

std::vector<uint8_t> EncodeWmf(const uint32_t* bits, int32_t width, int32_t height, int32_t dpi) {
  CheckWriteArguments("WMF", bits, width, height);
  if (width > 0x7FFF || height > 0x7FFF) throw EInvalidGraphic("The picture is too large for a metafile");
  // Sizes are worked out in 64 bits before anything is written, since the headers need them.
  // Metafile records count in 16-bit words: 3 for size and function, 2 for the raster operation, 1
  // for colour use, 8 for the rectangles, then the bitmap. A 2 x 2 picture has 40 + 16 = 56 bitmap
  // bytes, hence 14 + 28 = 42 words.
  const uint64_t dibBytes = 40 + DibBitsSize(width, height);
  const uint64_t stretchWords = 3 + 2 + 1 + 8 + (dibBytes + 1) / 2;
  if (stretchWords > 0x7FFFFFFFu / 2) throw EInvalidGraphic("The picture is too large for a metafile");
  std::vector<uint8_t> out;
  // Placeable header: key, handle, bounds, units an inch, reserved, checksum of the ten words.
  AppendU32LE(out, 0x9AC6CDD7u);
  AppendU16LE(out, 0);
  AppendU16LE(out, 0);
  AppendU16LE(out, 0);
  AppendU16LE(out, uint32_t(width));
  AppendU16LE(out, uint32_t(height));
  AppendU16LE(out, uint32_t(std::min(Dpi(dpi), 0x7FFF)));
  AppendU32LE(out, 0);
  uint16_t sum = 0;
  // Runs once the first 20 bytes are complete and before the sum itself is appended; a field added
  // or moved above changes the result.
  for (size_t i = 0; i < 20; i += 2) sum ^= LoadU16LE(out.data() + i);
  AppendU16LE(out, sum);
  const uint32_t windowWords = 5;
  // Header, two window records, the bitmap record and the 3-word end record; the placeable header
  // is not counted.
  const uint32_t totalWords = uint32_t(9 + windowWords * 2 + stretchWords + 3);
  AppendU16LE(out, 1);       // in a file
  AppendU16LE(out, 9);       // header words
  AppendU16LE(out, 0x0300);  // version
  AppendU32LE(out, totalWords);
  AppendU16LE(out, 0);                       // objects
  AppendU32LE(out, uint32_t(stretchWords));  // largest record
  AppendU16LE(out, 0);
  // SetWindowOrg(0, 0) and SetWindowExt(width, height): parameters in reverse order.
  AppendU32LE(out, windowWords);
  AppendU16LE(out, 0x020B);
  AppendU16LE(out, 0);
  AppendU16LE(out, 0);
  AppendU32LE(out, windowWords);
  AppendU16LE(out, 0x020C);
  AppendU16LE(out, uint32_t(height));
  AppendU16LE(out, uint32_t(width));
  // StretchDIB: raster operation, colour use, source rectangle, destination rectangle, the DIB.
  AppendU32LE(out, uint32_t(stretchWords));
  AppendU16LE(out, 0x0F43);
  AppendU32LE(out, 0x00CC0020u);  // source copy
  AppendU16LE(out, 0);            // RGB colours
  // Reversed as well: height, width, y and x of the source, then the same of the destination.
  for (int32_t v : {height, width, 0, 0, height, width, 0, 0}) AppendU16LE(out, uint32_t(v));
  AppendDib(out, bits, width, height, true, true);
  if (dibBytes & 1) out.push_back(0);
  // End of file record.
  AppendU32LE(out, 3);
  AppendU16LE(out, 0);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Enhanced metafile: header, StretchDIBits, end of file

std::vector<uint8_t> EncodeEmf(const uint32_t* bits, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY) {
  CheckWriteArguments("EMF", bits, width, height);
  const uint64_t bitsSize = DibBitsSize(width, height);
  // 80 bytes of fixed fields, the 40-byte bitmap header and the pixels. Padded rows keep the sum a
  // multiple of four, so the record needs no filler.
  const uint64_t stretchSize = 80 + 40 + bitsSize;
  const uint64_t total = 88 + stretchSize + 20;
  if (total > 0x7FFFFFFFu) throw EInvalidGraphic("The picture is too large for a metafile");
  const int32_t dx = Dpi(dpiX), dy = Dpi(dpiY);
  std::vector<uint8_t> out;
  out.reserve(size_t(total));
  // Header: bounds in device pixels (inclusive), frame in hundredths of a millimetre, and a
  // reference device of 10 inches that maps pixels to millimetres at the picture's density.
  AppendU32LE(out, 1);
  AppendU32LE(out, 88);
  for (int32_t v : {0, 0, width - 1, height - 1}) AppendU32LE(out, uint32_t(v));
  AppendU32LE(out, 0);
  AppendU32LE(out, 0);
  // The frame is inclusive like the bounds, hence the minus one: 720 pixels at 72 dpi are 25400
  // hundredths, written as 25399.
  AppendU32LE(out, uint32_t(std::lround(width * 2540.0 / dx)) - 1);
  AppendU32LE(out, uint32_t(std::lround(height * 2540.0 / dy)) - 1);
  AppendU32LE(out, 0x464D4520u);  // " EMF"
  AppendU32LE(out, 0x10000u);
  AppendU32LE(out, uint32_t(total));
  AppendU32LE(out, 3);  // records
  AppendU16LE(out, 1);  // handles
  AppendU16LE(out, 0);
  AppendU32LE(out, 0);  // description
  AppendU32LE(out, 0);
  AppendU32LE(out, 0);  // palette entries
  // At 96 dpi the device is 960 pixels across 254 millimetres, which is 96 pixels an inch.
  AppendU32LE(out, uint32_t(dx * 10));
  AppendU32LE(out, uint32_t(dy * 10));
  AppendU32LE(out, 254);
  AppendU32LE(out, 254);
  // StretchDIBits.
  AppendU32LE(out, 81);
  AppendU32LE(out, uint32_t(stretchSize));
  for (int32_t v : {0, 0, width - 1, height - 1}) AppendU32LE(out, uint32_t(v));
  // Destination corner, source corner and source size; the destination size comes only after the
  // raster operation.
  for (int32_t v : {0, 0, 0, 0, width, height}) AppendU32LE(out, uint32_t(v));
  // Both offsets count from the start of this record, so the bitmap header must follow the 80
  // bytes of fields directly and the pixels come 40 bytes later.
  AppendU32LE(out, 80);                  // header offset
  AppendU32LE(out, 40);                  // header size
  AppendU32LE(out, 120);                 // bits offset
  AppendU32LE(out, uint32_t(bitsSize));  // bits size
  AppendU32LE(out, 0);                   // RGB colours
  AppendU32LE(out, 0x00CC0020u);         // source copy
  AppendU32LE(out, uint32_t(width));
  AppendU32LE(out, uint32_t(height));
  AppendDib(out, bits, width, height, true, true);
  // End of file.
  AppendU32LE(out, 14);
  AppendU32LE(out, 20);
  // No palette entries; the record's size is repeated as its last field.
  AppendU32LE(out, 0);
  AppendU32LE(out, 16);
  AppendU32LE(out, 20);
  return out;
}

}  // namespace brm
