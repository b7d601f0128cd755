// The main window's brush picture list and stamp preview: the pictures every document and the
// tool box take their brush tips, their clone crosshair and their stamp from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

// The brush picture list: 0 the 100 x 100 brush, 1 a second brush of that size, 2 the 24 x 24
// crosshair, 3 the 30 x 45 light marker, 4 crayon, 5 pencil, 6 chalk (100 x 100 each). Tips are
// grey pictures: white paints, black leaves the picture, as the brush tips are read.
std::vector<std::unique_ptr<TBitmap32>> MakeBrushPictures();

// The stamp preview from a clip-art picture file; false (and the stamp left as it was) when the
// file cannot be read.
bool LoadStampPreview(const std::string& fileName, TBitmap32& stamp);

}  // namespace brm
