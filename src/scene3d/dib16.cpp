/*
 * Lays a 5-5-5 picture over one block of 32-bit words that is reached two ways: through row
 * pointers counted from the bottom, and through a QImage that sees the same bytes top row first.
 */
#include "scene3d/dib16.h"

#include <algorithm>
#include <cstring>

namespace brm {

TDIB16bit::TDIB16bit(int32_t height, int32_t width)
    : width_(std::max(0, width)), height_(std::max(0, height)), stride_(StrideFor(std::max(0, width))) {
  memory_.assign(size_t(stride_ / 4) * size_t(height_), 0u);
  rows_.resize(size_t(height_));
  auto* bytes = reinterpret_cast<uint8_t*>(memory_.data());
  for (int32_t r = 0; r < height_; ++r)
    rows_[size_t(r)] = reinterpret_cast<uint16_t*>(bytes + size_t(height_ - 1 - r) * size_t(stride_));
  if (width_ > 0 && height_ > 0) image_ = QImage(bytes, width_, height_, stride_, QImage::Format_RGB555);
}

void TDIB16bit::Fill(uint16_t value) {
  for (int32_t r = 0; r < height_; ++r) std::fill_n(rows_[size_t(r)], width_, value);
}

void TDIB16bit::FillSpan(int32_t row, int32_t from, int32_t to, uint16_t value) {
  if (to < from) return;
  std::fill(rows_[size_t(row)] + from, rows_[size_t(row)] + to + 1, value);
}

// The top rows are paired, so a height surplus is cut off at the bottom.
void TDIB16bit::Draw(TDIB16bit& target) const {
  const int32_t w = std::min(width_, target.width_), h = std::min(height_, target.height_);
  if (w <= 0) return;
  // (0, 0) is the top-left corner of both pictures.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(target.rows_[size_t(target.height_ - 1 - y)], rows_[size_t(height_ - 1 - y)], size_t(w) * 2);
}

}  // namespace brm
