// The players' decoder of one icon or cursor image: the first image of an icon file held in
// memory, sized by its directory entry, with transparent pixels in the backdrop colour (white
// when printing) and 32-bit pixels blended over it by their alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/color32.h"

namespace brm {

class TBitmap32;

// 32 for 32-bit images, else 2 to the power of the bits per pixel, above 256 becoming 257.
int32_t IconColorValue(int32_t bitsPerPixel);

struct TPlayerIconInfo {
  int32_t Width = 0, Height = 0, ColorValue = 0;
};

// Decodes the first image onto `target` (sized width x height of the first directory entry) and
// fills `info` when given. Data that end early raise brm::Exception; what was drawn stays.
void DecodePlayerIcon(const uint8_t* data, size_t size, TColor32 backdrop, bool printMode, TBitmap32& target,
                      TPlayerIconInfo* info);

// The image of a one-image icon stream as the icon-library display decodes it: the image offset
// is the byte at 18, the size comes from the image's own header (height halved), the colour value
// is 32 for 32-bit images, else the directory entry's colour count, else 2 to the power of the
// bits per pixel (above 256: 257). Two-colour images set the program palette's first sixteen
// entries from the built-in table. Transparent pixels take the backdrop, or white in print mode.
// Data that end early raise brm::Exception; what was drawn stays.
void DecodeIconStream(const uint8_t* data, size_t size, TColor32 backdrop, bool printMode, TBitmap32& target);

// A one-image icon file: the 22-byte header (reserved, type 1, count 1, the 12 bytes of the
// directory entry, image offset 22) followed by the image.
std::vector<uint8_t> OneImageIconStream(const uint8_t* entry12, const uint8_t* image, size_t imageSize);

}  // namespace brm
