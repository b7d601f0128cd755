// The scissor tool (rectangle, ellipse, region, by filling, shape ... by variant): the drag draws
// a rubber band that stays, selected, as the selection, with the pointer pressed; on the Objects
// tab the band is freed. Selecting by filling happens at mouse-up, without a band.
#include "document/rubber_bands.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

constexpr int32_t kSelectByFilling = 3;

void SelectorDown(TEditTarget& t, const TToolGesture& g) {
  if (t.ToolTag(tiSelector) != kSelectByFilling) RubberBandDown(t, tiSelector, g);
}

void SelectorUp(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() != tabObjects && t.TabIndex() != tabInternet) FinishSelection(t, g);
}

// The option bar, overlays and cursor of the tool.
void SelectorPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 782;
  p.SelectByFill = variant == kSelectByFilling;
  p.SRCheckBox3 = true;
}

}  // namespace

const TToolHandlers& SelectorToolHandlers() {
  static const TToolHandlers h{.MouseDown = SelectorDown,
                               .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RubberBandDrag(t, g); },
                               .MouseUp = SelectorUp,
                               .KeepsRubberBand = [](TEditTarget& t) { return t.TabIndex() != tabObjects; },
                               .Panels = SelectorPanels};
  return h;
}

}  // namespace brm
