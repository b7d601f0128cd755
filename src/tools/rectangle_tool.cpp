// The rectangle tool (plain, rounded, 3D, gradient ... by variant): on the Image and Mask tabs the
// shape family draws it; on the Objects and Internet tabs the gesture makes a rectangle object.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void RectangleUp(TEditTarget& t, const TToolGesture& g) {
  // The object kinds of the variants on the Objects tab.
  static constexpr int32_t kKinds[4] = {5, 6, 8, 7};
  ShapeToolUp(t, tiRectangle, 5, kKinds, g);
}

// The option bar, overlays and cursor of the tool.
void RectanglePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 776;
  p.RectPanelLeft = p.RectPanel = true;
  p.RRPanel = variant == 1;
  p.TransPanel = true;
  p.GradientFade = variant == 0;
  p.SRCheckBox3 = p.SolidHollow = p.Shadowpanel = true;
  p.Panel3dstyle = variant == 2;
}

}  // namespace

const TToolHandlers& RectangleToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t,
                      const TToolGesture& g) { HandToToolFamilyModified(t, tiRectangle, TToolPhase::Down, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiRectangle, g); },
      .MouseUp = RectangleUp,
      .Panels = RectanglePanels};
  return h;
}

}  // namespace brm
