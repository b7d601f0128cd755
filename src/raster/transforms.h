// Block and stretched transfers between bitmaps. Both clip to the source and the destination,
// work row by row and combine by draw mode: dmOpaque copies whole words (alpha included),
// dmBlend blends with BlendLine (master 255) or BlendLineEx (the source's MasterAlpha; nothing
// at 0), dmCustom calls the combine event per pixel (without an event it copies like dmOpaque).
#pragma once

#include "raster/bitmap32.h"

namespace brm {

void BlockTransfer(TBitmap32* dst, int32_t dstX, int32_t dstY, TBitmap32* src, TRect srcRect,
                   TDrawMode drawMode, const TPixelCombineEvent& combine = {});

// Resamples srcRect of src into dstRect of dst: sfNearest picks pixels, sfLinear interpolates
// between the two nearest pixels on each axis, sfLinear2 and sfSpline convolve with a tent or a
// cubic B-spline kernel widened when shrinking (so every source pixel counts).
void StretchTransfer(TBitmap32* dst, TRect dstRect, TBitmap32* src, TRect srcRect, TStretchFilter filter,
                     TDrawMode drawMode, const TPixelCombineEvent& combine = {});

}  // namespace brm
