// Block and stretched transfers between bitmaps. Both clip to the source and the destination,
// work row by row and combine by draw mode: dmOpaque copies whole words (alpha included),
// dmBlend blends with BlendLine (master 255) or BlendLineEx (the source's MasterAlpha; nothing
// at 0), dmCustom calls the combine event per pixel (without an event it copies like dmOpaque).
#pragma once

#include "raster/bitmap32.h"

namespace brm {

void BlockTransfer(TBitmap32* dst, int32_t dstX, int32_t dstY, TBitmap32* src, TRect srcRect, TDrawMode drawMode,
                   const TPixelCombineEvent& combine = {});

// Resamples srcRect of src into dstRect of dst: sfNearest picks pixels, sfLinear interpolates
// between the two nearest pixels on each axis, sfLinear2 and sfSpline convolve with a tent or a
// cubic B-spline kernel widened when shrinking (so every source pixel counts).
void StretchTransfer(TBitmap32* dst, TRect dstRect, TBitmap32* src, TRect srcRect, TStretchFilter filter,
                     TDrawMode drawMode, const TPixelCombineEvent& combine = {});

// Turns the source rectangle srcRect of src by angle degrees about (cx, cy) (counter-clockwise on
// the screen) into dst: each dst pixel the turned rectangle covers takes its nearest source
// pixel, combined by the source's draw mode as a transfer does; the others keep what they held.
// Ends with EMMS.
void RotateTransfer(TBitmap32& dst, const TBitmap32& src, TRect srcRect, double angle, double cx, double cy);

}  // namespace brm
