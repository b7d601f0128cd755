// Horizontal and vertical runs: painted with the current tool, or blended with one colour.
#include <algorithm>

#include "raster/bitmap32.h"
#include "raster/blend.h"

namespace brm {

namespace {
constexpr TRect kNoClone{-1, -1, -1, -1};
}

void TBitmap32::StrokeHorzLine(int32_t x1, int32_t y, int32_t x2, TColor32 color) {
  for (int64_t x = x1; x <= x2; ++x) PaintStroke(nullptr, int32_t(x), y, color, kNoClone);
}

void TBitmap32::StrokeVertLine(int32_t x, int32_t y1, int32_t y2, TColor32 color) {
  for (int64_t y = y1; y <= y2; ++y) PaintStroke(nullptr, x, int32_t(y), color, kNoClone);
}

// The blended runs trust their callers to stay inside the bitmap; whatever lies outside is still
// left alone rather than written past the pixels.
void TBitmap32::BlendHorzLine(int32_t x1, int32_t y, int32_t x2, TColor32 color) {
  if (y < 0 || y >= height_) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_ - 1);
  if (x2 < x1) return;
  TColor32* p = GetPixelPtr(x1, y);
  for (int32_t n = x2 - x1; n >= 0; --n) BlendMem(color, *p++);
  EMMS();
}

void TBitmap32::BlendVertLine(int32_t x, int32_t y1, int32_t y2, TColor32 color) {
  if (x < 0 || x >= width_) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height_ - 1);
  if (y2 < y1) return;
  TColor32* p = GetPixelPtr(x, y1);
  for (int32_t n = y2 - y1; n >= 0; --n, p += width_) BlendMem(color, *p);
  EMMS();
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
