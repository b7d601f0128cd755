// The magnifier: at mouse-up a left click zooms in one step, a right click out one step, and a
// dragged box zooms so that the box fills the view; the view is then centred on the point.
#include <algorithm>
#include <cstdlib>

#include "document/rubber_bands.h"
#include "platform/arith.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void DropBand(TEditTarget& t) {
  delete t.RubberBand;
  t.RubberBand = nullptr;
}

void MagnifyUp(TEditTarget& t, const TToolGesture& g) {
  if (!t.RubberBand) return;
  const int32_t p = t.ZoomPosition();
  const TPoint S = t.StartPoint;
  TPoint at = g.P;
  if (g.Button == mbRight) {
    DropBand(t);
    t.SetZoomPosition(p - 1);
  } else {
    const TFloatRect& l = t.RubberBand->Location();
    const double bw = double(l.Right - l.Left), bh = double(l.Bottom - l.Top);
    const int32_t w = p > 0 ? Trunc(bw / p) : Trunc(bw * std::abs(p));
    const int32_t h = p > 0 ? Trunc(bh / p) : Trunc(bh * std::abs(p));
    const int32_t c = std::max(w, h);
    const TPoint buffer = t.DisplaySize();
    const int32_t D = std::min(buffer.X, buffer.Y);
    if (c > 0) {
      at = {S.X + (at.X - S.X) / 2, S.Y + (at.Y - S.Y) / 2};
      int32_t v = p;
      while (v * c < D) ++v;
      t.SetZoomPosition(v);
    } else {
      DropBand(t);
      t.SetZoomPosition(p + 1);
    }
  }
  // The point is centred in the view at the new zoom (below zoom 1 as above it).
  const double zoom = t.Zoom;
  const double W = t.SurfaceWidth() / zoom, H = t.SurfaceHeight() / zoom;
  t.SetViewScroll({Trunc((at.X - W / 2) * zoom), Trunc((at.Y - H / 2) * zoom)});
}

// The option bar, overlays and cursor of the tool.
void MagnifyPanels(int32_t, TToolPanels& p) { p.NoMouseCursor = 785; }

}  // namespace

const TToolHandlers& MagnifyToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { RubberBandDown(t, tiMagnify, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RubberBandDrag(t, g); },
      .MouseUp = MagnifyUp,
      .Panels = MagnifyPanels};
  return h;
}

}  // namespace brm
