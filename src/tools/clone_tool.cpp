// The clone brush: the first press places the crosshair marker (one for the whole program) over
// the source point and takes a copy of the picture as the clone source; later strokes paint from
// the source under the marker, which moves with the stroke. A press inside the marker drags it.
#include "document/document_host.h"
#include "platform/arith.h"
#include "raster/paint_context.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

constexpr int32_t kHalf = 12;  // the marker is 24 x 24, centred on its point

TRect RoundedLocation(const TBitmapLayer& layer) {
  const TFloatRect& l = layer.Location();
  return {Round(l.Left), Round(l.Top), Round(l.Right), Round(l.Bottom)};
}

void CentreMarkerOn(TBitmapLayer& marker, const TPoint& p) {
  marker.SetLocation({float(p.X - kHalf), float(p.Y - kHalf), float(p.X + kHalf), float(p.Y + kHalf)});
}

// The stroke paints from a copy of the clone source.
void PaintFromSource(TEditTarget& t) {
  TPaintContext* ctx = t.PaintContext();
  if (!ctx) return;
  ctx->StrokeSource()->Assign(&t.Painting->WorkImage());
  ctx->PaintMode = 40;
  t.DrawBitmap()->ToolFlag = true;
}

void MakeMarker(TEditTarget& t, TPoint p) {
  if (TBitmapLayer* shared = t.Host()->CloneMarkerMember()) {
    t.CloneMarker = shared;
    return;
  }
  TLayerCollection* layers = t.ViewLayers();
  if (!layers) return;
  auto* marker = new TBitmapLayer(layers);
  marker->SetScaled(true);
  marker->ScrollX = marker->ScrollY = 0;
  t.Painting->WorkImage().Assign(t.DrawBitmap());
  t.Host()->SetCloneMarker(marker, nullptr);
  t.CloneMarker = marker;
  p.X += Trunc(marker->ScrollX / t.Zoom);
  p.Y += Trunc(marker->ScrollY / t.Zoom);
  CentreMarkerOn(*marker, p);
  t.Painting->Options().ClonePoint = {p.X - kHalf, p.Y - kHalf};
  if (const TBitmap32* crosshair = t.Host()->BrushImage(2)) marker->Bitmap()->Assign(crosshair);
  // The surface hit-tests the marker itself (a press inside drags it).
  marker->SetLayerOptions(LOB_VISIBLE);
  marker->SetSelected(false);
}

void CloneDown(TEditTarget& t, const TToolGesture& g) {
  if (!t.LiveCloneMarker()) {
    MakeMarker(t, g.P);
    PaintFromSource(t);
    return;
  }
  PaintFromSource(t);
  t.Modified = true;
  const TRect r = RoundedLocation(*t.CloneMarker);
  if (t.CloneMarker->GetVisible() && g.P.X >= r.Left && g.P.X < r.Right && g.P.Y >= r.Top && g.P.Y < r.Bottom) {
    t.DraggingMarker = true;
    return;
  }
  t.DrawBitmap()->PaintStroke(t.PaintTarget(), g.P.X, g.P.Y, Color32(t.LeftColor), r);
  t.ViewChanged();
}

void CloneMove(TEditTarget& t, const TToolGesture& g) {
  if (!t.CloneMarker) return;
  if (t.DraggingMarker) {
    CentreMarkerOn(*t.CloneMarker, g.P);
    return;
  }
  TRect r = RoundedLocation(*t.CloneMarker);
  t.DrawBitmap()->StrokeLine(t.PaintTarget(), t.LastPoint.X, t.LastPoint.Y, g.P.X, g.P.Y, Color32(t.LeftColor), r);
  t.CloneMarker->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
  t.ViewChanged();
}

void CloneUp(TEditTarget& t, const TToolGesture& g) {
  if (!t.CloneMarker) return;
  TPaintingOptions& o = t.Painting->Options();
  t.Painting->SetStatusText(2, t.CloneMarker->GetVisible() ? "F7 - Hide Crosshairs" : "F7 - Show Crosshairs");
  if (t.DraggingMarker) {
    CentreMarkerOn(*t.CloneMarker, g.P);
    o.ClonePoint = {g.P.X - kHalf, g.P.Y - kHalf};
    t.DraggingMarker = false;
  } else if (o.CloneFixedPoint) {
    const TPoint c = o.ClonePoint;
    t.CloneMarker->SetLocation({float(c.X), float(c.Y), float(c.X + 2 * kHalf), float(c.Y + 2 * kHalf)});
  }
  if (o.UpdateAfterEveryOperation) t.Painting->WorkImage().Assign(t.DrawBitmap());
}

// The option bar, overlays and cursor of the tool.
void ClonePanels(int32_t, TToolPanels& p) {
  p.NoMouseCursor = 783;
  p.CloneMarkers = true;
}

}  // namespace

const TToolHandlers& CloneToolHandlers() {
  static const TToolHandlers h{.MouseDown = CloneDown,
                               .MouseMove = CloneMove,
                               .MouseUp = CloneUp,
                               .ShowsBrushOutline = [](int32_t) { return true; },
                               .Panels = ClonePanels};
  return h;
}

}  // namespace brm
