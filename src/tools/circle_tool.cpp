// The circle tool (circle, polygon, star, fuzzy ellipse, border polygon by variant): on the Image,
// Mask and Composite tabs the shape is drawn into the layer or the mask at mouse-up; on the
// Objects and Internet tabs the gesture makes an object.
#include <algorithm>

#include "document/document_host.h"
#include "document/rubber_bands.h"
#include "raster/bevel_frames.h"
#include "raster/shapes.h"
#include "tools/shape_drawing.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void DrawCircleShape(TEditTarget& t, const TToolGesture& g) {
  TShapeDraw s(t);
  TBitmap32& T = s.T;
  const TPaintingOptions& o = s.Options;
  const bool imageLayer = !s.OnMask;
  const TPoint S = s.S, L = s.L;
  const TColor32 k = Color32(s.K), other = Color32(s.O);
  switch (t.ToolTag(tiCircle)) {
    case 0:  // "Circle"
      T.FrameStyle = 9;
      s.SetFrameFields();
      if (imageLayer && (g.Shift & ssShift))
        DrawSoftCircleOutline(s);
      else
        DrawBevelFrame(T, S.X, S.Y, L.X, L.Y, 1, other, k, "", s.Alpha(), o.RadiusSpin, o.ObjectHollow, o.Fade);
      break;
    case 1:  // "Multi sided Polygon"
      DrawRegularPolygon(T, S.X, S.Y, L.X, L.Y, other, k, o.SidesSpin, s.Intensity, 0, 0);
      break;
    case 2:  // "Star"
      DrawStar(T, S.X, S.Y, L.X, L.Y, other, k, o.SidesSpin, o.RadiusSpin, s.Intensity);
      break;
    case 3:  // "Fuzzy"
      if (imageLayer) s.TakeDrawingStyle();
      FuzzyEllipse(T, S.X, S.Y, L.X, L.Y, other, k, o.FadeStyleTag, false, s.Alpha());
      break;
    case 4: {  // "Border Polygon"
      if (!o.ObjectHollow) {
        const uint16_t width = T.linewidth();
        T.FrameStyle = 15;
        T.Setlinewidth(0);
        DrawBevelFrame(T, S.X, S.Y, L.X, L.Y, 1, other, other, "", s.Alpha(), o.RadiusSpin, false, o.Fade);
        T.Setlinewidth(width);
      }
      const double start = s.OnMask ? 90.0 : double(s.D.PolygonRotation);
      DrawPolygonOutline(s, BorderPolygonSides(t.Host()->Settings().Polycount), start);
      break;
    }
    default: break;
  }
  if (imageLayer) t.RepaintView();
}

void CircleUp(TEditTarget& t, const TToolGesture& g) {
  // The object kinds of the variants on the Objects tab.
  static constexpr int32_t kKinds[4] = {1, 2, 3, 4};
  ShapeToolUp(t, tiCircle, 1, kKinds, g, DrawCircleShape);
}

// The option bar, overlays and cursor of the tool.
void CirclePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 775;
  p.RectPanelLeft = true;
  p.RotatePanel = variant == 4;
  p.PolygonPanel = variant == 1 || variant == 2 || variant == 4;
  p.PolygonSides = variant == 2;
  p.TakesPolycount = variant == 4;
  p.RectPanel = variant == 3;
  p.TransPanel = true;
  p.GradientFade = variant == 0;
  p.SRCheckBox3 = p.SolidHollow = p.Shadowpanel = true;
}

}  // namespace

const TToolHandlers& CircleToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { RubberBandDown(t, tiCircle, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RubberBandDrag(t, g); },
      .MouseUp = CircleUp,
      .Panels = CirclePanels};
  return h;
}

}  // namespace brm
