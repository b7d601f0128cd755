// The stamp: lays the chosen clip-art picture at the press and along the gesture (on the Objects
// tab, one stamp object per mouse event); the main window's timer adds stamps at the flow rate
// while the button is held. While no button is held its preview overlay follows the pointer.
#include <algorithm>

#include "document/document_host.h"
#include "raster/bitmap_layer.h"
#include "raster/paint_context.h"
#include "raster/random.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

constexpr int32_t kStampMode = 100;

// The timer's interval of a flow rate: rate x 10 - 9 ms, at least 1 ms.
int32_t StampInterval(int32_t rate) { return std::max(1, rate * 10 - 9); }

// A stamp object of the overlay picture's size centred on the point.
void StampObject(TEditTarget& t, const TPoint& p) {
  const TBitmap32* picture = t.StampOverlay ? t.StampOverlay->Bitmap() : t.Host()->StampPreviewBitmap();
  const int32_t w = picture ? picture->Width() : 0, h = picture ? picture->Height() : 0;
  t.CreateObjectLayer(20, {p.X - w / 2, p.Y - h / 2, p.X + w / 2, p.Y + h / 2});
}

// The picture after the current one: in order of appearance (starting again from the first
// after the stamp settings were confirmed), or at random.
int32_t NextStampIndex(TPaintingOptions& o, TPaintingHost& p, int32_t count) {
  if (o.StampSelection == 0) return Random(count);
  const int32_t current = p.StampIndex();
  const int32_t next = o.StampNext == 0 && current != 0 ? 0 : (current + 1) % count;
  o.StampNext = next + 1;
  return next;
}

// The engine's stamp event: hands it the picture the preview shows (the one the user sees under
// the pointer) and moves the preview and the overlay on to the next picture of the stamp list.
void SupplyStamp(TEditTarget& t, BrushPtr& brushStamp) {
  brushStamp = nullptr;
  TPaintContext* ctx = t.PaintContext();
  TDocumentHost* host = t.Host();
  if (!ctx || !host || !t.Painting) return;
  const TBitmap32* preview = host->StampPreviewBitmap();
  if (!preview || preview->Empty()) return;
  TPaintingHost& painting = *t.Painting;
  TPaintingOptions& o = painting.Options();
  const TDocumentSettings& s = host->Settings();
  try {
    if (!ctx->StampImage()) ctx->StampImage() = new TBitmap32;
    TBitmap32& image = *ctx->StampImage();
    // A picture turned at random needs room for its corners.
    const int32_t k = t.DrawBitmap()->RandomRotate ? 2 : 1;
    image.SetSize(preview->Width() * k, preview->Height() * k);
    if (image.Empty()) return;
    image.Clear(s.PaperColor & 0x00FFFFFFu);
    TBitmap32 laid;
    laid.Assign(preview);
    laid.SetDrawMode(dmOpaque);
    image.Draw((image.Width() - laid.Width()) / 2, (image.Height() - laid.Height()) / 2, &laid);
    // The preview moves on; the overlay shows the next stamp.
    if (const int32_t count = painting.StampCount(); count > 0) {
      const int32_t n = NextStampIndex(o, painting, count);
      if (const TBitmap32* next = painting.StampPicture(n)) {
        painting.SetStampIndex(n);
        host->StampInverted(*next);
        if (t.StampOverlay) {
          t.StampOverlay->Bitmap()->Assign(next);
          t.StampOverlay->BaseBitmap.reset();
          t.StampOverlay->Angle = 0;
          t.StampOverlay->Changed();
        }
      }
    }
    ctx->Alpha = s.Intensity;
    if (o.StampReplaceRightColor) {
      const TColor32 right = Color32(t.RightColor), left = Color32(t.LeftColor);
      TColor32* px = image.Bits();
      for (ptrdiff_t i = 0, n = ptrdiff_t(image.Width()) * image.Height(); i < n; ++i)
        if (px[i] == right) px[i] = left;
    }
    brushStamp = ctx;
  } catch (const std::exception&) {
    brushStamp = nullptr;
  }
}

// The painting bitmap asks the document for each stamp.
void ArmStampEvent(TEditTarget& t) {
  if (TBitmap32* draw = t.DrawBitmap()) draw->OnStampEvent = [&t](BrushPtr& stamp) { SupplyStamp(t, stamp); };
}

void HideOverlay(TEditTarget& t) {
  if (t.StampOverlay) t.StampOverlay->SetVisible(false);
}

void StampDown(TEditTarget& t, const TToolGesture& g) {
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  t.Modified = true;
  if (t.TabIndex() == tabObjects) {
    StampObject(t, g.P);
    return;
  }
  TPaintingOptions& o = t.Painting->Options();
  ctx->PaintMode = kStampMode;
  if (TLayerCollection* layers = t.ViewLayers()) layers->SetMouseEvents(false);
  t.Painting->SetStampTimer(StampInterval(o.StampFlowRate), o.StampWhileIdle || o.StampFlowRate >= 1);
  o.StampPoint = g.P;
  t.RepaintView();
  TBitmap32* draw = t.DrawBitmap();
  if (t.MaskBitmap) {
    t.MaskBitmap->ShadowDirection = draw->ShadowDirection;
    t.MaskBitmap->ShadowDistance = draw->ShadowDistance;
  }
  draw->ShadowDirection = t.ActiveLayer->Bitmap()->ShadowDirection;
  draw->ShadowDistance = t.ActiveLayer->Bitmap()->ShadowDistance;
  ArmStampEvent(t);
  draw->PaintStroke(t.PaintTarget(), g.P.X, g.P.Y, Color32(t.LeftColor), kNoClone);
  HideOverlay(t);
  t.ViewChanged();
}

void StampMove(TEditTarget& t, const TToolGesture& g) {
  TPaintingOptions& o = t.Painting->Options();
  o.StampPoint = g.P;
  if (t.TabIndex() == tabObjects) {
    StampObject(t, g.P);
    return;
  }
  TBitmap32* draw = t.DrawBitmap();
  const TColor32 color = Color32(t.LeftColor);
  ArmStampEvent(t);
  if (o.StampContinuousFlow) {
    TRect none = kNoClone;
    draw->StrokeLine(t.PaintTarget(), t.LastPoint.X, t.LastPoint.Y, g.P.X, g.P.Y, color, none);
  } else if (t.TabIndex() == tabMask && t.MaskBitmap) {
    draw->PaintStroke(t.MaskBitmap.get(), g.P.X, g.P.Y, color, kNoClone);
  } else if (o.StampFlowRate == 0 || o.StampDue) {
    draw->PaintStroke(t.ActiveLayer->Bitmap(), g.P.X, g.P.Y, color, kNoClone);
    o.StampDue = false;
  } else {
    return;
  }
  t.ViewChanged();
}

// Without a gesture the overlay shows the stamp centred under the pointer.
void StampHover(TEditTarget& t, const TToolGesture& g) {
  if (t.MouseIsDown || !t.StampOverlay) return;
  TBitmapLayer& overlay = *t.StampOverlay;
  const TBitmap32* b = overlay.Bitmap();
  overlay.SetScaled(true);
  const float left = float(g.P.X - b->Width() / 2), top = float(g.P.Y - b->Height() / 2);
  overlay.SetLocation({left, top, left + float(b->Width()), top + float(b->Height())});
  t.RepaintView();
}

void StampUp(TEditTarget& t, const TToolGesture&) {
  // Without a held button the timer has nothing to place.
  t.Painting->SetStampTimer(StampInterval(t.Painting->Options().StampFlowRate), false);
  if (TLayerCollection* layers = t.ViewLayers()) layers->SetMouseEvents(true);
  if (t.StampOverlay) t.StampOverlay->SetVisible(true);
}

// The option bar, overlays and cursor of the tool.
void StampPanels(int32_t, TToolPanels& p) {
  // The stamp hides the cursor: its preview shows where it lands.
  p.NoMouseCursor = crNone;
  p.StampPreview = true;
  p.TransPanel = p.Shadowpanel = true;
}

}  // namespace

bool StampTimerStep(TEditTarget& t) {
  TPaintingOptions& o = t.Painting->Options();
  if (!t.ToolDown(tiStamp) || !(o.StampWhileIdle || o.StampFlowRate > 0) || !t.MouseIsDown) return false;
  if (!o.StampWhileIdle) {
    o.StampDue = true;
    return true;
  }
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return true;
  ctx->PaintMode = kStampMode;
  if (t.StampOverlay) t.StampOverlay->Tag = 0;
  HideOverlay(t);
  t.RepaintView();
  TBitmap32* draw = t.DrawBitmap();
  // The stamp event supplies the next picture.
  draw->BrushStamp = nullptr;
  ArmStampEvent(t);
  if (t.StampOverlay) {
    draw->PaintStroke(t.PaintTarget(), o.StampPoint.X, o.StampPoint.Y, Color32(t.LeftColor), kNoClone);
    t.ViewChanged();
  }
  return true;
}

const TToolHandlers& StampToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = StampDown, .MouseMove = StampMove, .Hover = StampHover, .MouseUp = StampUp, .Panels = StampPanels};
  return h;
}

}  // namespace brm
