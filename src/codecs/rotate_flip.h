// The 24-bit rotate and flip engine of the image pack: pictures are QImage in Format_BGR888
// (blue, green, red in memory); other formats are converted first.
//
// A positive angle turns the picture counter-clockwise. Quarter turns are exact pixel moves;
// other angles enlarge the picture to the turned picture's bounding box (rounded up), turn about
// the centre and fill the uncovered corners with the background colour. Without anti-aliasing
// every pixel of the result is a source pixel or the background; with it, bilinear weights mix
// the four nearest source pixels (the background outside the picture).
#pragma once

#include <QImage>
#include <cstdint>

namespace brm {

// `background` is a class-library colour: red in the low byte.
QImage RotatePicture24(const QImage& picture, double angle, int32_t background, bool antiAlias);
// Direction 0 reverses each row (left and right exchanged), 1 the order of the rows; any other
// direction leaves the picture as it is.
QImage FlipPicture24(const QImage& picture, int32_t direction);

}  // namespace brm
