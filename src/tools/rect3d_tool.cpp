// The 3D tool (boxes, spheres and other 3D shapes, 3D text ... by variant): the 3D family draws on
// the Image and Mask tabs; on the Objects tab the gesture builds a 3D object, or a scene object for
// the last two variants.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void Rect3dUp(TEditTarget& t, const TToolGesture& g) {
  const int32_t tab = t.TabIndex();
  if (tab == tabInternet) return;
  if (tab != tabObjects) {
    HandToToolFamily(t, tiRect3d, TToolPhase::Up, g);
    return;
  }
  const int32_t v = t.ToolTag(tiRect3d);
  if (v >= 0 && v <= 3) {
    t.Painting->Build3DObject(&t);
    t.CreateObjectLayer(25, DragRect(t));
  } else if (v == 4 || v == 5) {
    t.CreateObjectLayer(18, DragRect(t));
  }
}

// The option bar, overlays and cursor of the tool.
void Rect3dPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 787;
  p.Rotate3dPanel = variant < 4;
  p.SolidHollow = true;
}

}  // namespace

const TToolHandlers& Rect3dToolHandlers() {
  static const TToolHandlers h{.MouseDown = [](TEditTarget& t, const TToolGesture& g) { BandToolDown(t, tiRect3d, g); },
                               .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiRect3d, g); },
                               .MouseUp = Rect3dUp,
                               .Panels = Rect3dPanels};
  return h;
}

}  // namespace brm
