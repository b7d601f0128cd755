// Pattern, texture and bevel fills of a bitmap: the tiled two-colour and relief pattern fill
// every pattern tool uses, the texture emboss, and the raised-button bevel of a rectangle.
// Pixels outside the bitmap are skipped. The pattern fill and the emboss do not signal Changed
// (callers repaint); the bevel does.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// Mode values of FillPatternRect besides a plain weight.
constexpr int32_t kPatternRelief = 0;           // relief of the pattern's own picture, when it has one
constexpr int32_t kPatternMask = 255;           // pattern as a mask: white lays Color, black keeps the picture
constexpr int32_t kPatternTwoColor = 256;       // white Color, black the bitmap's FillColor
constexpr int32_t kPatternPictureRelief = 300;  // relief of the picture under the pattern
// 300 + w (w = 1..255): the two-colour pattern laid over the picture with weight w.

// Fills the pixels of R of bmp from bmp.PatternBitmap, tiled; nothing without a pattern (or with
// an empty one). With PatternTile set the pattern pixel (OX mod PW, OY mod PH) falls on R's
// top-left pixel (the remainder taken upward, so the pattern stays aligned for negative
// origins); without it (0, 0). With a region only the pixels inside it change, but the pattern
// keeps its alignment with R across the pixels left out. Modes:
//   0 with a picture Q in the pattern's own PatternBitmap: Lighten(Q(x, y), I - 128);
//   256: Color where the pattern is white (I = 255), else CombineReg(Color, FillColor, I);
//   300: Lighten(pixel, I - 128);
//   above 300: the two-colour value of mode 256 combined over the pixel with weight Mode - 300
//     (weights above 255 count as 255);
//   any other: Color where I = 255, else CombineReg(Color, pixel, I).
// I is the Intensity of the pattern pixel.
void FillPatternRect(TBitmap32& bmp, int32_t OX, int32_t OY, const TRect& R, TColor32 Color, const TRegion* Rgn,
                     int32_t Mode);

// Presses the texture, tiled from the top-left corner, into every pixel of bmp: each is
// lightened by the Intensity of the texture pixel minus 128. An empty texture changes nothing.
void ApplyTextureEmboss(TBitmap32& bmp, const TBitmap32& Texture);

// Makes the rectangle look like a raised button over bmp.linewidth() pixels: bands along the top
// and left are lightened by 5, 6, ... from the edge inward, bands along the bottom and right
// darkened by 6, 7, ... (the outermost dark row and column lie one past the rectangle). The top
// band covers the corners of its rows, the left band starts below them, and a pixel in two bands
// takes both changes. The rectangle's pixels are worked on as they are stored, whatever the
// bitmap's draw mode or shadow settings.
void BevelRect(TBitmap32& bmp, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

}  // namespace brm
