// The Edit menu's clipboard access that the main window's own paste commands share.
#pragma once

#include <string>

#include "raster/bitmap32.h"

namespace brm {

class TBitmapLayer;
class TEditTarget;

// The clipboard's picture with every pixel opaque (red, green and blue as they are); false when
// the clipboard holds none.
bool ClipboardPicture(TBitmap32& picture);

// The clipboard's text cut to the mask descriptor's limit; empty when it holds none.
std::string ClipboardMaskText();
// A new floating selection on the document's edit view, empty, taking the document's mouse
// events and following its zoom.
TBitmapLayer* NewFloatingSelection(TEditTarget& doc);
// The alpha of a pasted picture from the clipboard's mask descriptor text, as Paste as new
// Selection sets it: a mask picture's right half, else the outline (no outline: all opaque).
void ApplyClipboardMask(TBitmapLayer& layer, const std::string& text);
// A pasted picture becomes the document's floating selection at the top-left corner of the
// visible part of the image, under the pointer tool, its place shown in the status bar; on the
// Objects tab it becomes a picture object instead (the layer is freed).
void FloatPastedPicture(TEditTarget& doc, TBitmapLayer* layer);

}  // namespace brm
