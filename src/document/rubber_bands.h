// The rubber band of the document's mouse surface: made at mouse-down by the shape, selection,
// text, magnifier, pointer and 3D tools, dragged with the mouse, and at mouse-up either freed by
// the mouse surface or kept, selected, as a selection (rectangle, ellipse, region) or as the
// editable curve of the line tool.
#pragma once

#include <cstdint>

#include "document/edit_target.h"
#include "document/tool_table.h"

namespace brm {

// Shape codes of a band.
enum : int32_t {
  bandNone = 0,
  bandLine = 2,
  bandEllipse = 3,
  bandCurve = 4,
  bandRegion = 6,
  bandRectangle = 8,
};

// The point a region band stores: even coordinates from zoom 4 up, multiples of 4 below (both
// rounded toward zero).
TPoint CoarseRegionPoint(TPoint p, float zoom);

// Mouse-down of a tool that drags a box (rectangle, circle, scissor, text, magnifier, pointer,
// 3D tool): the document is modified; "Use Home Position" starts rectangles and selections at the
// image origin; an existing band is collapsed to the point, else a hidden band is made with the
// tool's shape code.
void RubberBandDown(TEditTarget& target, int32_t toolId, const TToolGesture& g);
// Mouse-down of the line tool: a line band (reused when one exists) from the point.
void LineBandDown(TEditTarget& target, const TToolGesture& g);
// A held move: the band follows the pointer (square rule, auto-scroll, scroll shift, line ends,
// region points), shows itself and the status text "X:.. Y:.. W:.. H:..".
void RubberBandDrag(TEditTarget& target, const TToolGesture& g);
// Mouse-up of the scissor off the Objects tab: grid, "Select Shape", the region's box, the
// selection by filling, and the band's pixel phase.
void FinishSelection(TEditTarget& target, const TToolGesture& g);
// The line tool's curve variant: the band becomes an editable curve of four points.
void MakeCurveBand(TEditTarget& target);
// A band kept after the gesture takes its final points: a region its floating-point copy and
// box, a rectangle its four corners; an ellipse keeps its location.
void KeepRubberBand(TEditTarget& target);

}  // namespace brm
