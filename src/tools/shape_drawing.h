// What the rectangle, circle and line tools share when they draw their shape at mouse-up on the
// Image, Mask or Composite tab: the common preparation (the mask's own pattern bitmap, the layer
// borrowing the edit view's paint context and line width), the brush strokes drawn through the
// edit view's bitmap, the polygon and soft circle outlines, the gradient border and line, and the
// shadow line.
#pragma once

#include <cstdint>
#include <memory>

#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_table.h"

namespace brm {

// One shape being drawn. Made at mouse-up, it prepares the target and gives back what it
// borrowed when it goes out of scope, whatever the drawing raised.
class TShapeDraw {
 public:
  explicit TShapeDraw(TEditTarget& target);
  ~TShapeDraw();
  TShapeDraw(const TShapeDraw&) = delete;
  TShapeDraw& operator=(const TShapeDraw&) = delete;

  // T takes the edit view's second colour, line width and fill flags, and refers to its pattern
  // bitmap until the shape is done.
  void TakeDrawingStyle();
  // T refers to the edit view's pattern bitmap (its own is freed) until the shape is done.
  void BorrowPattern();
  // T lets go of the borrowed pattern bitmap now.
  void DropPattern();
  // The bevel-frame fields of the settings: shade, sides and corner radius.
  void SetFrameFields();
  // A brush stroke from a to b in colour c, painted by the edit view's bitmap into T.
  void Stroke(TPoint a, TPoint b, TColor32 c);
  // A one-pixel line, last point included, on T: on the Mask tab the mask, which the view shows
  // (not the edit view's bitmap, whose copy of the layer nothing keeps).
  void ThinLine(TPoint a, TPoint b, TColor32 c);
  // The outline is drawn with the brush (wide lines, or a hard brush edge) rather than thin.
  bool BrushOutline() const;
  // The paint context's opacity (255 without a context).
  int32_t Alpha() const;

  TEditTarget& Target;
  TPaintingOptions& Options;
  TBitmap32& T;  // the mask on the Mask tab, else the active layer's bitmap
  TBitmap32& D;  // the edit view's bitmap
  TPoint S, L;   // start and last point (L moved by (1, 1) with line width 0)
  TColor K, O;   // stroke colour and the other button's colour (class-library colours)
  bool OnMask;
  int32_t LineWidth, Intensity, Brushedge;

 private:
  TPaintContext* savedContext_ = nullptr;
  bool borrowedContext_ = false;
  bool borrowedPattern_ = false;
  std::unique_ptr<TBitmap32> ownPattern_;
};

// The polygon outline of the border polygon: n corners from startAngle degrees on the ellipse of
// the box, joined by brush strokes in the stroke colour, with a last dab on the first corner.
void DrawPolygonOutline(TShapeDraw& s, int32_t n, double startAngle);
// The circle outline painted with a soft round brush (Shift at release on an image layer).
void DrawSoftCircleOutline(TShapeDraw& s);
// The gradient border (rectangle) or gradient line: the outline is filled with the edit view's
// gradient and laid onto T at the Intensity's opacity.
void DrawGradientOutline(TShapeDraw& s, bool line);
// The drop shadow of a line: the line moved by T's shadow direction and distance, in T's shadow
// colour at T's shadow alpha.
void DrawShadowLine(TShapeDraw& s);

// The corners of the border polygon (n corners, then corners 0 and 1 again).
std::vector<TPoint> PolygonOutlinePoints(TPoint S, TPoint L, int32_t n, double startAngle);

// The side count of the border polygon: the setting kept within the keys' range 3 to 40.
int32_t BorderPolygonSides(int32_t polycount);

}  // namespace brm
