// A 24-bit bitmap that keeps the address of its first scan line and its row size at hand, so
// that pixel loops index the rows directly. Rows are top-down: row y starts at
// ScanLine0 + y * RowSize, three bytes a pixel (blue, green, red), each row padded to 4 bytes.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace brm {

class TArrayBitmap {
 public:
  TArrayBitmap() { Changed(); }
  virtual ~TArrayBitmap() = default;
  TArrayBitmap(const TArrayBitmap&) = delete;
  TArrayBitmap& operator=(const TArrayBitmap&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Negative sizes count as 0. Kept pixels stay where they were; new ones are black.
  void SetSize(int32_t width, int32_t height);
  void SetWidth(int32_t width) { SetSize(width, height_); }
  void SetHeight(int32_t height) { SetSize(width_, height); }
  // Takes over size and pixels of a picture (converted to 24 bits, alpha dropped).
  void Assign(const QImage& image);
  // The pixel format always comes back to 24 bits after a change.
  void SetPixelFormat(int32_t bitsPerPixel);
  int32_t PixelFormat() const { return 24; }
  // A copy of the pixels as a picture.
  QImage ToImage() const;

  uint8_t* ScanLine(int32_t y) const { return ScanLine0 + ptrdiff_t(y) * RowSize; }

  // Run after every change of size, contents or format (and by callers that wrote pixels).
  virtual void Changed();

  uint8_t* ScanLine0 = nullptr;  // none while the bitmap is empty
  int32_t RowSize = 0;           // bytes per row: ((width * 24 + 31) and not 31) div 8

 private:
  int32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> bits_;
};

}  // namespace brm
