// The fractal plasma behind the effects dialog's cloud and marble pages, the marble distortion
// and the cloud blend.
//
// A plasma field is W x H 32-bit cells, row-major, cell (x, y) at PlasmaIndex(x, y, PlasmaWidth);
// 0 means not set yet, set cells hold 1..255 (the four seeds may be 0). The field tiles: with an
// even size its first and last columns and rows are equal; with an odd size the last column or
// row is never reached and stays 0. Building reseeds the program's generator from the clock
// through Randomize (a test fixes its source, and the same field comes back), with a count of the
// builds added so that two builds within one millisecond still differ.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

using TPlasmaField = std::vector<int32_t>;

// The state of the field being built: the recursion depth, the row length (MakePlasma sets it to
// the width it is given) and the displacement range.
extern int32_t PlasmaDepth;
extern int32_t PlasmaWidth;
extern int32_t PlasmaRoughness;

constexpr int32_t PlasmaIndex(int32_t x, int32_t y, int32_t rowLength) { return x + y * rowLength; }

// Fills `field` (resized to Width x Height) with a tileable plasma of the given roughness. A field
// 1 cell wide or high is built as one of at least 2 x 2 cells, of which it keeps its own part.
void MakePlasma(TPlasmaField& field, int32_t roughness, int32_t height, int32_t width);
// Midpoint subdivision of the rectangle (x0, y0)-(x1, y1) of the field.
void Divide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TPlasmaField& field);
// Sets cell m to the mean of cells a and b displaced by up to PlasmaRoughness >> PlasmaDepth,
// held to 1..255, and returns it.
int32_t PlasmaDisplace(TPlasmaField& field, int32_t a, int32_t b, int32_t m);

// The marble distortion: two plasmas steer where each pixel is read from. WorkBitmap holds the
// result, which the bitmap then becomes. A symmetry below 1 is taken as 1.
void Marble(int32_t roughness, int32_t symmetry, float diffusion, TBitmap32& bmp, TBitmap32& workBitmap);

// The cloud: a plasma of roughness cloudiness x 10 blended into every channel at intensity / 100
// (100 makes every channel the plasma value). Alpha 255.
void DoPlasma(TBitmap32& bmp, int32_t cloudiness, int32_t intensity);

}  // namespace brm
