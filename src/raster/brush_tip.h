// The grey tip image of a brush and the helpers of the Bezier brush line.
//
// A tip is drawn as concentric rings stepping from the outer colour toward the inner one, so that
// its edge is soft over a width set by the softness. Only the grey level counts: callers turn it
// into the alpha of a dab (IntensityToAlpha); the tip's own alpha byte is not meaningful.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// Draws a tip of width x height into target (which must be at least that large).
// kind: 3 box, 4 ellipse on black, 7 ellipse on white, 5 and 8 ring; other kinds leave the
// background fill. clipShape: 0 ellipse, 1 (and above 6) none, 2 and 3 diagonal bands, 4 vertical
// bar, 5 horizontal bar, 6 diamond. softness: 0 a ramp across the whole tip, else the ramp's
// width in rings times two (the tool palettes pass 2..257).
void MakeBrushTip(TBitmap32& target, TColor32 innerColor, TColor32 outerColor, int32_t kind, int32_t clipShape,
                  int32_t softness, int32_t width, int32_t height);

// x raised to the power n by repeated multiplication; x itself for n <= 1.
long double IntPow(int32_t n, long double x);
// Cubic Bernstein weight: i = 0 (1 - t)^3, 1 3t(1 - t)^2, 2 3t^2(1 - t), any other t^3.
long double BezierWeight(int32_t i, long double t);

}  // namespace brm
