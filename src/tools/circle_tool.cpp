// The circle tool (circle, polygons, star, rotated shape by variant): on the Image and Mask tabs
// the shape family draws it; on the Objects and Internet tabs the gesture makes an object.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void CircleUp(TEditTarget& t, const TToolGesture& g) {
  // The object kinds of the variants on the Objects tab.
  static constexpr int32_t kKinds[4] = {1, 2, 3, 4};
  ShapeToolUp(t, tiCircle, 1, kKinds, g);
}

// The option bar, overlays and cursor of the tool.
void CirclePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 775;
  p.RectPanelLeft = true;
  p.RotatePanel = variant == 4;
  p.PolygonPanel = variant == 1 || variant == 2 || variant == 4;
  p.PolygonSides = variant == 2;
  p.TakesPolycount = variant == 4;
  p.RectPanel = variant == 3;
  p.TransPanel = true;
  p.GradientFade = variant == 0;
  p.SRCheckBox3 = p.SolidHollow = p.Shadowpanel = true;
}

}  // namespace

const TToolHandlers& CircleToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t,
                      const TToolGesture& g) { HandToToolFamilyModified(t, tiCircle, TToolPhase::Down, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiCircle, g); },
      .MouseUp = CircleUp,
      .Panels = CirclePanels};
  return h;
}

}  // namespace brm
