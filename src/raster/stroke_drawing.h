// Stroke drawings (one or more closed strokes drawn as one poly-polygon, flat or embossed by a
// light direction) and Bezier objects: the pieces shared by the object layer, which paints and
// merges them, and the rubber band, which previews them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "raster/bitmap32.h"

namespace brm {

// The 5 x 5 emboss kernel (rows top to bottom) of a light direction 1..8: the centre and the
// outer ring 0; of the centre's eight neighbours the diagonal ones are 0 for directions 1..4 and
// the straight ones for 5..8; of the other four, the one on the named side (1 east, 2 west,
// 3 south, 4 north, 5 north-west, 6 north-east, 7 south-west, 8 south-east) is -2 and the rest
// +1. False, and the kernel untouched, for any other direction.
bool EmbossKernel(int32_t direction, int32_t kernel[25]);

// Point counts of the strokes of a stroke list (at most 31 strokes, the low 8 bits of
// strokeCount), each cut to the points that remain of pointCount.
std::vector<int32_t> StrokePointCounts(const int32_t* lengths, uint32_t strokeCount, int32_t pointCount);

// The strokes' region with the winding rule: counts[i] points per stroke, in turn.
TRegion StrokesRegion(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts);

// Every pixel (i, j) of bmp becomes opaque when (ox + i, oy + j) lies in the region, else fully
// transparent black.
void MaskToRegion(TBitmap32& bmp, const TRegion& region, int32_t ox, int32_t oy);

// Gives every pixel of bmp inside the region (in bmp's coordinates) alpha 255; the others keep
// theirs.
void OpaqueInsideRegion(TBitmap32& bmp, const TRegion& region);

// The relief of an embossed stroke drawing: two blur passes over the whole bitmap, then, for a
// direction 1..8, the emboss convolution read from a copy of the blurred picture.
void BlurAndEmboss(TBitmap32& work, int32_t direction);

}  // namespace brm
