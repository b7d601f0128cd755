// The eraser (plain, colour, channel by variant). The plain eraser paints the paper colour on the
// bottom layer and takes the alpha of upper layers; the colour and channel erasers remove similar
// colours. On the Mask tab it paints the mask black.
#include "document/document_host.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

// The eraser paints on the layer with the drawing bitmap's paint context; the fill flags are
// off for the stroke.
class TEraserBorrowedContext {
 public:
  TEraserBorrowedContext(TBitmap32& draw, TBitmap32* layer) : Draw_(draw), Layer_(layer) {
    savedGradient_ = draw.UseGradient;
    savedPattern_ = draw.UsePattern;
    draw.UseGradient = draw.UsePattern = false;
    if (Layer_) {
      savedContext_ = Layer_->PaintContext;
      Layer_->PaintContext = draw.PaintContext;
    }
  }
  ~TEraserBorrowedContext() {
    if (Layer_) Layer_->PaintContext = savedContext_;
    Draw_.UseGradient = savedGradient_;
    Draw_.UsePattern = savedPattern_;
  }
  TEraserBorrowedContext(const TEraserBorrowedContext&) = delete;
  TEraserBorrowedContext& operator=(const TEraserBorrowedContext&) = delete;

 private:
  TBitmap32& Draw_;
  TBitmap32* Layer_;
  TPaintContext* savedContext_ = nullptr;
  bool savedGradient_ = false, savedPattern_ = false;
};

TColor32 PaperOf(const TEditTarget& t) { return t.Host()->Settings().PaperColor & 0x00FFFFFFu; }

void EraserDown(TEditTarget& t, const TToolGesture& g) {
  TBitmap32* draw = t.DrawBitmap();
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  const TPoint p = g.P;
  const int32_t variant = t.ToolTag(tiErase);
  const bool mask = t.TabIndex() == tabMask && t.MaskBitmap;
  t.Modified = true;
  if (variant == 1 || variant == 2) {
    draw->ShapeOption = t.Painting->Options().ColorSimilarity;
    ctx->PaintMode = variant == 1 ? 12 : 13;
    draw->PaintStroke(mask ? t.MaskBitmap.get() : nullptr, p.X, p.Y, Color32(t.StrokeColor), kNoClone);
    if (mask) t.ViewChanged();
    return;
  }
  // Erasing the bottom layer paints the paper colour; upper layers lose their alpha (mode 80).
  ctx->PaintMode = t.ActiveIsBottomLayer() ? 0 : 80;
  if (GlobalMask) AlphaToGrayscale(*GlobalMask, *ctx->Work3);
  {
    TEraserBorrowedContext borrow(*draw, t.ActiveLayer->Bitmap());
    if (mask)
      draw->PaintStroke(t.MaskBitmap.get(), p.X, p.Y, 0xFF000000u, kNoClone);
    else
      draw->PaintStroke(t.ActiveLayer->Bitmap(), p.X, p.Y, PaperOf(t), kNoClone);
  }
  if (mask) t.ViewChanged();
}

void EraserMove(TEditTarget& t, const TToolGesture& g) {
  TBitmap32* draw = t.DrawBitmap();
  if (!t.PaintContext()) return;
  const TPoint p = g.P, last = t.LastPoint;
  const int32_t variant = t.ToolTag(tiErase);
  const bool mask = t.TabIndex() == tabMask && t.MaskBitmap;
  TRect clone = kNoClone;
  TEraserBorrowedContext borrow(*draw, t.ActiveLayer->Bitmap());
  if (variant == 1 || variant == 2)
    draw->StrokeLine(t.PaintTarget(), last.X, last.Y, p.X, p.Y, Color32(t.StrokeColor), clone);
  else if (mask)
    draw->StrokeLine(t.MaskBitmap.get(), last.X, last.Y, p.X, p.Y, 0xFF000000u, clone);
  else
    draw->StrokeLine(t.ActiveLayer->Bitmap(), last.X, last.Y, p.X, p.Y, PaperOf(t), clone);
  t.ViewChanged();
}

// The option bar, overlays and cursor of the tool.
void ErasePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 781;
  p.ColorErase = variant == 1;
  p.TransPanel = p.Fadepanel = true;
  p.Channelpanel = variant == 2;
}

}  // namespace

const TToolHandlers& EraseToolHandlers() {
  static const TToolHandlers h{.MouseDown = EraserDown,
                               .MouseMove = EraserMove,
                               .ShowsBrushOutline = [](int32_t) { return true; },
                               .Panels = ErasePanels};
  return h;
}

}  // namespace brm
