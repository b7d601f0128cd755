// The line tool (line, arrow, curve, gradient line by variant; slice lines on the Internet tab).
// Its curve variant keeps its rubber band as an editable curve, except on the Objects tab.
#include "document/rubber_bands.h"
#include "tools/shape_drawing.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

// The arrow-end list: "Left" 0, "Right" 1, "Both" 2, "Auto" 3.
constexpr int32_t kArrowAuto = 3;

void LineDown(TEditTarget& t, const TToolGesture& g) {
  // The slice lines of the Internet tab leave the picture unmodified.
  if (t.TabIndex() == tabInternet)
    t.SliceLineDown(g.P);
  else
    LineBandDown(t, g);
}

// The arrow ends of the list's choice; "Auto" puts the head where the drag ended (always the
// start on the mask).
uint8_t ArrowEnds(const TShapeDraw& s) {
  const int32_t choice = s.Options.ArrowEndsIndex;
  if (choice != kArrowAuto) return uint8_t(choice == 1 ? 1 : choice == 2 ? 2 : 0);
  if (s.OnMask) return 0;
  const bool backwards = s.L.X < s.S.X || (s.L.X == s.S.X && s.L.Y < s.S.Y);
  return backwards ? 0 : 1;
}

void DrawLineShape(TEditTarget& t, const TToolGesture&) {
  const int32_t variant = t.ToolTag(tiLine);
  if (variant == 3) {  // "Curved"
    MakeCurveBand(t);
    return;
  }
  TShapeDraw s(t);
  TBitmap32& T = s.T;
  const bool imageLayer = !s.OnMask;
  const TColor32 k = Color32(s.K);
  switch (variant) {
    case 0:  // "Line": only a line that ends on the picture
      if (s.S.X < T.Width() && s.L.X < T.Width() && s.S.Y < T.Height() && s.L.Y < T.Height()) {
        try {
          if (imageLayer && T.ShadowDirection > 0) DrawShadowLine(s);
          if (s.BrushOutline())
            s.Stroke(s.S, s.L, k);
          else
            s.ThinLine(s.S, s.L, k);
        } catch (...) {
          // A line that cannot be drawn leaves the picture as it is.
        }
      }
      break;
    case 1:  // "Arrow"
      s.D.ArrowOnly = s.Options.JustArrowhead;
      s.D.ShapeKind = 0;
      s.D.SetArrowEnds(ArrowEnds(s));
      if (imageLayer) s.D.ShadowDirection = T.ShadowDirection;
      s.D.DrawArrowHeads(&T, s.S, s.L, k, s.LineWidth);
      break;
    case 4: DrawGradientOutline(s, true); break;  // "Gradient"
    default: break;
  }
}

void LineUp(TEditTarget& t, const TToolGesture& g) {
  switch (t.TabIndex()) {
    case tabObjects: {
      const int32_t v = t.ToolTag(tiLine);
      if (v == 0 || v == 1 || v == 3) t.CreateObjectLayer(v == 0 ? 9 : v == 1 ? 10 : 11, DragRect(t));
      break;
    }
    case tabInternet: t.SliceLineUp(g.P, g.Button == mbRight); break;
    default: DrawLineShape(t, g); break;
  }
}

// The option bar, overlays and cursor of the tool.
void LinePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 779;
  p.LinePanel = variant == 1;
  p.DirPanel = variant != 3;
  p.TransPanel = variant < 2;
}

}  // namespace

const TToolHandlers& LineToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = LineDown,
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RubberBandDrag(t, g); },
      .MouseUp = LineUp,
      .KeepsRubberBand = [](TEditTarget& t) { return t.ToolTag(tiLine) == 3 && t.TabIndex() != tabObjects; },
      .ShowsBrushOutline = [](int32_t variant) { return variant == 0; },
      .Panels = LinePanels};
  return h;
}

}  // namespace brm
