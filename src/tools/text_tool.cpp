// The text tool (plain, on a circle, along a path by variant): a box dragged (or clicked) on the
// Image, Mask and Composite tabs becomes a floating text layer to type into; a press inside that
// layer drags it, a press outside first places its text into the picture. On the Objects tab the
// gesture makes a text object that waits for its text, and the path variant places text there
// as on the picture.
#include <algorithm>

#include "document/document_host.h"
#include "document/rubber_bands.h"
#include "platform/arith.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

TRect RoundedLocation(const TBitmapLayer& layer) {
  const TFloatRect& l = layer.Location();
  return {Round(l.Left), Round(l.Top), Round(l.Right), Round(l.Bottom)};
}

void MoveLayer(TBitmapLayer& layer, int32_t dx, int32_t dy) {
  const TFloatRect& l = layer.Location();
  layer.SetLocation({l.Left + float(dx), l.Top + float(dy), l.Right + float(dx), l.Bottom + float(dy)});
}

void TextDown(TEditTarget& t, const TToolGesture& g) {
  if (t.FloatingLayer && t.TextLayerPending && !t.RubberBand) {
    const TRect r = RoundedLocation(*t.FloatingLayer);
    if (g.P.X >= r.Left && g.P.X < r.Right && g.P.Y >= r.Top && g.P.Y < r.Bottom) {
      t.StartPoint = g.P;
      t.DraggingMarker = true;
      return;
    }
  }
  RubberBandDown(t, tiText, g);
}

void TextMove(TEditTarget& t, const TToolGesture& g) {
  if (t.DraggingMarker && t.FloatingLayer) {
    MoveLayer(*t.FloatingLayer, g.P.X - t.StartPoint.X, g.P.Y - t.StartPoint.Y);
    t.StartPoint = g.P;
    return;
  }
  RubberBandDrag(t, g);
}

// The typed text goes into the picture: into the view's bitmap and into the layer (the mask on
// the Mask tab), blended at the intensity; the floating layer is freed.
void PlaceText(TEditTarget& t) {
  TBitmapLayer* text = t.FloatingLayer;
  TBitmap32& b = *text->Bitmap();
  b.SetDrawMode(dmBlend);
  b.SetMasterAlpha(uint32_t(std::clamp(t.Host()->Settings().Intensity, 0, 255)));
  const TRect at = RoundedLocation(*text);
  b.DrawToRect(t.DrawBitmap(), at);
  if (TBitmap32* target = t.PaintTarget()) b.DrawToRect(target, at);
  delete text;
  t.FloatingLayer = nullptr;
  t.TextLayerPending = false;
  t.RepaintView();
  t.TypedText.clear();
  // One undo state, as when a floating layer is committed (the gesture ends with the pointer
  // pressed, which records none).
  t.SaveUndo();
}

void NewTextLayer(TEditTarget& t, TPoint end) {
  TBitmap32* draw = t.DrawBitmap();
  const TPaintingOptions& o = t.Painting->Options();
  const TPoint S = t.StartPoint;
  // A click makes a box one "MI" wide and one "Mg" high.
  if (end.Y == S.Y) {
    end.X += draw->TextWidth("MI");
    end.Y += draw->TextHeight("Mg");
  }
  // A box dragged up or to the left lies where it was dragged.
  const TRect box{std::min(S.X, end.X), std::min(S.Y, end.Y), std::max(S.X, end.X), std::max(S.Y, end.Y)};
  TLayerCollection* layers = t.ViewLayers();
  if (!layers) return;
  if (!t.FloatingLayer) t.FloatingLayer = new TBitmapLayer(layers);
  TBitmapLayer& layer = *t.FloatingLayer;
  layer.SetLayerOptions(LOB_VISIBLE);
  layer.Zoom = t.Zoom;
  layer.SetScaled(true);
  TBitmap32& b = *layer.Bitmap();
  b.Assign(draw);
  draw->Font().Assign(o.Font);
  if (t.TabIndex() == tabImage && t.ActiveLayer) {
    const TBitmap32& active = *t.ActiveLayer->Bitmap();
    b.ShadowDirection = active.ShadowDirection;
    b.ShadowDistance = Trunc(t.Zoom) * active.ShadowDistance;
  }
  t.TextLayerPending = true;
  b.SetSize(box.Right - box.Left, box.Bottom - box.Top);
  b.Font().Assign(o.Font);
  layer.SetLocation({float(box.Left), float(box.Top), float(box.Right), float(box.Bottom)});
  b.Clear(0x00000000u);
  // Key strokes now type into the layer, and the pointer moves it.
  t.Host()->PressToolButton(tiPointer);
  t.CurrentTool = 6;
  t.ToolVariant = 6;
}

void TextUp(TEditTarget& t, const TToolGesture& g) {
  const int32_t tab = t.TabIndex();
  if (tab == tabInternet) return;
  const int32_t v = t.ToolTag(tiText);
  if (tab == tabObjects && v != 2) {
    if (v == 0 || v == 1) {
      t.CreateObjectLayer(v == 0 ? 15 : 16, DragRect(t));
      t.TextObjectPending = true;
    }
    return;
  }
  if (t.DraggingMarker) {
    if (t.FloatingLayer) MoveLayer(*t.FloatingLayer, g.P.X - t.StartPoint.X, g.P.Y - t.StartPoint.Y);
    t.DraggingMarker = false;
    return;
  }
  if (t.FloatingLayer) PlaceText(t);
  NewTextLayer(t, g.P);
}

// The option bar, overlays and cursor of the tool.
void TextPanels(int32_t, TToolPanels& p) {
  p.NoMouseCursor = 780;
  p.TextActive = p.CircleText = true;
}

}  // namespace

const TToolHandlers& TextToolHandlers() {
  static const TToolHandlers h{.MouseDown = TextDown, .MouseMove = TextMove, .MouseUp = TextUp, .Panels = TextPanels};
  return h;
}

}  // namespace brm
