// Clipping of a straight segment to a rectangle whose edges are inclusive.
#pragma once

#include <cstdint>

namespace brm {

// Cuts the segment (x1, y1)-(x2, y2) to minX..maxX, minY..maxY (both ends inclusive), moving the
// end points along the segment to the nearest whole positions. False when no part of it is
// inside; the points are then unspecified.
bool ClipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t minX, int32_t minY, int32_t maxX,
              int32_t maxY);

}  // namespace brm
