// Brush tips drawn ring by ring through the bitmap's drawing surface.
#include "raster/brush_tip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/canvas.h"

namespace brm {

namespace {

// The current ring colour, held per channel as a real so that fractional steps add up.
struct TColorRamp {
  double ch[3] = {0, 0, 0};  // red, green, blue
  double goal[3] = {0, 0, 0};
  double step[3] = {0, 0, 0};

  static void Split(TColor32 c, double out[3]) {
    out[0] = RedComponent(c);
    out[1] = GreenComponent(c);
    out[2] = BlueComponent(c);
  }
  // Starts at `from` and steps toward `to` in `divisions` steps (at least one, so that a
  // softness of 0 or 1 never divides by zero).
  void Start(TColor32 from, TColor32 to, int32_t divisions) {
    Split(from, ch);
    Split(to, goal);
    const double n = std::max(1, divisions);
    for (int k = 0; k < 3; ++k) step[k] = std::fabs(ch[k] - goal[k]) / n;
  }
  void Advance() {
    for (int k = 0; k < 3; ++k) {
      if (ch[k] < goal[k])
        ch[k] += step[k];
      else if (ch[k] > goal[k])
        ch[k] -= step[k];
    }
  }
  // The opaque colour of the channels truncated toward zero, as the drawing surface takes it.
  TCanvasColor Current() const {
    int32_t v[3];
    for (int k = 0; k < 3; ++k) v[k] = std::clamp(int32_t(std::trunc(ch[k])), 0, 255);
    return TCanvasColor(v[0] | (v[1] << 8) | (v[2] << 16));
  }
};

// Selects the clip region of the tip's clip shape; false when the shape clips nothing.
bool SelectClip(TCanvas& dc, int32_t clipShape, int32_t W, int32_t H, int32_t TW, int32_t TH) {
  switch (clipShape) {
    case 0: dc.SetClipRegion(TRegion::FromEllipse({0, 0, TW, TH})); return true;
    case 2:
      dc.SetClipRegion(TRegion::FromPolygon({{10, 0}, {W, H - 10}, {W - 10, H}, {0, 10}, {10, 0}}, true));
      return true;
    case 3:
      dc.SetClipRegion(TRegion::FromPolygon({{W - 10, 0}, {W, 10}, {10, H}, {0, H - 10}, {W - 10, 0}}));
      return true;
    case 4: dc.SetClipRegion(TRegion::FromRect({TW / 2 - 5, 0, TW / 2 + 5, TH - 1})); return true;
    case 5: dc.SetClipRegion(TRegion::FromRect({0, TH / 2 - 5, TW - 1, TH / 2 + 5})); return true;
    case 6:
      dc.SetClipRegion(TRegion::FromPolygon({{W / 2, 0}, {W, H / 2}, {W / 2, H}, {0, H / 2}, {W / 2, 0}}));
      return true;
    default: return false;
  }
}

// One filled figure with a one-pixel outline, both in the ramp's colour.
void DrawRing(TCanvas& dc, bool ellipse, int32_t i, int32_t W, int32_t H, TCanvasColor color) {
  dc.Pen.Color = color;
  dc.Pen.Style = psSolid;
  dc.Pen.Width = 1;
  dc.Brush.Color = color;
  dc.Brush.Style = bsSolid;
  if (ellipse)
    dc.Ellipse(i, i, W - i, H - i);
  else
    dc.Rectangle(i, i, W - i, H - i);
}

void DrawSoftFigure(TCanvas& dc, bool ellipse, TColor32 inner, TColor32 outer, int32_t S, int32_t W, int32_t H) {
  const int32_t minWH = std::min(W, H);
  TColorRamp ramp;
  ramp.Start(outer, inner, S > 0 ? S / 2 : minWH / 2);
  const int32_t M = S > 0 ? std::min({S, W, H}) : minWH;
  for (int32_t i = 0; i <= M / 2; ++i) {
    DrawRing(dc, ellipse, i, W, H, ramp.Current());
    ramp.Advance();
  }
}

// Kinds 5 and 8: out toward the inner colour, then back toward the outer one, and the centre
// filled in the colour of the last ring.
void DrawRingTip(TBitmap32& target, TCanvas& dc, TColor32 inner, TColor32 outer, int32_t S, int32_t W, int32_t H) {
  target.FillRectRaw(0, 0, std::min(W, target.Width()), std::min(H, target.Height()), 0xFF000000u);
  const int32_t minWH = std::min(W, H);
  const int32_t A = S > 0 ? S : minWH;
  const int32_t quarter = A / 4;
  TColorRamp ramp;
  ramp.Start(outer, inner, S > 0 ? std::max(1, S / 4) : minWH / 2);
  int32_t i = 0;
  for (; i <= quarter; ++i) {
    DrawRing(dc, true, i, W, H, ramp.Current());
    ramp.Advance();
  }
  ramp.Start(inner, outer, std::max(1, quarter));
  TCanvasColor last = ramp.Current();
  for (int32_t n = 0; n < quarter + 1; ++n, ++i) {
    last = ramp.Current();
    DrawRing(dc, true, i, W, H, last);
    ramp.Advance();
  }
  DrawRing(dc, true, i, W, H, last);
}

}  // namespace

void MakeBrushTip(TBitmap32& target, TColor32 innerColor, TColor32 outerColor, int32_t kind, int32_t clipShape,
                  int32_t softness, int32_t width, int32_t height) {
  TCanvas* dc = target.Canvas();
  if (!dc || width <= 0 || height <= 0) return;
  const int32_t W = std::min(width, target.Width()), H = std::min(height, target.Height());
  target.FillRectRaw(0, 0, W, H, (kind == 7 || kind == 8) ? 0xFFFFFFFFu : 0xFF000000u);
  const bool clipped = SelectClip(*dc, clipShape, width, height, target.Width(), target.Height());
  try {
    switch (kind) {
      case 3: DrawSoftFigure(*dc, false, innerColor, outerColor, softness, width, height); break;
      case 4:
      case 7: DrawSoftFigure(*dc, true, innerColor, outerColor, softness, width, height); break;
      case 5:
      case 8: DrawRingTip(target, *dc, innerColor, outerColor, softness, width, height); break;
      default: break;  // other kinds keep the background fill
    }
  } catch (...) {
    if (clipped) dc->ClearClip();
    throw;
  }
  if (clipped) dc->ClearClip();
  target.Changed();
}

long double IntPow(int32_t n, long double x) {
  long double r = x;
  for (int32_t i = 2; i <= n; ++i) r *= x;
  return r;
}

long double BezierWeight(int32_t i, long double t) {
  switch (i) {
    case 0: return IntPow(3, 1 - t);
    case 1: return 3 * t * IntPow(2, 1 - t);
    case 2: return 3 * IntPow(2, t) * (1 - t);
    default: return IntPow(3, t);
  }
}

}  // namespace brm
