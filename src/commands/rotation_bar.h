// The rotation bar (0 to 359 degrees): turns, by an absolute angle, what is being worked on: the
// selected objects, the selection outline or a floating cut-out; with the circle tool's border
// polygon it sets only the angle the next polygon starts at. Every turn starts from a kept
// unturned source (a library stamp from its icon in the library), so moving the bar back and
// forth does not wear the picture.
#pragma once

#include <cstdint>

namespace brm {

class TEditTarget;

// The bar moved to `position` degrees on the document.
void TrackBar4Change(TEditTarget& doc, int32_t position);

// The clip-art stamp in the document's overlay turned to `angle` degrees (above 360 less 360)
// from its unturned picture, for a library stamp its icon in the library (the stamp list's entry
// then holds the turned picture); the overlay's angle records it and the stamp preview takes it.
// false without the clip-art tool down and a stamp overlay.
bool TurnStamp(TEditTarget& doc, double angle);

}  // namespace brm
