// A 16-bit picture of 5-5-5 pixels (bit 15 zero, red in bits 14-10, green 9-5, blue 4-0), the
// frame and foreground buffers of the quad-mesh renderer. Rows are counted from the bottom row
// of the picture, as the span filler of the renderer counts them; the pixels are kept top row
// first, so that Image() is an ordinary top-down 5-5-5 QImage over the same memory on which lines
// are drawn in top-down coordinates.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace brm {

class TDIB16bit {
 public:
  // A picture of height x width pixels (negative sizes count as 0), every pixel 0.
  TDIB16bit(int32_t height, int32_t width);
  TDIB16bit(const TDIB16bit&) = delete;
  TDIB16bit& operator=(const TDIB16bit&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Bytes per row: ((width x 16 + 31) div 32) x 4.
  int32_t Stride() const { return stride_; }
  static int32_t StrideFor(int32_t width) { return ((width * 16 + 31) / 32) * 4; }

  // Pixels by column and row (row 0 the bottom row); outside the picture GetPixel reads 0 and
  // SetPixel writes nothing.
  uint16_t GetPixel(int32_t column, int32_t row) const {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return 0;
    return rows_[size_t(row)][column];
  }
  void SetPixel(int32_t column, int32_t row, uint16_t value) {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return;
    rows_[size_t(row)][column] = value;
  }
  // The row (counted from the bottom) as an array of Width() pixels; the caller stays in range.
  uint16_t* Row(int32_t row) { return rows_[size_t(row)]; }
  const uint16_t* Row(int32_t row) const { return rows_[size_t(row)]; }

  // Every pixel becomes the value.
  void Fill(uint16_t value);
  // Columns from..to inclusive of the row (from the bottom); nothing when to < from. The caller
  // keeps the columns and the row inside the picture.
  void FillSpan(int32_t row, int32_t from, int32_t to, uint16_t value);
  // Copies the whole picture to (0, 0) of another at its own size (clipped to the other's size).
  void Draw(TDIB16bit& target) const;

  // The picture as a top-down 5-5-5 image sharing these pixels (null for an empty picture).
  QImage& Image() { return image_; }
  const QImage& Image() const { return image_; }

 private:
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint32_t> memory_;  // whole 32-bit words keep every row 4-byte aligned
  std::vector<uint16_t*> rows_;   // row r from the bottom
  QImage image_;
};

}  // namespace brm
