// The distort tool (putty): a retouching stroke that pushes, pulls or twists the pixels in the
// variant's paint mode; upper layers keep their own transparency while it works.
#include "document/document_host.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void PuttyDown(TEditTarget& t, const TToolGesture& g) {
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  TBitmap32* layer = t.ActiveLayer->Bitmap();
  switch (t.ToolTag(tiPutty)) {
    case 0:
      ctx->PaintMode = 5;
      ctx->Work3->Assign(layer);
      AlphaToGrayscale(*ctx->Work2, *layer);
      PatternOf(*ctx->Work2).Assign(ctx->Stamp);
      break;
    case 1:
      ctx->PaintMode = 6;
      ctx->Work2->Assign(ctx->Stamp);
      PatternOf(*ctx->Brush).Assign(ctx->Brush);
      AlphaToGrayscale(PatternOf(*ctx->Work2), *layer);
      break;
    case 2:
      ctx->PaintMode = 0;
      t.DrawBitmap()->ToolFlag = true;
      break;
    case 3:
      ctx->PaintMode = 8;
      ctx->Work2->Assign(ctx->Stamp);
      break;
    case 5: ctx->PaintMode = 10; break;
    case 6: ctx->PaintMode = 9; break;
    case 8: ctx->PaintMode = 7; break;
    default: break;
  }
  RetouchFirstDab(t, tiPutty, g.P);
}

void PuttyUp(TEditTarget& t, const TToolGesture&) {
  if (t.TabIndex() == tabObjects || t.TabIndex() == tabInternet) return;
  if (TPaintContext* ctx = t.PaintContext()) ctx->Alpha = t.Host()->Settings().Intensity;
}

// The option bar, overlays and cursor of the tool.
void PuttyPanels(int32_t, TToolPanels& p) {
  p.NoMouseCursor = 772;
  p.Fadepanel = p.FadeLeft = true;
}

}  // namespace

const TToolHandlers& PuttyToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = PuttyDown,
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RetouchSegment(t, tiPutty, g.P); },
      .MouseUp = PuttyUp,
      .ShowsBrushOutline = [](int32_t) { return true; },
      .Panels = PuttyPanels};
  return h;
}

}  // namespace brm
