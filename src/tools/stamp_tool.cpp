// The stamp: the stamp family lays the chosen picture along the gesture; while no button is held
// its preview overlay follows the pointer.
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void StampHover(TEditTarget& t, const TToolGesture& g) {
  if (!t.MouseIsDown) HandToToolFamily(t, tiStamp, TToolPhase::Hover, g);
}

void StampUp(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() != tabObjects && t.TabIndex() != tabInternet) HandToToolFamily(t, tiStamp, TToolPhase::Up, g);
}

}  // namespace

const TToolHandlers& StampToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { HandToToolFamilyModified(t, tiStamp, TToolPhase::Down, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { HandToToolFamily(t, tiStamp, TToolPhase::Move, g); },
      .Hover = StampHover,
      .MouseUp = StampUp};
  return h;
}

}  // namespace brm
