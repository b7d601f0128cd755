// The numbered frame figures of the 3D button objects: flat, raised, sunken, grooved and doubled
// rectangle frames (styles 1 to 8), elliptic, corner-rectangle, polygonal and star rings, flat or
// shaded (9 to 20 and 22), the frame whose edge a brush paints away (21) and the picture button
// with a caption (23). The figure is built in a work bitmap of the rectangle's size and drawn onto
// the bitmap with its drop shadow.
#pragma once

#include <cstdint>
#include <string>

#include "raster/bitmap32.h"

namespace brm {

// Draws FrameStyle into (X1, Y1)..(X2, Y2), both ends included, in bmp's style: linewidth is the
// frame's thickness (Ignored is not read), Light and Dark are FrameColor lightened and darkened by
// BevelDepth, FrameInvert swaps them for this call only (it is false afterwards). AreaColor fills
// the inside; with Transparent the pixels left exactly in AreaColor become transparent. Alpha is
// the master alpha of the figure, InnerPercent the inner radius of the star rings. PictureName and
// GradientFade are accepted for the callers' sake; every caller passes an empty name and a fade
// that has no effect, and neither changes the figure. Style 21 paints its edges with the paint
// tool of bmp's paint context.
void DrawBevelFrame(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Ignored, TColor32 AreaColor,
                    TColor32 FrameColor, const std::string& PictureName, int32_t Alpha, int32_t InnerPercent,
                    bool Transparent, int32_t GradientFade);

}  // namespace brm
