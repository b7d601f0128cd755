// The stamp: the stamp family lays the chosen picture along the gesture; while no button is held
// its preview overlay follows the pointer.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void StampHover(TEditTarget& t, const TToolGesture& g) {
  if (!t.MouseIsDown) HandToToolFamily(t, tiStamp, TToolPhase::Hover, g);
}

// The option bar, overlays and cursor of the tool.
void StampPanels(int32_t, TToolPanels& p) {
  // The stamp hides the cursor: its preview shows where it lands.
  p.NoMouseCursor = crNone;
  p.StampPreview = true;
  p.TransPanel = p.Shadowpanel = true;
}

}  // namespace

const TToolHandlers& StampToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t,
                      const TToolGesture& g) { HandToToolFamilyModified(t, tiStamp, TToolPhase::Down, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { HandToToolFamily(t, tiStamp, TToolPhase::Move, g); },
      .Hover = StampHover,
      .MouseUp = [](TEditTarget& t, const TToolGesture& g) { HandUpOnPicture(t, tiStamp, g); },
      .Panels = StampPanels};
  return h;
}

}  // namespace brm
