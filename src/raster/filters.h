// Whole-bitmap channel filters: alpha from intensity, and grey from colour.
#pragma once

#include <functional>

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

// dst becomes src at src's size with all four channels of every pixel inverted.
void InvertPicture(TBitmap32& dst, const TBitmap32& src);
// Inverts red, green and blue of every pixel in place and keeps alpha: what InvertPicture gives
// when the alpha is carried through a grey picture (ChangeKeepingAlpha), in one pass.
void InvertColors(TBitmap32& picture);

// Runs a change that treats colours only (a 24-bit engine, an inversion) and keeps the alpha:
// the alpha is copied into an opaque grey picture, the change runs on the picture, the change's
// geometric part (a turn, a flip; none for an inversion) runs on the grey picture, and the grey's
// intensity is written back as the picture's alpha.
void ChangeKeepingAlpha(TBitmap32& picture, const std::function<void(TBitmap32&)>& change,
                        const std::function<void(TBitmap32&)>& geometric = {});

}  // namespace brm
