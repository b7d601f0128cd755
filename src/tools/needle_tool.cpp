// The eyedropper: a click picks the colour under the pointer; every move shows the colour's
// read-out.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

// The option bar, overlays and cursor of the tool.
void NeedlePanels(int32_t, TToolPanels& p) { p.NoMouseCursor = 774; }

}  // namespace

const TToolHandlers& NeedleToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { t.Painting->PickColor(&t, g.Button, g.P); },
      .Hover = [](TEditTarget& t, const TToolGesture& g) { HandToToolFamily(t, tiNeedle, TToolPhase::Hover, g); },
      .Panels = NeedlePanels};
  return h;
}

}  // namespace brm
