// The clip-art file: a Windows bitmap twice as wide as its stamp. The left half holds the stamp's
// colours, the right half its mask as a grey picture whose grey level is the stamp's alpha (white
// opaque, black transparent).
#pragma once

#include <string>

#include "raster/bitmap32.h"

namespace brm {

// Reads a clip-art file into a stamp picture: the first width div 2 columns are the picture, the
// next width div 2 columns the mask, whose intensity ((61 R + 174 G + 21 B) shr 8) becomes the
// picture's alpha (an odd width leaves the last column unused). Raises for a file that is missing,
// cannot be read or is narrower than 2 pixels; the picture is then left as it was.
void ReadClipArt(const std::string& fileName, TBitmap32& picture);

// Writes a stamp as a 24-bit clip-art file: its colours on the left, the grey picture of its
// alpha on the right. Raises when the stamp is empty or the file cannot be written.
void WriteClipArt(const std::string& fileName, const TBitmap32& stamp);

}  // namespace brm
