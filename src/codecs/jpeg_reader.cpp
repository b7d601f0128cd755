// Reading JPEG files through libjpeg: greyscale, YCbCr/RGB and CMYK/YCCK (Adobe's inverted
// form as well as the plain one) become 32-bit pixels with alpha 255.
//
// libjpeg's errors end in a longjmp back to the function that started the call; those functions
// hold no C++ objects with destructors, and everything they fill is allocated by the caller.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>
// jpeglib.h needs size_t and FILE declared first (cstdio above).
#include <jerror.h>
#include <jpeglib.h>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

constexpr const char* kJpegFormat = "Invalid JPEG file";

struct TJpegError {
  jpeg_error_mgr Manager;  // first member: libjpeg hands back a pointer to it
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  if (err->Message[0] == 0) cinfo->err->format_message(cinfo, err->Message);
  longjmp(err->Jump, 1);
}

// Warnings that mean pixel data is missing end the read: a damaged picture is never returned
// half-decoded. Other warnings (stray bytes between markers and the like) are ignored.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC || code == JWRN_HUFF_BAD_CODE) {
    cinfo->err->error_exit(cinfo);
  }
  cinfo->err->num_warnings++;
}

void OutputMessage(j_common_ptr) {}

// A progressive file may hold any number of scans, each of which costs a pass over the whole
// picture; far more than any encoder writes means a damaged or hostile file.
constexpr int kMaxScans = 1000;

void ProgressMonitor(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    std::snprintf(err->Message, sizeof err->Message, "more than %d scans", kMaxScans);
    cinfo->err->error_exit(cinfo);
  }
}

// jpeg_create_decompress fails only when memory runs out.
bool Create(jpeg_decompress_struct* cinfo, TJpegError* err) {
  if (setjmp(err->Jump)) return false;
  jpeg_create_decompress(cinfo);
  return true;
}

struct TJpegHeader {
  JDIMENSION Width, Height;
  int Components;
  J_COLOR_SPACE Space;
  bool Inverted;  // Adobe CMYK/YCCK: samples stored inverted
};

bool ReadHeader(jpeg_decompress_struct* cinfo, TJpegError* err, TJpegHeader* h) {
  if (setjmp(err->Jump)) return false;
  jpeg_read_header(cinfo, TRUE);
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE: cinfo->out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo->out_color_space = JCS_CMYK; break;
    default:
      // libjpeg-turbo writes B, G, R and an alpha of 255: the pixel words themselves.
      cinfo->out_color_space = JCS_EXT_BGRA;
      break;
  }
  h->Width = cinfo->image_width;
  h->Height = cinfo->image_height;
  h->Space = cinfo->out_color_space;
  h->Inverted = cinfo->saw_Adobe_marker != 0;
  return true;
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older systems refuse it and the pages fault one by one
#endif

// The fresh memory of a whole picture is made resident one step ahead of the rows being decoded,
// a call a step: where the system gives 4 KB pages, faulting them in one at a time as libjpeg
// first writes them costs more than the decoding. Only the step ahead is touched, so that a short
// file claiming an enormous picture still costs no more than the rows it holds.
constexpr uintptr_t kPagesAheadStep = uintptr_t(2) << 20;

struct TPagesAhead {
  uintptr_t Next = 0, End = 0;  // the pages not yet made resident; End == 0: nothing to do

  void Start(void* p, size_t bytes) {
    if (bytes < kPagesAheadStep) return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    Next = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    End = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
  }
  // Makes the pages up to `upTo` resident, to the end of the 2 MB step that holds it.
  void Reach(const void* upTo) {
    while (Next < End && Next < reinterpret_cast<uintptr_t>(upTo)) {
      const uintptr_t stop = std::min((Next | (kPagesAheadStep - 1)) + 1, End);
      if (madvise(reinterpret_cast<void*>(Next), stop - Next, MADV_POPULATE_WRITE) != 0) {
        End = 0;  // not supported here, or no memory: the pages fault as they are written
        return;
      }
      Next = stop;
    }
  }
};

// Where decoded rows go: either the whole picture (Band == 0, `Pixels` holds every row) or a band
// of `Band` rows that is handed to `Emit` each time it fills and then reused.
struct TJpegTarget {
  uint32_t* Pixels;
  JDIMENSION Band;
  const TJpegBandSink* Emit;
};

// Colour pictures are decoded straight into the pixel words, several rows a call; greyscale and
// CMYK rows go through `row` and are widened. A whole-picture target holds room for every row,
// its pages touched only as rows arrive, so a short file claiming an enormous size costs no more
// than the rows it really holds; a band target keeps the rows in the cache.
bool Decode(jpeg_decompress_struct* cinfo, TJpegError* err, const TJpegHeader* h, uint8_t* row,
            const TJpegTarget* target) {
  if (setjmp(err->Jump)) return false;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != h->Width || cinfo->output_height != h->Height || cinfo->output_components > 4 ||
      cinfo->output_components < 1)
    ERREXIT(cinfo, JERR_BAD_DCTSIZE);
  const int nc = cinfo->output_components;
  const bool direct = cinfo->out_color_space == JCS_EXT_BGRA && nc == 4;
  const JDIMENSION band = target->Band;
  JDIMENSION bandStart = 0;
  TPagesAhead ahead;
  if (!band) ahead.Start(target->Pixels, size_t(h->Width) * h->Height * 4);
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION y = cinfo->output_scanline;
    uint32_t* o = target->Pixels + size_t(band ? y - bandStart : y) * h->Width;
    if (direct) {
      JSAMPROW rows[16];
      JDIMENSION want = std::min<JDIMENSION>(16, cinfo->output_height - y);
      if (band) want = std::min(want, bandStart + band - y);
      ahead.Reach(o + size_t(want) * h->Width);
      for (JDIMENSION i = 0; i < want; ++i) rows[i] = reinterpret_cast<JSAMPROW>(o + size_t(i) * h->Width);
      if (jpeg_read_scanlines(cinfo, rows, want) == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
    } else {
      JSAMPROW rows[1] = {row};
      if (jpeg_read_scanlines(cinfo, rows, 1) != 1) ERREXIT(cinfo, JERR_INPUT_EOF);
      ahead.Reach(o + h->Width);
      for (JDIMENSION x = 0; x < h->Width; ++x) {
        const uint8_t* s = row + size_t(x) * nc;
        uint32_t r, g, b;
        if (nc == 1) {
          r = g = b = s[0];
        } else if (nc == 3) {
          r = s[0], g = s[1], b = s[2];
        } else {
          // CMYK: Adobe files hold 255 - value; either way the colour is (1 - C)(1 - K).
          uint32_t c = s[0], m = s[1], ye = s[2], k = s[3];
          if (!h->Inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
          r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (ye * k + 127) / 255;
        }
        o[x] = 0xFF000000u | r << 16 | g << 8 | b;
      }
    }
    const JDIMENSION done = cinfo->output_scanline;
    if (band && (done == bandStart + band || done == cinfo->output_height)) {
      (*target->Emit)(TJpegBand{target->Pixels, int32_t(h->Width), int32_t(h->Height), int32_t(bandStart),
                                int32_t(done - bandStart)});
      bandStart = done;
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

namespace {

// Rows a band holds: a multiple of the 16 rows one call decodes at most, about 256 KB of pixels
// for wide pictures so that the band stays in the cache.
JDIMENSION BandRows(JDIMENSION width) {
  const size_t rows = (size_t(256) * 1024 / 4 / std::max<JDIMENSION>(width, 1)) / 16 * 16;
  return JDIMENSION(std::max<size_t>(rows, 16));
}

// A JPEG file read a chunk at a time through libjpeg's source interface, so that the file is
// never held whole; the bytes read while Header is set are kept there (the markers before the
// first scan, for the header's facts).
struct TFileSource {
  jpeg_source_mgr Manager;  // first member: libjpeg hands back a pointer to it
  std::FILE* File = nullptr;
  std::vector<uint8_t> Chunk;
  std::vector<uint8_t>* Header = nullptr;
  bool ReadFailed = false;
};

constexpr size_t kChunkBytes = size_t(64) << 10;

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<TFileSource*>(cinfo->src);
  size_t n = std::fread(s->Chunk.data(), 1, s->Chunk.size(), s->File);
  if (n == 0) {
    s->ReadFailed = std::ferror(s->File) != 0;
    // As libjpeg's own sources do at the end of the data: a warning (which ends the read here)
    // and a made-up end of image.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->Chunk[0] = 0xFF;
    s->Chunk[1] = JPEG_EOI;
    n = 2;
  } else if (s->Header) {
    s->Header->insert(s->Header->end(), s->Chunk.data(), s->Chunk.data() + n);
  }
  s->Manager.next_input_byte = s->Chunk.data();
  s->Manager.bytes_in_buffer = n;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  while (size_t(count) > src->bytes_in_buffer) {
    count -= long(src->bytes_in_buffer);
    src->fill_input_buffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// Reads the header and decodes the picture into the whole buffer of `img` (band == nullptr) or
// through a reused band handed to `band`, from the bytes in memory or, with `file`, from the
// file a chunk at a time (its first chunk already read). Raises as ReadJpegStream says.
void ReadJpeg(const uint8_t* data, size_t size, TRawImage& img, const TJpegBandSink* band,
              TFileSource* file = nullptr) {
  if (!file && (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8))
    Fail(kJpegFormat, "the file has no JPEG signature");
  jpeg_decompress_struct cinfo;
  TJpegError err;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = ProgressMonitor;
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = ErrorExit;
  err.Manager.emit_message = EmitMessage;
  err.Manager.output_message = OutputMessage;
  if (!Create(&cinfo, &err)) {
    jpeg_destroy_decompress(&cinfo);
    throw EOutOfMemory();
  }
  // Bound the decoder's working memory (large progressive pictures need whole-image buffers).
  cinfo.mem->max_memory_to_use = 1024L * 1024 * 1024;
  cinfo.progress = &progress;
  if (file) {
    file->Manager.init_source = InitSource;
    file->Manager.fill_input_buffer = FillInput;
    file->Manager.skip_input_data = SkipInput;
    file->Manager.resync_to_restart = jpeg_resync_to_restart;
    file->Manager.term_source = TermSource;
    cinfo.src = &file->Manager;
  } else {
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  }

  TJpegHeader h{};
  std::string failure;
  bool decoded = false;
  const bool headerRead = ReadHeader(&cinfo, &err, &h);
  if (file && file->Header) {
    // The header's bytes: what was read up to the first scan, less what is still unread.
    file->Header->resize(file->Header->size() - std::min(file->Header->size(), file->Manager.bytes_in_buffer));
    file->Header = nullptr;
  }
  if (!headerRead) {
    failure = err.Message;
  } else if (h.Width == 0 || h.Height == 0 || uint64_t(h.Width) * h.Height > uint64_t(MaxPicturePixels)) {
    failure = "invalid picture size " + std::to_string(h.Width) + " x " + std::to_string(h.Height);
  } else {
    TPixelBuffer pixels;
    std::vector<uint8_t> row;
    const JDIMENSION rows = band ? std::min(BandRows(h.Width), h.Height) : h.Height;
    try {
      row.resize(size_t(h.Width) * 4);
      pixels.ResizeForOverwrite(size_t(h.Width) * rows);
    } catch (const std::bad_alloc&) {
      jpeg_destroy_decompress(&cinfo);
      throw EOutOfMemory();
    }
    const TJpegTarget target{pixels.data(), band ? rows : 0, band};
    bool ok = false;
    try {
      ok = Decode(&cinfo, &err, &h, row.data(), &target);
    } catch (...) {
      // The band's receiver failed: the decoder is released before its error goes on.
      jpeg_destroy_decompress(&cinfo);
      throw;
    }
    if (!ok) {
      failure = err.Message;
    } else if (cinfo.output_scanline != h.Height) {
      failure = "the picture data is incomplete";
    } else {
      decoded = true;
      img.Width = int32_t(h.Width);
      img.Height = int32_t(h.Height);
      img.BitsPerPixel = h.Space == JCS_GRAYSCALE ? 8 : h.Space == JCS_CMYK ? 32 : 24;
      if (!band) img.Pixels = std::move(pixels);
    }
  }
  jpeg_destroy_decompress(&cinfo);
  if (!decoded) Fail(kJpegFormat, failure.empty() ? "unknown error" : failure);
}

}  // namespace

TRawImage ReadJpegStream(const uint8_t* data, size_t size) {
  TRawImage img;
  ReadJpeg(data, size, img, nullptr);
  return img;
}

TRawImage ReadJpegBands(const uint8_t* data, size_t size, const TJpegBandSink& band) {
  TRawImage img;
  ReadJpeg(data, size, img, &band);
  return img;
}

TRawImage ReadJpegFile(const std::string& fileName, TPictureFacts* facts) {
  size_t fileSize = 0;
  TFileSource source{};
  source.File = OpenPictureFile(fileName, fileSize);
  struct TClose {
    std::FILE* f;
    ~TClose() { std::fclose(f); }
  } close{source.File};
  std::vector<uint8_t> header;
  TRawImage img;
  try {
    source.Chunk.resize(kChunkBytes);
    const size_t first = std::fread(source.Chunk.data(), 1, source.Chunk.size(), source.File);
    if (std::ferror(source.File)) FailReading(fileName);
    if (first < 3 || source.Chunk[0] != 0xFF || source.Chunk[1] != 0xD8)
      Fail(kJpegFormat, "the file has no JPEG signature");
    header.assign(source.Chunk.data(), source.Chunk.data() + first);
    source.Header = &header;
    source.Manager.next_input_byte = source.Chunk.data();
    source.Manager.bytes_in_buffer = first;
    ReadJpeg(nullptr, 0, img, nullptr, &source);
  } catch (const EInvalidGraphic&) {
    if (source.ReadFailed) FailReading(fileName);
    throw;
  }
  if (facts) *facts = ProbePictureFacts(header.data(), header.size());
  return img;
}

}  // namespace brm
