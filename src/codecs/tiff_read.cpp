// Reading TIFF files through libtiff: every page, strips and tiles, chunky and planar samples,
// every compression libtiff has, 1 to 32 bits a sample, signed and floating-point samples.
// LZW strips are decoded by the image pack's hooks, never by libtiff.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/picture_io_internal.h"
#include "codecs/tiff_image.h"
#include "codecs/tiff_io.h"
#include "codecs/tiff_samples.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {

using namespace tiff_detail;
using picture_detail::FitsBudget;

namespace {

[[noreturn]] void FailTiff(const std::string& why) { throw EInvalidGraphic("Invalid TIFF image: " + why); }

[[noreturn]] void FailWith(const TTiffMemory& memory, const std::string& fallback) {
  FailTiff(memory.FirstError.empty() ? fallback : memory.FirstError);
}

struct TLayout {
  uint32_t Width = 0, Height = 0;
  int Bps = 1, Spp = 1;
  uint16_t Compression = tcUncompressed, Photometric = 1, Planar = 1, Predictor = 1, FillOrder = 1;
  TSampleKind Kind = TSampleKind::Unsigned;
  int AlphaSample = -1;  // index of the alpha sample, or -1
  bool AssociatedAlpha = false;
  // Signed 16-bit grey shows with its sign bit flipped (the most negative value black), as the
  // common readers show it; other signed samples show their bits as they are.
  bool FlipSign16 = false;
  const uint16_t* Map[3] = {nullptr, nullptr, nullptr};  // colour map of a paletted picture
  bool Tiled = false;
  uint32_t ChunkW = 0, ChunkH = 0;
};

template <typename T>
T Field(TIFF* tif, uint32_t tag, T fallback) {
  T value = fallback;
  return Libtiff().GetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

int ColourSamples(const TLayout& L) {
  switch (L.Photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE: return 1;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_CIELAB: return 3;
    case PHOTOMETRIC_SEPARATED: return 4;
    default: FailTiff("unsupported photometric interpretation (" + std::to_string(L.Photometric) + ")");
  }
}

void ReadSampleLayout(TIFF* tif, TLayout& L) {
  L.Spp = Field<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  L.Bps = Field<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  if (L.Spp < 1 || L.Spp > 8) FailTiff("unsupported number of samples per pixel");
  const uint16_t format = Field<uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  if (format == SAMPLEFORMAT_IEEEFP) {
    L.Kind = TSampleKind::Float;
    if (L.Bps != 16 && L.Bps != 32 && L.Bps != 64)
      FailTiff("unsupported floating-point sample size (" + std::to_string(L.Bps) + ")");
  } else if (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT || format == SAMPLEFORMAT_VOID) {
    L.Kind = format == SAMPLEFORMAT_INT ? TSampleKind::Signed : TSampleKind::Unsigned;
    if (L.Bps < 1 || L.Bps > 32) FailTiff("unsupported bits per sample (" + std::to_string(L.Bps) + ")");
  } else {
    FailTiff("unsupported sample format (" + std::to_string(format) + ")");
  }
  L.Planar = Field<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (L.Planar != PLANARCONFIG_CONTIG && L.Planar != PLANARCONFIG_SEPARATE)
    FailTiff("unsupported planar configuration");
  L.Predictor = Field<uint16_t>(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
  L.FillOrder = Field<uint16_t>(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
}

void ReadColourLayout(TIFF* tif, TLayout& L) {
  const int colour = ColourSamples(L);
  L.FlipSign16 = L.Kind == TSampleKind::Signed && L.Bps == 16 && L.Spp == 1 && colour == 1;
  if (L.Spp < colour) FailTiff("too few samples for the photometric interpretation");
  if (L.Kind == TSampleKind::Float && (colour == 1 && L.Photometric == PHOTOMETRIC_PALETTE))
    FailTiff("a colour map needs integer samples");
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  Libtiff().GetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (L.Spp > colour) {
    uint16_t kind = extraCount > 0 && extra ? extra[0] : EXTRASAMPLE_UNSPECIFIED;
    // Four RGB samples without a description: the fourth is taken as alpha, as readers commonly do.
    if (extraCount == 0 && L.Photometric == PHOTOMETRIC_RGB && L.Spp == 4) kind = EXTRASAMPLE_UNASSALPHA;
    if (kind == EXTRASAMPLE_ASSOCALPHA || kind == EXTRASAMPLE_UNASSALPHA) {
      L.AlphaSample = colour;
      L.AssociatedAlpha = kind == EXTRASAMPLE_ASSOCALPHA;
    }
  }
  if (L.Photometric == PHOTOMETRIC_PALETTE) {
    if (L.Bps > 16) FailTiff("a colour map of more than 16 bits");
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!Libtiff().GetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) FailTiff("the colour map is missing");
    L.Map[0] = r;
    L.Map[1] = g;
    L.Map[2] = b;
  }
}

void ReadChunkLayout(TIFF* tif, TLayout& L) {
  L.Tiled = Libtiff().IsTiled(tif) != 0;
  if (L.Tiled) {
    L.ChunkW = Field<uint32_t>(tif, TIFFTAG_TILEWIDTH, 0);
    L.ChunkH = Field<uint32_t>(tif, TIFFTAG_TILELENGTH, 0);
    if (L.ChunkW == 0 || L.ChunkH == 0 || L.ChunkW > 65536 || L.ChunkH > 65536) FailTiff("bad tile size");
  } else {
    L.ChunkW = L.Width;
    L.ChunkH = std::min(Field<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, L.Height), L.Height);
    if (L.ChunkH == 0) L.ChunkH = L.Height;
  }
}

// The most decoded bytes one stored byte can give in a chunk of rows of `rowBytes` bytes, at the
// compression's best: a run of PackBits gives 128 bytes for 2; an LZW code of at least 9 bits
// gives at most 4096 bytes; a deflate match of 258 bytes takes at least 2 bits; a JPEG block of
// 64 samples (three bytes a pixel once converted) takes at least 1 bit; the fax codings (and the
// old two-level codings) take at least 1 bit a row. For the rest no tighter bound is known than
// that of a block of zeros in the general-purpose compressors.
uint64_t BestRatio(uint16_t compression, uint64_t rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096 * 8 / 9 + 1;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 64 * 3 * 2 * 8;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_NEXT:
    case COMPRESSION_THUNDERSCAN: return std::max<uint64_t>(1, rowBytes) * 8;
    default: return uint64_t(1) << 17;
  }
}

// Refuses a page whose strips or tiles, as stored in the file, cannot hold the samples it
// declares: the whole picture against the bytes of all its chunks, and one chunk's buffer
// against the largest chunk. Runs before anything is allocated for the picture.
void CheckSizeBudget(TIFF* tif, const TLayout& L, size_t fileSize) {
  const int planes = L.Planar == PLANARCONFIG_SEPARATE ? L.Spp : 1;
  const int perRow = planes > 1 ? 1 : L.Spp;
  const uint64_t chunkRowBytes = (uint64_t(L.ChunkW) * uint64_t(perRow) * uint64_t(L.Bps) + 7) / 8;
  const uint64_t rowBytes = (uint64_t(L.Width) * uint64_t(perRow) * uint64_t(L.Bps) + 7) / 8;
  const uint64_t ratio = BestRatio(L.Compression, chunkRowBytes);
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  const uint32_t tagOffsets = L.Tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
  const uint32_t tagCounts = L.Tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
  if (!Libtiff().GetField(tif, tagOffsets, &offsets) || !Libtiff().GetField(tif, tagCounts, &counts) || !offsets ||
      !counts)
    FailTiff("the strip offsets are missing");
  const uint32_t chunks = L.Tiled ? Libtiff().NumberOfTiles(tif) : Libtiff().NumberOfStrips(tif);
  uint64_t total = 0, largest = 0;
  for (uint32_t i = 0; i < chunks; ++i) {
    const uint64_t stored = offsets[i] < fileSize ? std::min<uint64_t>(counts[i], fileSize - offsets[i]) : 0;
    total += stored;
    largest = std::max(largest, stored);
  }
  const uint64_t chunkBytes = chunkRowBytes * L.ChunkH;
  if (!FitsBudget(chunkBytes, largest, ratio))
    FailTiff(std::string(L.Tiled ? "a tile" : "a strip") + " of " + std::to_string(L.ChunkW) + " x " +
             std::to_string(L.ChunkH) + " is larger than the file's data can hold");
  if (!FitsBudget(rowBytes * L.Height * uint64_t(planes), total, ratio))
    FailTiff("the file's data are far too short for a picture of " + std::to_string(L.Width) + " x " +
             std::to_string(L.Height));
}

// Decoded samples of the whole picture: one plane, or one per sample of planar data.
struct TPlanes {
  std::vector<TByteBuffer> Data;
  size_t RowBytes = 0;
  const uint8_t* Row(int plane, uint32_t y) const { return Data[size_t(plane)].data() + size_t(y) * RowBytes; }
};

// Undoes horizontal differencing on a row of host-order samples.
void UndoPredictor(uint8_t* row, uint32_t pixels, int samplesPerPixel, int bps) {
  const int64_t n = int64_t(pixels) * samplesPerPixel;
  auto accumulate = [&](auto* samples) {
    for (int64_t i = samplesPerPixel; i < n; ++i)
      samples[i] = decltype(+samples[0])(samples[i] + samples[i - samplesPerPixel]);
  };
  if (bps == 8) {
    accumulate(row);
  } else if (bps == 16 || bps == 32) {
    // Samples are loaded and stored one by one: the row need not be aligned for them.
    auto accumulateUnaligned = [&](auto zero) {
      using T = decltype(zero);
      for (int64_t i = samplesPerPixel; i < n; ++i) {
        T now, before;
        std::memcpy(&now, row + i * int64_t(sizeof(T)), sizeof(T));
        std::memcpy(&before, row + (i - samplesPerPixel) * int64_t(sizeof(T)), sizeof(T));
        now = T(now + before);
        std::memcpy(row + i * int64_t(sizeof(T)), &now, sizeof(T));
      }
    };
    if (bps == 16)
      accumulateUnaligned(uint16_t(0));
    else
      accumulateUnaligned(uint32_t(0));
  } else {
    FailTiff("horizontal differencing needs 8, 16 or 32 bits a sample");
  }
}

uint8_t ReverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// An LZW chunk through the image pack's hooks: the raw bytes as stored, bit order and byte order
// put right, then the predictor undone. False when the data are damaged from the first row.
bool DecodeLzwChunk(TIFF* tif, const TLayout& L, uint32_t chunk, size_t rowBytes, uint32_t rows, TByteBuffer& out,
                    const TLzwHooks& hooks, size_t fileSize, size_t& filled) {
  filled = 0;
  uint64_t* counts = nullptr;
  if (!Libtiff().GetField(tif, L.Tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts)
    return false;
  // A chunk holds no more than the file has after its offset, whatever its byte count declares.
  const uint64_t offset = Libtiff().GetStrileOffset(tif, chunk);
  if (offset >= fileSize) return false;
  const uint64_t size =
      std::min<uint64_t>({counts[chunk], uint64_t(fileSize) - offset, uint64_t(kMaxLibtiffAllocation)});
  TByteBuffer raw;
  raw.ResizeForOverwrite(static_cast<size_t>(size));  // libtiff fills what it returns
  const tmsize_t got = L.Tiled ? Libtiff().ReadRawTile(tif, chunk, raw.data(), tmsize_t(raw.size()))
                               : Libtiff().ReadRawStrip(tif, chunk, raw.data(), tmsize_t(raw.size()));
  if (got <= 0) return false;
  raw.resize(size_t(got));
  if (L.FillOrder == FILLORDER_LSB2MSB)
    for (uint8_t& b : raw) b = ReverseBits(b);
  std::unique_ptr<TLzwState> state;
  uint32_t decoded = 0;
  for (; decoded < rows; ++decoded) {
    const uint8_t* row = hooks.TiffDecode(raw.data(), raw.size(), int32_t(rowBytes), state);
    if (!row) break;
    std::memcpy(out.data() + size_t(decoded) * rowBytes, row, rowBytes);
  }
  hooks.TiffDecode(nullptr, 0, 0, state);
  filled = size_t(decoded) * rowBytes;
  if (decoded == 0) return false;
  const int perRow = L.Planar == PLANARCONFIG_SEPARATE ? 1 : L.Spp;
  const size_t used = size_t(decoded) * rowBytes;
  if (Libtiff().IsByteSwapped(tif)) {
    if (L.Bps == 16)
      Libtiff().SwabArrayOfShort(reinterpret_cast<uint16_t*>(out.data()), tmsize_t(used / 2));
    else if (L.Bps == 24)
      Libtiff().SwabArrayOfTriples(out.data(), tmsize_t(used / 3));
    else if (L.Bps == 32)
      Libtiff().SwabArrayOfLong(reinterpret_cast<uint32_t*>(out.data()), tmsize_t(used / 4));
    else if (L.Bps == 64)
      Libtiff().SwabArrayOfLong8(reinterpret_cast<uint64_t*>(out.data()), tmsize_t(used / 8));
  }
  if (L.Predictor == PREDICTOR_HORIZONTAL)
    for (uint32_t r = 0; r < decoded; ++r) UndoPredictor(out.data() + size_t(r) * rowBytes, L.ChunkW, perRow, L.Bps);
  else if (L.Predictor != PREDICTOR_NONE)
    FailTiff("unsupported predictor (" + std::to_string(L.Predictor) + ")");
  return true;
}

// Copies the rows of a decoded chunk that lie inside the picture into its plane.
void PlaceChunk(const TLayout& L, const TByteBuffer& chunk, size_t chunkRowBytes, uint32_t cx, uint32_t cy,
                TByteBuffer& plane, size_t planeRowBytes) {
  const int perRow = L.Planar == PLANARCONFIG_SEPARATE ? 1 : L.Spp;
  const int64_t bitsPerPixel = int64_t(perRow) * L.Bps;
  const int64_t x0 = int64_t(cx) * L.ChunkW, pixels = std::min<int64_t>(L.ChunkW, int64_t(L.Width) - x0);
  const uint32_t rows = std::min<uint32_t>(L.ChunkH, L.Height - cy * L.ChunkH);
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* from = chunk.data() + size_t(y) * chunkRowBytes;
    uint8_t* to = plane.data() + size_t(cy * L.ChunkH + y) * planeRowBytes;
    if ((x0 * bitsPerPixel) % 8 == 0) {
      // Byte-aligned: whole bytes, then the bits of a last partial byte, leaving the bits after
      // them to the next chunk.
      const int64_t bits = pixels * bitsPerPixel;
      uint8_t* at = to + x0 * bitsPerPixel / 8;
      std::memcpy(at, from, size_t(bits / 8));
      if (const int rest = int(bits % 8)) {
        const uint8_t mask = uint8_t(0xFF00 >> rest);
        at[bits / 8] = uint8_t((at[bits / 8] & ~mask) | (from[bits / 8] & mask));
      }
      continue;
    }
    for (int64_t b = 0; b < pixels * bitsPerPixel; ++b) {
      const int64_t at = x0 * bitsPerPixel + b;
      if ((from[b >> 3] >> (7 - (b & 7))) & 1) to[at >> 3] = uint8_t(to[at >> 3] | (0x80 >> (at & 7)));
    }
  }
}

TPlanes DecodeChunks(TIFF* tif, const TLayout& L, const TTiffMemory& memory, const TLzwHooks& hooks) {
  if (L.Compression == tcLzw && !hooks.TiffDecode) throw EInvalidGraphic("LZW support is not installed");
  const int planes = L.Planar == PLANARCONFIG_SEPARATE ? L.Spp : 1;
  const int perRow = planes > 1 ? 1 : L.Spp;
  const uint64_t chunkRowBytes = (uint64_t(L.ChunkW) * uint64_t(perRow) * uint64_t(L.Bps) + 7) / 8;
  const uint64_t chunkBytes = chunkRowBytes * L.ChunkH;
  if (chunkBytes > uint64_t(kMaxLibtiffAllocation)) FailTiff("the strips are too large");
  TPlanes result;
  result.RowBytes = size_t((uint64_t(L.Width) * uint64_t(perRow) * uint64_t(L.Bps) + 7) / 8);
  result.Data.resize(size_t(planes));
  // Cleared memory rather than filled: the chunks placed below are the first to write it.
  for (auto& p : result.Data) p.AssignZeros(result.RowBytes * L.Height);

  const uint32_t across = (L.Width + L.ChunkW - 1) / L.ChunkW, down = (L.Height + L.ChunkH - 1) / L.ChunkH;
  TByteBuffer chunk;
  chunk.ResizeForOverwrite(static_cast<size_t>(chunkBytes));
  int good = 0;
  for (int plane = 0; plane < planes; ++plane)
    for (uint32_t cy = 0; cy < down; ++cy)
      for (uint32_t cx = 0; cx < across; ++cx) {
        const uint32_t index = uint32_t(plane) * across * down + cy * across + cx;
        // A chunk that cannot be decoded leaves its part black, as readers commonly do.
        bool ok;
        if (L.Compression == tcLzw) {
          // The rows decoded are written whole; only the rest is cleared.
          const uint32_t rows = L.Tiled ? L.ChunkH : std::min<uint32_t>(L.ChunkH, L.Height - cy * L.ChunkH);
          size_t filled = 0;
          ok = DecodeLzwChunk(tif, L, index, size_t(chunkRowBytes), rows, chunk, hooks, memory.Size, filled);
          std::fill(chunk.begin() + filled, chunk.end(), 0);
        } else {
          std::fill(chunk.begin(), chunk.end(), 0);
          ok = (L.Tiled ? Libtiff().ReadEncodedTile(tif, index, chunk.data(), tmsize_t(chunk.size()))
                        : Libtiff().ReadEncodedStrip(tif, index, chunk.data(), tmsize_t(chunk.size()))) > 0;
        }
        good += ok;
        PlaceChunk(L, chunk, size_t(chunkRowBytes), cx, cy, result.Data[size_t(plane)], result.RowBytes);
      }
  if (good == 0) FailWith(memory, "strip data are missing or damaged");
  return result;
}

void LabToRgb16(double L, double a, double b, uint32_t& r, uint32_t& g, uint32_t& bl) {
  auto finv = [](double t) { return t > 6.0 / 29.0 ? t * t * t : 3 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0); };
  double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  double X = 0.95047 * finv(fx), Y = finv(fy), Z = 1.08883 * finv(fz);
  double lin[3] = {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z, -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                   0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
  uint32_t out[3];
  for (int i = 0; i < 3; ++i) {
    double v = lin[i] <= 0.0031308 ? 12.92 * lin[i] : 1.055 * std::pow(lin[i], 1 / 2.4) - 0.055;
    out[i] = uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
  }
  r = out[0];
  g = out[1];
  bl = out[2];
}

// One pixel's colour from its samples, as 16-bit red, green and blue.
struct TPixelReader {
  const TLayout& L;
  const TPlanes& P;
  uint32_t Y = 0;

  const uint8_t* RowOf(int sample) const { return P.Row(L.Planar == PLANARCONFIG_SEPARATE ? sample : 0, Y); }
  int64_t IndexOf(uint32_t x, int sample) const {
    return L.Planar == PLANARCONFIG_SEPARATE ? int64_t(x) : int64_t(x) * L.Spp + sample;
  }
  uint32_t Sample(uint32_t x, int s) const {
    const uint32_t v = Sample16(RowOf(s), IndexOf(x, s), L.Bps, L.Kind);
    return L.FlipSign16 ? v ^ 0x8000u : v;
  }
  uint32_t Raw(uint32_t x, int s) const { return RawSample(RowOf(s), IndexOf(x, s), L.Bps); }

  void Colour(uint32_t x, uint32_t& r, uint32_t& g, uint32_t& b) const {
    switch (L.Photometric) {
      case PHOTOMETRIC_MINISWHITE: r = g = b = 65535 - Sample(x, 0); break;
      case PHOTOMETRIC_MINISBLACK: r = g = b = Sample(x, 0); break;
      case PHOTOMETRIC_PALETTE: {
        const uint32_t index = Raw(x, 0);
        r = L.Map[0][index];
        g = L.Map[1][index];
        b = L.Map[2][index];
        break;
      }
      case PHOTOMETRIC_SEPARATED: {
        const uint64_t k = 65535 - Sample(x, 3);
        r = uint32_t(((65535 - Sample(x, 0)) * k + 32767) / 65535);
        g = uint32_t(((65535 - Sample(x, 1)) * k + 32767) / 65535);
        b = uint32_t(((65535 - Sample(x, 2)) * k + 32767) / 65535);
        break;
      }
      case PHOTOMETRIC_CIELAB: {
        // L* unsigned, a* and b* signed, converted through XYZ (D65 white) to sRGB.
        const double full = L.Bps == 16 ? 65535.0 : 255.0;
        auto signedAt = [&](int s) {
          const uint32_t v = Raw(x, s);
          return L.Bps == 16 ? double(int16_t(v)) / 256.0 : double(int8_t(v));
        };
        LabToRgb16(Raw(x, 0) * 100.0 / full, signedAt(1), signedAt(2), r, g, b);
        break;
      }
      default:
        r = Sample(x, 0);
        g = Sample(x, 1);
        b = Sample(x, 2);
        break;
    }
  }
};

TRawImage ToPixels(const TLayout& L, const TPlanes& planes) {
  TRawImage img;
  img.Width = int32_t(L.Width);
  img.Height = int32_t(L.Height);
  img.BitsPerPixel = std::min(32, L.Bps * L.Spp);
  img.HasAlpha = L.AlphaSample >= 0;
  img.Pixels.ResizeForOverwrite(size_t(L.Width) * L.Height);  // every row is written below
  if (L.Bps == 1 && L.Spp == 1 && L.AlphaSample < 0 &&
      (L.Photometric == PHOTOMETRIC_MINISWHITE || L.Photometric == PHOTOMETRIC_MINISBLACK)) {
    // Two-level pages (fax): eight pixels a byte through a table.
    const uint32_t zero = L.Photometric == PHOTOMETRIC_MINISWHITE ? 0xFFFFFFFFu : 0xFF000000u;
    const uint32_t one = zero ^ 0x00FFFFFFu;
    for (uint32_t y = 0; y < L.Height; ++y) {
      const uint8_t* row = planes.Row(0, y);
      uint32_t* out = img.Pixels.data() + size_t(y) * L.Width;
      for (uint32_t x = 0; x < L.Width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? one : zero;
    }
    return img;
  }
  if (L.Spp == 1 && L.Bps <= 8 && 8 % L.Bps == 0 && L.AlphaSample < 0 &&
      (L.Photometric == PHOTOMETRIC_MINISWHITE || L.Photometric == PHOTOMETRIC_MINISBLACK ||
       L.Photometric == PHOTOMETRIC_PALETTE)) {
    // One sample of at most 8 bits: each of its few values is converted once, by the reader
    // below run over a row that holds every value, and the pixels are looked up.
    const uint32_t values = 1u << L.Bps;
    TPlanes every;
    every.RowBytes = (size_t(values) * size_t(L.Bps) + 7) / 8;
    every.Data.resize(1);
    every.Data[0].assign(every.RowBytes, 0);
    for (uint32_t v = 0; v < values; ++v) {
      const uint32_t bit = v * uint32_t(L.Bps);
      every.Data[0][bit >> 3] = uint8_t(every.Data[0][bit >> 3] | v << (8 - L.Bps - int(bit & 7)));
    }
    TLayout one = L;
    one.Width = values;
    one.Height = 1;
    const TPixelReader all{one, every};
    uint32_t table[256];
    for (uint32_t v = 0; v < values; ++v) {
      uint32_t r, g, b;
      all.Colour(v, r, g, b);
      table[v] = To8(65535) << 24 | To8(r) << 16 | To8(g) << 8 | To8(b);
    }
    const int bps = L.Bps;
    const uint32_t mask = values - 1;
    for (uint32_t y = 0; y < L.Height; ++y) {
      const uint8_t* row = planes.Row(0, y);
      uint32_t* out = img.Pixels.data() + size_t(y) * L.Width;
      if (bps == 8) {
        for (uint32_t x = 0; x < L.Width; ++x) out[x] = table[row[x]];
        continue;
      }
      for (uint32_t x = 0; x < L.Width; ++x) {
        const uint32_t bit = x * uint32_t(bps);
        out[x] = table[(row[bit >> 3] >> (8 - bps - int(bit & 7))) & mask];
      }
    }
    return img;
  }
  if (L.Bps == 8 && L.Spp >= 3 && L.AlphaSample < 0 && L.Photometric == PHOTOMETRIC_RGB) {
    // Red, green and blue of 8 bits: each channel takes a sample value to the same level, found
    // once for every value by the reader below, run over a row of grey pixels.
    const int spp = L.Spp;
    TPlanes every;
    every.RowBytes = size_t(256) * size_t(spp);
    every.Data.resize(1);
    every.Data[0].assign(every.RowBytes, 0);
    for (size_t i = 0; i < every.RowBytes; ++i) every.Data[0][i] = uint8_t(i / size_t(spp));
    TLayout one = L;
    one.Width = 256;
    one.Height = 1;
    one.Planar = PLANARCONFIG_CONTIG;
    const TPixelReader all{one, every};
    uint32_t level[256];
    for (uint32_t v = 0; v < 256; ++v) {
      uint32_t r, g, b;
      all.Colour(v, r, g, b);
      level[v] = To8(r);
    }
    const uint32_t opaque = To8(65535) << 24;
    const bool separate = L.Planar == PLANARCONFIG_SEPARATE;
    const size_t step = separate ? 1 : size_t(spp);
    for (uint32_t y = 0; y < L.Height; ++y) {
      const uint8_t* red = planes.Row(0, y);
      const uint8_t* green = separate ? planes.Row(1, y) : red + 1;
      const uint8_t* blue = separate ? planes.Row(2, y) : red + 2;
      uint32_t* out = img.Pixels.data() + size_t(y) * L.Width;
      for (uint32_t x = 0; x < L.Width; ++x) {
        const size_t at = size_t(x) * step;
        out[x] = opaque | level[red[at]] << 16 | level[green[at]] << 8 | level[blue[at]];
      }
    }
    return img;
  }
  TPixelReader reader{L, planes};
  for (uint32_t y = 0; y < L.Height; ++y) {
    reader.Y = y;
    uint32_t* out = img.Pixels.data() + size_t(y) * L.Width;
    for (uint32_t x = 0; x < L.Width; ++x) {
      uint32_t r, g, b, a = 65535;
      reader.Colour(x, r, g, b);
      if (L.AlphaSample >= 0) {
        a = reader.Sample(x, L.AlphaSample);
        if (L.AssociatedAlpha && a > 0 && a < 65535) {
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

// Pictures that only libtiff's own colour conversion reads: YCbCr data outside JPEG (subsampled),
// old-style JPEG, and the logarithmic encodings.
bool NeedsLibtiffColour(const TLayout& L) {
  return L.Compression == tcOldJpeg || (L.Photometric == PHOTOMETRIC_YCBCR && L.Compression != tcJpeg) ||
         L.Photometric == PHOTOMETRIC_LOGL || L.Photometric == PHOTOMETRIC_LOGLUV;
}

// Read strip by strip (or tile by tile) so that a chunk that cannot be decoded is known: it
// leaves its part black, and a page none of whose chunks decodes is refused, as DecodeChunks
// does. libtiff hands each chunk out bottom row first; a partial last strip holds only its own
// rows, an edge tile is laid out over the whole tile.
TRawImage ReadThroughLibtiffColour(TIFF* tif, const TLayout& L, const TTiffMemory& memory) {
  char why[1024] = {0};
  if (!Libtiff().RGBAImageOK(tif, why)) FailTiff(why);
  const uint64_t chunkPixels = uint64_t(L.ChunkW) * L.ChunkH;
  if (chunkPixels * 4 > uint64_t(kMaxLibtiffAllocation)) FailTiff("the strips are too large");
  std::vector<uint32_t> abgr(static_cast<size_t>(chunkPixels));
  TRawImage img;
  img.Width = int32_t(L.Width);
  img.Height = int32_t(L.Height);
  img.BitsPerPixel = 24;
  img.Pixels.ResizeForOverwrite(size_t(L.Width) * L.Height);  // every chunk's part is written below
  const uint32_t across = (L.Width + L.ChunkW - 1) / L.ChunkW, down = (L.Height + L.ChunkH - 1) / L.ChunkH;
  int good = 0;
  for (uint32_t cy = 0; cy < down; ++cy)
    for (uint32_t cx = 0; cx < across; ++cx) {
      const uint32_t x0 = cx * L.ChunkW, y0 = cy * L.ChunkH;
      const uint32_t cols = std::min(L.ChunkW, L.Width - x0), rows = std::min(L.ChunkH, L.Height - y0);
      std::fill(abgr.begin(), abgr.end(), 0);
      const bool ok = (L.Tiled ? Libtiff().ReadRGBATileExt(tif, x0, y0, abgr.data(), 1)
                               : Libtiff().ReadRGBAStripExt(tif, y0, abgr.data(), 1)) != 0;
      good += ok;
      const uint32_t stored = L.Tiled ? L.ChunkH : rows;  // rows of the chunk as handed out
      for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t* from = abgr.data() + size_t(stored - 1 - r) * L.ChunkW;
        uint32_t* to = img.Pixels.data() + size_t(y0 + r) * L.Width + x0;
        for (uint32_t x = 0; x < cols; ++x) {
          const uint32_t p = from[x];
          to[x] = ok ? TIFFGetA(p) << 24 | TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p) : 0xFF000000u;
        }
      }
    }
  if (good == 0) FailWith(memory, "strip data are missing or damaged");
  return img;
}

TRawImage DecodePage(TIFF* tif, const TTiffMemory& memory, const TLzwHooks& hooks, TTiffPage& page) {
  TLayout L;
  L.Width = Field<uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0);
  L.Height = Field<uint32_t>(tif, TIFFTAG_IMAGELENGTH, 0);
  if (L.Width == 0 || L.Height == 0) FailTiff("the picture has no size");
  if (int64_t(L.Width) * L.Height > MaxPicturePixels) FailTiff("the picture is too large");
  L.Compression = Field<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  page.Compression = L.Compression;
  page.XResolution = Field<float>(tif, TIFFTAG_XRESOLUTION, 0);
  page.YResolution = Field<float>(tif, TIFFTAG_YRESOLUTION, 0);
  page.ResolutionUnit = Field<uint16_t>(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (L.Compression != tcLzw && L.Compression != tcUncompressed && !Libtiff().IsCODECConfigured(L.Compression))
    FailTiff("unsupported compression (" + std::to_string(L.Compression) + ")");
  ReadSampleLayout(tif, L);
  uint16_t photometric = 0;
  if (!Libtiff().GetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    photometric = L.Spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  L.Photometric = page.Photometric = photometric;
  page.BitsPerSample = L.Bps;
  page.SamplesPerPixel = L.Spp;
  uint16_t *mapR = nullptr, *mapG = nullptr, *mapB = nullptr;
  if (photometric == PHOTOMETRIC_PALETTE && L.Bps <= 8 &&
      Libtiff().GetField(tif, TIFFTAG_COLORMAP, &mapR, &mapG, &mapB) && mapR && mapG && mapB) {
    for (uint32_t i = 0; i < (1u << L.Bps); ++i)
      page.Palette.push_back(0xFF000000u | uint32_t(mapR[i] >> 8) << 16 | uint32_t(mapG[i] >> 8) << 8 | (mapB[i] >> 8));
  }
  ReadChunkLayout(tif, L);
  CheckSizeBudget(tif, L, memory.Size);
  if (NeedsLibtiffColour(L)) return ReadThroughLibtiffColour(tif, L, memory);
  if (L.Compression == tcJpeg && L.Photometric == PHOTOMETRIC_YCBCR) {
    // libtiff's JPEG codec hands out RGB for YCbCr data, upsampled.
    Libtiff().SetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    L.Photometric = PHOTOMETRIC_RGB;
  }
  ReadColourLayout(tif, L);
  return ToPixels(L, DecodeChunks(tif, L, memory, hooks));
}

// Calls `visit` with each full-resolution page, in file order. A damaged directory after the
// first ends the walk with the pages before it.
template <typename Visit>
void ForEachPage(const uint8_t* data, size_t size, Visit visit) {
  TTiffMemory memory;
  memory.Data = data;
  memory.Size = size;
  TTiffPtr tif = OpenTiffForReading(memory);
  if (!tif) FailWith(memory, "not a TIFF file");
  int pages = 0;
  do {
    // Reduced-resolution copies (thumbnails) are not pages of their own.
    if (Field<uint32_t>(tif.get(), TIFFTAG_SUBFILETYPE, 0) & FILETYPE_REDUCEDIMAGE) continue;
    ++pages;
    if (!visit(tif.get(), memory)) return;
  } while (Libtiff().ReadDirectory(tif.get()));
  if (pages == 0) FailTiff("the file holds no picture");
}

}  // namespace

std::vector<TTiffPage> ReadTiff(const uint8_t* data, size_t size, const TLzwHooks& hooks) {
  std::vector<TTiffPage> pages;
  ForEachTiffPage(
      data, size,
      [&](int32_t, TTiffPage& page) {
        pages.push_back(std::move(page));
        return true;
      },
      hooks);
  return pages;
}

int32_t TiffDotsPerInch(const TTiffPage& page, double resolution) {
  const double perInch = resolution * (page.ResolutionUnit == 3 ? 2.54 : 1.0);
  return perInch > 0 && perInch < 1e6 ? int32_t(std::lround(perInch)) : 0;
}

TTiffPage ReadTiffPage(const uint8_t* data, size_t size, int32_t index, const TLzwHooks& hooks) {
  TTiffPage page;
  int32_t at = 0;
  bool found = false;
  ForEachPage(data, size, [&](TIFF* tif, const TTiffMemory& memory) {
    if (at++ < index) return true;
    page.Image = DecodePage(tif, memory, hooks, page);
    found = true;
    return false;
  });
  if (!found) FailTiff("the file has no page " + std::to_string(index + 1));
  return page;
}

TRawImage ReadTiffStream(const uint8_t* data, size_t size) {
  TRawImage first;
  ForEachPage(data, size, [&](TIFF* tif, const TTiffMemory& memory) {
    TTiffPage page;
    first = DecodePage(tif, memory, DefaultLzwHooks, page);
    return false;
  });
  return first;
}

std::vector<std::pair<int64_t, int64_t>> TiffPageSizes(const uint8_t* data, size_t size) {
  std::vector<std::pair<int64_t, int64_t>> sizes;
  ForEachPage(data, size, [&](TIFF* tif, const TTiffMemory&) {
    sizes.emplace_back(Field<uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0), Field<uint32_t>(tif, TIFFTAG_IMAGELENGTH, 0));
    return true;
  });
  return sizes;
}

void ForEachTiffPage(const uint8_t* data, size_t size, const std::function<bool(int32_t, TTiffPage&)>& visit,
                     const TLzwHooks& hooks) {
  int32_t number = 0;
  ForEachPage(data, size, [&](TIFF* tif, const TTiffMemory& memory) {
    TTiffPage page;
    page.Image = DecodePage(tif, memory, hooks, page);
    return visit(number++, page);
  });
}

int32_t TiffPageCount(const uint8_t* data, size_t size) {
  int32_t n = 0;
  ForEachPage(data, size, [&](TIFF*, const TTiffMemory&) {
    ++n;
    return true;
  });
  return n;
}

}  // namespace brm
