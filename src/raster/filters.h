// Whole-bitmap channel filters: alpha from intensity, and grey from colour.
#pragma once

#include "raster/bitmap32.h"

namespace brm {

// Every pixel of dst takes the Intensity of the src pixel at the same place as its alpha (colour
// kept); over the area both bitmaps share.
void IntensityToAlpha(TBitmap32& dst, const TBitmap32& src);

// dst becomes the grey of src (Intensity in red, green and blue) at src's size; alpha is src's
// when preserveAlpha is set, else 255.
void ColorToGrayscale(TBitmap32& dst, const TBitmap32& src, bool preserveAlpha);

// dst becomes the grey picture of src's alpha at src's size: each pixel (a, a, a) with alpha 255.
void AlphaToGrayscale(TBitmap32& dst, const TBitmap32& src);

}  // namespace brm
