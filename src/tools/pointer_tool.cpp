// The pointer: hands its gestures to the object and selection family; on the Internet tab it
// also hit-tests the slices at mouse-down and shows the slice edges under it while no button is
// held. The tool state follows each gesture; the pointer records no undo state of its own.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void PointerAfterDown(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() == tabInternet) t.SlicePointerDown(g.P);
}

void PointerHover(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() != tabInternet || t.MouseIsDown) return;
  t.HoverSliceEdge(g.Unrounded.X, g.Unrounded.Y);
}

void PointerUp(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() == tabInternet) t.SlicePointerUp(g.P);
}

// The option bar, overlays and cursor of the tool.
void PointerPanels(int32_t, TToolPanels& p) {
  p.WorksOnLayers = true;
  p.CircleText = true;
}

}  // namespace

const TToolHandlers& PointerToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { BandToolDown(t, tiPointer, g); },
      .AfterMouseDown = PointerAfterDown,
      .Hover = PointerHover,
      .MouseUp = PointerUp,
      .Panels = PointerPanels,
      .NoUndoAfterGesture = true,
      .UpdatesStateAfterGesture = true};
  return h;
}

}  // namespace brm
