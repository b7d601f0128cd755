/*
 * Routes gesture steps to the rubber band, to the tool family behind Painting->OtherTool, or to
 * object creation, with the current tab deciding at mouse-up. The target carries the drag between
 * steps as StartPoint and LastPoint, and its Painting must be set before a step is handed on.
 */
#include "tools/tool_steps.h"

#include "document/document_host.h"
#include "document/mouse_mapping.h"
#include "document/rubber_bands.h"

namespace brm {

void HandToToolFamily(TEditTarget& target, int32_t toolId, TToolPhase phase, const TToolGesture& g) {
  target.Painting->OtherTool(&target, toolId, phase, g.Button, g.Shift, g.P);
}

void HandToToolFamilyModified(TEditTarget& target, int32_t toolId, TToolPhase phase, const TToolGesture& g) {
  HandToToolFamily(target, toolId, phase, g);
  target.Modified = true;
}

void BandToolDown(TEditTarget& target, int32_t toolId, const TToolGesture& g) {
  RubberBandDown(target, toolId, g);
  HandToToolFamily(target, toolId, TToolPhase::Down, g);
}

void DragShape(TEditTarget& target, int32_t toolId, const TToolGesture& g) {
  TToolGesture end = g;
  // Only the copy gets the squared end point; the rubber band below still receives the raw pointer
  // position.
  if (target.RubberBand && target.Painting->Options().DrawSquare1) end.P = SquareEnd(target.StartPoint, g.P);
  RubberBandDrag(target, g);
  HandToToolFamily(target, toolId, TToolPhase::Move, end);
}

void HandUpOnPicture(TEditTarget& target, int32_t toolId, const TToolGesture& g) {
  if (target.TabIndex() != tabObjects && target.TabIndex() != tabInternet)
    HandToToolFamily(target, toolId, TToolPhase::Up, g);
}

void ShapeToolUp(TEditTarget& target, int32_t toolId, int32_t internetKind, const int32_t (&objectKinds)[4],
                 const TToolGesture& g, void (*draw)(TEditTarget&, const TToolGesture&)) {
  switch (target.TabIndex()) {
    case tabInternet: target.CreateObjectLayer(internetKind, DragRect(target)); break;
    case tabObjects:
      // The range check guards the four-entry array: any other variant creates no object.
      if (const int32_t v = target.ToolTag(toolId); v >= 0 && v <= 3)
        target.CreateObjectLayer(objectKinds[v], DragRect(target));
      break;
    default: draw(target, g); break;
  }
}

// Corners are not sorted: a drag from (50, 40) to (10, 20) gives Left 50 and Right 10.
TRect DragRect(const TEditTarget& target) {
  return {target.StartPoint.X, target.StartPoint.Y, target.LastPoint.X, target.LastPoint.Y};
}

}  // namespace brm
