// The document's side of a new drawing colour: the band being dragged, the 3D object being
// built, the selected objects, the floating text and the stamp take the colour; the pen tip
// shows it.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

class TChildForm;
class TDockableForm;
class TPaintingHost;

// Recolours the bitmap in place keeping its shading: every pixel becomes (R, G, B) scaled by its
// brightest channel / 255, rounded half to even; alpha is kept. A black tint uses R = 1.
void TintBitmap(TBitmap32& bitmap, uint8_t R, uint8_t G, uint8_t B);

// What the document holds in the drawing colours takes the new left (or right) colour: only in
// the Image, Objects and Mask modes. The floating text is tinted, and drawn again from its
// typed text by the normal and rounded text tools. The stamp overlay is tinted unless
// stampReplacesRight (stampPicture takes the tinted stamp); true when it was.
bool RecolourDocument(TChildForm& document, TPaintingHost& painting, bool left, TColor color, bool stampReplacesRight,
                      TBitmap32* stampPicture);

// With the gradient fill on, the view's gradient bitmap (made when missing) takes the brush tip's
// size and the gradient from the document's left to its right colour, centred by its centre
// values at the line width.
void RefreshGradientBrush(TChildForm& document, int32_t lineWidth);

// The tool box's colour buttons follow the document's colour depth: a two-colour document keeps
// only black, white and "Paper" (moved up) and draws in black on white; a sixteen-colour document's
// buttons show its palette; the palette grid serves 256 colours, the spectrum true colour.
void UpdateColorButtons(TDockableForm& box, TChildForm& document);

// The pen-tip overlay shows the brush tip of the drawing variant filled with the colour, the
// tip's intensity as its alpha.
void ShowPenTip(TChildForm& document, TBitmap32* variantTip, TColor color);

}  // namespace brm
