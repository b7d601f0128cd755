// The Internet tab on the mouse: the line tool cuts the slice under the pointer, the pointer moves
// a cut it is pressed on (its resize cursor shows while it hovers over one) or selects the map
// areas under its release.
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"

namespace brm {

bool TEditTarget::FindSliceAt() {
  TSliceNode* found = nullptr;
  brm::FindSliceAt(SliceRoot.get(), StartPoint, LastPoint, found);
  if (found) CurrentSlice = found;
  return found != nullptr;
}

bool TEditTarget::SliceVertical() const { return Painting && Painting->ButtonDown("VertBtn"); }

void TEditTarget::SplitSlice(bool Flip, int32_t X, int32_t Y) {
  if (!CurrentSlice) return;
  brm::SplitSlice(CurrentSlice, SliceVertical() != Flip, X, Y);
}

bool TEditTarget::HitSliceEdge() {
  TSliceNode* found = nullptr;
  brm::HitSliceEdge(SliceRoot.get(), SliceRoot.get(), SurfaceCursor(), StartPoint, found);
  if (found) CurrentSlice = found;
  return found != nullptr;
}

void TEditTarget::HoverSliceEdge(int32_t X, int32_t Y) {
  bool found = false;
  TCursor cursor = SurfaceCursor();
  brm::HoverSliceEdge(found, X, SliceRoot.get(), Y, cursor);
  SetSurfaceCursor(found ? cursor : crDefault);
}

void TEditTarget::SelectMapArea(int32_t X, int32_t Y) {
  TLayerCollection* layers = ViewLayers();
  if (!layers) return;
  bool found = false;
  for (int32_t i = 1; i < layers->Count(); ++i) {
    auto* area = dynamic_cast<TBitmapLayer*>(layers->Items(i));
    if (!area || area->OwnTab != tabInternet) continue;
    const TFloatRect& l = area->Location();
    if (!(l.Left < float(X) && float(X) < l.Right && l.Top < float(Y) && float(Y) < l.Bottom)) continue;
    area->SetSelected(true);
    area->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
    SetSurfaceVisible(false);
    RepaintSurface();
    if (Host()) Host()->SetLayersUrl(area->Text);
    found = true;
  }
  if (Host()) Host()->SetLayersUrlControlsVisible(found);
}

void TEditTarget::SliceLineDown(const TPoint& p) {
  StartPoint = LastPoint = p;
  if (!FindSliceAt()) return;
  // The preview line spans the slice along the cut.
  const TPoint scroll = ScrollPosition();
  if (SliceVertical()) {
    StartPoint.Y = CurrentSlice->Y1 - scroll.Y;
    LastPoint.Y = CurrentSlice->Y2 - scroll.Y;
  } else {
    StartPoint.X = CurrentSlice->X1 - scroll.X;
    LastPoint.X = CurrentSlice->X2 - scroll.X;
  }
}

void TEditTarget::SliceLineUp(const TPoint& p, bool rightButton) {
  StartPoint = LastPoint = p;
  FindSliceAt();
  SplitSlice(rightButton, p.X, p.Y);
  RepaintSurface();
}

void TEditTarget::SlicePointerDown(const TPoint& p) {
  StartPoint = LastPoint = p;
  const TCursor cursor = SurfaceCursor();
  SliceCutPicked = false;
  if (cursor == crSizeNS || cursor == crSizeWE)
    SliceCutPicked = HitSliceEdge();
  else
    FindSliceAt();
}

void TEditTarget::SlicePointerUp(const TPoint& p) {
  StartPoint = LastPoint = p;
  // A press on a cut moves it; a press anywhere else selects the areas under the release. The
  // pick is the press's own: a resize cursor without a cut under it moves nothing.
  if (SliceCutPicked && CurrentSlice)
    MoveSliceCut(CurrentSlice, p);
  else
    SelectMapArea(p.X, p.Y);
  SliceCutPicked = false;
  RepaintSurface();
}

}  // namespace brm
