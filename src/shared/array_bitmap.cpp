/*
 * Keeps a picture as 24-bit blue, green, red pixels in one byte vector, with rows padded to four
 * bytes. SetSize and Assign replace the contents, then Changed recomputes RowSize and ScanLine0,
 * so a pointer taken earlier must be fetched again.
 */
#include "shared/array_bitmap.h"

#include <algorithm>
#include <cstring>

namespace brm {

namespace {

// Rounds the row up to whole 32-bit units: width 5 is 120 bits, which becomes 128, or 16 bytes.
int32_t RowBytes(int32_t width) { return int32_t(((int64_t(width) * 24 + 31) & ~int64_t(31)) / 8); }

}  // namespace

void TArrayBitmap::SetSize(int32_t width, int32_t height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  const int32_t rowSize = RowBytes(width);
  std::vector<uint8_t> bits(size_t(rowSize) * size_t(height), 0);
  const int32_t keepRows = std::min(height, height_), keepBytes = std::min(width, width_) * 3;
  // RowSize is still the old row length here, because Changed runs only after the copy.
  for (int32_t y = 0; keepBytes > 0 && y < keepRows; ++y)
    std::memcpy(bits.data() + size_t(y) * rowSize, bits_.data() + size_t(y) * RowSize, size_t(keepBytes));
  bits_ = std::move(bits);
  width_ = width;
  height_ = height;
  Changed();
}

void TArrayBitmap::Assign(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
  width_ = rgb.isNull() ? 0 : rgb.width();
  height_ = rgb.isNull() ? 0 : rgb.height();
  const int32_t rowSize = RowBytes(width_);
  bits_.assign(size_t(rowSize) * size_t(height_), 0);
  for (int32_t y = 0; width_ > 0 && y < height_; ++y)
    std::memcpy(bits_.data() + size_t(y) * rowSize, rgb.constScanLine(y), size_t(width_) * 3);
  Changed();
}

void TArrayBitmap::SetPixelFormat(int32_t) { Changed(); }

QImage TArrayBitmap::ToImage() const {
  if (width_ == 0 || height_ == 0) return QImage();
  // The copy gives the image its own pixels, independent of bits_.
  return QImage(bits_.data(), width_, height_, RowSize, QImage::Format_BGR888).copy();
}

void TArrayBitmap::Changed() {
  RowSize = RowBytes(width_);
  ScanLine0 = bits_.empty() ? nullptr : bits_.data();
}

}  // namespace brm
