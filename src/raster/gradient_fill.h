// The gradient painter of the raster engine: fills a whole bitmap with a gradient between two
// colours in the style of its drawing style (GradientStyle, GradientAngle), drawing through the
// device context of a target bitmap (every caller passes the bitmap itself).
//
// Styles: 1 linear at GradientAngle, 8 reflected linear, 4 concentric rounded rectangles,
// 5 concentric rectangles scaled by the aspect ratio, 6 concentric ellipses, 9 and 10 conical
// sweeps in two and four parts, 14 to 40 the pattern of a TGradient of style (value - 13)
// stretched over the bitmap. Any other value draws nothing. The fill writes colour only: every
// pixel it paints is left with alpha 0, as drawing on a device context leaves it.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"
#include "raster/color32.h"

namespace brm {

// a * b formed in 64 bits and divided by c, truncated toward zero; 0 when c is 0.
int32_t MulDiv64(int32_t a, int32_t b, int32_t c);

// Fills bmp (0, 0, Width, Height) through target's drawing surface. Color1 and Color2 are the
// class library's colours (system colours are resolved first). (CX, CY) is the centre in pixels
// of the concentric and conical styles; the linear styles use CX only, the pattern styles
// neither. An empty bitmap or target is left alone.
// The values of GradientStyle the fill draws; every other value leaves the bitmap unchanged.
enum TGradientFillStyle : int32_t {
  gfLinear = 1,            // lines at GradientAngle, first colour to second
  gfRoundRects = 4,        // concentric rounded rectangles around the centre
  gfRects = 5,             // concentric rectangles, steps scaled by the aspect ratio
  gfEllipses = 6,          // concentric ellipses
  gfReflected = 8,         // linear, turning back at the middle line
  gfConicalHalves = 9,     // conical sweep: first colour, second half a turn later, back
  gfConicalQuarters = 10,  // conical sweep in four quarters
  gfFirstPattern = 14,     // 14 to 40: a gradient pattern of ordinal (style - 13)
  gfLastPattern = 40,
};

void GradientFill(TBitmap32& bmp, TBitmap32& target, TColor Color1, TColor Color2, int32_t CX, int32_t CY);

// Styles 4, 5, 6, 9 and 10 drawn figure by figure (a rounded rectangle, rectangle, ellipse or
// pie slice at a time) on canvas with the sizes of bmp. GradientFill paints the same figures
// row by row in one pass; it draws this way only where its row painter cannot be used (a
// conical centre outside the circle of sweep points). Other styles draw nothing here.
void GradientFillFigures(const TBitmap32& bmp, TCanvas& canvas, TColor Color1, TColor Color2, int32_t CX, int32_t CY);

}  // namespace brm
