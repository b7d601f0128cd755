// Whole-bitmap comparisons shared by the drawing tests.
#pragma once

#include "raster/bitmap32.h"

namespace brm::testpx {

// Same size and every pixel equal, alpha included.
inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace brm::testpx
