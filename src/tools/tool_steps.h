// Steps that several tools of the tool box share: handing a step to a tool family of another
// room, dragging a shape's rubber band, and the first dab and the segments of the retouching
// strokes (special brush, effects brush, distort).
#pragma once

#include <cstdint>

#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_table.h"

namespace brm {

// The step goes to the tool family of another room (shapes, fill, text, clone, stamp, ...).
void HandToToolFamily(TEditTarget& target, int32_t toolId, TToolPhase phase, const TToolGesture& g);
// The same, and the document counts as modified.
void HandToToolFamilyModified(TEditTarget& target, int32_t toolId, TToolPhase phase, const TToolGesture& g);
// Mouse-down of a tool that drags a box and whose own step belongs to a tool family (text,
// magnifier, pointer, 3D tool): the rubber band, then the family's step.
void BandToolDown(TEditTarget& target, int32_t toolId, const TToolGesture& g);
// A held move of a tool that drags a box: the rubber band follows; the end point (square with
// Ctrl) goes to the tool family.
void DragShape(TEditTarget& target, int32_t toolId, const TToolGesture& g);
// A mouse-up on the Image, Mask or Composite tab goes to the tool family; on the Objects and
// Internet tabs the tool makes no picture.
void HandUpOnPicture(TEditTarget& target, int32_t toolId, const TToolGesture& g);
// The mouse-up of a shape tool (rectangle, circle): an object of internetKind on the Internet
// tab, of the variant's kind (variants 0-3) on the Objects tab, else the shape drawn by draw.
void ShapeToolUp(TEditTarget& target, int32_t toolId, int32_t internetKind, const int32_t (&objectKinds)[4],
                 const TToolGesture& g, void (*draw)(TEditTarget&, const TToolGesture&));
// The rectangle of the gesture, start point to last point, for the objects made at mouse-up.
TRect DragRect(const TEditTarget& target);

// The pattern bitmap of a picture, created empty when missing.
TBitmap32& PatternOf(TBitmap32& b);
// The first dab of a retouching stroke, after the tool set its paint mode: the view takes the
// change, the stroke is painted at p in the left colour, the document is modified.
void RetouchFirstDab(TEditTarget& target, int32_t toolId, const TPoint& p);
// One segment of a retouching stroke from the last point to p.
void RetouchSegment(TEditTarget& target, int32_t toolId, const TPoint& p);

}  // namespace brm
