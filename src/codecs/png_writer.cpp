// Writing PNG files through libpng's write interface: grey, grey with alpha, paletted, RGB and
// RGBA at every bit depth the format allows, optional interlacing, zlib level, filters,
// palette transparency and background colour. Pictures of whole-byte samples with the filters
// named and no interlacing are filtered here (each row with the named filter that suits it best)
// and deflated by libdeflate in one call, which is about twice as fast as zlib at the same level;
// libpng writes the chunks around that stream. Everything else, libpng's default filters
// included, goes through libpng's own row writer.
//
// libpng reports errors by longjmp; the function that calls libpng while a jump can land holds no
// C++ objects with destructors, and all buffers are prepared before it runs.
#include <libdeflate.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "codecs/color_quantize.h"
#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"
#include "platform/huge_pages.h"
#include "platform/worker_pool.h"

namespace brm {

using namespace picture_detail;

namespace {

// Where the file's bytes go: appended to Out, or written to File as libpng hands them over (a
// save needs no copy of the whole file in memory; FileError keeps the errno of a failed write).
struct TPngWriteState {
  std::vector<uint8_t>* Out;
  std::FILE* File;
  int FileError;
  char Error[200];
};

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<TPngWriteState*>(png_get_io_ptr(png));
  if (s->File) {
    if (std::fwrite(data, 1, length, s->File) != length) {
      s->FileError = errno ? errno : EIO;
      png_error(png, "write failed");
    }
    return;
  }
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
      for (int32_t x = 0; x < width; ++x)
        put((s[x] >> 16) & 255), put((s[x] >> 8) & 255), put(s[x] & 255), put(s[x] >> 24);
      break;
    case TPngColorType::Palette:
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = s[x];
        *o++ = (l.TransparentIndex >= 0 && (c >> 24) < 128) ? uint8_t(l.TransparentIndex) : l.Mapper->Index(c);
      }
      break;
  }
}

// The filter types (bit 0 None ... bit 4 Paeth) the libpng filter flags name; 0 when they name
// none or are not flags at all (-1, libpng's default).
unsigned FilterSet(int flags) {
  if (flags < 0) return 0;
  unsigned set = 0;
  const int named[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
  for (int type = 0; type < 5; ++type)
    if (flags & named[type]) set |= 1u << type;
  return set;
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

// How far a filtered row is from all zeros: the sum of its bytes taken as signed values, which
// deflate codes the better the smaller it is (libpng's measure for its choice of filter).
size_t SignedSum(const uint8_t* row, size_t n) {
  size_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += row[i] < 128 ? row[i] : 256 - row[i];
  return sum;
}

// Writes row `cur` filtered into `out` (filter byte first) with the filter of `filters` (bit k:
// filter type k allowed) whose bytes have the smallest signed sum, the first of equal ones;
// `scratch` holds one filtered row.
void ChooseAndFilterRow(unsigned filters, const uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp,
                        uint8_t* scratch, uint8_t* out) {
  size_t best = SIZE_MAX;
  for (int type = 0; type < 5; ++type) {
    if (!(filters & (1u << type))) continue;
    if (best == SIZE_MAX && !(filters >> (type + 1))) {
      FilterRow(type, cur, prev, n, bpp, out);  // the only one left to try
      return;
    }
    FilterRow(type, cur, prev, n, bpp, scratch);
    const size_t sum = SignedSum(scratch + 1, n);
    if (sum < best) {
      best = sum;
      std::memcpy(out, scratch, n + 1);
    }
  }
}

// Memory for the filtered rows and the stream: huge pages where there are any, and pages touched
// only where written.
struct TFreeLarge {
  void operator()(uint8_t* p) const { std::free(p); }
};
using TLargeBytes = std::unique_ptr<uint8_t[], TFreeLarge>;

TLargeBytes AllocateBytes(size_t n) {
  auto* p = static_cast<uint8_t*>(AllocateLarge(std::max<size_t>(n, 1)));
  if (!p) throw EOutOfMemory();
  return TLargeBytes(p);
}

// The picture's rows converted, each filtered with the filter of `filters` (bit k: filter type k)
// that suits it best, and deflated as one zlib stream at `level` (0 stored ... 9 smallest).
// Bands of rows are converted and filtered on the worker pool (each band converts the row above
// it again), then deflated in one call. Returns the stream and its size in `size`.
TLargeBytes DeflateFilteredRows(const uint32_t* bits, int32_t width, int32_t height, size_t rowBytes, size_t bpp,
                                unsigned filters, int level, const TRowLayout& layout, size_t& size) {
  const size_t filteredSize = (rowBytes + 1) * size_t(height);
  TLargeBytes filtered = AllocateBytes(filteredSize);
  // Palette rows map colours through one mapper, which is not to be shared between threads.
  const bool alone = layout.Type == TPngColorType::Palette;
  auto band = [&](int64_t y0, int64_t y1) {
    // Two raw rows (this one and the one above) and a filtered row to try filters in.
    std::vector<uint8_t> raw(rowBytes * 2, 0), scratch(rowBytes + 1);
    uint8_t* cur = raw.data();
    uint8_t* prev = raw.data() + rowBytes;
    if (y0 > 0) ConvertRow(bits + size_t(y0 - 1) * size_t(width), width, layout, prev);
    for (int64_t y = y0; y < y1; ++y) {
      ConvertRow(bits + size_t(y) * size_t(width), width, layout, cur);
      ChooseAndFilterRow(filters, cur, prev, rowBytes, bpp, scratch.data(),
                         filtered.get() + size_t(y) * (rowBytes + 1));
      std::swap(cur, prev);
    }
  };
  if (alone)
    band(0, height);
  else
    ParallelFor(height, std::max<int64_t>(1, (int64_t(1) << 18) / int64_t(rowBytes + 1)), band);
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(std::clamp(level, 0, 9));
  if (!compressor) throw EOutOfMemory();
  const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredSize);
  TLargeBytes out(static_cast<uint8_t*>(AllocateLarge(bound)));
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
  png_uint_32 PerMetreX, PerMetreY;  // 0: no pHYs chunk
  // The rows for libpng to filter and deflate: each converted into Row just before it is
  // handed over, or
  const uint32_t* Bits;
  const TRowLayout* Layout;
  png_bytep Row;
  const uint8_t* Deflated;  // the zlib stream of the filtered rows, written as it is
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
  if (job->PerMetreX != 0) png_set_pHYs(png, info, job->PerMetreX, job->PerMetreY, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  if (job->Deflated) {
    for (size_t at = 0; at < job->DeflatedSize; at += kIdatBytes)
      png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job->Deflated + at,
                      std::min(kIdatBytes, job->DeflatedSize - at));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
  }
  if (job->BitDepth < 8) png_set_packing(png);  // rows hold one sample per byte
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < job->Height; ++y) {
      ConvertRow(job->Bits + size_t(y) * job->Width, int32_t(job->Width), *job->Layout, job->Row);
      png_write_row(png, job->Row);
    }
  png_write_end(png, info);
  return true;
}

}  // namespace

namespace {

// Prepares the file (the checks of the options, the palette, on the direct route the deflated
// rows), then calls `ready` with the most room the whole file can take, which points `state` at
// where the bytes go, and writes the file through it. Errors found before `ready` is called leave
// the destination untouched.
void EncodePngTo(const uint32_t* bits, int32_t width, int32_t height, const TPngWriteOptions& options,
                 TPngWriteState& state, const std::function<void(size_t room)>& ready) {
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
  const int samples = type == TPngColorType::RGBA        ? 4
                      : type == TPngColorType::RGB       ? 3
                      : type == TPngColorType::GrayAlpha ? 2
                                                         : 1;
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

  // Rows of whole bytes, not interlaced, with the filters named: filtered and deflated here in
  // one pass over the picture, each row with the named filter that suits it best; libpng then
  // writes the chunks around the data. libpng's default filters go through libpng itself.
  const unsigned filters = FilterSet(options.Filters);
  const bool direct = !options.Interlaced && depth >= 8 && filters != 0;
  TLargeBytes deflated;
  std::vector<uint8_t> row;
  size_t dataSize = 0;
  if (direct) {
    // libdeflate's level 7 where no level is given: its files are no larger than those of zlib's
    // default level, which libpng uses (its level 6 falls short of that on grainy pictures).
    deflated = DeflateFilteredRows(bits, width, height, rowBytes, size_t(samples * bytesPerSample), filters,
                                   options.CompressionLevel < 0 ? 7 : options.CompressionLevel, layout, dataSize);
  } else {
    // One row in the file's own layout for libpng at a time (low depths one sample per byte).
    row.resize(rowBytes);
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
  const bool resolution = options.PixelsPerMetreX > 0 && options.PixelsPerMetreY > 0;
  job.PerMetreX = resolution ? png_uint_32(options.PixelsPerMetreX) : 0;
  job.PerMetreY = resolution ? png_uint_32(options.PixelsPerMetreY) : 0;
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
  job.Bits = bits;
  job.Layout = &layout;
  job.Row = row.data();
  job.Deflated = direct ? deflated.get() : nullptr;
  job.DeflatedSize = dataSize;

  // The stream with its chunk headers, or what deflate makes of the rows at worst.
  const size_t raw = (rowBytes + 1) * size_t(height);
  ready(direct ? dataSize + dataSize / kIdatBytes * 12 + 4096 : raw + raw / 1000 * 2 + raw / 8192 * 12 + 65536);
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
  if (!ok && state.FileError)
    throw EInOutError(std::string("Cannot write the PNG file. ") + std::strerror(state.FileError), state.FileError);
  if (!ok) throw EInvalidGraphic(std::string("Error writing PNG file: ") + state.Error);
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint32_t* bits, int32_t width, int32_t height, const TPngWriteOptions& options) {
  std::vector<uint8_t> out;
  TPngWriteState state{&out, nullptr, 0, {0}};
  // The file's room is set aside at once (pages are touched only as the file fills them).
  EncodePngTo(bits, width, height, options, state, [&](size_t room) { out.reserve(room); });
  return out;
}

void SavePngFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 const TPngWriteOptions& options) {
  // The file is written as libpng makes it, with no copy of it in memory; it is created only
  // once the picture and the options have passed their checks.
  std::FILE* file = nullptr;
  bool regular = false;
  TPngWriteState state{nullptr, nullptr, 0, {0}};
  auto open = [&](size_t) {
    file = std::fopen(fileName.c_str(), "wb");
    if (!file) {
      const int err = errno;
      throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(err), err);
    }
    struct stat st {};
    regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    state.File = file;
  };
  // Only a regular file that this save wrote is removed after a failure (never a device).
  auto fail = [&] {
    if (file) std::fclose(file);
    if (regular) std::remove(fileName.c_str());
  };
  try {
    EncodePngTo(bits, width, height, options, state, open);
  } catch (const EInOutError& e) {
    fail();
    if (!state.FileError) throw;
    throw EInOutError("Cannot write file \"" + fileName + "\". " + std::strerror(state.FileError), state.FileError);
  } catch (...) {
    fail();
    throw;
  }
  int err = std::fflush(file) != 0 || std::ferror(file) ? (errno ? errno : EIO) : 0;
  if (std::fclose(file) != 0 && err == 0) err = errno ? errno : EIO;
  if (err) {
    if (regular) std::remove(fileName.c_str());
    throw EInOutError("Cannot write file \"" + fileName + "\". " + std::strerror(err), err);
  }
}

void SavePngFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 uint32_t transparentColour, int32_t pixelsPerMetreX, int32_t pixelsPerMetreY) {
  const bool keyed = transparentColour != NoTransparentColor;
  std::vector<uint8_t> bytes;
  try {
    if (width <= 0 || height <= 0 || !bits) throw EInvalidGraphic("no pixels");
    TPngWriteOptions options;
    options.ColorType = keyed ? TPngColorType::RGBA : TPngColorType::RGB;
    options.PixelsPerMetreX = pixelsPerMetreX;
    options.PixelsPerMetreY = pixelsPerMetreY;
    if (keyed) {
      // The key is a Windows colour (red low); the pixels keep red in bits 16-23.
      const uint32_t key =
          ((transparentColour & 0xFF) << 16) | (transparentColour & 0xFF00) | ((transparentColour >> 16) & 0xFF);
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
