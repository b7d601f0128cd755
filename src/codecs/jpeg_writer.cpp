// Writing JPEG files through libjpeg: baseline or progressive, quality 1..100, the encoder's
// smoothing factor, colour (YCbCr) or greyscale. JPEG holds no alpha; the alpha bytes are dropped.
// Colour pictures are read by libjpeg in place, several rows a call; nothing is copied.
//
// libjpeg's errors end in a longjmp back to the function that started the call; that function
// holds no C++ objects with destructors.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
// jpeglib.h needs size_t and FILE declared first (cstdio above).
#include <jerror.h>
#include <jpeglib.h>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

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

// The compressed bytes go straight into a vector that doubles as it fills (libjpeg's own
// memory destination would hand back a buffer to copy once more).
struct TVectorDestination {
  jpeg_destination_mgr Manager;  // first member: libjpeg hands back a pointer to it
  std::vector<uint8_t>* Out;
};

void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  d->Manager.next_output_byte = d->Out->data();
  d->Manager.free_in_buffer = d->Out->size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  // libjpeg calls this when the whole buffer is full.
  const size_t used = d->Out->size();
  bool grown = true;
  try {
    d->Out->resize(std::max<size_t>(used * 2, 65536));
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  d->Manager.next_output_byte = d->Out->data() + used;
  d->Manager.free_in_buffer = d->Out->size() - used;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  d->Out->resize(d->Out->size() - d->Manager.free_in_buffer);
}

struct TJpegWriteJob {
  const uint32_t* Bits;
  JDIMENSION Width, Height;
  TJpegWriteOptions Options;
  uint8_t* Grey;  // kRowsPerCall * Width bytes, for greyscale files
};

// Rows handed to libjpeg in one call: a colour file takes the pixel rows as they are.
constexpr JDIMENSION kRowsPerCall = 16;

bool Encode(jpeg_compress_struct* cinfo, TJpegWriteError* err, const TJpegWriteJob* job, TVectorDestination* dest) {
  if (setjmp(err->Jump)) return false;
  jpeg_create_compress(cinfo);
  cinfo->dest = &dest->Manager;
  const bool grey = job->Options.Grayscale;
  cinfo->image_width = job->Width;
  cinfo->image_height = job->Height;
  // Colour: libjpeg-turbo reads the pixel words themselves as blue, green, red and a byte it
  // skips, with the same conversion to YCbCr as from red, green, blue bytes.
  cinfo->input_components = grey ? 1 : 4;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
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
    const JDIMENSION y = cinfo->next_scanline;
    const JDIMENSION n = std::min(kRowsPerCall, cinfo->image_height - y);
    JSAMPROW rows[kRowsPerCall];
    for (JDIMENSION i = 0; i < n; ++i) {
      const uint32_t* s = job->Bits + size_t(y + i) * job->Width;
      if (!grey) {
        // libjpeg only reads the rows it is given.
        rows[i] = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(s));
        continue;
      }
      uint8_t* o = job->Grey + size_t(i) * job->Width;
      for (JDIMENSION x = 0; x < job->Width; ++x) {
        const uint32_t c = s[x];
        o[x] = uint8_t((((c >> 16) & 255) * 77 + ((c >> 8) & 255) * 150 + (c & 255) * 29 + 128) >> 8);
      }
      rows[i] = o;
    }
    jpeg_write_scanlines(cinfo, rows, n);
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
  std::vector<uint8_t> grey(options.Grayscale ? size_t(width) * kRowsPerCall : 0);
  TJpegWriteJob job{bits, JDIMENSION(width), JDIMENSION(height), options, grey.data()};
  jpeg_compress_struct cinfo;
  TJpegWriteError err;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = WriteErrorExit;
  err.Manager.output_message = WriteOutputMessage;
  // Two bits a pixel to start with, which holds most photographs at the usual qualities
  // without growing.
  std::vector<uint8_t> out(std::max<size_t>(65536, size_t(width) * size_t(height) / 4));
  TVectorDestination dest{};
  dest.Manager.init_destination = InitDestination;
  dest.Manager.empty_output_buffer = EmptyOutputBuffer;
  dest.Manager.term_destination = TermDestination;
  dest.Out = &out;
  const bool ok = Encode(&cinfo, &err, &job, &dest);
  jpeg_destroy_compress(&cinfo);
  if (!ok) throw EInvalidGraphic(std::string("Error writing JPEG file: ") + err.Message);
  return out;
}

void SaveJpegFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                  const TJpegWriteOptions& options) {
  WriteWholeFile(fileName, EncodeJpeg(bits, width, height, options));
}

}  // namespace brm
