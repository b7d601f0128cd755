// Horizontal and vertical runs: painted with the current tool, or blended with one colour.
#include <algorithm>

#include "raster/bitmap32.h"
#include "raster/blend.h"

namespace brm {

void TBitmap32::StrokeHorzLine(int32_t x1, int32_t y, int32_t x2, TColor32 color) {
  for (int64_t x = x1; x <= x2; ++x) PaintStroke(nullptr, int32_t(x), y, color, kNoClone);
}

void TBitmap32::StrokeVertLine(int32_t x, int32_t y1, int32_t y2, TColor32 color) {
  for (int64_t y = y1; y <= y2; ++y) PaintStroke(nullptr, x, int32_t(y), color, kNoClone);
}

// The blended runs trust their callers to stay inside the bitmap; whatever lies outside is still
// left alone rather than written past the pixels.
namespace {
// BlendMem of the colour into count pixels from p, stride apart, then EMMS.
void BlendRun(TColor32* p, int32_t count, ptrdiff_t stride, TColor32 color) {
  for (; count > 0; --count, p += stride) BlendMem(color, *p);
  EMMS();
}
}  // namespace

void TBitmap32::BlendHorzLine(int32_t x1, int32_t y, int32_t x2, TColor32 color) {
  if (y < 0 || y >= height_) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_ - 1);
  if (x2 >= x1) BlendRun(GetPixelPtr(x1, y), x2 - x1 + 1, 1, color);
}

void TBitmap32::BlendVertLine(int32_t x, int32_t y1, int32_t y2, TColor32 color) {
  if (x < 0 || x >= width_) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height_ - 1);
  if (y2 >= y1) BlendRun(GetPixelPtr(x, y1), y2 - y1 + 1, width_, color);
}

void TBitmap32::BlendHorzLineS(int32_t x1, int32_t y, int32_t x2, TColor32 color) {
  if (y < 0 || y >= height_) return;
  if (x2 < x1) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_ - 1);
  if (x1 <= x2) BlendHorzLine(x1, y, x2, color);
}

void TBitmap32::BlendVertLineS(int32_t x, int32_t y1, int32_t y2, TColor32 color) {
  if (x < 0 || x >= width_) return;
  if (y2 < y1) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height_ - 1);
  if (y1 <= y2) BlendVertLine(x, y1, y2, color);
}

}  // namespace brm
