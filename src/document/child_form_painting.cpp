// The painting tools on the document: brush, retouch, effects brush, distort and eraser. Each
// sets the paint mode and the context pictures at mouse-down, lays the first dab, paints one
// stroke segment per mouse-move, and leaves the undo state to the mouse-up of the surface.
#include "document/child_form.h"
#include "document/painting_host.h"
#include "raster/effects.h"
#include "raster/filters.h"
#include "views/image32.h"

namespace brm {

namespace {

// The pattern bitmap of a picture, created empty when missing.
TBitmap32& Pattern(TBitmap32& b) {
  // Allocation happens on first use only. Later calls return the same bitmap with its old
  // contents, so callers Assign over it before painting.
  if (!b.PatternBitmap) b.PatternBitmap = std::make_unique<TBitmap32>();
  return *b.PatternBitmap;
}

// The eraser paints on the layer with the drawing bitmap's paint context; the fill flags are
// off for the stroke.
class TBorrowedContext {
 public:
  // The flags are saved before they are cleared, and the layer's context pointer is swapped, not
  // its contents. The layer may be null; then only the two flags change.
  TBorrowedContext(TBitmap32& draw, TBitmap32* layer) : Draw_(draw), Layer_(layer) {
    savedGradient_ = draw.UseGradient;
    savedPattern_ = draw.UsePattern;
    draw.UseGradient = draw.UsePattern = false;
    if (Layer_) {
      savedContext_ = Layer_->PaintContext;
      Layer_->PaintContext = draw.PaintContext;
    }
  }
  // Restoring in the destructor covers every way out of the scope. Without it the layer would keep
  // pointing at the drawing bitmap's context, and later fills would find gradient and pattern
  // switched off.
  ~TBorrowedContext() {
    if (Layer_) Layer_->PaintContext = savedContext_;
    Draw_.UseGradient = savedGradient_;
    Draw_.UsePattern = savedPattern_;
  }
  // A copy would run the restore a second time, possibly over values set since the first.
  TBorrowedContext(const TBorrowedContext&) = delete;
  TBorrowedContext& operator=(const TBorrowedContext&) = delete;

 private:
  TBitmap32& Draw_;
  TBitmap32* Layer_;
  TPaintContext* savedContext_ = nullptr;
  bool savedGradient_ = false, savedPattern_ = false;
};

}  // namespace

void TChildForm::BrushDown(const TPoint& p) {
  TBitmap32* draw = ImgView321->Bitmap();
  TPaintContext* ctx = PaintContext();
  if (!ctx) return;
  const TDocumentSettings& s = Host_->Settings();
  const int32_t variant = ToolTag(tiDrawing);
  // Variant 2 gives mode 2, variant 5 gives mode 1, and the rest share mode 0 and differ by the
  // flags set below.
  ctx->PaintMode = (variant == 2) ? 2 : (variant == 5) ? 1 : 0;
  switch (variant) {
    case 1:
    case 3:
    case 8:
      draw->RandomRotate = true;
      break;
    case 2:
    case 5:
      // The layer is copied before the first dab, so Work3 holds its pixels as they were when the
      // stroke began.
      ctx->Work3->Assign(ActiveLayer->Bitmap());
      break;
    case 4:
      LoadBrushImage(s.BrushImageText);
      draw->ToolFlag = true;
      break;
    default:
      break;
  }
  // Small tips: a one-pixel brush paints one pixel, a two-pixel one a white and a grey pixel.
  if ((variant == 1 && s.LineWidth < 2) || (variant != 1 && s.LineWidth < 3)) {
    for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
      if (b && !b->Empty()) b->SetPixel(0, 0, 0xFFFFFFFFu);
    }
    // At width 2, variant 0 gets both pixels, while variant 1 never enters this block because its
    // limit is one lower.
    if (s.LineWidth > 1) {
      draw->RandomRotate = true;
      for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
        // Pixel (1, 1) exists only when both sides are at least 2, hence the size test on each
        // tip.
        if (b && b->Width() > 1 && b->Height() > 1) b->SetPixel(1, 1, 0xFF808080u);
      }
    }
  } else if (variant == 3 && s.LineWidth == 4) {
    for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
      if (b && b->Width() > 2 && b->Height() > 2) b->SetPixel(2, 2, 0xFF808080u);
    }
  }
  Modified = true;
  const TColor32 color = Color32(StrokeColor);
  // The mask page wins over the variant, so variants 2 and 5 also lay a plain dab there. With the
  // page open but no mask bitmap, painting goes to the layer.
  if (TabIndex() == tabMask && MaskBitmap) {
    draw->PaintDab(MaskBitmap.get(), p.X, p.Y, color);
  } else if (variant == 2 || variant == 5) {
    draw->PaintStroke(nullptr, p.X, p.Y, color, kNoClone);
  } else {
    draw->PaintDab(ActiveLayer->Bitmap(), p.X, p.Y, color);
  }
  ImgView321->Changed();
}

void TChildForm::BrushMove(const TPoint& p) {
  TBitmap32* draw = ImgView321->Bitmap();
  TPaintContext* ctx = PaintContext();
  if (!ctx) return;
  // The light area is stored relative to the pointer, so it is worked out again on each move. With
  // Left = 100 and p.X = 40, AreaLeft is 115 - 40 = 75; a width of 30 gives FrameScale 900.
  if (LightLayer) {
    const TFloatRect& l = LightLayer->Location();
    draw->AreaLeft = Trunc(l.Left + 15) - p.X;
    draw->AreaTop = Trunc(l.Top + 22) - p.Y;
    const int32_t w = Trunc(l.Right - l.Left), h = Trunc(l.Bottom - l.Top);
    draw->FrameScale = w * w;
    draw->Param416 = h * h;
  }
  const TColor32 color = Color32(StrokeColor);
  TRect clone = kNoClone;
  if (TabIndex() == tabMask && MaskBitmap) {
    // The segment starts at LastPoint, which is read here but not advanced; it has to move on
    // between calls or all segments would fan out from one point.
    draw->StrokeLine(MaskBitmap.get(), LastPoint.X, LastPoint.Y, p.X, p.Y, color, clone);
  } else {
    if (draw->FadeOn && ActiveIsBottomLayer()) ctx->Alpha = 0;
    const int32_t variant = ToolTag(tiDrawing);
    if (variant == 0 || variant == 1 || variant == 3 || variant == 8)
      draw->DabLine(ActiveLayer->Bitmap(), LastPoint.X, LastPoint.Y, p.X, p.Y, color);
    else
      draw->StrokeLine(ActiveLayer->Bitmap(), LastPoint.X, LastPoint.Y, p.X, p.Y, color, clone);
  }
  ImgView321->Changed();
}

// Tool and variant choose the mode and prepare the context pictures, then one shared PaintStroke
// lays the dab. A variant without a case keeps the mode left by the previous stroke.
void TChildForm::RetouchDown(int32_t toolId, TMouseButton Button, const TPoint& p) {
  TBitmap32* draw = ImgView321->Bitmap();
  TPaintContext* ctx = PaintContext();
  if (!ctx) return;
  TBitmap32* layer = ActiveLayer->Bitmap();
  const int32_t variant = ToolTag(toolId);
  const bool left = Button == mbLeft;
  if (toolId == tiSpecial) {
    switch (variant) {
      case 0: ctx->PaintMode = 4; break;
      case 1: ctx->PaintMode = 3; break;
      case 2:
        ctx->PaintMode = 25;
        ctx->Work3->Assign(layer);
        break;
      case 3: ctx->PaintMode = 26; break;
      case 4:
        // Variants 4 and 5 are mirror images: the right button on one gives the mode of the left
        // button on the other.
        ctx->PaintMode = left ? 28 : 27;
        Pattern(*ctx->Work2).Assign(ctx->Brush);
        break;
      case 5: ctx->PaintMode = left ? 27 : 28; break;
      default: break;
    }
  } else if (toolId == tiEffect) {
    switch (variant) {
      case 0: {
        ctx->PaintMode = 18;
        const int32_t r = Painting->Options().RippleRadius;
        TBitmap32& work = Painting->WorkImage();
        work.Assign(layer);
        ctx->Work3->Assign(layer);
        // Both pictures hold the layer's pixels before the call. The rectangle is centred on the
        // pointer: p = (100, 80) with r = 20 gives (80, 60) to (120, 100).
        Ripple(*ctx->Work3, work, 10, 8, 2.0f, false, TRect{p.X - r, p.Y - r, p.X + r, p.Y + r});
        draw->ToolFlag = true;
        break;
      }
      case 1: ctx->PaintMode = 16; break;
      case 2: ctx->PaintMode = 17; break;
      case 3: ctx->PaintMode = 19; break;
      case 4:
        ctx->PaintMode = 20;
        // With no global mask, Work3 keeps its earlier contents.
        if (GlobalMask) AlphaToGrayscale(*GlobalMask, *ctx->Work3);
        break;
      case 6: ctx->PaintMode = 21; break;
      default: break;
    }
  } else {  // distort
    switch (variant) {
      case 0:
        ctx->PaintMode = 5;
        ctx->Work3->Assign(layer);
        AlphaToGrayscale(*ctx->Work2, *layer);
        // Here the stamp goes into the pattern of Work2; in variants 1 and 3 it goes into Work2
        // itself.
        Pattern(*ctx->Work2).Assign(ctx->Stamp);
        break;
      case 1:
        ctx->PaintMode = 6;
        ctx->Work2->Assign(ctx->Stamp);
        Pattern(*ctx->Brush).Assign(ctx->Brush);
        AlphaToGrayscale(Pattern(*ctx->Work2), *layer);
        break;
      case 2:
        ctx->PaintMode = 0;
        // Mode 0 is also the plain brush mode, so this variant sets ToolFlag in addition.
        draw->ToolFlag = true;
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
  }
  if (toolId == tiSpecial)
    ImgView321->Invalidate();
  else
    ImgView321->Changed();
  // The colour is LeftColor whichever button is down; the button acts only through the mode chosen
  // above.
  draw->PaintStroke(PaintTarget(), p.X, p.Y, Color32(LeftColor), kNoClone);
  if (TabIndex() == tabMask) ImgView321->Changed();
  Modified = true;
}

void TChildForm::StrokeMove(int32_t toolId, const TPoint& p) {
  TBitmap32* draw = ImgView321->Bitmap();
  if (!PaintContext()) return;
  const bool guard = toolId == tiPutty && TabIndex() != tabMask;
  // UpperLayer is raised for this one segment and cleared right after, so it does not carry over
  // into other tools' strokes.
  if (guard) draw->UpperLayer = !ActiveIsBottomLayer();
  TRect clone = kNoClone;
  draw->StrokeLine(PaintTarget(), LastPoint.X, LastPoint.Y, p.X, p.Y, Color32(LeftColor), clone);
  if (guard) draw->UpperLayer = false;
  ImgView321->Changed();
}

void TChildForm::EraserDown(const TPoint& p) {
  TBitmap32* draw = ImgView321->Bitmap();
  TPaintContext* ctx = PaintContext();
  if (!ctx) return;
  const int32_t variant = ToolTag(tiErase);
  const bool mask = TabIndex() == tabMask && MaskBitmap;
  Modified = true;
  // These variants return early and paint without borrowing the context. Off the mask page they
  // pass a null target.
  if (variant == 1 || variant == 2) {
    draw->ShapeOption = Painting->Options().ColorSimilarity;
    ctx->PaintMode = variant == 1 ? 12 : 13;
    draw->PaintStroke(mask ? MaskBitmap.get() : nullptr, p.X, p.Y, Color32(StrokeColor), kNoClone);
    if (mask) ImgView321->Changed();
    return;
  }
  // Erasing the bottom layer paints the paper colour; upper layers lose their alpha (mode 80).
  ctx->PaintMode = ActiveIsBottomLayer() ? 0 : 80;
  if (GlobalMask) AlphaToGrayscale(*GlobalMask, *ctx->Work3);
  {
    // The inner braces end the loan before the view is told of the change.
    TBorrowedContext borrow(*draw, ActiveLayer->Bitmap());
    if (mask) {
      draw->PaintStroke(MaskBitmap.get(), p.X, p.Y, 0xFF000000u, kNoClone);
    } else {
      // The mask clears the top byte, so a paper colour of 0xFFFFF0E0 is passed as 0x00FFF0E0. The
      // mask bitmap gets opaque black instead.
      draw->PaintStroke(ActiveLayer->Bitmap(), p.X, p.Y, Host_->Settings().PaperColor & 0x00FFFFFFu, kNoClone);
    }
  }
  if (mask) ImgView321->Changed();
}

void TChildForm::EraserMove(const TPoint& p) {
  TBitmap32* draw = ImgView321->Bitmap();
  if (!PaintContext()) return;
  const int32_t variant = ToolTag(tiErase);
  const bool mask = TabIndex() == tabMask && MaskBitmap;
  TRect clone = kNoClone;
  // The context is borrowed anew for each segment and, unlike at mouse-down, for variants 1 and 2
  // as well. The mode is not set here; it stays as EraserDown left it.
  TBorrowedContext borrow(*draw, ActiveLayer->Bitmap());
  if (variant == 1 || variant == 2) {
    draw->StrokeLine(PaintTarget(), LastPoint.X, LastPoint.Y, p.X, p.Y, Color32(StrokeColor), clone);
  } else if (mask) {
    draw->StrokeLine(MaskBitmap.get(), LastPoint.X, LastPoint.Y, p.X, p.Y, 0xFF000000u, clone);
  } else {
    draw->StrokeLine(ActiveLayer->Bitmap(), LastPoint.X, LastPoint.Y, p.X, p.Y,
                     Host_->Settings().PaperColor & 0x00FFFFFFu, clone);
  }
  ImgView321->Changed();
}

}  // namespace brm
