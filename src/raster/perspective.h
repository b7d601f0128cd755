// One-point perspective: one edge of a picture shortened towards the middle and the picture
// between a near and a far margin squeezed into the trapezoid, as if it receded that way.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// The direction the picture recedes in; its far (shortened) edge is the right edge for
// LeftToRight, the bottom for TopToBottom, the left for RightToLeft and the top for BottomToTop.
enum class TPerspectiveDirection : int32_t { LeftToRight = 0, TopToBottom = 1, RightToLeft = 2, BottomToTop = 3 };

// The rows of src (far edge at the top) squeezed into the trapezoid of dst, both of one size.
// With b the last row: the near margin is round(nearPercent x (b div 2) / 100) rows at the bottom,
// the far margin round(b x farPercent / 100) rows at the top, the inset of the top row
// round(focalPercent x (width div 2) / 100) pixels on each side. Each row l of the trapezoid
// takes a source row by its place between the margins and spreads it over its span; everything
// outside the trapezoid keeps what dst held. Rounding is to the nearest, halves to even.
void PerspectiveRows(TBitmap32& dst, const TBitmap32& src, int32_t nearPercent, int32_t farPercent,
                     int32_t focalPercent);

// The whole perspective of `source` into `result` (same size): the picture is turned so that its
// far edge lies at the top, squeezed, and turned back; alpha goes with it. Outside the trapezoid
// the result keeps the picture (`retain`) or is `clear` with alpha 0.
void ApplyPerspective(TBitmap32& result, const TBitmap32& source, TPerspectiveDirection direction, int32_t nearPercent,
                      int32_t farPercent, int32_t focalPercent, bool retain, TColor clear);

}  // namespace brm
