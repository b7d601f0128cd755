// The mosaic effect: tiles (ellipses, polygons, stars or rectangles) in colours sampled from a
// source picture, outlined in a grout colour, drawn with the shape routines over the bitmap in its
// own drawing style. Like the other effects it does not signal Changed; random numbers come from
// the program's generator.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// Shape 0 ellipses, 1 polygons of 4 to 8 sides at random angles, 2 squares, 3 diamonds,
// 4 seven-pointed stars, 5 rectangles; other shapes draw no tiles. Size is the tile size in
// pixels (values below 1 count as 1). Random placement draws (W x H - 1) div Size + 1 tiles at
// random points; otherwise a grid from the bottom-right corner, with every other row shifted by
// half a tile when Staggered. Samples are read with GetPixelS, so a smaller source gives its
// OuterColor outside it.
void Mosaic(TBitmap32& dst, const TBitmap32& src, int32_t Shape, int32_t Size, int32_t Opacity, bool RandomPlacement,
            bool Staggered, TColor32 Grout);

}  // namespace brm
