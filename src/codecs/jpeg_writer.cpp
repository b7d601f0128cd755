// Writing JPEG files through libjpeg: baseline or progressive, quality 1..100, the encoder's
// smoothing factor, colour (YCbCr) or greyscale. JPEG holds no alpha; the alpha bytes are dropped.
//
// libjpeg's errors end in a longjmp back to the function that started the call; that function
// holds no C++ objects with destructors.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "platform/exceptions.h"
#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"

namespace brm {

using namespace picture_detail;

namespace {

struct TJpegWriteError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void WriteErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegWriteError*>(cinfo->err);
  if (err->Message[0] == 0) cinfo->err->format_message(cinfo, err->Message);
  longjmp(err->Jump, 1);
}

void WriteOutputMessage(j_common_ptr) {}

struct TJpegWriteJob {
  const uint32_t* Bits;
  JDIMENSION Width, Height;
  TJpegWriteOptions Options;
  uint8_t* Row;  // Width * 3 bytes
};

bool Encode(jpeg_compress_struct* cinfo, TJpegWriteError* err, const TJpegWriteJob* job, unsigned char** out,
            unsigned long* outSize) {
  if (setjmp(err->Jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, out, outSize);
  const bool grey = job->Options.Grayscale;
  cinfo->image_width = job->Width;
  cinfo->image_height = job->Height;
  cinfo->input_components = grey ? 1 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job->Options.Quality, TRUE);
  cinfo->smoothing_factor = job->Options.Smoothing;
  if (job->Options.Progressive) jpeg_simple_progression(cinfo);
  if (job->Options.XDensity > 0 && job->Options.YDensity > 0 && job->Options.XDensity <= 65535 &&
      job->Options.YDensity <= 65535) {
    cinfo->density_unit = 1;  // dots per inch
    cinfo->X_density = UINT16(job->Options.XDensity);
    cinfo->Y_density = UINT16(job->Options.YDensity);
  }
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    const uint32_t* s = job->Bits + size_t(cinfo->next_scanline) * job->Width;
    uint8_t* o = job->Row;
    for (JDIMENSION x = 0; x < job->Width; ++x) {
      uint32_t c = s[x];
      uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      if (grey) {
        *o++ = uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
      } else {
        *o++ = uint8_t(r), *o++ = uint8_t(g), *o++ = uint8_t(b);
      }
    }
    JSAMPROW rows[1] = {job->Row};
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const uint32_t* bits, int32_t width, int32_t height, const TJpegWriteOptions& options) {
  CheckWriteArguments("JPEG", bits, width, height);
  if (width > 65500 || height > 65500) throw EInvalidGraphic("The picture is too large for a JPEG file");
  if (options.Quality < 1 || options.Quality > 100) throw EInvalidGraphic("The JPEG quality must be 1 to 100");
  if (options.Smoothing < 0 || options.Smoothing > 100) throw EInvalidGraphic("The JPEG smoothing must be 0 to 100");
  std::vector<uint8_t> row(size_t(width) * 3);
  TJpegWriteJob job{bits, JDIMENSION(width), JDIMENSION(height), options, row.data()};
  jpeg_compress_struct cinfo;
  TJpegWriteError err;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = WriteErrorExit;
  err.Manager.output_message = WriteOutputMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = Encode(&cinfo, &err, &job, &buffer, &size);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw EInvalidGraphic(std::string("Error writing JPEG file: ") + err.Message);
  return out;
}

void SaveJpegFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                  const TJpegWriteOptions& options) {
  WriteWholeFile(fileName, EncodeJpeg(bits, width, height, options));
}

}  // namespace brm
