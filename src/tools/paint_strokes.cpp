// The retouching strokes shared by the special brush, the effects brush and distort: each tool
// sets its paint mode at mouse-down; the first dab and the segments of the stroke are common.
#include "raster/paint_context.h"
#include "tools/tool_steps.h"

namespace brm {

TBitmap32& PatternOf(TBitmap32& b) {
  if (!b.PatternBitmap) b.PatternBitmap = std::make_unique<TBitmap32>();
  return *b.PatternBitmap;
}

void RetouchFirstDab(TEditTarget& target, int32_t toolId, const TPoint& p) {
  TBitmap32* draw = target.DrawBitmap();
  if (toolId == tiSpecial)
    target.RepaintView();
  else
    target.ViewChanged();
  draw->PaintStroke(target.PaintTarget(), p.X, p.Y, Color32(target.LeftColor), kNoClone);
  if (target.TabIndex() == tabMask) target.ViewChanged();
  target.Modified = true;
}

void RetouchSegment(TEditTarget& target, int32_t toolId, const TPoint& p) {
  TBitmap32* draw = target.DrawBitmap();
  if (!target.PaintContext()) return;
  const bool guard = toolId == tiPutty && target.TabIndex() != tabMask;
  if (guard) draw->UpperLayer = !target.ActiveIsBottomLayer();
  TRect clone = kNoClone;
  draw->StrokeLine(target.PaintTarget(), target.LastPoint.X, target.LastPoint.Y, p.X, p.Y, Color32(target.LeftColor),
                   clone);
  if (guard) draw->UpperLayer = false;
  target.ViewChanged();
}

}  // namespace brm
