/*
 * Moves, deletes or merges the selected objects of the tab shown. Each command first copies the
 * matching layers into a list, bottom first, so that reordering or deleting layers cannot disturb
 * the walk. Deletion is shared by the delete and merge commands.
 */
#include "commands/object_stack.h"

#include <vector>

#include "document/edit_target.h"
#include "document/object_merge.h"

namespace brm {

namespace {

// The selected objects of the tab shown, bottom first.
std::vector<TBitmapLayer*> SelectedStackObjects(const TEditTarget& doc) {
  std::vector<TBitmapLayer*> found;
  const int32_t tab = doc.TabIndex();
  for (TBitmapLayer* layer : doc.SelectedObjects())
    if (IsStackObject(doc, layer, tab)) found.push_back(layer);
  return found;
}

void DeleteStackObjects(TEditTarget& doc, const std::vector<TBitmapLayer*>& chosen) {
  TLayerCollection* layers = doc.ViewLayers();
  // The index is looked up anew for each layer because deletions shift positions; afterwards the
  // pointers in chosen are dangling.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) DeleteViewLayer(doc, layers->IndexOf(*it));
}

}  // namespace

void SendObjectsToBack(TEditTarget& doc) {
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers || layers->Count() < 3) return;
  const std::vector<TBitmapLayer*> chosen = SelectedStackObjects(doc);
  for (TBitmapLayer* layer : chosen) {
    // To the very bottom, then the two overlays back under it.
    layer->SendToBack();
    // With overlays A and B, the order is now layer, A, B. Moving item 2 down twice gives B,
    // layer, A and then A, B, layer, which restores the overlays' own order.
    layers->Items(2)->SendToBack();
    layers->Items(2)->SendToBack();
  }
  if (!chosen.empty()) doc.RepaintView();
}

bool DeleteSelectedObjects(TEditTarget& doc) {
  if (!doc.ViewLayers()) return false;
  const std::vector<TBitmapLayer*> chosen = SelectedStackObjects(doc);
  DeleteStackObjects(doc, chosen);
  if (!chosen.empty()) doc.RepaintView();
  return !chosen.empty();
}

void MergeSelectedObjects(TEditTarget& doc, bool deleteAfter) {
  doc.Modified = true;
  doc.UpdateToolState();
  TBitmap32* view = doc.DrawBitmap();
  const std::vector<TBitmapLayer*> chosen = SelectedStackObjects(doc);
  if (doc.ActiveLayer && view) {
    const TObjectMergeValues values = ObjectMergeValues(doc);
    for (TBitmapLayer* object : chosen) DrawObjectIntoLayer(*object, *doc.ActiveLayer->Bitmap(), *view, values);
  }
  if (deleteAfter) DeleteStackObjects(doc, chosen);
  doc.ViewChanged();
  doc.RepaintView();
  doc.SaveUndo();
}

}  // namespace brm
