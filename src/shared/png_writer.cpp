#include "shared/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/exceptions.h"

namespace brm {

namespace {

struct TPngJob {
  png_uint_32 Width = 0, Height = 0;
  int ColorType = PNG_COLOR_TYPE_RGB;
  png_bytepp Rows = nullptr;  // null when the bitmap has no pixels
};

// libpng reports its errors by longjmp to the jump buffer; the error function only returns
// there. No C++ object with a destructor lives in the frame the jump lands in.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

bool WritePngStream(FILE* file, const TPngJob* job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_write_status_fn(png, nullptr);
  png_set_IHDR(png, info, job->Width, job->Height, 8, job->ColorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The picture is true-colour: no suggested palette and no tRNS chunk are written.
  png_write_info(png, info);
  if (job->Rows) {
    png_write_image(png, job->Rows);
    png_write_end(png, info);
    png_write_flush(png);
  }
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void SavePngFile(const std::string& fileName, const QImage& bitmap, uint32_t transparentColour) {
  // The bitmap's colours, top row first, without its alpha.
  const QImage capture = bitmap.convertToFormat(QImage::Format_RGB32);
  const bool alpha = transparentColour != NoTransparentColor;
  const uint32_t key = transparentColour & 0xFFFFFF;
  const int bytesPerPixel = alpha ? 4 : 3;

  TPngJob job;
  job.Width = png_uint_32(capture.width());
  job.Height = png_uint_32(capture.height());
  job.ColorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  std::vector<png_byte> image;
  std::vector<png_bytep> rows;
  if (!capture.isNull() && capture.width() > 0 && capture.height() > 0) {
    const size_t stride = size_t(capture.width()) * bytesPerPixel;
    image.resize(stride * size_t(capture.height()));
    rows.resize(size_t(capture.height()));
    for (int y = 0; y < capture.height(); ++y) {
      png_bytep out = image.data() + size_t(y) * stride;
      rows[size_t(y)] = out;
      const auto* in = reinterpret_cast<const uint32_t*>(capture.constScanLine(y));
      for (int x = 0; x < capture.width(); ++x) {
        const uint32_t c = in[x];
        const png_byte r = png_byte(c >> 16), g = png_byte(c >> 8), b = png_byte(c);
        *out++ = r;
        *out++ = g;
        *out++ = b;
        if (alpha) *out++ = (uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)) == key ? 0 : 255;
      }
    }
    job.Rows = rows.data();
  }

  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) throw Exception("Error Opening File " + fileName + "!");
  // Only a regular file that this save wrote is removed after a failure (never a device).
  struct stat st {};
  const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = WritePngStream(file, &job);
  if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    if (regular) std::remove(fileName.c_str());
    throw Exception("Error Writing PNG File!");
  }
}

}  // namespace brm
