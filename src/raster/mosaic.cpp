// The mosaic effect.
#include "raster/mosaic.h"

#include <algorithm>

#include "raster/effects_util.h"
#include "raster/random.h"
#include "raster/shapes.h"

namespace brm {

namespace {

// Shape picks the drawing routine, and an unknown value falls through to no drawing. The ellipse
// and rectangle routines take their colours through WinColor, while the polygon and star routines
// take the TColor32 values directly.
void Tile(TBitmap32& dst, int32_t shape, int32_t size, int32_t opacity, bool randomPlacement, TColor32 sample,
          TColor32 grout, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  switch (shape) {
    case 0: DrawEllipse(dst, x1, y1, x2, y2, 2, WinColor(sample), WinColor(grout), opacity); break;
    case 1: {
      // Two separate statements keep the order of the generator draws fixed, so a given seed
      // repeats the same tiles.
      const int32_t sides = Random(5) + 4;
      const int32_t angle = Random(360);
      DrawRegularPolygon(dst, x1, y1, x2, y2, sample, grout, sides, opacity, angle, 90);
      break;
    }
    case 2: DrawRegularPolygon(dst, x1, y1, x2, y2, sample, grout, 4, opacity, 0, 0); break;
    case 3: DrawRegularPolygon(dst, x1, y1, x2, y2, sample, grout, 4, opacity, 45, 45); break;
    case 4: DrawStar(dst, x1, y1, x2, y2, sample, grout, 7, 2 * size, opacity); break;
    case 5:
      DrawRectangle(dst, x1, y1, x2, y2, randomPlacement ? 2 : 1, WinColor(sample), WinColor(grout), opacity);
      break;
    default: break;
  }
}

}  // namespace

// Samples are read while tiles are being drawn, so passing one bitmap as both src and dst lets
// later samples pick up earlier tiles.
void Mosaic(TBitmap32& dst, const TBitmap32& src, int32_t Shape, int32_t Size, int32_t Opacity, bool RandomPlacement,
            bool Staggered, TColor32 Grout) {
  if (dst.Empty()) return;
  // The floor of 1 keeps the division below defined and the column loop moving.
  const int32_t size = std::max(1, Size);
  const int32_t W = dst.Width(), H = dst.Height();
  fx::TQuiet quiet(dst);  // the caller repaints
  if (RandomPlacement) {
    // Rounds W * H / size up, in 64 bits so the product cannot overflow: 100 x 50 with size 8
    // gives 4999 / 8 + 1 = 625.
    const int64_t count = (int64_t(W) * H - 1) / size + 1;
    for (int64_t i = 0; i < count; ++i) {
      const int32_t x = Random(W), y = Random(H);
      const TColor32 sample = src.GetPixelS(x, y);
      // Half extents vary per tile and axis: size 8 gives 4 to 8.
      const int32_t gx = (Random(10) + size) / 2;
      const int32_t gy = (Random(10) + size) / 2;
      Tile(dst, Shape, size, Opacity, true, sample, Grout, x - gx, y - gy, x + gx, y + gy);
    }
  } else {
    const int32_t half = size / 2;
    // Staggered rows fall by half a tile; at least one pixel, so that the rows always advance.
    const int32_t rowStep = Staggered ? std::max(1, half) : size;
    int32_t e = 1;
    // Both loops run on to -size so that tiles centred outside still reach the top and left edges;
    // their samples are clamped to row or column 0.
    for (int32_t y = H - 1; y >= -size; y -= rowStep) {
      for (int32_t x = W - e; x >= -size; x -= size) {
        const TColor32 sample = src.GetPixelS(std::max(x, 0), std::max(y, 0));
        Tile(dst, Shape, size, Opacity, false, sample, Grout, x - half, y - half, x + half, y + half);
      }
      // With W 100 and size 8, rows start at columns 99 and 96 by turns.
      if (Staggered) e = e == 1 ? half : 1;
    }
  }
}

}  // namespace brm
