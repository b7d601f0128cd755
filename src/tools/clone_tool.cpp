// The clone brush: the clone family paints from its source marker along the gesture.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

// The option bar, overlays and cursor of the tool.
void ClonePanels(int32_t, TToolPanels& p) {
  p.NoMouseCursor = 783;
  p.CloneMarkers = true;
}

}  // namespace

const TToolHandlers& CloneToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t,
                      const TToolGesture& g) { HandToToolFamilyModified(t, tiClone, TToolPhase::Down, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { HandToToolFamily(t, tiClone, TToolPhase::Move, g); },
      .MouseUp = [](TEditTarget& t, const TToolGesture& g) { HandUpOnPicture(t, tiClone, g); },
      .ShowsBrushOutline = [](int32_t) { return true; },
      .Panels = ClonePanels};
  return h;
}

}  // namespace brm
