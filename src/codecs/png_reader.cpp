// Reading PNG files through libpng: every colour type and bit depth becomes 32-bit BGRA in
// memory (TColor32), transparency chunks become alpha, 16-bit samples are scaled to 8 bits.
//
// libpng reports errors by longjmp. The functions that call libpng while a jump can land hold no
// C++ objects with destructors; everything they fill is allocated by the caller beforehand.
#include <png.h>
#include <csetjmp>
#include <cstring>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

constexpr const char* kPngFormat = "Invalid PNG file";

struct TPngReadState {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
  char Error[200];  // first error message from libpng or from the reader
};

void ReadCallback(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<TPngReadState*>(png_get_io_ptr(png));
  if (length > s->Size - s->Pos) png_error(png, "the file is truncated");
  std::memcpy(out, s->Data + s->Pos, length);
  s->Pos += length;
}

void ErrorCallback(png_structp png, png_const_charp message) {
  auto* s = static_cast<TPngReadState*>(png_get_error_ptr(png));
  if (s->Error[0] == 0) {
    std::strncpy(s->Error, message ? message : "unknown error", sizeof(s->Error) - 1);
    s->Error[sizeof(s->Error) - 1] = 0;
  }
  png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

struct TPngHeader {
  png_uint_32 Width, Height;
  int BitDepth, ColorType, Channels;
  bool HasTrns;
};

// Reads up to the image data and sets the transformations. False on error (message in state).
bool ReadInfo(png_structp png, png_infop info, TPngHeader* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &h->Width, &h->Height, &h->BitDepth, &h->ColorType, &interlace, nullptr, nullptr);
  h->Channels = png_get_channels(png, info);
  h->HasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Everything becomes 8-bit B, G, R, A.
  png_set_expand(png);  // palette to RGB, low grey depths to 8 bits, tRNS to alpha
  png_set_scale_16(png);
  if (h->ColorType == PNG_COLOR_TYPE_GRAY || h->ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no effect where there is alpha already
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(h->Width) * 4) png_error(png, "unexpected row layout");
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

}  // namespace

TRawImage ReadPngStream(const uint8_t* data, size_t size) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) Fail(kPngFormat, "the file has no PNG signature");
  TPngReadState state{data, size, 8, {0}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, ErrorCallback, WarningCallback);
  if (!png) throw EOutOfMemory();
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw EOutOfMemory();
  }
  png_set_read_fn(png, &state, ReadCallback);
  png_set_sig_bytes(png, 8);
  png_set_chunk_malloc_max(png, 16u << 20);

  TPngHeader h{};
  std::string failure;
  TRawImage img;
  if (!ReadInfo(png, info, &h)) {
    failure = state.Error;
  } else if (h.Width == 0 || h.Height == 0 || uint64_t(h.Width) * h.Height > uint64_t(MaxPicturePixels)) {
    failure = "invalid picture size " + std::to_string(h.Width) + " x " + std::to_string(h.Height);
  } else if ((uint64_t(h.Width) * h.Channels * h.BitDepth / 8 + 1) * h.Height > uint64_t(size) * 1100 + 65536) {
    // Deflate cannot shrink data by much more than 1000:1, so the file is far too short for the
    // size it claims: refuse before allocating the picture.
    failure =
        "the file is far too short for a picture of " + std::to_string(h.Width) + " x " + std::to_string(h.Height);
  } else {
    // libpng writes every pixel (interlaced pictures by the end of the last pass).
    TPixelBuffer pixels;
    std::vector<png_bytep> rows;
    try {
      pixels.ResizeForOverwrite(size_t(h.Width) * h.Height);
      rows.resize(h.Height);
    } catch (const std::bad_alloc&) {
      png_destroy_read_struct(&png, &info, nullptr);
      throw EOutOfMemory();
    }
    for (png_uint_32 y = 0; y < h.Height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * h.Width);
    if (!ReadRows(png, rows.data())) {
      failure = state.Error;
    } else {
      img.Width = int32_t(h.Width);
      img.Height = int32_t(h.Height);
      img.HasAlpha = (h.ColorType & PNG_COLOR_MASK_ALPHA) != 0 || h.HasTrns;
      img.BitsPerPixel = h.ColorType == PNG_COLOR_TYPE_PALETTE ? h.BitDepth : h.BitDepth * h.Channels;
      img.Pixels = std::move(pixels);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!failure.empty() || img.Pixels.empty()) Fail(kPngFormat, failure.empty() ? "unknown error" : failure);
  return img;
}

}  // namespace brm
