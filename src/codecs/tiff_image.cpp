/*
 * Decodes classic TIFF and BigTIFF data from memory into 32-bit pixels with alpha in the top byte,
 * and writes little-endian classic TIFF. For reading, File checks the header and bounds the
 * accesses, Directories follows the chain of directories, Tags answers look-ups in one of them,
 * and DecodePage unpacks strips or tiles into sample planes before turning these into colours.
 * File and Tags only refer to the caller's bytes, which must outlive them. EncodeTiff writes a
 * page's strips first, then its directory, and then patches the previous link to point at it.
 */
#include "codecs/tiff_image.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "codecs/ccitt.h"
#include "codecs/color_quantize.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {

namespace {

// Marked noreturn so that ReadTiffStream can end in this call and a switch can use it as its
// default branch.
[[noreturn]] void Fail(const std::string& why) { throw EInvalidGraphic("Invalid TIFF image: " + why); }

// The numbers are those stored in directory entries, so they serve as look-up keys when reading
// and are written unchanged by EncodeTiff.
enum TagId : uint16_t {
  tagNewSubfileType = 254, tagImageWidth = 256, tagImageLength = 257, tagBitsPerSample = 258,
  tagCompression = 259, tagPhotometric = 262, tagFillOrder = 266, tagStripOffsets = 273,
  tagSamplesPerPixel = 277, tagRowsPerStrip = 278, tagStripByteCounts = 279, tagXResolution = 282,
  tagYResolution = 283, tagPlanarConfig = 284, tagT4Options = 292, tagT6Options = 293, tagResolutionUnit = 296, tagPredictor = 317,
  tagColorMap = 320, tagTileWidth = 322, tagTileLength = 323, tagTileOffsets = 324,
  tagTileByteCounts = 325, tagExtraSamples = 338, tagSampleFormat = 339, tagJpegTables = 347
};

// Bytes taken by one value of a field type. A rational (5 or 10) counts as 8, being two 32-bit
// numbers; 0 marks a type that ReadIfd skips.
size_t TypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

// Holds where the values are, not the values themselves. ReadIfd keeps an entry only if its whole
// range lies inside the file, and Value relies on that when it reads single bytes directly.
struct Entry {
  uint16_t type = 0;
  uint64_t count = 0;
  uint64_t at = 0;  // file position of the values
};

// A view of the file's bytes that knows their byte order and offset size. It does not own the
// bytes.
class File {
 public:
  File(const uint8_t* d, size_t n) : d_(d), n_(n) {
    if (n < 8) Fail("the file is too short");
    // The byte order has to be settled before the first U16 call, which reads the magic number
    // with it.
    if (d[0] == 'I' && d[1] == 'I') le_ = true;
    else if (d[0] == 'M' && d[1] == 'M') le_ = false;
    else Fail("not a TIFF file");
    uint16_t magic = U16(2);
    if (magic == 42) big_ = false;
    else if (magic == 43) {
      big_ = true;
      // A BigTIFF header has 16 bytes, the last 8 being the first directory's offset; the field at
      // 4 gives the offset size, and only 8 is accepted.
      if (n < 16 || U16(4) != 8) Fail("bad BigTIFF header");
    } else {
      Fail("not a TIFF file");
    }
  }
  size_t Size() const { return n_; }
  const uint8_t* Data() const { return d_; }
  bool Big() const { return big_; }
  bool LittleEndian() const { return le_; }
  void Need(uint64_t off, uint64_t len) const {
    // Compared in two steps because `off + len` could wrap around for the 64-bit values of a
    // BigTIFF file.
    if (off > n_ || len > n_ - off) Fail("a value lies outside the file");
  }
  uint16_t U16(uint64_t off) const {
    Need(off, 2);
    return le_ ? uint16_t(d_[off] | d_[off + 1] << 8) : uint16_t(d_[off] << 8 | d_[off + 1]);
  }
  uint32_t U32(uint64_t off) const {
    Need(off, 4);
    uint32_t v = 0;
    // Builds the number from its lowest byte upwards. For big-endian 00 00 01 02, i = 0 takes the
    // byte 02 and i = 1 takes 01 shifted by 8, giving 258.
    for (int i = 0; i < 4; ++i) v |= uint32_t(d_[off + (le_ ? i : 3 - i)]) << (8 * i);
    return v;
  }
  uint64_t U64(uint64_t off) const {
    Need(off, 8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(d_[off + (le_ ? i : 7 - i)]) << (8 * i);
    return v;
  }
  uint64_t FirstIfd() const { return big_ ? U64(8) : U32(4); }

  // Reads the directory at off; returns the offset of the next one (0 when none).
  uint64_t ReadIfd(uint64_t off, std::map<uint16_t, Entry>& tags) const {
    // A classic directory has a 2-byte count and 12-byte entries, a BigTIFF one an 8-byte count
    // and 20-byte entries.
    uint64_t count = big_ ? U64(off) : U16(off);
    size_t entrySize = big_ ? 20 : 12;
    uint64_t first = off + (big_ ? 8 : 2);
    // Limits the count before it is multiplied, so that the size passed to Need cannot wrap.
    if (count > (n_ / entrySize) + 1) Fail("the directory is too long");
    Need(first, count * entrySize);
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t e = first + i * entrySize;
      uint16_t tag = U16(e);
      Entry en;
      en.type = U16(e + 2);
      en.count = big_ ? U64(e + 4) : U32(e + 4);
      size_t ts = TypeSize(en.type);
      if (ts == 0) continue;  // unknown types are skipped
      if (en.count > n_) continue;  // more values than the file has bytes: ignore the tag
      uint64_t bytes = en.count * ts;
      uint64_t inlineSize = big_ ? 8 : 4;
      uint64_t valueField = e + (big_ ? 12 : 8);
      // Values that fit the field are stored in it, otherwise it holds their offset. In a classic
      // file two 16-bit values (4 bytes) sit in the entry, while three (6 bytes) are stored
      // elsewhere.
      en.at = bytes <= inlineSize ? valueField : (big_ ? U64(valueField) : U32(valueField));
      if (en.at > n_ || bytes > n_ - en.at) continue;  // values outside the file: ignore the tag
      // When a tag is repeated, emplace keeps the first entry and drops the later ones.
      tags.emplace(tag, en);
    }
    uint64_t nextAt = first + count * entrySize;
    return big_ ? U64(nextAt) : U32(nextAt);
  }

  // Returns value number `i` as an unsigned integer; `i` must be below the entry's count. Signed
  // integers are not sign-extended, so a type 8 value of -1 gives 65535. Rationals lose their
  // fraction, and a zero denominator, a negative float or a NaN gives 0.
  uint64_t Value(const Entry& e, uint64_t i) const {
    uint64_t p = e.at + i * TypeSize(e.type);
    switch (e.type) {
      case 1: case 2: case 6: case 7: return d_[p];
      case 3: case 8: return U16(p);
      case 4: case 9: case 13: return U32(p);
      case 16: case 17: case 18: return U64(p);
      case 5: case 10: { uint32_t den = U32(p + 4); return den ? U32(p) / den : 0; }
      case 11: { uint32_t bits = U32(p); float f; std::memcpy(&f, &bits, 4); return f > 0 ? uint64_t(f) : 0; }
      case 12: { uint64_t bits = U64(p); double f; std::memcpy(&f, &bits, 8); return f > 0 ? uint64_t(f) : 0; }
      default: return 0;
    }
  }
  // Keeps the fraction of a rational that Value would cut off: 725/10 gives 72.5 here and 72
  // there. A zero denominator gives 0.
  double Real(const Entry& e) const {
    if (e.type == 5 || e.type == 10) {
      uint32_t den = U32(e.at + 4);
      return den ? double(U32(e.at)) / den : 0;
    }
    if (e.type == 11) {
      uint32_t bits = U32(e.at);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    return double(Value(e, 0));
  }

 private:
  const uint8_t* d_;
  size_t n_;
  bool le_ = true, big_ = false;
};

// One directory's entries together with the file they point into. The File is held by reference
// and must outlive this object.
class Tags {
 public:
  Tags(const File& f, std::map<uint16_t, Entry> tags) : f_(f), tags_(std::move(tags)) {}
  bool Has(uint16_t tag) const { return tags_.count(tag) != 0; }
  // Gives the first value only. An entry with a count of zero is treated like a missing one,
  // because it has no value to read.
  uint64_t Get(uint16_t tag, uint64_t fallback) const {
    auto it = tags_.find(tag);
    return it == tags_.end() || it->second.count == 0 ? fallback : f_.Value(it->second, 0);
  }
  std::vector<uint64_t> List(uint16_t tag) const {
    std::vector<uint64_t> v;
    auto it = tags_.find(tag);
    if (it == tags_.end()) return v;
    // The count comes from the file, but ReadIfd has already limited it to the file's size in
    // bytes, which bounds this allocation.
    v.reserve(size_t(it->second.count));
    for (uint64_t i = 0; i < it->second.count; ++i) v.push_back(f_.Value(it->second, i));
    return v;
  }
  double Real(uint16_t tag, double fallback) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? fallback : f_.Real(it->second);
  }
  const Entry* Find(uint16_t tag) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? nullptr : &it->second;
  }

 private:
  const File& f_;
  std::map<uint16_t, Entry> tags_;
};

// Swaps the nibbles, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, then 0x40,
// then 0x80.
uint8_t ReverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Appends unpacked bytes until `want` is reached or the input ends. The last packet is not cut, so
// `out` can exceed `want` by up to 127 bytes; a literal packet longer than the input is shortened
// to what is there.
void UnpackBits(const uint8_t* src, size_t n, std::vector<uint8_t>& out, size_t want) {
  size_t i = 0;
  while (i < n && out.size() < want) {
    // The control byte is signed: 2 means that 3 literal bytes follow, -2 means the next byte 3
    // times, and -128 does nothing.
    int8_t c = int8_t(src[i++]);
    if (c >= 0) {
      size_t len = size_t(c) + 1;
      if (i + len > n) len = n - i;
      out.insert(out.end(), src + i, src + i + len);
      i += len;
    } else if (c != -128) {
      if (i >= n) break;
      out.insert(out.end(), size_t(1 - c), src[i++]);
    }
  }
}

void Inflate(const uint8_t* src, size_t n, std::vector<uint8_t>& out, size_t want) {
  // zlib writes straight into the vector, so it gets its full size first and is cut to the bytes
  // produced at the end.
  out.resize(want);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw EOutOfMemory();
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = uInt(n);
  zs.next_out = out.data();
  zs.avail_out = uInt(want);
  int rc = inflate(&zs, Z_FINISH);
  size_t got = zs.total_out;
  inflateEnd(&zs);
  // Z_BUF_ERROR is accepted because inflate returns it under Z_FINISH when the input ends early or
  // the output is full. The bytes decoded so far are kept, and DecodePage deals with a short
  // result.
  if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) Fail("the Deflate data are damaged");
  out.resize(got);
}

void Unlzma(const uint8_t* src, size_t n, std::vector<uint8_t>& out, size_t want) {
  out.resize(want);
  lzma_stream ls = LZMA_STREAM_INIT;
  // The decoder may use at most 1 GiB of memory.
  if (lzma_stream_decoder(&ls, uint64_t(1) << 30, 0) != LZMA_OK) throw EOutOfMemory();
  ls.next_in = src;
  ls.avail_in = n;
  ls.next_out = out.data();
  ls.avail_out = want;
  lzma_ret rc = lzma_code(&ls, LZMA_FINISH);
  size_t got = want - ls.avail_out;
  lzma_end(&ls);
  // As in Inflate, running out of input or of output space is not an error here; `out` keeps what
  // was decoded.
  if (rc != LZMA_STREAM_END && rc != LZMA_OK && rc != LZMA_BUF_ERROR) Fail("the LZMA data are damaged");
  out.resize(got);
}

// The checked form of a page's tags, filled by DecodePage before any pixel data are read. One
// `bps` holds for all samples, and `colorMap` is filled only for palette pictures: all reds, then
// all greens, then all blues.
struct Layout {
  int32_t width = 0, height = 0;
  int bps = 1, spp = 1;
  uint16_t compression = tcNone, photometric = 1, planar = 1, predictor = 1, fillOrder = 1, sampleFormat = 1;
  int alphaSample = -1;  // index of the alpha sample, or -1
  bool associatedAlpha = false;
  std::vector<uint16_t> colorMap;
};

// Raw value of sample number index in a decoded row.
inline uint32_t RawSample(const uint8_t* row, int64_t index, int bps, bool le) {
  switch (bps) {
    case 8: return row[index];
    case 16: {
      const uint8_t* p = row + index * 2;
      return le ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]);
    }
    case 32: {
      const uint8_t* p = row + index * 4;
      return le ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    }
    default: {
      int64_t bit = index * bps;
      // Samples below 8 bits are packed from the high end of the byte. With bps 4 and index 3, bit
      // is 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and gives its low nibble.
      return (row[bit >> 3] >> (8 - bps - (bit & 7))) & ((1u << bps) - 1);
    }
  }
}

// A sample scaled to 16 bits. Signed 8- and 16-bit samples are shifted so that the most negative
// value is 0; negative 32-bit samples count as 0.
inline uint32_t Sample16(const uint8_t* row, int64_t index, int bps, bool le, bool isSigned) {
  uint32_t v = RawSample(row, index, bps, le);
  switch (bps) {
    // Multiplying by 257 repeats the byte, so 255 becomes exactly 65535. Flipping the top bit of a
    // signed sample moves -128 to 0 and 127 to 255.
    case 8: return (isSigned ? v ^ 0x80u : v) * 257u;
    case 16: return isSigned ? v ^ 0x8000u : v;
    case 32:
      // The sign bit is known to be clear, so 31 bits remain, and a shift by 15 takes the largest
      // value to 65535.
      if (isSigned) return int32_t(v) < 0 ? 0 : v >> 15;
      return v >> 16;
    // Scales so that the largest sample gives 65535: with 4 bits, 8 becomes 8 * 65535 / 15 =
    // 34952.
    default: return v * 65535u / ((1u << bps) - 1);
  }
}

// Rounded inverse of the factor 257: 34952 gives (34952 + 128) / 257 = 136, and 65535 gives 255.
inline uint32_t To8(uint32_t v16) { return (v16 + 128) / 257; }

// Goes from Lab to XYZ, to linear RGB by a matrix, and through the sRGB curve to 16 bits. For L =
// 0 with a = b = 0, fy is 16/116 = 4/29, where finv is 0, so the result is black.
void LabToRgb16(double L, double a, double b, uint32_t& r, uint32_t& g, uint32_t& bl) {
  auto finv = [](double t) { return t > 6.0 / 29.0 ? t * t * t : 3 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0); };
  double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  double X = 0.95047 * finv(fx), Y = finv(fy), Z = 1.08883 * finv(fz);
  double lin[3] = {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z, -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                   0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
  uint32_t out[3];
  for (int i = 0; i < 3; ++i) {
    double v = lin[i] <= 0.0031308 ? 12.92 * lin[i] : 1.055 * std::pow(lin[i], 1 / 2.4) - 0.055;
    // Lab covers colours outside sRGB; clamping keeps them from leaving the 16-bit range.
    out[i] = uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
  }
  r = out[0];
  g = out[1];
  bl = out[2];
}

// Restores one row in place, adding to each sample the one a pixel earlier. It must run left to
// right, as each sum needs its left neighbour already restored. With 3 samples, 10 20 30 5 0 255
// becomes 10 20 30 15 20 29; the last sum wraps modulo 256.
void UndoPredictor(uint8_t* row, int32_t pixels, int samplesPerPixel, int bps, bool le) {
  if (bps == 8) {
    for (int64_t i = samplesPerPixel; i < int64_t(pixels) * samplesPerPixel; ++i) row[i] = uint8_t(row[i] + row[i - samplesPerPixel]);
  } else if (bps == 16) {
    // 16-bit samples are added as whole numbers in the file's byte order; adding byte by byte
    // would lose the carry.
    auto get = [&](int64_t i) { return le ? uint16_t(row[2 * i] | row[2 * i + 1] << 8) : uint16_t(row[2 * i] << 8 | row[2 * i + 1]); };
    auto put = [&](int64_t i, uint16_t v) {
      if (le) { row[2 * i] = uint8_t(v); row[2 * i + 1] = uint8_t(v >> 8); }
      else { row[2 * i] = uint8_t(v >> 8); row[2 * i + 1] = uint8_t(v); }
    };
    for (int64_t i = samplesPerPixel; i < int64_t(pixels) * samplesPerPixel; ++i) put(i, uint16_t(get(i) + get(i - samplesPerPixel)));
  } else {
    Fail("horizontal differencing needs 8 or 16 bits a sample");
  }
}

// Decodes one directory's picture and returns it, filling the tag fields of `page` on the way;
// storing the picture in the page is left to the caller. The tags are checked first, then the
// chunks are decoded into planes, then the planes are converted to pixels. JPEG data skip the
// planes and go straight to pixels.
TRawImage DecodePage(const File& f, const Tags& t, const TLzwHooks& hooks, TTiffPage& page) {
  Layout L;
  // Limited before the conversion, since a large 64-bit value could otherwise turn into a small or
  // negative width.
  L.width = int32_t(std::min<uint64_t>(t.Get(tagImageWidth, 0), INT32_MAX));
  L.height = int32_t(std::min<uint64_t>(t.Get(tagImageLength, 0), INT32_MAX));
  if (L.width <= 0 || L.height <= 0) Fail("the picture has no size");
  if (int64_t(L.width) * L.height > MaxPicturePixels) Fail("the picture is too large");
  L.spp = int(t.Get(tagSamplesPerPixel, 1));
  if (L.spp < 1 || L.spp > 8) Fail("unsupported number of samples per pixel");
  std::vector<uint64_t> bps = t.List(tagBitsPerSample);
  // Without the tag a sample has one bit, the TIFF default. A list shorter than the sample count
  // is accepted; only the sizes present are compared.
  L.bps = bps.empty() ? 1 : int(bps[0]);
  for (size_t i = 0; i < bps.size() && i < size_t(L.spp); ++i)
    if (int(bps[i]) != L.bps) Fail("samples of different sizes are not supported");
  if (L.bps != 1 && L.bps != 2 && L.bps != 4 && L.bps != 8 && L.bps != 16 && L.bps != 32)
    Fail("unsupported bits per sample (" + std::to_string(L.bps) + ")");
  L.compression = uint16_t(t.Get(tagCompression, tcNone));
  // If the tag is missing, three or more samples are taken as RGB and fewer as grey with 0 as
  // black.
  L.photometric = uint16_t(t.Get(tagPhotometric, L.spp >= 3 ? 2 : 1));
  L.planar = uint16_t(t.Get(tagPlanarConfig, 1));
  L.predictor = uint16_t(t.Get(tagPredictor, 1));
  L.fillOrder = uint16_t(t.Get(tagFillOrder, 1));
  L.sampleFormat = uint16_t(t.Get(tagSampleFormat, 1));
  if (L.sampleFormat == 3) Fail("floating-point samples are not supported");
  if (L.predictor != 1 && L.predictor != 2) Fail("unsupported predictor");
  if (L.planar != 1 && L.planar != 2) Fail("unsupported planar configuration");
  page.Compression = L.compression;
  page.Photometric = L.photometric;
  page.XResolution = t.Real(tagXResolution, 0);
  page.YResolution = t.Real(tagYResolution, 0);
  page.ResolutionUnit = uint16_t(t.Get(tagResolutionUnit, 2));

  // Number of leading samples that make up the colour; any sample after them is an extra one, of
  // which the first may be alpha.
  int colourSamples = 0;
  switch (L.photometric) {
    case 0: case 1: case 3: colourSamples = 1; break;
    case 2: case 8: colourSamples = 3; break;
    case 5: colourSamples = 4; break;
    case 6:
      if (L.compression != tcJpeg) Fail("YCbCr samples are only supported in JPEG data");
      colourSamples = 3;
      break;
    default: Fail("unsupported photometric interpretation (" + std::to_string(L.photometric) + ")");
  }
  if (L.spp < colourSamples) Fail("too few samples for the photometric interpretation");
  std::vector<uint64_t> extra = t.List(tagExtraSamples);
  if (L.spp > colourSamples) {
    uint64_t kind = extra.empty() ? 0 : extra[0];
    // Four RGB samples without a description: the fourth is taken as alpha, as readers commonly do.
    if (extra.empty() && L.photometric == 2 && L.spp == 4) kind = 2;
    // Kind 1 is alpha already multiplied into the colours, undone in the pixel loop below, and
    // kind 2 is plain alpha. With another kind the extra sample is ignored and the picture is
    // opaque.
    if (kind == 1 || kind == 2) {
      L.alphaSample = colourSamples;
      L.associatedAlpha = kind == 1;
    }
  }
  if (L.photometric == 3) {
    std::vector<uint64_t> map = t.List(tagColorMap);
    // The map stores three full tables, so 8-bit indexes need 256 * 3 = 768 values. This check is
    // what allows the pixel loop to index colorMap without one.
    size_t entries = size_t(1) << L.bps;
    if (map.size() < entries * 3) Fail("the colour map is missing or short");
    for (uint64_t v : map) L.colorMap.push_back(uint16_t(v));
  }
  const bool tiled = t.Has(tagTileOffsets);
  int64_t chunkW = L.width, chunkH;
  if (tiled) {
    chunkW = int64_t(t.Get(tagTileWidth, 0));
    chunkH = int64_t(t.Get(tagTileLength, 0));
    if (chunkW <= 0 || chunkH <= 0 || chunkW > 65536 || chunkH > 65536) Fail("bad tile size");
  } else {
    // Writers may give a huge row count to say that the picture is a single strip, so it is
    // limited to the height. A count of 0 is taken as the whole height too.
    chunkH = int64_t(std::min<uint64_t>(t.Get(tagRowsPerStrip, uint64_t(L.height)), uint64_t(L.height)));
    if (chunkH <= 0) chunkH = L.height;
  }
  // Rounded up so that a partly used chunk counts: a width of 100 with tiles of 64 gives (100 +
  // 63) / 64 = 2 across.
  const int64_t across = (L.width + chunkW - 1) / chunkW, down = (L.height + chunkH - 1) / chunkH;
  // With planar 2 each sample has its own set of chunks, and the offset list holds all of the
  // first sample's chunks before the second's.
  const int planes = L.planar == 2 ? L.spp : 1;
  std::vector<uint64_t> offsets = t.List(tiled ? tagTileOffsets : tagStripOffsets);
  std::vector<uint64_t> counts = t.List(tiled ? tagTileByteCounts : tagStripByteCounts);
  const size_t chunks = size_t(across * down * planes);
  if (offsets.size() < chunks) Fail("strip or tile offsets are missing");
  if (counts.size() < chunks) {
    // Files without byte counts: each chunk runs to the next one or to the end of the file.
    counts.assign(chunks, 0);
    for (size_t i = 0; i < chunks; ++i) counts[i] = f.Size() > offsets[i] ? f.Size() - offsets[i] : 0;
  }
  const int samplesInChunkRow = L.planar == 2 ? 1 : L.spp;
  // Rows are padded to whole bytes: 10 pixels of one bit take 2 bytes.
  const size_t rowBytes = size_t((chunkW * samplesInChunkRow * L.bps + 7) / 8);
  const size_t chunkBytes = rowBytes * size_t(chunkH);
  if (chunkBytes > (size_t(1) << 31)) Fail("the strips are too large");

  // Decoded samples of the whole picture, one plane per planar sample.
  std::vector<std::vector<uint8_t>> planesData(static_cast<size_t>(planes));
  // Differs from rowBytes for tiles: a plane row is as wide as the picture, a chunk row as wide as
  // the tile.
  const size_t planeRowBytes = size_t((int64_t(L.width) * samplesInChunkRow * L.bps + 7) / 8);
  for (auto& p : planesData) p.assign(planeRowBytes * size_t(L.height), 0);
  std::vector<uint32_t> jpegPixels;  // JPEG data decode straight to pixels
  if (L.compression == tcJpeg) jpegPixels.assign(size_t(L.width) * size_t(L.height), 0xFF000000u);

  std::vector<uint8_t> tables;
  if (const Entry* jt = t.Find(tagJpegTables)) {
    tables.assign(f.Data() + jt->at, f.Data() + jt->at + jt->count);
  }

  std::vector<uint8_t> buf;
  for (int plane = 0; plane < planes; ++plane) {
    for (int64_t cy = 0; cy < down; ++cy) {
      for (int64_t cx = 0; cx < across; ++cx) {
        // With 2 chunks across and 3 down, plane 1, cy 1, cx 0 is number 6 + 2 + 0 = 8.
        size_t index = size_t(plane * across * down + cy * across + cx);
        uint64_t off = offsets[index], len = counts[index];
        if (off >= f.Size()) Fail("strip data lie outside the file");
        // A length that runs past the end is cut rather than refused, so a file with a truncated
        // last strip still shows the rows it has.
        len = std::min<uint64_t>(len, f.Size() - off);
        const uint8_t* src = f.Data() + off;
        std::vector<uint8_t> reversed;
        // The bits are turned round before decompression, in a copy because the input is const.
        // `src` then points into `reversed`, which must live until the chunk is decoded.
        if (L.fillOrder == 2) {
          reversed.assign(src, src + len);
          for (auto& b : reversed) b = ReverseBits(b);
          src = reversed.data();
        }
        const int64_t rowsHere = std::min<int64_t>(chunkH, L.height - cy * chunkH);
        // The last strip holds only the rows that remain, but a tile is stored at full height. For
        // height 100 and chunks of 64, the second strip has 36 rows and the second tile still 64.
        const int64_t wantRows = tiled ? chunkH : rowsHere;
        buf.clear();
        switch (L.compression) {
          case tcNone:
            buf.assign(src, src + std::min<uint64_t>(len, rowBytes * uint64_t(wantRows)));
            break;
          case tcPackBits:
            UnpackBits(src, size_t(len), buf, rowBytes * size_t(wantRows));
            break;
          case tcDeflate:
          case tcDeflateOld:
            Inflate(src, size_t(len), buf, rowBytes * size_t(wantRows));
            break;
          case tcLzma:
            Unlzma(src, size_t(len), buf, rowBytes * size_t(wantRows));
            break;
          case tcLzw: {
            if (!hooks.TiffDecode) throw EInvalidGraphic("LZW support is not installed");
            // A new state for each chunk, because every strip is a code stream of its own. The
            // same bytes are passed for every row; the state keeps the position between calls.
            std::unique_ptr<TLzwState> state;
            buf.reserve(rowBytes * size_t(wantRows));
            for (int64_t r = 0; r < wantRows; ++r) {
              const uint8_t* row = hooks.TiffDecode(src, size_t(len), int32_t(rowBytes), state);
              // Damage partway through keeps the rows decoded so far; the missing ones are filled
              // with zeros after the switch.
              if (!row) break;
              buf.insert(buf.end(), row, row + rowBytes);
            }
            // The call without data releases the state, as the hook expects at the end of a strip.
            hooks.TiffDecode(nullptr, 0, 0, state);
            if (buf.empty() && wantRows > 0) Fail("the LZW data are damaged");
            break;
          }
          case tcCcittRle:
          case tcCcittFax3:
          case tcCcittFax4: {
            if (L.bps != 1 || L.spp != 1) Fail("fax data must have one bit a pixel");
            TCcittMode mode = L.compression == tcCcittRle ? ccittModifiedHuffman
                              : L.compression == tcCcittFax3 ? ccittGroup3 : ccittGroup4;
            size_t rows = CcittDecode(src, size_t(len), int32_t(chunkW), int32_t(wantRows), mode,
                                      uint32_t(t.Get(tagT4Options, 0)), buf);
            if (rows == 0) Fail("the fax data are damaged");
            break;
          }
          case tcJpeg: {
            // One JPEG stream: start of image, the shared tables, then the chunk's own markers.
            // RGB samples are marked as such so the decoder leaves them unconverted.
            auto body = [](const uint8_t* p, size_t n) {
              // Markers are removed only where they are found, so a piece without them, or an
              // empty table, passes through unchanged.
              if (n >= 2 && p[0] == 0xFF && p[1] == 0xD8) { p += 2; n -= 2; }
              if (n >= 2 && p[n - 2] == 0xFF && p[n - 1] == 0xD9) n -= 2;
              return std::make_pair(p, n);
            };
            std::vector<uint8_t> stream = {0xFF, 0xD8};
            if (L.photometric == 2) {
              static const uint8_t adobe[] = {0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0x00, 0x64, 0, 0, 0, 0, 0};
              stream.insert(stream.end(), adobe, adobe + sizeof adobe);
            }
            auto [tp, tn] = body(tables.data(), tables.size());
            stream.insert(stream.end(), tp, tp + tn);
            auto [dp, dn] = body(src, size_t(len));
            stream.insert(stream.end(), dp, dp + dn);
            stream.push_back(0xFF);
            stream.push_back(0xD9);
            if (L.planar == 2) Fail("planar JPEG data are not supported");
            TRawImage tile = ReadJpegStream(stream.data(), stream.size());
            // Clipped to the rows of this chunk, to the decoded tile's own size and to the
            // picture's right edge, since a tile can reach past the picture.
            for (int64_t y = 0; y < rowsHere && y < tile.Height; ++y)
              for (int64_t x = 0; x < chunkW && x < tile.Width && cx * chunkW + x < L.width; ++x)
                jpegPixels[size_t((cy * chunkH + y) * L.width + cx * chunkW + x)] = tile.Pixels[size_t(y * tile.Width + x)];
            // The pixels are finished, so the predictor and the copy into the planes are skipped.
            continue;
          }
          default:
            Fail("unsupported compression (" + std::to_string(L.compression) + ")");
        }
        if (buf.size() < rowBytes * size_t(rowsHere)) {
          // Short data: the rows that are there count, the rest stay black, as readers commonly do;
          // data with nothing at all is damaged.
          if (buf.empty()) Fail("strip data are missing");
          buf.resize(rowBytes * size_t(wantRows), 0);
        }
        for (int64_t y = 0; y < rowsHere; ++y) {
          uint8_t* row = buf.data() + size_t(y) * rowBytes;
          // Covers the full chunk width, padding included, and starts afresh in each row. Planar
          // data pass 1 sample a pixel, since each plane was differenced by itself.
          if (L.predictor == 2) UndoPredictor(row, int32_t(chunkW), samplesInChunkRow, L.bps, f.LittleEndian());
          // Copy the chunk row's pixels that lie inside the picture into the plane.
          int64_t px0 = cx * chunkW, pixels = std::min<int64_t>(chunkW, L.width - px0);
          uint8_t* dst = planesData[size_t(plane)].data() + size_t(cy * chunkH + y) * planeRowBytes;
          int64_t bitsPerPixel = int64_t(samplesInChunkRow) * L.bps;
          // Whole bytes are copied when both the start and the length fall on byte borders.
          // One-bit tiles of 64 in a picture 100 wide leave 36 pixels for the second tile, and 36
          // is not a multiple of 8, so that one goes bit by bit.
          if ((px0 * bitsPerPixel) % 8 == 0 && (pixels * bitsPerPixel) % 8 == 0) {
            std::memcpy(dst + px0 * bitsPerPixel / 8, row, size_t(pixels * bitsPerPixel / 8));
          } else {
            for (int64_t b = 0; b < pixels * bitsPerPixel; ++b) {
              int64_t from = b, to = px0 * bitsPerPixel + b;
              int bit = (row[from >> 3] >> (7 - (from & 7))) & 1;
              // Only set bits are written, which relies on the planes having been filled with
              // zeros.
              if (bit) dst[to >> 3] = uint8_t(dst[to >> 3] | (0x80 >> (to & 7)));
            }
          }
        }
      }
    }
  }

  TRawImage img;
  img.Width = L.width;
  img.Height = L.height;
  img.BitsPerPixel = L.bps * L.spp;
  img.HasAlpha = L.alphaSample >= 0;
  if (L.compression == tcJpeg) {
    img.Pixels = std::move(jpegPixels);
    if (L.photometric == 1 || L.photometric == 0) img.BitsPerPixel = 8;
    return img;
  }
  img.Pixels.assign(size_t(L.width) * size_t(L.height), 0);
  const bool le = f.LittleEndian();
  const bool isSigned = L.sampleFormat == 2;
  for (int32_t y = 0; y < L.height; ++y) {
    uint32_t* out = img.Pixels.data() + size_t(y) * size_t(L.width);
    const uint8_t* chunky = planesData[0].data() + size_t(y) * planeRowBytes;
    // Fetches sample `s` of pixel `x` for either layout. Planar data use index x in plane s;
    // interleaved data with 3 samples find sample 1 of pixel 2 at index 2 * 3 + 1 = 7.
    auto sample = [&](int32_t x, int s) -> uint32_t {
      if (L.planar == 2) return Sample16(planesData[size_t(s)].data() + size_t(y) * planeRowBytes, x, L.bps, le, isSigned);
      return Sample16(chunky, int64_t(x) * L.spp + s, L.bps, le, isSigned);
    };
    for (int32_t x = 0; x < L.width; ++x) {
      uint32_t r, g, b, a = 65535;
      switch (L.photometric) {
        case 0: r = g = b = 65535 - sample(x, 0); break;
        case 1: r = g = b = sample(x, 0); break;
        case 3: {
          // An index must be read unscaled, so this uses RawSample and not the 16-bit scaling of
          // `sample`.
          uint32_t idx = RawSample(chunky, int64_t(x) * (L.planar == 2 ? 1 : L.spp), L.bps, le);
          size_t n = size_t(1) << L.bps;
          // With 4-bit indexes n is 16, so index 5 takes its red from 5, its green from 21 and its
          // blue from 37.
          r = L.colorMap[idx];
          g = L.colorMap[n + idx];
          b = L.colorMap[2 * n + idx];
          break;
        }
        case 5: {
          uint32_t c = sample(x, 0), m = sample(x, 1), ye = sample(x, 2), k = sample(x, 3);
          // Ink and black each reduce the light: (1 - c) * (1 - k) in 16-bit steps, with 32767
          // added for rounding. The product needs 64 bits.
          r = uint32_t((uint64_t(65535 - c) * (65535 - k) + 32767) / 65535);
          g = uint32_t((uint64_t(65535 - m) * (65535 - k) + 32767) / 65535);
          b = uint32_t((uint64_t(65535 - ye) * (65535 - k) + 32767) / 65535);
          break;
        }
        case 8: {
          // CIELab: L* unsigned, a* and b* signed, converted through XYZ (D65 white) to sRGB.
          uint32_t raw = L.bps == 16 ? 65535u : 255u;
          auto rawAt = [&](int s) {
            return L.planar == 2 ? RawSample(planesData[size_t(s)].data() + size_t(y) * planeRowBytes, x, L.bps, le)
                                 : RawSample(chunky, int64_t(x) * L.spp + s, L.bps, le);
          };
          double Ls = rawAt(0) * 100.0 / raw;
          auto signedAt = [&](int s) {
            uint32_t v = rawAt(s);
            // A 16-bit a* or b* has 256 steps to the unit, so it is divided; the 8-bit form
            // already counts in units.
            return L.bps == 16 ? double(int16_t(v)) / 256.0 : double(int8_t(v));
          };
          LabToRgb16(Ls, signedAt(1), signedAt(2), r, g, b);
          break;
        }
        default: r = sample(x, 0); g = sample(x, 1); b = sample(x, 2); break;
      }
      if (L.alphaSample >= 0) {
        a = sample(x, L.alphaSample);
        // Divides the alpha back out, rounded: colour 20000 at alpha 40000 gives 32768. Alpha 0 is
        // left out because it would divide by zero, and full alpha changes nothing. The limit
        // catches colours stored larger than their alpha.
        if (L.associatedAlpha && a > 0 && a < 65535) {
          r = uint32_t(std::min<uint64_t>(65535, (uint64_t(r) * 65535 + a / 2) / a));
          g = uint32_t(std::min<uint64_t>(65535, (uint64_t(g) * 65535 + a / 2) / a));
          b = uint32_t(std::min<uint64_t>(65535, (uint64_t(b) * 65535 + a / 2) / a));
        }
      }
      out[x] = To8(a) << 24 | To8(r) << 16 | To8(g) << 8 | To8(b);
    }
  }
  return img;
}

// Walks the directory chain, refusing loops.
std::vector<std::map<uint16_t, Entry>> Directories(const File& f) {
  std::vector<std::map<uint16_t, Entry>> dirs;
  std::set<uint64_t> seen;
  uint64_t off = f.FirstIfd();
  // The limit bounds the work for a file with a very long chain; directories past it are left out.
  while (off != 0 && dirs.size() < 10000) {
    if (!seen.insert(off).second) break;  // a directory chain that loops ends there
    std::map<uint16_t, Entry> tags;
    if (off >= f.Size()) {
      // A bad first offset leaves nothing to show and is an error; a bad later link only ends the
      // list.
      if (dirs.empty()) Fail("the first directory lies outside the file");
      break;
    }
    try {
      // If this throws, the entries read so far are dropped with `tags`, so a half-read directory
      // never joins the list.
      off = f.ReadIfd(off, tags);
    } catch (const EInvalidGraphic&) {
      if (dirs.empty()) throw;
      break;  // keep the pages before a damaged directory
    }
    dirs.push_back(std::move(tags));
  }
  if (dirs.empty()) Fail("the file holds no picture");
  return dirs;
}

}  // namespace

// Decodes all full-size pages in file order. Damage to a later directory only shortens the list,
// but a page whose picture fails to decode makes the whole call throw.
std::vector<TTiffPage> ReadTiff(const uint8_t* data, size_t size, const TLzwHooks& hooks) {
  File f(data, size);
  std::vector<TTiffPage> pages;
  for (auto& dir : Directories(f)) {
    Tags t(f, std::move(dir));
    // Reduced-resolution copies (thumbnails) are not pages of their own.
    if (t.Get(tagNewSubfileType, 0) & 1) continue;
    TTiffPage page;
    page.Image = DecodePage(f, t, hooks, page);
    pages.push_back(std::move(page));
  }
  if (pages.empty()) Fail("the file holds no picture");
  return pages;
}

// Decodes the first full-size page only. LZW data go through DefaultLzwHooks, so the codecs have
// to be installed there beforehand.
TRawImage ReadTiffStream(const uint8_t* data, size_t size) {
  File f(data, size);
  for (auto& dir : Directories(f)) {
    Tags t(f, std::move(dir));
    if (t.Get(tagNewSubfileType, 0) & 1) continue;
    TTiffPage page;
    return DecodePage(f, t, DefaultLzwHooks, page);
  }
  Fail("the file holds no picture");
}

// Counts from the directories without decoding pixels, so a page that ReadTiff would fail on is
// still counted. A file of reduced copies alone gives 0, where ReadTiff throws.
int32_t TiffPageCount(const uint8_t* data, size_t size) {
  File f(data, size);
  int32_t n = 0;
  for (auto& dir : Directories(f)) {
    Tags t(f, std::move(dir));
    if (!(t.Get(tagNewSubfileType, 0) & 1)) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// Packs one row, the counterpart of UnpackBits. Two or more equal bytes become a run; other bytes
// are gathered into literals of at most 128.
void PackBits(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
    if (run >= 2) {
      // A run of 3 is stored as 1 - 3 = -2, the byte 0xFE; the longest, 128, gives -127, so -128
      // is not produced.
      out.push_back(uint8_t(int8_t(1 - int(run))));
      out.push_back(src[i]);
      i += run;
      continue;
    }
    // A literal stops before two equal bytes: for 1 2 3 3 it takes 1 2, and 3 3 follows as a run.
    size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && src[i + lit] == src[i + lit + 1])) ++lit;
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), src + i, src + i + lit);
    i += lit;
  }
}

struct IfdEntry {
  uint16_t tag, type;
  std::vector<uint32_t> values;  // SHORT or LONG values; RATIONAL as pairs
};

}  // namespace

// Writes each page as strips, directory and overflow values, in that order, so that strip offsets
// are known when the directory is built. Unsupported options and an empty page list throw before
// anything is written.
std::vector<uint8_t> EncodeTiff(const std::vector<TRawImage>& pages, const TTiffWriteOptions& options,
                                const TLzwHooks& hooks) {
  if (pages.empty()) throw EInvalidGraphic("A TIFF file needs at least one page");
  const uint16_t compression = options.Compression;
  if (compression != tcNone && compression != tcLzw && compression != tcPackBits && compression != tcDeflate)
    throw EInvalidGraphic("This TIFF compression cannot be written");
  if (compression == tcLzw && !hooks.TiffEncode) throw EInvalidGraphic("LZW support is not installed");
  const int bpp = options.BitsPerPixel;
  if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) throw EInvalidGraphic("Unsupported TIFF depth");

  TMemoryStream s;
  s.WriteBuffer("II*\0", 4);
  s.WriteU32(0);  // first directory offset, patched below
  // Position of the link still to be filled: first the header's field, then the one at the end of
  // the latest directory.
  int64_t linkAt = 4;
  for (const TRawImage& img : pages) {
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() < size_t(img.Width) * size_t(img.Height))
      throw EInvalidGraphic("A TIFF page needs a picture");
    const size_t n = size_t(img.Width) * size_t(img.Height);
    const int spp = bpp == 24 ? 3 : bpp == 32 ? 4 : 1;
    const size_t rowBytes = bpp == 1 ? size_t((img.Width + 7) / 8) : size_t(img.Width) * size_t(spp);
    std::vector<uint8_t> samples(rowBytes * size_t(img.Height), 0);
    std::vector<uint32_t> palette;
    if (bpp == 8) {
      // Without a given palette each page gets its own, chosen from its pixels. A longer one is
      // cut to 256, the most that an 8-bit index and the colour map below can address.
      palette = options.Palette.empty() ? ChoosePalette(img.Pixels.data(), n, 256) : options.Palette;
      if (palette.size() > 256) palette.resize(256);
      samples = MapToPalette(img.Pixels.data(), n, palette);
    } else {
      for (int32_t y = 0; y < img.Height; ++y) {
        uint8_t* row = samples.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < img.Width; ++x) {
          uint32_t p = img.Pixels[size_t(y) * size_t(img.Width) + size_t(x)];
          if (bpp == 1) {
            // The weights add up to 256, so the shift by 8 gives a brightness of 0 to 255, and
            // white stays 255. From 128 up the bit is set, which photometric 1 below defines as
            // white.
            uint32_t lum = (61 * ((p >> 16) & 0xFF) + 174 * ((p >> 8) & 0xFF) + 21 * (p & 0xFF)) >> 8;
            if (lum >= 128) row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
          } else {
            row[x * spp] = uint8_t(p >> 16);
            row[x * spp + 1] = uint8_t(p >> 8);
            row[x * spp + 2] = uint8_t(p);
            if (spp == 4) row[x * spp + 3] = uint8_t(p >> 24);
          }
        }
      }
    }
    const bool predictor = options.Predictor && bpp != 1 && (compression == tcLzw || compression == tcDeflate);
    if (predictor)
      for (int32_t y = 0; y < img.Height; ++y) {
        uint8_t* row = samples.data() + size_t(y) * rowBytes;
        // Goes from right to left so that the left neighbour still has its original value. 10 20
        // 30 15 20 29 becomes 10 20 30 5 0 255, which UndoPredictor restores.
        for (int64_t i = int64_t(rowBytes) - 1; i >= spp; --i) row[i] = uint8_t(row[i] - row[i - spp]);
      }
    // By default a strip holds about 64 KiB: rows of 3000 bytes give 65536 / 3000 = 21 rows. A row
    // longer than that still gets a strip of its own.
    int32_t rowsPerStrip = options.RowsPerStrip > 0 ? options.RowsPerStrip
                                                    : int32_t(std::max<size_t>(1, 65536 / std::max<size_t>(rowBytes, 1)));
    rowsPerStrip = std::min(rowsPerStrip, img.Height);
    std::vector<uint32_t> stripOffsets, stripCounts;
    for (int32_t y0 = 0; y0 < img.Height; y0 += rowsPerStrip) {
      int32_t rows = std::min(rowsPerStrip, img.Height - y0);
      const uint8_t* src = samples.data() + size_t(y0) * rowBytes;
      size_t len = size_t(rows) * rowBytes;
      int64_t start = s.Position();
      if (start > 0xFFFFFFFFll) throw EInvalidGraphic("The TIFF file would exceed 4 GiB");
      std::vector<uint8_t> packed;
      switch (compression) {
        case tcNone: s.WriteBuffer(src, len); break;
        case tcPackBits:
          // Each row is packed by itself, so that no packet crosses a row border, as TIFF
          // requires.
          for (int32_t r = 0; r < rows; ++r) PackBits(src + size_t(r) * rowBytes, rowBytes, packed);
          s.WriteBuffer(packed.data(), packed.size());
          break;
        case tcDeflate: {
          // The buffer has zlib's upper bound for this length; compress2 then sets outLen to the
          // size used, and only that much is written.
          uLongf outLen = compressBound(uLong(len));
          packed.resize(outLen);
          if (compress2(packed.data(), &outLen, src, uLong(len), Z_DEFAULT_COMPRESSION) != Z_OK) throw EOutOfMemory();
          s.WriteBuffer(packed.data(), outLen);
          break;
        }
        case tcLzw: {
          std::unique_ptr<TLzwState> state;
          for (int32_t r = 0; r < rows; ++r) hooks.TiffEncode(src + size_t(r) * rowBytes, rowBytes, s, state);
          // The closing call ends the code stream and writes its last bits, so it must come before
          // the strip's length is taken.
          hooks.TiffEncode(nullptr, 0, s, state);
          break;
        }
      }
      stripOffsets.push_back(uint32_t(start));
      stripCounts.push_back(uint32_t(s.Position() - start));
    }
    // Done after the last count is recorded, so the filler byte belongs to no strip.
    if (s.Position() & 1) s.WriteU8(0);  // directories start on a word boundary

    std::vector<IfdEntry> entries;
    auto add = [&](uint16_t tag, uint16_t type, std::vector<uint32_t> v) { entries.push_back({tag, type, std::move(v)}); };
    add(tagImageWidth, 4, {uint32_t(img.Width)});
    add(tagImageLength, 4, {uint32_t(img.Height)});
    add(tagBitsPerSample, 3, std::vector<uint32_t>(size_t(spp), bpp == 1 ? 1u : 8u));
    add(tagCompression, 3, {compression});
    add(tagPhotometric, 3, {bpp == 1 ? 1u : bpp == 8 ? 3u : 2u});
    add(tagStripOffsets, 4, stripOffsets);
    add(tagSamplesPerPixel, 3, {uint32_t(spp)});
    add(tagRowsPerStrip, 4, {uint32_t(rowsPerStrip)});
    add(tagStripByteCounts, 4, stripCounts);
    // Stored in ten-thousandths: 72.5 becomes 725000 / 10000. Negative values become 0, since the
    // field is unsigned.
    auto rational = [](double v) {
      uint32_t den = 10000;
      return std::vector<uint32_t>{uint32_t(std::llround(std::max(0.0, v) * den)), den};
    };
    add(tagXResolution, 5, rational(options.XResolution));
    add(tagYResolution, 5, rational(options.YResolution));
    add(tagPlanarConfig, 3, {1});
    add(tagResolutionUnit, 3, {2});
    if (predictor) add(tagPredictor, 3, {2});
    if (bpp == 8) {
      // Three tables of 256 values, in the layout DecodePage reads. The factor 257 widens 255 to
      // 65535, and places past a short palette stay black.
      std::vector<uint32_t> map(768, 0);
      for (size_t i = 0; i < palette.size(); ++i) {
        map[i] = ((palette[i] >> 16) & 0xFF) * 257;
        map[256 + i] = ((palette[i] >> 8) & 0xFF) * 257;
        map[512 + i] = (palette[i] & 0xFF) * 257;
      }
      add(tagColorMap, 3, map);
    }
    // Declares the fourth sample as plain alpha, matching the pixels, which are written without
    // multiplying.
    if (spp == 4) add(tagExtraSamples, 3, {2});
    // TIFF requires ascending tag order; sorting here lets the optional tags be added in any order
    // above.
    std::sort(entries.begin(), entries.end(), [](const IfdEntry& a, const IfdEntry& b) { return a.tag < b.tag; });

    // Values that do not fit the entry go after the directory.
    int64_t ifdAt = s.Position();
    // The directory takes a 2-byte count, 12 bytes an entry and a 4-byte link: with 13 entries the
    // values start 162 bytes after it.
    int64_t valuesAt = ifdAt + 2 + int64_t(entries.size()) * 12 + 4;
    std::vector<uint8_t> extra;
    std::vector<uint8_t> dir;
    auto put16 = [](std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); };
    auto put32 = [&](std::vector<uint8_t>& v, uint32_t x) { put16(v, x & 0xFFFF); put16(v, x >> 16); };
    put16(dir, uint32_t(entries.size()));
    for (const IfdEntry& e : entries) {
      // A rational uses two numbers for one value, so the count written is half the list's length.
      size_t count = e.type == 5 ? e.values.size() / 2 : e.values.size();
      size_t bytes = e.type == 3 ? count * 2 : e.type == 4 ? count * 4 : count * 8;
      put16(dir, e.tag);
      put16(dir, e.type);
      put32(dir, uint32_t(count));
      std::vector<uint8_t> v;
      for (uint32_t x : e.values) {
        if (e.type == 3) put16(v, x);
        else put32(v, x);
      }
      // Up to 4 bytes go into the entry itself, padded with zeros. The three 16-bit sample sizes
      // of a 24-bit picture take 6 bytes and go to `extra`.
      if (bytes <= 4) {
        v.resize(4, 0);
        dir.insert(dir.end(), v.begin(), v.end());
      } else {
        put32(dir, uint32_t(valuesAt + int64_t(extra.size())));
        extra.insert(extra.end(), v.begin(), v.end());
        // Keeps the next value's offset even, as TIFF asks.
        if (extra.size() & 1) extra.push_back(0);
      }
    }
    // Taken before the zero link is appended, so it is that link's position. The zero marks the
    // end of the chain unless another page overwrites it.
    int64_t nextLinkAt = ifdAt + int64_t(dir.size());
    put32(dir, 0);
    s.WriteBuffer(dir.data(), dir.size());
    s.WriteBuffer(extra.data(), extra.size());
    // Link the previous directory (or the header) to this one.
    int64_t end = s.Position();
    s.SetPosition(linkAt);
    s.WriteU32(uint32_t(ifdAt));
    // Back to the end, or the next page's strips would overwrite the data behind the patched link.
    s.SetPosition(end);
    linkAt = nextLinkAt;
  }
  return std::move(s.Bytes());
}

// Saves one picture as a single-page file. The encoding is done before the file is created, so a
// picture or an option that EncodeTiff refuses leaves an existing file of that name untouched.
void SaveTiffFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                  const TTiffWriteOptions& options) {
  TRawImage img;
  img.Width = width;
  img.Height = height;
  // A size of zero or less copies no pixels, and EncodeTiff then refuses the page.
  img.Pixels.assign(bits, bits + size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0));
  std::vector<uint8_t> bytes = EncodeTiff({img}, options);
  TFileStream out(fileName, fmCreate);
  out.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace brm
