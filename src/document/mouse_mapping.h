// The arithmetic of the document's mouse surface: window points to image pixels, grid snapping,
// the Alt rounding to steps of ten, drawing from the centre, the square rule and the edges that
// start auto-scrolling. No widgets here.
#pragma once

#include <cstdint>

#include "raster/geometry.h"

namespace brm {

// Image coordinate of a window coordinate: Round((window + scroll - Trunc(zoom / 2)) / zoom),
// the sum formed in 64 bits, halves rounded to even.
int32_t WindowToImage(int32_t window, int32_t scroll, float zoom);

// ((v + grid div 2) div grid) x grid with truncating division; a grid of 0 or less counts as 1.
int32_t SnapToGridStep(int32_t v, int32_t grid);

// (v div 10) x 10 + (anchor mod 10): the end point lies a multiple of ten from the anchor.
int32_t AltRound(int32_t v, int32_t anchor);

// The anchor while drawing from the centre: the mirror of the last point through the down point.
TPoint CentreMirror(const TPoint& down, const TPoint& last);

// The square rule: d = max(x - start.x, y - start.y), the end point start + (d, d).
TPoint SquareEnd(const TPoint& start, const TPoint& p);

// Edges reached while a band is dragged: 1 right (X > width - 15), else 2 left (X <= 2);
// 4 bottom (Y > height - 15), else 8 top (Y <= 2).
int32_t AutoScrollEdgesAt(int32_t X, int32_t Y, int32_t width, int32_t height);

// Drag direction of an object rectangle before it is normalised: 2 when top equals bottom, else 3
// when left equals right, else 1 when the drag went up and right or down and left, else 0.
int32_t DragDirection(const TRect& r);

// The rectangle with left <= right and top <= bottom.
TRect NormalizedRect(const TRect& r);

// Scroll remainder of a layer at a zoom (its pixel phase): the scroll position modulo
// trunc(zoom) from zoom 1 up, else (1, 1).
TPoint ScrollRemainderAt(TPoint scroll, float zoom);

}  // namespace brm
