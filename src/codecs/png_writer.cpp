// Writing PNG files through libpng's write interface: grey, grey with alpha, paletted, RGB and
// RGBA at every bit depth the format allows, optional interlacing, zlib level, filters,
// palette transparency and background colour.
//
// libpng reports errors by longjmp; the function that calls libpng while a jump can land holds no
// C++ objects with destructors, and all buffers are prepared before it runs.
#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>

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

void ErrorCallback(png_structp png, png_const_charp message) {
  auto* s = static_cast<TPngWriteState*>(png_get_error_ptr(png));
  if (s->Error[0] == 0) {
    std::strncpy(s->Error, message ? message : "unknown error", sizeof(s->Error) - 1);
    s->Error[sizeof(s->Error) - 1] = 0;
  }
  png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

inline uint32_t Luminance(uint32_t c) {
  return ((((c >> 16) & 255) * 77 + ((c >> 8) & 255) * 150 + (c & 255) * 29) + 128) >> 8;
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
  png_bytepp Rows;
};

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

  // Rows in the file's own layout (16-bit samples big-endian; low depths one sample per byte).
  std::vector<uint8_t> buffer(rowBytes * size_t(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  {
    TPaletteMapper mapper(palette);
    int transparentIndex = -1;
    for (size_t i = 0; i < trans.size(); ++i)
      if (trans[i] == 0) {
        transparentIndex = int(i);
        break;
      }
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* o = buffer.data() + size_t(y) * rowBytes;
      rows[size_t(y)] = o;
      const uint32_t* s = bits + size_t(y) * width;
      auto put = [&](uint32_t v8) {
        if (depth == 16) {
          *o++ = uint8_t(v8);  // v * 257: both bytes equal
          *o++ = uint8_t(v8);
        } else {
          *o++ = uint8_t(v8);
        }
      };
      for (int32_t x = 0; x < width; ++x) {
        uint32_t c = s[x];
        switch (type) {
          case TPngColorType::Gray:
            if (depth < 8)
              *o++ = uint8_t(Luminance(c) >> (8 - depth));
            else
              put(Luminance(c));
            break;
          case TPngColorType::GrayAlpha:
            put(Luminance(c));
            put(c >> 24);
            break;
          case TPngColorType::RGB:
            put((c >> 16) & 255), put((c >> 8) & 255), put(c & 255);
            break;
          case TPngColorType::RGBA:
            put((c >> 16) & 255), put((c >> 8) & 255), put(c & 255), put(c >> 24);
            break;
          case TPngColorType::Palette:
            *o++ = (transparentIndex >= 0 && (c >> 24) < 128) ? uint8_t(transparentIndex) : mapper.Index(c);
            break;
        }
      }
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
        job.Background.gray = depth < 8 ? uint16_t(Luminance(c) >> (8 - depth)) : uint16_t(Luminance(c) * scale);
        break;
      default:
        job.Background.red = uint16_t(((c >> 16) & 255) * scale);
        job.Background.green = uint16_t(((c >> 8) & 255) * scale);
        job.Background.blue = uint16_t((c & 255) * scale);
        break;
    }
  }
  job.Rows = rows.data();

  std::vector<uint8_t> out;
  TPngWriteState state{&out, {0}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, ErrorCallback, WarningCallback);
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

}  // namespace brm
