// The selection tool (rectangle, ellipse, free hand, by colour ... by variant): the selection
// family draws the band; the band stays, selected, with the pointer pressed. Selecting by colour
// happens through the fill options, not by dragging.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

constexpr int32_t kSelectByColor = 3;

void SelectorDown(TEditTarget& t, const TToolGesture& g) {
  if (t.ToolTag(tiSelector) != kSelectByColor) HandToToolFamilyModified(t, tiSelector, TToolPhase::Down, g);
}

// The option bar, overlays and cursor of the tool.
void SelectorPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 782;
  p.SelectByFill = variant == kSelectByColor;
  p.SRCheckBox3 = true;
}

}  // namespace

const TToolHandlers& SelectorToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = SelectorDown,
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiSelector, g); },
      .MouseUp = [](TEditTarget& t, const TToolGesture& g) { HandUpOnPicture(t, tiSelector, g); },
      .KeepsRubberBand = [](TEditTarget&) { return true; },
      .Panels = SelectorPanels};
  return h;
}

}  // namespace brm
