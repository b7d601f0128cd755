/*
 * Adds, deletes, reorders, merges and frees a document's image layers, while keeping three records
 * in step: a layer's position, its Tag and the row text in its Name. Undo states find their layer
 * by tag, so an operation that shifts positions must move the states along with the tags, which
 * RenumberLayers does after a deletion or a move. Both ways of adding a layer end in MakeTopLayer
 * and differ in how many layers they unmark first and in whether they record undo and redraw.
 * Merging composes into the view bitmap and then deletes the upper layers one by one through
 * DeleteCurrentLayer.
 */
#include "document/layer_commands.h"

#include <vector>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_saving.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

namespace brm {

std::string LayerRowText(char active, char shown, int32_t index, const std::string& displayName) {
  // Appended one at a time, because '+' + '+' on two chars would be an integer sum (86), not text.
  std::string row;
  row += active;
  row += shown;
  row += std::to_string(index) + "|" + displayName;
  return row;
}

std::string LayerDisplayName(const std::string& rowText) {
  // The first bar ends the index, so a display name may hold bars itself: "--2|a|b" gives "a|b".
  const size_t bar = rowText.find('|');
  return bar == std::string::npos ? rowText : rowText.substr(bar + 1);
}

void SetLayerStateChars(TBitmapLayer& layer, char active, char shown) {
  if (layer.Name.size() < 2) return;
  layer.Name[0] = active;
  layer.Name[1] = shown;
}

void RenumberLayers(TChildForm& doc) {
  // The undo states name their layer by its tag: they follow the layers to their new places.
  // Tags that are not one per layer are left to the layers' order alone.
  std::vector<int32_t> newTagOf;
  // Turns false on a negative or repeated tag, since the map from old tag to new place would then
  // be ambiguous.
  bool distinct = true;
  for (int32_t i = 0; i < doc.ImageLayerCount() && distinct; ++i) {
    const int32_t old = doc.ImageLayer(i)->Tag;
    if (old < 0) {
      distinct = false;
      break;
    }
    // Gaps are filled with -1, which marks an old tag that no layer carries. With layers 0, 1, 2
    // and layer 1 moved to the top, the tags read 0, 2, 1 and the map becomes {0, 2, 1}: states of
    // tag 1 go to 2, those of tag 2 to 1.
    if (newTagOf.size() <= size_t(old)) newTagOf.resize(size_t(old) + 1, -1);
    distinct = newTagOf[size_t(old)] < 0;
    newTagOf[size_t(old)] = i;
  }
  if (distinct) doc.History.FollowLayerTags(newTagOf);
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
    TBitmapLayer* layer = doc.ImageLayer(i);
    layer->Tag = i;
    // A name too short to hold state characters is given "--", and its text is kept as the display
    // name.
    const char a = layer->Name.size() >= 2 ? layer->Name[0] : '-';
    const char s = layer->Name.size() >= 2 ? layer->Name[1] : '-';
    layer->SetName(LayerRowText(a, s, i, LayerDisplayName(layer->Name)));
  }
}

namespace {

// The new top layer of AddLayer and AppendOpenedLayer, the others already unmarked; no undo state.
TBitmapLayer* MakeTopLayer(TChildForm& doc, const std::string& name) {
  TBitmap32* view = doc.ImgView321->Bitmap();
  TBitmapLayer* layer = doc.AddImageLayer();
  const int32_t index = doc.ImageLayerCount() - 1;
  layer->Tag = index;
  // The copy also gives the layer the view's size; only layer 0 keeps the pixels, as higher ones
  // are cleared below.
  layer->Bitmap()->Assign(view);
  layer->FrameDelay = 10;
  layer->SetSelected(true);
  // New objects drawn on the layer follow the option bar's "Object is Hollow".
  layer->Bitmap()->Hollow = doc.Host()->OptionBar().Get(osRadioButton2).Checked;
  std::string display;
  if (index == 0) {
    display = doc.IsAnimation == 1 ? "Frame 1" : "Background";
  } else {
    // The mask drops the alpha byte: paper 0xFFFFFFFF becomes 0x00FFFFFF, white but fully
    // transparent, so the layers beneath show through.
    layer->Bitmap()->Clear(doc.Host()->Settings().PaperColor & 0x00FFFFFFu);
    display = "Layer " + std::to_string(index);
  }
  if (!name.empty()) display = LayerDisplayName(name);
  layer->SetName(LayerRowText('+', '+', index, display));
  doc.ActiveLayer = layer;
  if (TPaintContext* ctx = doc.PaintContext(); ctx && ctx->Work3) ctx->Work3->Assign(layer->Bitmap());
  if (doc.IsAnimation == 1 && doc.AniPanel) doc.AniPanel->FrameAdded();
  doc.History.UndoId = -1;
  return layer;
}

}  // namespace

TBitmapLayer* AddLayer(TChildForm& doc, const std::string& name) {
  // Every layer is visited, since any of them may be the active one here.
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
    TBitmapLayer* other = doc.ImageLayer(i);
    SetLayerStateChars(*other, '-', '-');
    other->SetSelected(false);
  }
  TBitmapLayer* layer = MakeTopLayer(doc, name);
  if (doc.IsAnimation != 1) doc.History.SaveUndo();
  doc.Host()->RefreshLayerList();
  doc.ImgView321->Invalidate();
  // The side panel's preview shows the active layer, now the new one.
  doc.PaintBox2Paint();
  return layer;
}

TBitmapLayer* AppendOpenedLayer(TChildForm& doc, const std::string& name) {
  if (const int32_t n = doc.ImageLayerCount(); n > 0) {
    // Unmarking just this one keeps a long load linear: visiting all layers at each of 1000
    // additions would take 499,500 visits.
    TBitmapLayer* below = doc.ImageLayer(n - 1);
    SetLayerStateChars(*below, '-', '-');
    below->SetSelected(false);
  }
  return MakeTopLayer(doc, name);
}

bool DeleteCurrentLayer(TChildForm& doc) {
  const int32_t n = doc.ImageLayerCount();
  if (!doc.ActiveLayer || n <= 1) return false;
  const int32_t index = doc.Image322->Layers()->IndexOf(doc.ActiveLayer);
  if (index < 0 || (index == 0 && doc.IsAnimation != 1)) return false;
  // Must come before the deletion and the new tags, while the index still names the layer whose
  // states are dropped.
  doc.History.DropLayerUndo(index);
  // Cleared first so that it doesn't point to a freed layer during the deletion.
  doc.ActiveLayer = nullptr;
  doc.Image322->Layers()->Delete(index);
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
    TBitmapLayer* layer = doc.ImageLayer(i);
    // The deleted layer's states are gone and those above it already moved down a tag.
    layer->Tag = i;
    SetLayerStateChars(*layer, i == 0 ? '+' : '-', i == 0 ? '+' : '-');
    layer->SetSelected(i == 0);
  }
  doc.ActiveLayer = doc.ImageLayer(0);
  RenumberLayers(doc);
  doc.Host()->RefreshLayerList();
  doc.ImgView321->Invalidate();
  doc.PaintBox2Paint();
  return true;
}

void BringActiveLayerToFront(TChildForm& doc) {
  if (!doc.ActiveLayer || doc.ImageLayerCount() < 2) return;
  const int32_t index = doc.Image322->Layers()->IndexOf(doc.ActiveLayer);
  // Outside an animation layer 0 is the background and has to stay at the bottom.
  if (index < 0 || (index == 0 && doc.IsAnimation != 1)) return;
  doc.ActiveLayer->BringToFront();
  RenumberLayers(doc);
}

void FlattenLayers(TChildForm& doc, bool merge) {
  const int32_t n = doc.ImageLayerCount();
  if (n == 0) return;
  TBitmap32* view = doc.ImgView321->Bitmap();
  FlattenImageLayers(doc, *view);
  if (merge) {
    TBitmapLayer* background = doc.ImageLayer(0);
    background->Bitmap()->Assign(view);
    doc.History.Clear();
    // Runs from the top down so that the indices still to come stay valid. Each deletion makes
    // layer 0 active, hence the active layer is set anew on every pass; at least two layers remain
    // whenever it is called, so its last-layer guard doesn't stop it.
    for (int32_t i = n - 1; i >= 1; --i) {
      doc.ActiveLayer = doc.ImageLayer(i);
      DeleteCurrentLayer(doc);
    }
    doc.ActiveLayer = background;
    background->SetSelected(true);
    doc.History.UndoId = -1;
    doc.History.SaveUndo();
  }
  doc.ImgView321->Invalidate();
}

void ClearLayers(TChildForm& doc) {
  TLayerCollection* layers = doc.Image322->Layers();
  for (int32_t i = layers->Count() - 1; i >= 0; --i) layers->Delete(i);
  doc.ActiveLayer = nullptr;
}

}  // namespace brm
