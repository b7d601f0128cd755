// Objects drawn into an image layer for good: each kind of object drawn into the layer's bitmap
// the way the object shows it, with the edit view's bitmap lending its painting tool where a kind
// strokes with it. The object stack commands and the layers palette's merge share this one
// drawing; removing an object layer clears the document's references to it first.
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"
#include "raster/bitmap_layer.h"

namespace brm {

class TEditTarget;

// The main window's bevel values that 3D buttons and frames are drawn with.
struct TObjectMergeValues {
  int32_t Shadevalue = 80;
  int32_t RoundRect = 50;
  int32_t Polycount = 6;
};

// The values of the document's host settings.
TObjectMergeValues ObjectMergeValues(const TEditTarget& doc);

// Draws object X into A (the active image layer's bitmap) inside X's location rounded to whole
// pixels, at X's opacity; V is the edit view's bitmap, whose paint context strokes lines and
// whose style fields are given back as they were. False for a kind that draws nothing.
bool DrawObjectIntoLayer(TBitmapLayer& X, TBitmap32& A, TBitmap32& V, const TObjectMergeValues& values);

// A layer of the edit view that the object commands may act on: a bitmap layer of the current
// tab that is neither an overlay, the floating selection, the clone marker nor the lamp.
bool IsStackObject(const TEditTarget& doc, const TCustomLayer* layer, int32_t tab);

// Deletes the view layer at index, clearing first every reference of the document to it (the
// lamp, the 3D object in progress, the floating selection, the clone marker, the rubber band).
void DeleteViewLayer(TEditTarget& doc, int32_t index);

}  // namespace brm
