/*
 * Writes a PDF through cairo with one JPEG picture to a page, and reads a JPEG's size from its
 * frame header. WriteJpegPdf asks its callback for a page, checks it with JpegFrameSize, attaches
 * the bytes to a tiny surface and paints that over the page, while cairo sends the PDF data to the
 * file through WriteToFile. Errors met there stay in cairo's status, which is checked after each
 * page and again at the end.
 */
#include "publish/print/jpeg_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/exceptions.h"
#include "platform/file_write.h"

namespace brm {

namespace {

struct TSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TPatternFree {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct TContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TSurfaceFree>;

// A short write, for example on a full disk, becomes a cairo error, which later shows in the
// surface's status.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
}

// cairo calls this when it lets go of the picture's data, which ends the life of the vector made
// in WriteJpegPdf.
void DeleteJpeg(void* bytes) { delete static_cast<std::vector<uint8_t>*>(bytes); }

}  // namespace

// Steps from segment to segment after the two start bytes. A segment at 2 with length 16 puts the
// next marker at 2 + 2 + 16 = 20. The outputs are set only once a frame header is found.
bool JpegFrameSize(const std::vector<uint8_t>& jpeg, int32_t& width, int32_t& height) {
  size_t i = 2;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
  while (i + 4 <= jpeg.size()) {
    if (jpeg[i] != 0xFF) return false;
    const uint8_t marker = jpeg[i + 1];
    // Any number of FF fill bytes may stand before a marker, so one is skipped at a time.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    // Start-of-frame markers: C0 to CF but for DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (i + 9 > jpeg.size()) return false;
      // Both sizes are stored high byte first, the height before the width: bytes 04 B0 give 1200.
      height = int32_t(jpeg[i + 5]) << 8 | jpeg[i + 6];
      width = int32_t(jpeg[i + 7]) << 8 | jpeg[i + 8];
      return width > 0 && height > 0;
    }
    // Image end or scan data before a frame header means there is no size to find. A length counts
    // its own two bytes, so less than 2 is invalid.
    if (marker == 0xD9 || marker == 0xDA || length < 2) return false;
    i += 2 + length;
  }
  return false;
}

void WriteJpegPdf(const std::string& fileName, int32_t pageCount, const std::function<TJpegPdfPage(int32_t)>& page) {
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    FILE* file = std::fopen(newFile.c_str(), "wb");
    if (!file) {
      const int code = errno;
      throw EInOutError("Cannot create file \"" + fileName + "\".", code);
    }
    // Closes the file when an exception leaves the function. On the good path release() hands it
    // over, so that the result of fclose can be checked.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, &std::fclose);
    // Each page's picture is a one-pixel surface carrying the JPEG, scaled over the page: the PDF
    // takes the JPEG as it is, and the snapshot the PDF surface keeps of its source costs one
    // pixel instead of a copy of the page. The pictures outlive the PDF surface.
    std::vector<TSurface> pictures;
    TSurface pdf(cairo_pdf_surface_create_for_stream(WriteToFile, file, 1, 1));
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR, "Brightmere");
    for (int32_t n = 0; n < pageCount; ++n) {
      TJpegPdfPage p = page(n);
      int32_t w = 0, h = 0;
      if (!JpegFrameSize(p.Jpeg, w, h) || w != p.Width || h != p.Height)
        throw EInvalidGraphic("The page picture is no JPEG of its size");
      // Has to come before anything is drawn on the page; it replaces the 1 x 1 size the surface
      // was made with.
      cairo_pdf_surface_set_size(pdf.get(), double(w) + 2, double(h) + 2);
      pictures.emplace_back(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
      cairo_surface_t* picture = pictures.back().get();
      // On success cairo owns the vector and frees it with DeleteJpeg; on failure it is deleted
      // here.
      auto* bytes = new std::vector<uint8_t>(std::move(p.Jpeg));
      if (cairo_surface_set_mime_data(picture, CAIRO_MIME_TYPE_JPEG, bytes->data(), bytes->size(), DeleteJpeg, bytes) !=
          CAIRO_STATUS_SUCCESS) {
        delete bytes;
        throw EOutOfMemory();
      }
      std::unique_ptr<cairo_pattern_t, TPatternFree> pattern(cairo_pattern_create_for_surface(picture));
      // Page point (1 + x, 1 + y) shows picture point (x / w, y / h).
      cairo_matrix_t m;
      // The pattern matrix maps page points to picture points. For w = 200, page x = 101 gives
      // (101 - 1) / 200 = 0.5, the middle of the one-pixel picture.
      cairo_matrix_init_scale(&m, 1.0 / w, 1.0 / h);
      cairo_matrix_translate(&m, -1, -1);
      cairo_pattern_set_matrix(pattern.get(), &m);
      std::unique_ptr<cairo_t, TContextFree> cr(cairo_create(pdf.get()));
      cairo_set_source(cr.get(), pattern.get());
      cairo_paint(cr.get());
      cairo_show_page(cr.get());
      if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        throw EInOutError("Cannot write file \"" + fileName + "\".", EIO);
    }
    // Finishing writes the rest of the PDF through WriteToFile, so it must come before the file is
    // closed.
    cairo_surface_finish(pdf.get());
    const cairo_status_t status = cairo_surface_status(pdf.get());
    if (status != CAIRO_STATUS_SUCCESS || std::fflush(file) != 0)
      throw EInOutError("Cannot write file \"" + fileName + "\".", EIO);
    if (std::fclose(closer.release()) != 0) throw EInOutError("Cannot write file \"" + fileName + "\".", EIO);
  });
}

}  // namespace brm
