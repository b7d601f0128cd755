/*
 * Answers questions about the document's tools and layers from the host's button states and the
 * view's layer list; only the clone marker lookup changes state.
 */
#include "document/edit_target.h"

#include "document/document_host.h"

namespace brm {

bool TEditTarget::ToolDown(int32_t toolId) const { return Host()->ToolButtonDown(toolId); }

int32_t TEditTarget::ToolTag(int32_t toolId) const { return Host()->ToolButtonTag(toolId); }

int32_t TEditTarget::DownTool() const {
  // The lowest id wins: with buttons 3 and 7 down the result is 3.
  for (int32_t id = 0; id < ToolCount; ++id)
    if (ToolDown(id)) return id;
  return -1;
}

TBitmap32* TEditTarget::PaintTarget() const {
  // Without a mask bitmap the Mask tab falls through to the active layer, so callers must expect
  // nullptr when there is neither.
  if (TabIndex() == tabMask && MaskBitmap) return MaskBitmap.get();
  return ActiveLayer ? ActiveLayer->Bitmap() : nullptr;
}

TBitmapLayer* TEditTarget::LiveCloneMarker() {
  if (!CloneMarker) return nullptr;
  if (CloneMarker == Host()->CloneMarkerMember()) return CloneMarker;
  // Only addresses are compared; CloneMarker is not dereferenced, as its layer may no longer
  // exist.
  if (TLayerCollection* own = ViewLayers())
    for (int32_t i = 0; i < own->Count(); ++i)
      if (own->Items(i) == CloneMarker) return CloneMarker;
  CloneMarker = nullptr;
  return nullptr;
}

bool TEditTarget::ActiveIsBottomLayer() const { return ImageLayerCount() > 0 && ActiveLayer == ImageLayer(0); }

std::vector<TBitmapLayer*> TEditTarget::SelectedObjects() const {
  std::vector<TBitmapLayer*> found;
  TLayerCollection* layers = ViewLayers();
  if (!layers) return found;
  for (int32_t i = 1; i < layers->Count(); ++i) {
    auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
    if (layer && layer->Selected() && layer != FloatingLayer && layer != StampOverlay && layer != BrushOverlay)
      found.push_back(layer);
  }
  return found;
}

}  // namespace brm
