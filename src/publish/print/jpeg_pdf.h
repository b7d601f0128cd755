// PDF files of whole-page pictures: one page a picture, (width + 2) x (height + 2) points with the
// picture at (1, 1), one point a pixel. Each picture travels as JPEG data that is embedded in the
// file unchanged, so the page holds exactly the JPEG that was given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brm {

struct TJpegPdfPage {
  std::vector<uint8_t> Jpeg;      // a baseline or progressive JPEG file's bytes
  int32_t Width = 0, Height = 0;  // the JPEG's own size
};

// Writes `pageCount` pages, asking `page` for each (from 0) just before it is written, into a new
// file beside `fileName` that is renamed over it at the end. A page without JPEG data or of no
// size raises EInvalidGraphic; a file that cannot be made or written raises EInOutError, and no
// file is left behind.
void WriteJpegPdf(const std::string& fileName, int32_t pageCount, const std::function<TJpegPdfPage(int32_t)>& page);

// The width and height a JPEG's frame header gives; false when the bytes hold none.
bool JpegFrameSize(const std::vector<uint8_t>& jpeg, int32_t& width, int32_t& height);

}  // namespace brm
