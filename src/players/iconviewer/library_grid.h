// The icon-library display without its widgets: the icons of a 16-bit icon library decoded one by
// one as one-image icon streams, and the three ways the grid is laid out (when loaded, after a
// resize, and composed for printing with gaps of 2 pixels).
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/color32.h"

namespace brm::iconviewer {

struct TLibraryIcons {
  std::vector<QImage> Pictures;  // in resource-table order
  QSize Cell;                    // the largest width and the largest height
  std::string Error;             // the message of a failure that ended the reading; empty: none
};

// Reads the icon library in `data`: nothing for data that are not an NE file or hold no icons,
// or whose resource table has an alignment shift above 15. Each icon is decoded onto a picture of
// its image header's size with transparent pixels in the backdrop (white in print mode). A failure
// ends the reading with its message; the icons decoded before it stay.
TLibraryIcons LoadLibraryIcons(const uint8_t* data, size_t size, TColor32 backdrop, bool printMode);

// The one-image icon stream of one library icon: the 12 directory bytes at groupEntry + 6, image
// offset 22, then the image's bytes as far as its computed size and the data reach.
std::vector<uint8_t> LibraryIconStream(const uint8_t* data, size_t size, uint64_t groupEntry, uint64_t image);

// Places of pictures of the given sizes, as the grid lays them out when loaded: from (10, 10), a
// new row when the box is narrower than x + 2 cell widths.
std::vector<QPoint> LoadedGridPlaces(const std::vector<QSize>& sizes, QSize cell, int32_t boxWidth);
// The same after a resize: a new row once x reaches the box's width - cell width + 10.
std::vector<QPoint> ResizedGridPlaces(size_t count, QSize cell, int32_t boxWidth);
// The library composed for printing: every picture at its place with gaps of 2 on white.
QImage ComposeLibraryPrint(const std::vector<QImage>& pictures, QSize cell, int32_t boxWidth);

// Milliseconds an animation step of `jiffies` sixtieths of a second stays: at least 1, and
// within what a timer takes.
int32_t AniStepMilliseconds(int32_t jiffies);

}  // namespace brm::iconviewer
