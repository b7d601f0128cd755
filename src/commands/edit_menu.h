// The Edit menu's clipboard access that the main window's own paste commands share.
#pragma once

#include "raster/bitmap32.h"

namespace brm {

// The clipboard's picture with every pixel opaque (red, green and blue as they are); false when
// the clipboard holds none.
bool ClipboardPicture(TBitmap32& picture);

}  // namespace brm
