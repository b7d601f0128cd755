// Reading JPEG files through libjpeg: greyscale, YCbCr/RGB and CMYK/YCCK (Adobe's inverted
// form as well as the plain one) become 32-bit pixels with alpha 255.
//
// libjpeg's errors end in a longjmp back to the function that started the call; those functions
// hold no C++ objects with destructors, and everything they fill is allocated by the caller.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>
// jpeglib.h needs size_t and FILE declared first (cstdio above).
#include <jpeglib.h>
#include <jerror.h>

#include "platform/exceptions.h"
#include "platform/worker_pool.h"
#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"

namespace brm {

using namespace picture_detail;

namespace {

constexpr const char* kFormat = "Invalid JPEG file";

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
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      break;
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
  if (cinfo->output_width != h->Width || cinfo->output_height != h->Height ||
      cinfo->output_components > 4 || cinfo->output_components < 1)
    ERREXIT(cinfo, JERR_BAD_DCTSIZE);
  const int nc = cinfo->output_components;
  const bool direct = cinfo->out_color_space == JCS_EXT_BGRA && nc == 4;
  const JDIMENSION band = target->Band;
  JDIMENSION bandStart = 0;
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION y = cinfo->output_scanline;
    uint32_t* o = target->Pixels + size_t(band ? y - bandStart : y) * h->Width;
    if (direct) {
      JSAMPROW rows[16];
      JDIMENSION want = std::min<JDIMENSION>(16, cinfo->output_height - y);
      if (band) want = std::min(want, bandStart + band - y);
      for (JDIMENSION i = 0; i < want; ++i) rows[i] = reinterpret_cast<JSAMPROW>(o + size_t(i) * h->Width);
      if (jpeg_read_scanlines(cinfo, rows, want) == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
    } else {
      JSAMPROW rows[1] = {row};
      if (jpeg_read_scanlines(cinfo, rows, 1) != 1) ERREXIT(cinfo, JERR_INPUT_EOF);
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

// ---- colour pictures decoded on several threads

// A three-component YCbCr picture whose luma is sampled 1x1, 2x1 or 2x2 and whose chroma 1x1
// (4:4:4, 4:2:2, 4:2:0 with the usual factors), decoded to B, G, R, A: libjpeg then hands over
// the components as they are stored (jpeg_read_raw_data), one row of blocks at a time, and the
// pool's other threads widen the chroma and convert to pixels while libjpeg decodes the next
// rows. The widening and the conversion are libjpeg's own ("fancy" triangle upsampling, the
// integer YCbCr tables), so the pixels are the same bytes as its own scanlines give; tests hold
// the two equal. Pictures narrower than 16 pixels keep libjpeg's own path.
bool Pipelinable(const jpeg_decompress_struct* c) {
  if (c->num_components != 3 || c->jpeg_color_space != JCS_YCbCr || c->out_color_space != JCS_EXT_BGRA) return false;
  if (c->CCIR601_sampling || c->image_width < 16 || WorkerCount() < 2) return false;
  const jpeg_component_info* comp = c->comp_info;
  for (int ci = 1; ci < 3; ++ci)
    if (comp[ci].h_samp_factor != 1 || comp[ci].v_samp_factor != 1) return false;
  const int h = comp[0].h_samp_factor, v = comp[0].v_samp_factor;
  return (h == 1 && v == 1) || (h == 2 && v == 1) || (h == 2 && v == 2);
}

// libjpeg's YCbCr to RGB tables (16 fraction bits, halves rounded up).
struct TYccTables {
  int32_t CrR[256], CbB[256], CrG[256], CbG[256];
  TYccTables() {
    constexpr int32_t kScale = 16, kHalf = 1 << 15;
    auto fix = [](double x) { return int32_t(x * (1 << kScale) + 0.5); };
    for (int32_t i = 0, x = -128; i < 256; ++i, ++x) {
      CrR[i] = (fix(1.40200) * x + kHalf) >> kScale;
      CbB[i] = (fix(1.77200) * x + kHalf) >> kScale;
      CrG[i] = -fix(0.71414) * x;
      CbG[i] = -fix(0.34414) * x + kHalf;
    }
  }
};

inline uint32_t Limit(int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

void YccToPixels(const TYccTables& t, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, JDIMENSION w,
                 uint32_t* out) {
  for (JDIMENSION x = 0; x < w; ++x) {
    const int32_t l = y[x], b = cb[x], r = cr[x];
    out[x] = 0xFF000000u | Limit(l + t.CrR[r]) << 16 | Limit(l + ((t.CbG[b] + t.CrG[r]) >> 16)) << 8 |
             Limit(l + t.CbB[b]);
  }
}

// One chroma row widened to twice its width (libjpeg's h2v1 rule), w outputs.
void WidenRow(const uint8_t* in, JDIMENSION inWidth, JDIMENSION w, uint8_t* out) {
  uint8_t* o = out;
  int32_t v = in[0];
  *o++ = uint8_t(v);
  *o++ = uint8_t((v * 3 + in[1] + 2) >> 2);
  for (JDIMENSION c = 1; c + 1 < inWidth; ++c) {
    v = in[c] * 3;
    *o++ = uint8_t((v + in[c - 1] + 1) >> 2);
    *o++ = uint8_t((v + in[c + 1] + 2) >> 2);
  }
  v = in[inWidth - 1];
  *o++ = uint8_t((v * 3 + in[inWidth - 2] + 1) >> 2);
  *o++ = uint8_t(v);
  (void)w;
}

// One chroma row widened and heightened (libjpeg's h2v2 rule): `near` the row of the output row,
// `far` the one above (upper output row) or below (lower output row).
void WidenRow2(const uint8_t* near, const uint8_t* far, JDIMENSION inWidth, uint8_t* out) {
  uint8_t* o = out;
  int32_t last, thisSum = near[0] * 3 + far[0], next = near[1] * 3 + far[1];
  *o++ = uint8_t((thisSum * 4 + 8) >> 4);
  *o++ = uint8_t((thisSum * 3 + next + 7) >> 4);
  last = thisSum;
  thisSum = next;
  for (JDIMENSION c = 2; c < inWidth; ++c) {
    next = near[c] * 3 + far[c];
    *o++ = uint8_t((thisSum * 3 + last + 8) >> 4);
    *o++ = uint8_t((thisSum * 3 + next + 7) >> 4);
    last = thisSum;
    thisSum = next;
  }
  *o++ = uint8_t((thisSum * 3 + last + 8) >> 4);
  *o++ = uint8_t((thisSum * 4 + 7) >> 4);
}

// Reads one row of blocks into `planes`; false when libjpeg raised an error.
bool ReadRawRow(jpeg_decompress_struct* cinfo, TJpegError* err, JSAMPIMAGE planes, JDIMENSION rows) {
  if (setjmp(err->Jump)) return false;
  if (jpeg_read_raw_data(cinfo, planes, rows) != rows) ERREXIT(cinfo, JERR_INPUT_EOF);
  return true;
}

bool StartRaw(jpeg_decompress_struct* cinfo, TJpegError* err) {
  if (setjmp(err->Jump)) return false;
  cinfo->raw_data_out = TRUE;
  jpeg_start_decompress(cinfo);
  return true;
}

bool FinishRaw(jpeg_decompress_struct* cinfo, TJpegError* err) {
  if (setjmp(err->Jump)) return false;
  jpeg_finish_decompress(cinfo);
  return true;
}

// The rows of blocks in a ring of slots; block row k lives in slot k mod Slots. Converting block
// row j reads the chroma rows next to it in rows j - 1 and j + 1, so a slot is given to a new row
// only when the rows that read its old one are converted.
class TRawPipeline {
 public:
  TRawPipeline(jpeg_decompress_struct* cinfo, TJpegError* err, uint32_t* pixels)
      : cinfo_(cinfo), err_(err), pixels_(pixels), width_(cinfo->output_width), height_(cinfo->output_height) {
    const jpeg_component_info* comp = cinfo->comp_info;
    lumaH_ = comp[0].h_samp_factor;
    lumaV_ = comp[0].v_samp_factor;
    blockRows_ = JDIMENSION(lumaV_) * DCTSIZE;
    total_ = (height_ + blockRows_ - 1) / blockRows_;
    chromaWidth_ = comp[1].downsampled_width;
    chromaHeight_ = comp[1].downsampled_height;
    slots_ = std::min<int64_t>(2 * int64_t(WorkerCount()) + 4, int64_t(total_) + 2);
    for (int ci = 0; ci < 3; ++ci) {
      stride_[ci] = size_t(comp[ci].width_in_blocks) * DCTSIZE;
      rows_[ci] = ci == 0 ? blockRows_ : DCTSIZE;
      slotBytes_[ci] = stride_[ci] * rows_[ci];
    }
    planes_.resize(size_t(slots_) * (slotBytes_[0] + slotBytes_[1] + slotBytes_[2]));
    pointers_.resize(size_t(slots_) * (rows_[0] + rows_[1] + rows_[2]));
    size_t p = 0, at = 0;
    for (int64_t slot = 0; slot < slots_; ++slot)
      for (int ci = 0; ci < 3; ++ci) {
        for (JDIMENSION r = 0; r < rows_[ci]; ++r) pointers_[p + r] = planes_.data() + at + r * stride_[ci];
        p += rows_[ci];
        at += slotBytes_[ci];
      }
  }

  // Every thread of the loop runs this until the picture is done or has failed: it converts the
  // next row of blocks whose neighbours are decoded, else decodes the next row when libjpeg is
  // free and a slot is, else waits.
  void Work() {
    std::vector<uint8_t> cb(size_t(width_) + 32), cr(size_t(width_) + 32);
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
      if (failed_ || converted_ == total_) return;
      if (nextConvert_ < decoded_ && (nextConvert_ + 1 < decoded_ || decoded_ == total_)) {
        const JDIMENSION j = nextConvert_++;
        lock.unlock();
        Convert(j, cb.data(), cr.data());
        lock.lock();
        done_.push_back(j);
        // The lowest row not yet converted: every row below it is.
        std::sort(done_.begin(), done_.end());
        while (!done_.empty() && done_.front() == converted_) {
          done_.erase(done_.begin());
          ++converted_;
        }
        changed_.notify_all();
        continue;
      }
      if (!decoding_ && decoded_ < total_ && int64_t(decoded_) < int64_t(converted_) + slots_ - 1) {
        decoding_ = true;
        const JDIMENSION k = decoded_;
        lock.unlock();
        const bool ok = ReadRawRow(cinfo_, err_, Planes(k), blockRows_);
        lock.lock();
        decoding_ = false;
        if (!ok) failed_ = true;
        else ++decoded_;
        changed_.notify_all();
        continue;
      }
      changed_.wait(lock);
    }
  }

  bool Failed() const { return failed_; }

 private:
  JSAMPIMAGE Planes(JDIMENSION k) {
    JSAMPARRAY* p = images_[k % 2].data();
    const size_t base = size_t(k % JDIMENSION(slots_)) * (rows_[0] + rows_[1] + rows_[2]);
    // One image (three row arrays) a decode; the decoder is alone, two alternate safely.
    p[0] = pointers_.data() + base;
    p[1] = pointers_.data() + base + rows_[0];
    p[2] = pointers_.data() + base + rows_[0] + rows_[1];
    return p;
  }

  // Row r of component ci, clamped to the stored rows of that component.
  const uint8_t* Row(int ci, JDIMENSION r) const {
    const JDIMENSION per = rows_[ci];
    const JDIMENSION k = r / per;
    const size_t base = size_t(k % JDIMENSION(slots_)) * (rows_[0] + rows_[1] + rows_[2]);
    const size_t first = ci == 0 ? 0 : ci == 1 ? rows_[0] : rows_[0] + rows_[1];
    return pointers_[base + first + r % per];
  }

  void Convert(JDIMENSION j, uint8_t* cb, uint8_t* cr) {
    const JDIMENSION y0 = j * blockRows_, y1 = std::min(height_, y0 + blockRows_);
    for (JDIMENSION y = y0; y < y1; ++y) {
      const uint8_t* luma = Row(0, y);
      uint32_t* out = pixels_ + size_t(y) * width_;
      if (lumaH_ == 1) {
        YccToPixels(tables_, luma, Row(1, y), Row(2, y), width_, out);
      } else if (lumaV_ == 1) {
        WidenRow(Row(1, y), chromaWidth_, width_, cb);
        WidenRow(Row(2, y), chromaWidth_, width_, cr);
        YccToPixels(tables_, luma, cb, cr, width_, out);
      } else {
        const JDIMENSION c = y / 2;
        const JDIMENSION far = y % 2 == 0 ? (c == 0 ? 0 : c - 1) : std::min(c + 1, chromaHeight_ - 1);
        WidenRow2(Row(1, c), Row(1, far), chromaWidth_, cb);
        WidenRow2(Row(2, c), Row(2, far), chromaWidth_, cr);
        YccToPixels(tables_, luma, cb, cr, width_, out);
      }
    }
  }

  jpeg_decompress_struct* cinfo_;
  TJpegError* err_;
  uint32_t* pixels_;
  JDIMENSION width_, height_, blockRows_ = 0, total_ = 0, chromaWidth_ = 0, chromaHeight_ = 0;
  int lumaH_ = 1, lumaV_ = 1;
  int64_t slots_ = 0;
  size_t stride_[3] = {}, slotBytes_[3] = {};
  JDIMENSION rows_[3] = {};
  std::vector<uint8_t> planes_;
  std::vector<JSAMPROW> pointers_;
  std::array<JSAMPARRAY, 3> images_[2];
  const TYccTables tables_;
  std::mutex lock_;
  std::condition_variable changed_;
  JDIMENSION decoded_ = 0, nextConvert_ = 0, converted_ = 0;
  std::vector<JDIMENSION> done_;
  bool decoding_ = false, failed_ = false;
};

// Decodes the whole picture into `pixels` through the pipeline; false when libjpeg failed.
bool DecodePipelined(jpeg_decompress_struct* cinfo, TJpegError* err, uint32_t* pixels) {
  if (!StartRaw(cinfo, err)) return false;
  TRawPipeline pipeline(cinfo, err, pixels);
  ParallelFor(WorkerCount(), 1, [&](int64_t, int64_t) { pipeline.Work(); });
  if (pipeline.Failed()) return false;
  return FinishRaw(cinfo, err);
}

}  // namespace

namespace {

// Rows a band holds: a multiple of the 16 rows one call decodes at most, about 256 KB of pixels
// for wide pictures so that the band stays in the cache.
JDIMENSION BandRows(JDIMENSION width) {
  const size_t rows = (size_t(256) * 1024 / 4 / std::max<JDIMENSION>(width, 1)) / 16 * 16;
  return JDIMENSION(std::max<size_t>(rows, 16));
}

// Reads the header and decodes the picture into the whole buffer of `img` (band == nullptr) or
// through a reused band handed to `band`. Raises as ReadJpegStream says.
void ReadJpeg(const uint8_t* data, size_t size, TRawImage& img, const TJpegBandSink* band) {
  if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8) Fail(kFormat, "the file has no JPEG signature");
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
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));

  TJpegHeader h{};
  std::string failure;
  bool decoded = false;
  if (!ReadHeader(&cinfo, &err, &h)) {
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
      if (!band && Pipelinable(&cinfo)) {
        ok = DecodePipelined(&cinfo, &err, pixels.data());
        // Raw rows count as rows read: a whole picture ends at its height.
        if (ok) cinfo.output_scanline = cinfo.output_height;
      } else {
        ok = Decode(&cinfo, &err, &h, row.data(), &target);
      }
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
  if (!decoded) Fail(kFormat, failure.empty() ? "unknown error" : failure);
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

}  // namespace brm
