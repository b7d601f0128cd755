// The drawing tool (brush, airbrush, crayon, pencil, image brush, chalk ... by variant): on the
// Image and Mask tabs it lays a dab at mouse-down and strokes at each move; on the Objects and
// Internet tabs it gathers the points of a freehand object, made at mouse-up.
#include "document/document_host.h"
#include "platform/arith.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

bool GathersPoints(const TEditTarget& t) { return t.TabIndex() == tabObjects || t.TabIndex() == tabInternet; }

void BrushDown(TEditTarget& t, const TPoint& p) {
  TBitmap32* draw = t.DrawBitmap();
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  const TDocumentSettings& s = t.Host()->Settings();
  const int32_t variant = t.ToolTag(tiDrawing);
  ctx->PaintMode = (variant == 2) ? 2 : (variant == 5) ? 1 : 0;
  switch (variant) {
    case 1:
    case 3:
    case 8: draw->RandomRotate = true; break;
    case 2:
    case 5: ctx->Work3->Assign(t.ActiveLayer->Bitmap()); break;
    case 4:
      t.LoadBrushImage(s.BrushImageText);
      draw->ToolFlag = true;
      break;
    default: break;
  }
  // Small tips: a one-pixel brush paints one pixel, a two-pixel one a white and a grey pixel.
  if ((variant == 1 && s.LineWidth < 2) || (variant != 1 && s.LineWidth < 3)) {
    for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
      if (b && !b->Empty()) b->SetPixel(0, 0, 0xFFFFFFFFu);
    }
    if (s.LineWidth > 1) {
      draw->RandomRotate = true;
      for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
        if (b && b->Width() > 1 && b->Height() > 1) b->SetPixel(1, 1, 0xFF808080u);
      }
    }
  } else if (variant == 3 && s.LineWidth == 4) {
    for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
      if (b && b->Width() > 2 && b->Height() > 2) b->SetPixel(2, 2, 0xFF808080u);
    }
  }
  t.Modified = true;
  const TColor32 color = Color32(t.StrokeColor);
  if (t.TabIndex() == tabMask && t.MaskBitmap) {
    draw->PaintDab(t.MaskBitmap.get(), p.X, p.Y, color);
  } else if (variant == 2 || variant == 5) {
    draw->PaintStroke(nullptr, p.X, p.Y, color, kNoClone);
  } else {
    draw->PaintDab(t.ActiveLayer->Bitmap(), p.X, p.Y, color);
  }
  t.ViewChanged();
}

void BrushMove(TEditTarget& t, const TPoint& p) {
  TBitmap32* draw = t.DrawBitmap();
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  if (t.LightLayer) {
    const TFloatRect& l = t.LightLayer->Location();
    draw->AreaLeft = Trunc(l.Left + 15) - p.X;
    draw->AreaTop = Trunc(l.Top + 22) - p.Y;
    const int32_t w = Trunc(l.Right - l.Left), h = Trunc(l.Bottom - l.Top);
    draw->FrameScale = w * w;
    draw->Param416 = h * h;
  }
  const TColor32 color = Color32(t.StrokeColor);
  TRect clone = kNoClone;
  if (t.TabIndex() == tabMask && t.MaskBitmap) {
    draw->StrokeLine(t.MaskBitmap.get(), t.LastPoint.X, t.LastPoint.Y, p.X, p.Y, color, clone);
  } else {
    if (draw->FadeOn && t.ActiveIsBottomLayer()) ctx->Alpha = 0;
    const int32_t variant = t.ToolTag(tiDrawing);
    if (variant == 0 || variant == 1 || variant == 3 || variant == 8)
      draw->DabLine(t.ActiveLayer->Bitmap(), t.LastPoint.X, t.LastPoint.Y, p.X, p.Y, color);
    else
      draw->StrokeLine(t.ActiveLayer->Bitmap(), t.LastPoint.X, t.LastPoint.Y, p.X, p.Y, color, clone);
  }
  t.ViewChanged();
}

void DrawingDown(TEditTarget& t, const TToolGesture& g) {
  if (GathersPoints(t)) {
    t.PointCount = 1;
    t.Points[0] = g.P;
  } else {
    BrushDown(t, g.P);
  }
}

void DrawingMove(TEditTarget& t, const TToolGesture& g) {
  if (GathersPoints(t)) {
    // The point buffer keeps the first 1,002 points; later moves add none.
    if (t.PointCount >= 0 && t.PointCount < int32_t(t.Points.size())) {
      t.Points[size_t(t.PointCount)] = g.P;
      ++t.PointCount;
    }
    t.RepaintSurface();
  } else {
    BrushMove(t, g.P);
  }
}

void DrawingUp(TEditTarget& t, const TToolGesture&) {
  const int32_t tab = t.TabIndex();
  if (tab == tabInternet) {
    t.CreateObjectLayer(14, DragRect(t));
  } else if (tab == tabObjects) {
    if (t.ToolTag(tiDrawing) == 0) t.CreateObjectLayer(13, DragRect(t));
  } else if (tab == tabMask && t.MaskBitmap && t.MaskBitmap->Width() == t.ActiveLayer->Bitmap()->Width() &&
             t.MaskBitmap->Height() == t.ActiveLayer->Bitmap()->Height()) {
    // On the Mask tab the painted mask becomes the layer's transparency at once.
    IntensityToAlpha(*t.ActiveLayer->Bitmap(), *t.MaskBitmap);
  }
}

// The option bar, overlays and cursor of the tool.
void DrawingPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 772;
  p.TransPanel = true;
  p.FadeWithTrans = true;
  p.SRCheckBox2 = variant == 5;
  p.ImagePanel = variant == 4;
}

}  // namespace

const TToolHandlers& DrawingToolHandlers() {
  static const TToolHandlers h{.MouseDown = DrawingDown,
                               .MouseMove = DrawingMove,
                               .MouseUp = DrawingUp,
                               .ShowsBrushOutline = [](int32_t) { return true; },
                               .Panels = DrawingPanels};
  return h;
}

}  // namespace brm
