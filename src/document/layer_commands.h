// The image-layer operations that the opener, the frame strip and the layered-file reader need of
// the layers palette: adding a layer on top, deleting the active one, moving the active one to
// the top, and the stored row names ("++3|Layer 3").
#pragma once

#include <cstdint>
#include <string>

namespace brm {

class TChildForm;
class TBitmapLayer;

// Row text of a layer: two state characters, the index, "|", the display name.
std::string LayerRowText(char active, char shown, int32_t index, const std::string& displayName);
// The display name of a row text: what follows its first "|" (the whole text when it has none).
std::string LayerDisplayName(const std::string& rowText);
// Sets the two state characters of a stored name (a name shorter than 2 characters is left).
void SetLayerStateChars(TBitmapLayer& layer, char active, char shown);

// Adds an image layer on top of the document's Image322, sized as the view bitmap and holding a
// copy of it, frame delay 10, selected, and makes it the active layer. The only layer is named
// "Background" ("Frame 1" in an animation); a further one is cleared to the paper colour with
// alpha 0 and named "Layer " + index. A given name replaces that (the part after its first "|").
// Outside an animation it records an undo base state of the new layer.
TBitmapLayer* AddLayer(TChildForm& doc, const std::string& name = "");
// AddLayer for a document the opener builds layer by layer, in constant time: only the layer below
// (the one the previous call marked) is unmarked and deselected, and no undo state is recorded
// (the opener records the base state, TUndoHistory::SaveBaseState).
TBitmapLayer* AppendOpenedLayer(TChildForm& doc, const std::string& name);

// Deletes the active image layer: layer 0 only in an animation, never the last frame. Drops its
// undo states, makes layer 0 active and renumbers the layers. False when nothing was deleted.
bool DeleteCurrentLayer(TChildForm& doc);

// Composes the image layers into the edit view's bitmap: layer 0, then every higher layer, shown
// or hidden, blended at its opacity. Without merge the layers stay as they are (Info, Preview,
// printing and saving show the composition); with merge layer 0 takes it, every other layer is
// deleted, the undo history is emptied and one base state of the merged layer is recorded.
void FlattenLayers(TChildForm& doc, bool merge);

// Frees every image layer, the top one first; the document has no active layer afterwards.
void ClearLayers(TChildForm& doc);

// Moves the active image layer (layer 0 only in an animation) to the top and renumbers.
void BringActiveLayerToFront(TChildForm& doc);

// Writes index numbers into every image layer's stored name and Tag, keeping the state
// characters and display names.
void RenumberLayers(TChildForm& doc);

}  // namespace brm
