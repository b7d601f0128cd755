// Reading a drawn control's surface in tests: a pixel's colour, or whether it was drawn at all.
#pragma once

#include <cstdint>

#include "shared/controls/control_support.h"

namespace brm::test {

// 0xRRGGBB of a surface pixel, or -1 where nothing was drawn.
inline int64_t At(const TControlSurface& s, int32_t x, int32_t y) {
  if (!s.Drawn(x, y)) return -1;
  return s.Bitmap().GetPixel(x, y) & 0x00FFFFFFu;
}
constexpr int64_t Rgb(int r, int g, int b) { return (int64_t(r) << 16) | (g << 8) | b; }

}  // namespace brm::test
