// Moving and sizing a document's selection by exact amounts: the move spinner and the resize
// spinner of the selection panel, and the selection size dialog of the main status panel. A
// rubber band whose location is in view pixels moves and grows by the zoom (one image pixel on
// the screen); a band in image pixels, a floating selection and selected objects by one pixel.
// After each change the status panel shows the new position and size in image pixels.
#pragma once

#include <cstdint>

namespace brm {

class TCommandHost;

// Arrow states of the spinners: 2 up, 3 down, 4 left, 5 right; other values do nothing.
// The move spinner: the rubber band, else every selected layer, else the mouse pointer moves one
// step toward the arrow.
void OvcFourWaySpinner1Click(TCommandHost& host, int32_t state);
// The resize spinner: scales (up, down) and turns (left, right) a selected point-list object or a
// region band; otherwise moves the top edge (up, down) or the right edge (left, right).
void OvcFourWaySpinner2Click(TCommandHost& host, int32_t state);
// The selection size dialog: the rubber band's, else the floating selection's size in pixels,
// inches, centimetres or per cent; nothing opens without either.
void spSkinStatusPanel1Click(TCommandHost& host);

}  // namespace brm
