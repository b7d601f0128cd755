// The Edit menu's pieces that the main window's own Edit commands share: the clipboard's
// picture, the refresh after undo and redo, the paste of a picture file and the rule of "Undo All".
#pragma once

#include <string>

#include "raster/bitmap32.h"

namespace brm {

class TBitmapLayer;
class TCommandHost;
class TEditTarget;
struct TCommandState;

// One undo step and one redo step on the active document, each followed by the refresh.
void ToolButton5Click(TCommandHost& host);
void ToolButton6Click(TCommandHost& host);

// The clipboard's picture with every pixel opaque (red, green and blue as they are); false when
// the clipboard holds none.
bool ClipboardPicture(TBitmap32& picture);

// What follows an undo or a redo step: the colour buttons, the view and the preview panel.
void RefreshAfterUndo(TEditTarget& doc);

// "Undo All" is enabled like "&Undo": "Undo On" checked, the Undo button enabled, the Image or
// Mask tab.
bool UndoAllAllowed(const TCommandState& state);

// The hidden check mark "Use paper color as transparent color".
bool UsePaperColorAsKey();

// Pastes a picture read from a file as a new floating selection at the top-left corner of the
// visible part of the image (on the Objects tab: a picture object at the image's corner). Pending
// edits are placed first and the picture becomes the brush source. Transparent: every pixel of
// the key colour becomes transparent black, the key being the picture's top-left pixel, or with
// the paper colour as key the file's own transparent colour when it names one (fileKey), else
// the paper colour. The picture's memory becomes the selection's (it is left empty).
void PastePictureFile(TEditTarget& doc, TBitmap32& picture, bool transparent, const TColor32* fileKey);

// A new floating selection on the document's edit view, empty, taking the document's mouse
// events and following its zoom.
TBitmapLayer* NewFloatingSelection(TEditTarget& doc);
// The clipboard's picture becomes the layer's bitmap as Paste as new Selection takes it, read in
// place in one pass: red, green and blue as they are, the alpha from the mask descriptor text (a
// mask picture's right half, else the outline; no outline: all opaque). False, the layer
// untouched, when the clipboard holds no picture.
bool TakeClipboardPicture(TBitmapLayer& layer);
// A pasted picture becomes the document's floating selection at the top-left corner of the
// visible part of the image, under the pointer tool, its place shown in the status bar; on the
// Objects tab it becomes a picture object instead (the layer is freed).
void FloatPastedPicture(TEditTarget& doc, TBitmapLayer* layer);

}  // namespace brm
