// Files that hold a picture inside a page or drawing format: Encapsulated PostScript (an RGB
// image operator), WordPerfect graphics (a paletted bitmap record), and Windows metafiles and
// enhanced metafiles (a device-independent bitmap stretched over the frame).
#pragma once

#include <cstdint>
#include <vector>

namespace brm {

// dpi 0 or less is taken as 72; the bounding box is the picture's size in points at that density.
std::vector<uint8_t> EncodeEps(const uint32_t* bits, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY);
// An 8-bit colour-mapped bitmap; pixels take the nearest of the palette's (1 to 256) colours.
std::vector<uint8_t> EncodeWpg(const uint32_t* bits, int32_t width, int32_t height,
                               const std::vector<uint32_t>& palette);
// A placeable metafile whose frame is the picture at `dpi` (72 when 0 or less); sides up to 32767.
std::vector<uint8_t> EncodeWmf(const uint32_t* bits, int32_t width, int32_t height, int32_t dpi);
// An enhanced metafile of the picture at the given density (72 when 0 or less).
std::vector<uint8_t> EncodeEmf(const uint32_t* bits, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY);

}  // namespace brm
