// The fill tool: the fill family fills at mouse-down, and the undo state is the picture right
// after filling, on every tab. On the Objects tab the filled region becomes an object at mouse-up.
#include "document/document_host.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void FillDown(TEditTarget& t, const TToolGesture& g) {
  HandToToolFamilyModified(t, tiFill, TToolPhase::Down, g);
  t.SaveUndo();
}

void FillUp(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() != tabObjects) return;
  t.FillRegionToObject(g.P.X, g.P.Y);
  t.Host()->ProcessMessages();
}

// The option bar, overlays and cursor of the tool.
void FillPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 777;
  p.FillPanelClient = true;
  p.FillPanel = variant != 1;
  p.TransPanel = true;
}

}  // namespace

const TToolHandlers& FillToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = FillDown, .MouseUp = FillUp, .Panels = FillPanels, .NoUndoAfterGesture = true};
  return h;
}

}  // namespace brm
