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

}  // namespace

const TToolHandlers& FillToolHandlers() {
  static const TToolHandlers h{.MouseDown = FillDown, .MouseUp = FillUp, .NoUndoAfterGesture = true};
  return h;
}

}  // namespace brm
