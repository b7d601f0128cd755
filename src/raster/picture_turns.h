// Turns and flips of 32-bit pictures through the 24-bit rotate and flip engine, keeping alpha: the
// alpha goes through a grey picture that undergoes the same turn or flip on a black background,
// so pixels the turned picture does not cover become transparent.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// Turns the picture by `angle` degrees (positive counter-clockwise); other than quarter turns
// enlarge it to hold the whole turned picture, its uncovered corners taking `background` (a
// class-library colour) with alpha 0.
void TurnKeepingAlpha(TBitmap32& picture, double angle, TColor background, bool antiAlias);
// Direction 0 reverses each row (left and right exchanged), 1 the order of the rows.
void FlipKeepingAlpha(TBitmap32& picture, int32_t direction);

}  // namespace brm
