// The effects brush (ripple, and the paint modes of its other variants): a retouching stroke; the
// ripple variant prepares a rippled copy of the layer around the first point.
#include "raster/effects.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void EffectDown(TEditTarget& t, const TToolGesture& g) {
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  TBitmap32* layer = t.ActiveLayer->Bitmap();
  const TPoint p = g.P;
  switch (t.ToolTag(tiEffect)) {
    case 0: {
      ctx->PaintMode = 18;
      const int32_t r = t.Painting->Options().RippleRadius;
      TBitmap32& work = t.Painting->WorkImage();
      work.Assign(layer);
      ctx->Work3->Assign(layer);
      Ripple(*ctx->Work3, work, 10, 8, 2.0f, false, TRect{p.X - r, p.Y - r, p.X + r, p.Y + r});
      t.DrawBitmap()->ToolFlag = true;
      break;
    }
    case 1: ctx->PaintMode = 16; break;
    case 2: ctx->PaintMode = 17; break;
    case 3: ctx->PaintMode = 19; break;
    case 4:
      ctx->PaintMode = 20;
      if (GlobalMask) AlphaToGrayscale(*GlobalMask, *ctx->Work3);
      break;
    case 6: ctx->PaintMode = 21; break;
    default: break;
  }
  RetouchFirstDab(t, tiEffect, p);
}

// The option bar, overlays and cursor of the tool.
void EffectPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 786;
  p.TransPanel = p.Fadepanel = true;
  p.SpinEdit11 = variant == 0;
}

}  // namespace

const TToolHandlers& EffectToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = EffectDown,
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RetouchSegment(t, tiEffect, g.P); },
      .ShowsBrushOutline = [](int32_t) { return true; },
      .Panels = EffectPanels};
  return h;
}

}  // namespace brm
