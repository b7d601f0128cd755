// The line tool (line, arrow, curve, slice line on the Internet tab ... by variant). Its curve
// variant keeps its rubber band for the pointer to bend, except on the Objects tab.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void LineDown(TEditTarget& t, const TToolGesture& g) {
  // The slice lines of the Internet tab leave the picture unmodified.
  if (t.TabIndex() == tabInternet)
    HandToToolFamily(t, tiLine, TToolPhase::Down, g);
  else
    HandToToolFamilyModified(t, tiLine, TToolPhase::Down, g);
}

void LineUp(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() == tabObjects) {
    const int32_t v = t.ToolTag(tiLine);
    if (v == 0 || v == 1 || v == 3) t.CreateObjectLayer(v == 0 ? 9 : v == 1 ? 10 : 11, DragRect(t));
  } else {
    HandToToolFamily(t, tiLine, TToolPhase::Up, g);
  }
}

// The option bar, overlays and cursor of the tool.
void LinePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 779;
  p.LinePanel = variant == 1;
  p.DirPanel = variant != 3;
  p.TransPanel = variant < 2;
}

}  // namespace

const TToolHandlers& LineToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = LineDown,
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiLine, g); },
      .MouseUp = LineUp,
      .KeepsRubberBand = [](TEditTarget& t) { return t.ToolTag(tiLine) == 3 && t.TabIndex() != tabObjects; },
      .ShowsBrushOutline = [](int32_t variant) { return variant == 0; },
      .Panels = LinePanels};
  return h;
}

}  // namespace brm
