// Typed text as the document draws it: the measures that fit a text layer's box to its text and
// the drawing of normal and rounded text into a layer, shared by typing and the text panel.
#pragma once

#include <cstdint>
#include <string>

#include "raster/bitmap32.h"
#include "raster/bitmap_layer.h"
#include "raster/geometry.h"

namespace brm {

class TEditTarget;

// The extent of a text in the bitmap's font: the widest line with a blank after it, the lines'
// heights added (a text ending in a carriage return is one line taller), never narrower than
// `start` and starting from its height.
TSize TextLineMeasure(TBitmap32& b, const std::string& text, TSize start);
// The box of rounded text: a trial of the alphabet at the radius and angle, with a margin of
// "MI" and "Mg" on each side. It does not depend on the text.
TSize TextCircleMeasure(TBitmap32& b, int32_t radius, int32_t angle, TColor32 left, TColor32 right);
// The layer's bitmap takes the size and its box keeps its top-left corner.
void SizeTextLayer(TBitmapLayer& layer, TSize size);
// Normal text drawn into a layer at (0, 0), which sizes the bitmap to the text; with extrusion a
// second pass takes the extrusion's offset into the size. The box follows the bitmap.
void RenderNormalText(TBitmapLayer& layer, const std::string& text, TColor32 textColor, TColor32 second, bool hollow);
// Text on a circle of the radius, centred on the angle, coloured.
void RenderRoundedText(TBitmapLayer& layer, const std::string& text, int32_t radius, int32_t angle, TColor32 textColor,
                       TColor32 second);
// An object shows again: visible, over the picture, taking the mouse.
void RepaintObject(TBitmapLayer& layer);
// A kept source copy of a normal text object, from which turns start.
void KeepSource(TBitmapLayer& layer);
// The floating text drawn by the text tool's variant (0 normal, 1 rounded, 2 a word-wrapped mask).
void DrawFloatingText(TEditTarget& doc, TBitmapLayer& layer);

// A Unicode character appended to UTF-8 text; the last character of UTF-8 text removed.
void AppendCharacter(std::string& text, uint32_t c);
void RemoveLastCharacter(std::string& text);

}  // namespace brm
