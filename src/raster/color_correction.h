// The colour routines of the effects dialog: the "Color Correction" modes, the tint page's
// 256-colour ramp palette and the colour-ramp swatch of its colour buttons.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// ToneTable[i] = round(0.33^(i / 255) x 128): 128 at 0 down to 42 at 255.
extern const std::array<int32_t, 256> ToneTable;

// Colour correction of the effect image: WorkBitmap becomes a copy of it, every pixel is
// corrected by Mode (1 gamma, 6 saturation, 7 channel mixing by P1, 8 balance toward a centre
// average of (200, 160, 145); other modes only make the pixels opaque) with the gains P1, P2, P3
// per cent of 256 for red, green and blue, and the effect image becomes WorkBitmap. With a result
// image given, it becomes a 24-bit copy.
void Couleurs(int32_t P1, int32_t P2, int32_t Mode, int32_t P3, TBitmap32& effectImage, TBitmap32& workBitmap,
              QImage* resultImage = nullptr);

// Rewrites all 256 entries of ProgramPalette (made when there is none) as a ramp from black
// (55 grey with lightenFirst) through the tint colour at entry 128 to white (200 grey with
// darkenLast), and realises it.
void BuildTintPalette(TColor tint, bool lightenFirst, bool darkenLast);

// Draws a horizontal ramp from colour1 to colour2 into rows 140 to 158 of columns 1 .. W - 2,
// with the nearest program palette colours on displays of 256 colours or fewer; drawn as a
// device context draws (alpha 0). A bitmap 2 pixels wide or narrower gets nothing.
void dograd(TBitmap32& bmp, TColor colour1, TColor colour2);

}  // namespace brm
