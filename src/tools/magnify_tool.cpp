// The magnifier: the magnifier family zooms in at a click or to a dragged rectangle.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

// The option bar, overlays and cursor of the tool.
void MagnifyPanels(int32_t, TToolPanels& p) { p.NoMouseCursor = 785; }

}  // namespace

const TToolHandlers& MagnifyToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { BandToolDown(t, tiMagnify, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiMagnify, g); },
      .MouseUp = [](TEditTarget& t, const TToolGesture& g) { HandUpOnPicture(t, tiMagnify, g); },
      .Panels = MagnifyPanels};
  return h;
}

}  // namespace brm
