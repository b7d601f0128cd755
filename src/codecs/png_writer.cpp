// Writing PNG files through libpng's write interface: grey, grey with alpha, paletted, RGB and
// RGBA at every bit depth the format allows, optional interlacing, zlib level, filters,
// palette transparency and background colour. Pictures of whole-byte samples with one filter
// and no interlacing are filtered here and deflated by libdeflate in one call, which is about
// twice as fast as zlib at the same level; libpng writes the chunks around that stream.
//
// libpng reports errors by longjmp; the function that calls libpng while a jump can land holds no
// C++ objects with destructors, and all buffers are prepared before it runs.
#include <libdeflate.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/exceptions.h"
#include "codecs/picture_io.h"
#include "codecs/color_quantize.h"
#include "codecs/picture_io_internal.h"

namespace brm {

using namespace picture_detail;

namespace {

struct TPngWriteState {
  std::vector<uint8_t>* Out;
  char Error[200];
};

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<TPngWriteState*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    s->Out->insert(s->Out->end(), data, data + length);
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}

void FlushCallback(png_structp) {}

void WriteErrorCallback(png_structp png, png_const_charp message) {
  auto* s = static_cast<TPngWriteState*>(png_get_error_ptr(png));
  if (s->Error[0] == 0) {
    std::strncpy(s->Error, message ? message : "unknown error", sizeof(s->Error) - 1);
    s->Error[sizeof(s->Error) - 1] = 0;
  }
  png_longjmp(png, 1);
}

void WriteWarningCallback(png_structp, png_const_charp) {}

inline uint32_t PngLuminance(uint32_t c) {
  return ((((c >> 16) & 255) * 77 + ((c >> 8) & 255) * 150 + (c & 255) * 29) + 128) >> 8;
}

// How a picture's pixels become a row of the file: 16-bit samples big-endian, depths below 8 one
// sample per byte.
static_assert(std::endian::native == std::endian::little);  // rows are packed a word a pixel

struct TRowLayout {
  TPngColorType Type;
  int Depth;
  TPaletteMapper* Mapper;
  int TransparentIndex;  // the palette entry of pixels with alpha below 128, or -1
};

void ConvertRow(const uint32_t* s, int32_t width, const TRowLayout& l, uint8_t* o) {
  const int depth = l.Depth;
  auto put = [&](uint32_t v8) {
    if (depth == 16) {
      *o++ = uint8_t(v8);  // v * 257: both bytes equal
      *o++ = uint8_t(v8);
    } else {
      *o++ = uint8_t(v8);
    }
  };
  switch (l.Type) {
    case TPngColorType::Gray:
      for (int32_t x = 0; x < width; ++x) {
        if (depth < 8)
          *o++ = uint8_t(PngLuminance(s[x]) >> (8 - depth));
        else
          put(PngLuminance(s[x]));
      }
      break;
    case TPngColorType::GrayAlpha:
      for (int32_t x = 0; x < width; ++x) put(PngLuminance(s[x])), put(s[x] >> 24);
      break;
    case TPngColorType::RGB:
      if (depth == 8) {
        // Red, green, blue stored as one little-endian word three bytes apart (the next pixel
        // overwrites the fourth byte); the last pixel byte by byte, so nothing passes the row.
        for (int32_t x = 0; x + 1 < width; ++x, o += 3) {
          const uint32_t c = s[x];
          const uint32_t rgb = ((c >> 16) & 0xFFu) | (c & 0xFF00u) | (c & 0xFFu) << 16;
          std::memcpy(o, &rgb, 4);
        }
        const uint32_t c = s[width - 1];
        o[0] = uint8_t(c >> 16), o[1] = uint8_t(c >> 8), o[2] = uint8_t(c);
      } else {
        for (int32_t x = 0; x < width; ++x) put((s[x] >> 16) & 255), put((s[x] >> 8) & 255), put(s[x] & 255);
      }
      break;
    case TPngColorType::RGBA:
      for (int32_t x = 0; x < width; ++x) put((s[x] >> 16) & 255), put((s[x] >> 8) & 255), put(s[x] & 255), put(s[x] >> 24);
      break;
    case TPngColorType::Palette:
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = s[x];
        *o++ = (l.TransparentIndex >= 0 && (c >> 24) < 128) ? uint8_t(l.TransparentIndex) : l.Mapper->Index(c);
      }
      break;
  }
}

// The filter type (0 None ... 4 Paeth) when the libpng filter flags name exactly one, else -1.
int SingleFilter(int flags) {
  switch (flags) {
    case PNG_FILTER_NONE: return 0;
    case PNG_FILTER_SUB: return 1;
    case PNG_FILTER_UP: return 2;
    case PNG_FILTER_AVG: return 3;
    case PNG_FILTER_PAETH: return 4;
    default: return -1;
  }
}

// Writes filter byte `type` and row `cur` filtered against `prev` (the row above, zeros for the
// first row) into `out`; `bpp` is the bytes of one pixel.
void FilterRow(int type, const uint8_t* __restrict cur, const uint8_t* __restrict prev, size_t n, size_t bpp,
               uint8_t* __restrict out) {
  *out++ = uint8_t(type);
  switch (type) {
    case 0: std::memcpy(out, cur, n); break;
    case 1:
      for (size_t i = 0; i < bpp && i < n; ++i) out[i] = cur[i];
      for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(cur[i] - cur[i - bpp]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = uint8_t(cur[i] - prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < bpp && i < n; ++i) out[i] = uint8_t(cur[i] - (prev[i] >> 1));
      for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
      break;
    default:
      for (size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        out[i] = uint8_t(cur[i] - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
      }
      break;
  }
}

// The picture's rows converted, each filtered with `filter`, and deflated as one zlib stream at
// `level` (0 stored ... 9 smallest). Returns the stream and its size in `size`.
std::unique_ptr<uint8_t[]> DeflateFilteredRows(const uint32_t* bits, int32_t width, int32_t height, size_t rowBytes,
                                               size_t bpp, int filter, int level, const TRowLayout& layout,
                                               size_t& size) {
  // Two raw rows (this one and the one above) and the filtered picture, each byte written once.
  std::vector<uint8_t> raw(rowBytes * 2, 0);
  uint8_t* cur = raw.data();
  uint8_t* prev = raw.data() + rowBytes;
  const size_t filteredSize = (rowBytes + 1) * size_t(height);
  std::unique_ptr<uint8_t[]> filtered(new uint8_t[filteredSize]);
  for (int32_t y = 0; y < height; ++y) {
    ConvertRow(bits + size_t(y) * size_t(width), width, layout, cur);
    FilterRow(filter, cur, prev, rowBytes, bpp, filtered.get() + size_t(y) * (rowBytes + 1));
    std::swap(cur, prev);
  }
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(std::clamp(level, 0, 9));
  if (!compressor) throw EOutOfMemory();
  const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredSize);
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[bound]);
  size = out ? libdeflate_zlib_compress(compressor, filtered.get(), filteredSize, out.get(), bound) : 0;
  libdeflate_free_compressor(compressor);
  if (size == 0) throw EOutOfMemory();
  return out;
}

struct TPngWriteJob {
  png_uint_32 Width, Height;
  int BitDepth, ColorType, Interlace, Level, Filters;
  png_colorp Palette;
  int PaletteCount;
  png_bytep Trans;
  int TransCount;
  bool HasBackground;
  png_color_16 Background;
  png_bytepp Rows;           // the rows for libpng to filter and deflate, or
  const uint8_t* Deflated;   // the zlib stream of the filtered rows, written as it is
  size_t DeflatedSize;
};

// The zlib stream goes into IDAT chunks of this size.
constexpr size_t kIdatBytes = size_t(1) << 18;

bool WritePng(png_structp png, png_infop info, const TPngWriteJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, job->Width, job->Height, job->BitDepth, job->ColorType, job->Interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (job->Level >= 0) png_set_compression_level(png, job->Level);
  if (job->Filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, job->Filters);
  if (job->PaletteCount > 0) png_set_PLTE(png, info, job->Palette, job->PaletteCount);
  if (job->TransCount > 0) png_set_tRNS(png, info, job->Trans, job->TransCount, nullptr);
  if (job->HasBackground) png_set_bKGD(png, info, &job->Background);
  png_write_info(png, info);
  if (job->Deflated) {
    for (size_t at = 0; at < job->DeflatedSize; at += kIdatBytes)
      png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job->Deflated + at,
                      std::min(kIdatBytes, job->DeflatedSize - at));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
  }
  if (job->BitDepth < 8) png_set_packing(png);  // rows hold one sample per byte
  png_write_image(png, job->Rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint32_t* bits, int32_t width, int32_t height, const TPngWriteOptions& options) {
  CheckWriteArguments("PNG", bits, width, height);
  const int depth = options.BitDepth;
  const TPngColorType type = options.ColorType;
  bool depthOk = false;
  switch (type) {
    case TPngColorType::Gray: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case TPngColorType::Palette: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case TPngColorType::RGB:
    case TPngColorType::GrayAlpha:
    case TPngColorType::RGBA: depthOk = depth == 8 || depth == 16; break;
  }
  if (!depthOk)
    throw EInvalidGraphic("A PNG file of colour type " + std::to_string(int(type)) + " cannot have bit depth " +
                          std::to_string(depth));
  if (options.CompressionLevel > 9) throw EInvalidGraphic("The PNG compression level must be 0 to 9");

  const size_t count = size_t(width) * size_t(height);
  const int samples = type == TPngColorType::RGBA ? 4 : type == TPngColorType::RGB ? 3 : type == TPngColorType::GrayAlpha ? 2 : 1;
  const int bytesPerSample = depth == 16 ? 2 : 1;
  const size_t rowBytes = size_t(width) * samples * bytesPerSample;

  std::vector<png_color> plte;
  std::vector<png_byte> trans;
  std::vector<uint32_t> palette;
  if (type == TPngColorType::Palette) {
    palette = options.Palette.empty() ? ChoosePalette(bits, count, 1 << depth) : options.Palette;
    if (palette.size() > (size_t(1) << depth))
      throw EInvalidGraphic("The palette has more colours than " + std::to_string(depth) + " bits can hold");
    for (uint32_t c : palette) plte.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (options.PaletteAlpha) {
      for (uint32_t c : palette) trans.push_back(png_byte(c >> 24));
      while (!trans.empty() && trans.back() == 255) trans.pop_back();
    }
  }

  TPaletteMapper mapper(palette);
  int transparentIndex = -1;
  for (size_t i = 0; i < trans.size(); ++i)
    if (trans[i] == 0) {
      transparentIndex = int(i);
      break;
    }
  const TRowLayout layout{type, depth, &mapper, transparentIndex};

  // Rows of whole bytes, not interlaced, with one filter named: filtered and deflated here in one
  // pass over the picture; libpng then writes the chunks around the data.
  const int single = SingleFilter(options.Filters);
  const bool direct = !options.Interlaced && depth >= 8 && single >= 0;
  std::unique_ptr<uint8_t[]> buffer;
  std::vector<png_bytep> rows;
  size_t dataSize = 0;
  if (direct) {
    buffer = DeflateFilteredRows(bits, width, height, rowBytes, size_t(samples * bytesPerSample), single,
                                 options.CompressionLevel < 0 ? 6 : options.CompressionLevel, layout, dataSize);
  } else {
    // Rows in the file's own layout for libpng (low depths one sample per byte).
    buffer.reset(new uint8_t[rowBytes * size_t(height)]);
    rows.resize(size_t(height));
    for (int32_t y = 0; y < height; ++y) {
      rows[size_t(y)] = buffer.get() + size_t(y) * rowBytes;
      ConvertRow(bits + size_t(y) * size_t(width), width, layout, rows[size_t(y)]);
    }
  }

  TPngWriteJob job{};
  job.Width = png_uint_32(width);
  job.Height = png_uint_32(height);
  job.BitDepth = depth;
  job.ColorType = int(type);
  job.Interlace = options.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
  job.Level = options.CompressionLevel;
  job.Filters = options.Filters;
  job.Palette = plte.data();
  job.PaletteCount = int(plte.size());
  job.Trans = trans.data();
  job.TransCount = int(trans.size());
  job.HasBackground = options.HasBackground;
  if (options.HasBackground) {
    uint32_t c = options.Background;
    uint16_t scale = depth == 16 ? 257 : 1;
    switch (type) {
      case TPngColorType::Palette: job.Background.index = TPaletteMapper(palette).Index(c); break;
      case TPngColorType::Gray:
      case TPngColorType::GrayAlpha:
        job.Background.gray = depth < 8 ? uint16_t(PngLuminance(c) >> (8 - depth)) : uint16_t(PngLuminance(c) * scale);
        break;
      default:
        job.Background.red = uint16_t(((c >> 16) & 255) * scale);
        job.Background.green = uint16_t(((c >> 8) & 255) * scale);
        job.Background.blue = uint16_t((c & 255) * scale);
        break;
    }
  }
  job.Rows = direct ? nullptr : rows.data();
  job.Deflated = direct ? buffer.get() : nullptr;
  job.DeflatedSize = dataSize;

  std::vector<uint8_t> out;
  if (direct) out.reserve(dataSize + dataSize / kIdatBytes * 12 + 4096);
  TPngWriteState state{&out, {0}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, WriteErrorCallback, WriteWarningCallback);
  if (!png) throw EOutOfMemory();
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw EOutOfMemory();
  }
  png_set_write_fn(png, &state, WriteCallback, FlushCallback);
  bool ok = WritePng(png, info, &job);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw EInvalidGraphic(std::string("Error writing PNG file: ") + state.Error);
  return out;
}

void SavePngFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 const TPngWriteOptions& options) {
  WriteWholeFile(fileName, EncodePng(bits, width, height, options));
}

void SavePngFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 uint32_t transparentColour) {
  const bool keyed = transparentColour != NoTransparentColor;
  std::vector<uint8_t> bytes;
  try {
    if (width <= 0 || height <= 0 || !bits) throw EInvalidGraphic("no pixels");
    TPngWriteOptions options;
    options.ColorType = keyed ? TPngColorType::RGBA : TPngColorType::RGB;
    if (keyed) {
      // The key is a Windows colour (red low); the pixels keep red in bits 16-23.
      const uint32_t key = ((transparentColour & 0xFF) << 16) | (transparentColour & 0xFF00) |
                           ((transparentColour >> 16) & 0xFF);
      std::vector<uint32_t> keyedBits(size_t(width) * size_t(height));
      for (size_t i = 0; i < keyedBits.size(); ++i) {
        const uint32_t colour = bits[i] & 0xFFFFFF;
        keyedBits[i] = colour | (colour == key ? 0u : 0xFF000000u);
      }
      bytes = EncodePng(keyedBits.data(), width, height, options);
    } else {
      bytes = EncodePng(bits, width, height, options);
    }
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const Exception&) {
    throw Exception("Error Writing PNG File!");
  }
  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) throw Exception("Error Opening File " + fileName + "!");
  // Only a regular file that this save wrote is removed after a failure (never a device).
  struct stat st {};
  const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    if (regular) std::remove(fileName.c_str());
    throw Exception("Error Writing PNG File!");
  }
}

}  // namespace brm
