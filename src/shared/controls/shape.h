// The shape control: one of 27 figures (rectangles, ellipses, rounded rectangles, 3D bevel
// borders, and the same borders over a two-colour gradient), filled plainly, with one of the 48
// two-colour 8 x 8 patterns, or with a transparent pattern.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "shared/controls/graphic_control.h"

namespace brm {

enum TMVShapeType : uint8_t {
  mvClear,
  mv3dBorder,
  mv3DFatBorder,
  mvDoubleBorder,
  mv3DFrame,
  mvChiseled,
  mvLowBeveled,
  mvHiBeveled,
  mv3DEllipse,
  mvDoubleEllipse,
  mvEllipse,
  mvRoundRect,
  mvRectangle,
  mvGrad3DBorder,
  mvGrad3DFatBorder,
  mvGradDoubleBorder,
  mvGrad3DFrame,
  mvGradChiseled,
  mvGradLowBeveled,
  mvGradHiBeveled,
  mvGrad3DEllipse,
  mvGradDoubleEllipse,
  mvGradDoubleRectangle,
  mvGradDepressed,
  mvGradDoubleDepressed,
  mvDepressed,
  mvDoubleDepressed
};

// The bevel drawings of the shape control and the push button, on a box (Left, Top, Right,
// Bottom); every line 1 pixel wide, without its end point.
namespace bevel {
void DrawBevel(TCanvas& c, TCanvasRect box, TCanvasColor topLeft, TCanvasColor bottomRight);
void DrawDoubleBevel(TCanvas& c, TCanvasRect box, TCanvasColor tl, TCanvasColor br);
void DrawFatBevel(TCanvas& c, TCanvasRect box, TCanvasColor tl, TCanvasColor br);
void DrawDoubleLineBevel(TCanvas& c, TCanvasRect box, TCanvasColor tl, TCanvasColor br);
// Insets 0 and 1 in (light, dark), then 5 and 6 exchanged; `raised` false exchanges them all.
void DrawFrameBevel(TCanvas& c, TCanvasRect box, bool raised, TCanvasColor light = clWhiteColor,
                    TCanvasColor dark = clGrayColor);
void DrawBevelGroove(TCanvas& c, TCanvasRect box, bool ridge);
void DrawEllipseBevel(TCanvas& c, TCanvasRect box, TCanvasColor light, TCanvasColor dark);
void DrawDoubleEllipseBevel(TCanvas& c, TCanvasRect box, TCanvasColor light, TCanvasColor dark);
void DrawDoubleRectBevel(TCanvas& c, TCanvasRect box, TCanvasColor tl, TCanvasColor br);
TCanvasRect Inset(TCanvasRect r, int32_t n);
}  // namespace bevel

// Renders the gradient of the gradient figures into a w x h bitmap (white where a style draws
// nothing): styles 1 to 6 step from `start` to `end` in floating point (snapped to the program
// palette on palette screens), 7 to 10 interpolate `color1` to `color2` in integers.
void RenderShapeGradient(TBitmap32& g, int32_t w, int32_t h, int32_t style, int32_t angle, TCanvasColor start,
                         TCanvasColor end, TCanvasColor color1, TCanvasColor color2);

class TMVShape : public TQelGraphicControl {
  Q_OBJECT
 public:
  explicit TMVShape(QWidget* parent = nullptr);

  const TCanvasBrush& Brush() const { return brush_; }
  void SetBrush(const TCanvasBrush& value);
  const TCanvasPen& Pen() const { return pen_; }
  void SetPen(const TCanvasPen& value);
  TMVShapeType Shape() const { return shape_; }
  void SetShape(TMVShapeType value) { Store(shape_, value); }
  uint8_t Pattern() const { return pattern_; }
  void SetPattern(uint8_t value) { Store(pattern_, value); }
  bool TransParent() const { return transParent_; }
  void SetTransParent(bool value) { Store(transParent_, value); }
  bool Dither() const { return dither_; }
  void SetDither(bool value) { Store(dither_, value); }
  int32_t GradStyle() const { return gradStyle_; }
  void SetGradStyle(int32_t value) { Store(gradStyle_, value); }
  TCanvasColor Color() const { return color_; }
  void SetColor(TCanvasColor value) { Store(color_, value); }
  TCanvasColor Color2() const { return color2_; }
  void SetColor2(TCanvasColor value) { Store(color2_, value); }
  TCanvasColor PenColor() const { return penColor_; }
  void SetPenColor(TCanvasColor value) { Store(penColor_, value); }
  int32_t Angle() const { return angle_; }
  // Stores and paints at once, not through the next paint event.
  void SetAngle(int32_t value);

  void StyleChanged() { update(); }
  // The gradient of the box (Left, Top, Right, Bottom) onto the canvas, clipped to the inset
  // ellipse when Elliptic; Inner exchanges the colours of the stepped styles.
  void DrawGradient(bool Elliptic, bool Inner, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

 protected:
  void Paint() override;

 private:
  void DrawFigure(TCanvas& c, const TCanvasRect& box, int32_t w, int32_t h, bool withGradCondition);
  void PatternFill(TCanvas& c, const TCanvasRect& box, int32_t w, int32_t h);

  TCanvasBrush brush_;
  TCanvasPen pen_;
  TMVShapeType shape_ = mv3dBorder;
  uint8_t pattern_ = 0;
  bool transParent_ = false, dither_ = false;
  int32_t gradStyle_ = 2, angle_ = 0;
  TCanvasColor color_ = clBlueColor, color2_ = clWhiteColor, penColor_ = clBlackColor;
};

}  // namespace brm
