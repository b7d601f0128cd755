// The mask descriptor: the short text that travels beside a selection's picture on the clipboard
// and says which pixels of the picture belong to the selection. Every field is a decimal number
// followed by ",": the key "BRMMask30", the shape code, the picture's width and height, and for a
// region the point count and the points relative to the selection's top-left corner. A mask
// picture (shape 16) is twice as wide as the selection: the right half holds each pixel's alpha as
// grey. The reader is strict: a field that is not a whole number, or has no comma after it, ends
// the reading and what was read before stays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/geometry.h"

namespace brm {

inline constexpr std::string_view kMaskDescriptorKey = "BRMMask30";
// The clipboard text read is cut to this many characters.
inline constexpr size_t kMaxMaskDescriptorLength = 39199;

// Selection shape codes: an ellipse in its box, a free polygon, a rectangle, a picture whose
// transparency is its own alpha. Any other code counts as a rectangle.
enum : int32_t { shapeEllipse = 3, shapeRegion = 6, shapeRectangle = 8, shapeMaskPicture = 16 };

struct TMaskDescriptor {
  bool Present = false;  // the text began with the key
  int32_t Shape = -1;    // -1: not read
  int32_t Width = -1, Height = -1;
  int32_t PointCount = -1;     // -1: not read (or refused)
  std::vector<TPoint> Points;  // relative to the selection's corner; only when all were read
  // The shape's outline can be built from what was read: an ellipse needs its box, a region its
  // box and every point.
  bool HasOutline() const;
};

// The descriptor of a selection. For a region the points are taken relative to origin.
std::string WriteMaskDescriptor(int32_t shape, int32_t width, int32_t height, const std::vector<TPoint>& points = {},
                                TPoint origin = {0, 0});
// Reads a clipboard text; a foreign text gives Present false. A region announcing a negative
// count or more than maxPoints points keeps no points.
TMaskDescriptor ReadMaskDescriptor(std::string_view text, int32_t maxPoints);

// The mask picture of a selection: twice as wide, its pixels on the left, their alpha as grey on
// the right (opaque).
void BuildMaskPicture(const TBitmap32& selection, TBitmap32& picture);
// One row of it: w selection pixels give 2 w picture pixels. Opaque: the left half's alpha is 255
// too (the picture as the clipboard carries it).
void BuildMaskPictureRow(const TColor32* selection, int32_t w, TColor32* picture, bool opaque);
// The selection back from a mask picture: the left half (width div 2), each pixel's alpha the
// intensity (61 R + 174 G + 21 B) shr 8 of the matching right-half pixel. False (and the picture
// left alone) when it is narrower than 2 pixels.
bool SplitMaskPicture(const TBitmap32& picture, TBitmap32& selection);
// One row of it: a picture row of 2 w pixels (or more: the pixels past 2 w are not read) gives w
// selection pixels.
void SplitMaskPictureRow(const TColor32* picture, int32_t w, TColor32* selection);

}  // namespace brm
