// The special brush (lighten, darken, smudge, blur, sharpen, pattern ... by variant): a
// retouching stroke in the variant's paint mode.
#include "raster/paint_context.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void SpecialDown(TEditTarget& t, const TToolGesture& g) {
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  const bool left = g.Button == mbLeft;
  switch (t.ToolTag(tiSpecial)) {
    case 0: ctx->PaintMode = 4; break;
    case 1: ctx->PaintMode = 3; break;
    case 2:
      ctx->PaintMode = 25;
      ctx->Work3->Assign(t.ActiveLayer->Bitmap());
      break;
    case 3: ctx->PaintMode = 26; break;
    case 4:
      ctx->PaintMode = left ? 28 : 27;
      PatternOf(*ctx->Work2).Assign(ctx->Brush);
      break;
    case 5: ctx->PaintMode = left ? 27 : 28; break;
    default: break;
  }
  RetouchFirstDab(t, tiSpecial, g.P);
}

// The option bar, overlays and cursor of the tool.
void SpecialPanels(int32_t, TToolPanels& p) {
  p.NoMouseCursor = 778;
  p.TransPanel = p.Fadepanel = true;
}

}  // namespace

const TToolHandlers& SpecialToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = SpecialDown,
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RetouchSegment(t, tiSpecial, g.P); },
      .ShowsBrushOutline = [](int32_t) { return true; },
      .Panels = SpecialPanels};
  return h;
}

}  // namespace brm
