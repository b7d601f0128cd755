// The pixel routines of the animation frame effects: three sine warps and three pixel breakers.
// Each changes the bitmap it is given in place.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// Every row y moves right by A + round(A sin(y / P)) pixels (A no more than the width); the
// uncovered left takes the row's first colour, what passes the right edge is lost. Colours
// only: the result is opaque.
void SineLr(int32_t A, TBitmap32& bitmap, int32_t P);
// Every column x moves down by A + round(A sin(x / P)) pixels (A no more than the height); the
// uncovered top takes the column's top colour. The result is opaque.
void SineUD(int32_t A, TBitmap32& bitmap, int32_t P);
// The new pixel (x, y) is the old one at (x + round(Ax sin(y pi Ny / (H - 1))),
// y + round(Ay sin(x pi Nx / (W - 1)))), wrapped around once; a picture one pixel wide (high)
// has no horizontal (vertical) term.
void SineBoth(int32_t Ay, int32_t Ax, TBitmap32& bitmap, int32_t Ny, int32_t Nx);

// Every s x s block from the top-left takes the colour of its pixel (s div 2, s div 2); the right
// and bottom remainders take the colour of the block row's (column's) last pixel on that line.
void PixelizeBlocks(int32_t s, TBitmap32& frame);
// The same blocks drawn as filled circles (or five-pointed stars) in the opaque colour the work
// picture has at each block's sample point.
void PixelizeShapes(int32_t s, TBitmap32& frame, const TBitmap32& work, bool star);
// Each pixel, rows from the top, takes the colour a random neighbour within r has at that moment
// (the program's generator), so earlier changes spread.
void SprayPixels(int32_t r, TBitmap32& frame);

}  // namespace brm
