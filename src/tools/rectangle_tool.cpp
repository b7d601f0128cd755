// The rectangle tool (plain, rounded, 3D, fuzzy, border, gradient border by variant): on the
// Image, Mask and Composite tabs the shape is drawn into the layer or the mask at mouse-up; on the
// Objects and Internet tabs the gesture makes a rectangle object.
#include <algorithm>

#include "document/document_host.h"
#include "document/rubber_bands.h"
#include "raster/bevel_frames.h"
#include "raster/fills.h"
#include "raster/shapes.h"
#include "tools/shape_drawing.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

void DrawRectangleShape(TEditTarget& t, const TToolGesture&) {
  TShapeDraw s(t);
  TBitmap32& T = s.T;
  const TPaintingOptions& o = s.Options;
  const bool imageLayer = !s.OnMask;
  const TPoint S = s.S, L = s.L;
  const TColor32 k = Color32(s.K), other = Color32(s.O);
  // The fill flags and pattern of the edit view.
  auto takeFill = [&] {
    T.UsePattern = s.D.UsePattern;
    T.UseGradient = s.D.UseGradient;
    s.BorrowPattern();
  };
  switch (t.ToolTag(tiRectangle)) {
    case 0:  // "Rectangle"
      T.FrameStyle = 1;
      s.SetFrameFields();
      if (imageLayer) takeFill();
      DrawBevelFrame(T, S.X, S.Y, L.X, L.Y, 1, other, k, "", s.Alpha(), o.RadiusSpin, o.ObjectHollow, o.Fade);
      break;
    case 1:  // "Rounded"
      s.SetFrameFields();
      if (imageLayer) takeFill();
      DrawRoundRect(T, S.X, S.Y, L.X, L.Y, s.LineWidth, s.O, s.K, s.Alpha());
      break;
    case 2:  // "3D Shapes"
      T.ShapeKind = o.Style3DIndex;
      T.BevelDepth = t.Host()->Settings().Shadevalue;
      T.FrameStyle = uint8_t(std::clamp(s.D.ShapeKind - 8, 0, 255));
      if (imageLayer) s.TakeDrawingStyle();
      if (T.ShapeKind > 8) {
        s.SetFrameFields();
        DrawBevelFrame(T, S.X, S.Y, L.X, L.Y, 1, other, k, "", s.Alpha(), o.RadiusSpin, o.ObjectHollow, o.Fade);
      } else if (s.Alpha() != 0) {
        DrawButton3D(T, S.X, S.Y, L.X, L.Y, other, k, s.Alpha());
      } else {
        BevelRect(T, S.X, S.Y, L.X, L.Y);
      }
      break;
    case 3:  // "Fuzzy"
      s.TakeDrawingStyle();
      FuzzyRectangle(T, S.X, S.Y, L.X, L.Y, k, other, o.FadeStyleTag, s.Alpha());
      break;
    case 4: {  // "Border"
      const TPoint corners[4] = {S, {L.X, S.Y}, L, {S.X, L.Y}};
      if (s.BrushOutline()) {
        if (!o.ObjectHollow) {
          T.FrameStyle = 1;
          DrawBevelFrame(T, S.X, S.Y, L.X, L.Y, 1, other, other, "", s.Alpha(), o.RadiusSpin, false, o.Fade);
        }
        for (int32_t i = 0; i < 4; ++i) s.Stroke(corners[i], corners[(i + 1) % 4], k);
        if (imageLayer && !o.ObjectHollow) s.DropPattern();
      } else {
        for (int32_t i = 0; i < 4; ++i) s.ThinLine(corners[i], corners[(i + 1) % 4], k);
      }
      break;
    }
    case 5: DrawGradientOutline(s, false); break;  // "Gradient"
    default: break;
  }
  if (imageLayer) t.RepaintView();
}

void RectangleUp(TEditTarget& t, const TToolGesture& g) {
  // The object kinds of the variants on the Objects tab.
  static constexpr int32_t kKinds[4] = {5, 6, 8, 7};
  ShapeToolUp(t, tiRectangle, 5, kKinds, g, DrawRectangleShape);
}

// The option bar, overlays and cursor of the tool.
void RectanglePanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 776;
  p.RectPanelLeft = true;
  // "Fade Style" chooses how the faded 3D rectangle fades; the other variants have no use for it.
  p.RectPanel = variant == 3;
  p.RRPanel = variant == 1;
  p.TransPanel = true;
  p.GradientFade = variant == 0;
  p.SRCheckBox3 = p.SolidHollow = p.Shadowpanel = true;
  p.Panel3dstyle = variant == 2;
}

}  // namespace

const TToolHandlers& RectangleToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = [](TEditTarget& t, const TToolGesture& g) { RubberBandDown(t, tiRectangle, g); },
      .MouseMove = [](TEditTarget& t, const TToolGesture& g) { RubberBandDrag(t, g); },
      .MouseUp = RectangleUp,
      .Panels = RectanglePanels};
  return h;
}

}  // namespace brm
