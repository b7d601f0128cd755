// The text tool (plain, on a circle, along a path by variant): the text family places the text
// on the Image and Mask tabs; on the Objects tab the gesture makes a text object that waits for
// its text, and the path variant hands its gesture to the text family there as well.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void TextUp(TEditTarget& t, const TToolGesture& g) {
  const int32_t tab = t.TabIndex();
  if (tab == tabInternet) return;
  if (tab != tabObjects) {
    HandToToolFamily(t, tiText, TToolPhase::Up, g);
    return;
  }
  const int32_t v = t.ToolTag(tiText);
  if (v == 0 || v == 1) {
    t.CreateObjectLayer(v == 0 ? 15 : 16, DragRect(t));
    t.TextObjectPending = true;
  } else if (v == 2) {
    HandToToolFamily(t, tiText, TToolPhase::Up, g);
  }
}

// The option bar, overlays and cursor of the tool.
void TextPanels(int32_t, TToolPanels& p) {
  p.NoMouseCursor = 780;
  p.TextActive = p.CircleText = true;
}

}  // namespace

const TToolHandlers& TextToolHandlers() {
  static const TToolHandlers h{.MouseDown = [](TEditTarget& t, const TToolGesture& g) { BandToolDown(t, tiText, g); },
                               .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiText, g); },
                               .MouseUp = TextUp,
                               .Panels = TextPanels};
  return h;
}

}  // namespace brm
