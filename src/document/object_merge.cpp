#include "document/object_merge.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/document_host.h"
#include "document/edit_target.h"
#include "platform/arith.h"
#include "raster/bevel_frames.h"
#include "raster/color32.h"
#include "raster/filters.h"
#include "raster/shapes.h"

namespace brm {

namespace {

TRect MergePlaceOf(const TBitmapLayer& X) {
  const TFloatRect& l = X.Location();
  return {Round(l.Left), Round(l.Top), Round(l.Right), Round(l.Bottom)};
}

// A bitmap takes the object's drawing style (line width, fills, pattern, the view's paint
// context) for one drawing and gets its own back afterwards, whatever the drawing raised.
class TLentStyle {
 public:
  TLentStyle(TBitmap32& target, const TBitmap32& style, TPaintContext* context) : T_(target) {
    linewidth_ = T_.linewidth();
    usePattern_ = T_.UsePattern;
    useGradient_ = T_.UseGradient;
    hollow_ = T_.Hollow;
    context_ = T_.PaintContext;
    pattern_ = std::move(T_.PatternBitmap);
    frameStyle_ = T_.FrameStyle;
    frameKind_ = T_.FrameKind;
    bevelDepth_ = T_.BevelDepth;
    shapeKind_ = T_.ShapeKind;
    shapeSides_ = T_.ShapeSides;
    shapeRadius_ = T_.ShapeRadius;
    gradientStyle_ = T_.GradientStyle;
    gradientCenter_ = T_.GradientCenter;

    T_.Setlinewidth(style.linewidth());
    T_.UsePattern = style.UsePattern;
    T_.UseGradient = style.UseGradient;
    T_.Hollow = style.Hollow;
    T_.FrameKind = style.FrameKind;
    T_.GradientStyle = style.GradientStyle;
    T_.GradientCenter = style.GradientCenter;
    if (context) T_.PaintContext = context;
    if (const TBitmap32* pattern = style.PatternBitmap.get()) {
      T_.PatternBitmap = std::make_unique<TBitmap32>();
      T_.PatternBitmap->Assign(pattern);
      T_.PatternBitmap->GradientStyle = pattern->GradientStyle;
      T_.PatternBitmap->GradientAngle = pattern->GradientAngle;
      T_.PatternBitmap->GradientCenter = pattern->GradientCenter;
    }
  }
  ~TLentStyle() {
    T_.Setlinewidth(linewidth_);
    T_.UsePattern = usePattern_;
    T_.UseGradient = useGradient_;
    T_.Hollow = hollow_;
    T_.PaintContext = context_;
    T_.PatternBitmap = std::move(pattern_);
    T_.FrameStyle = frameStyle_;
    T_.FrameKind = frameKind_;
    T_.BevelDepth = bevelDepth_;
    T_.ShapeKind = shapeKind_;
    T_.ShapeSides = shapeSides_;
    T_.ShapeRadius = shapeRadius_;
    T_.GradientStyle = gradientStyle_;
    T_.GradientCenter = gradientCenter_;
  }
  TLentStyle(const TLentStyle&) = delete;
  TLentStyle& operator=(const TLentStyle&) = delete;

 private:
  TBitmap32& T_;
  uint16_t linewidth_;
  bool usePattern_, useGradient_, hollow_;
  TPaintContext* context_;
  std::unique_ptr<TBitmap32> pattern_;
  uint8_t frameStyle_;
  int32_t frameKind_, bevelDepth_, shapeKind_, shapeSides_, shapeRadius_, gradientStyle_;
  TPoint gradientCenter_;
};

// The view's arrow fields while an arrow is drawn with it.
class TLentArrow {
 public:
  TLentArrow(TBitmap32& view, const TBitmap32& style) : V_(view) {
    shapeKind_ = V_.ShapeKind;
    ends_ = V_.ArrowEnds;
    only_ = V_.ArrowOnly;
    length_ = V_.ArrowLength;
    width_ = V_.ArrowWidth;
    V_.ShapeKind = style.ShapeKind;
    V_.ArrowEnds = style.ArrowEnds;
    V_.ArrowOnly = style.ArrowOnly;
    V_.ArrowLength = style.ArrowLength;
    V_.ArrowWidth = style.ArrowWidth;
  }
  ~TLentArrow() {
    V_.ShapeKind = shapeKind_;
    V_.ArrowEnds = ends_;
    V_.ArrowOnly = only_;
    V_.ArrowLength = length_;
    V_.ArrowWidth = width_;
  }
  TLentArrow(const TLentArrow&) = delete;
  TLentArrow& operator=(const TLentArrow&) = delete;

 private:
  TBitmap32& V_;
  int32_t shapeKind_;
  uint8_t ends_;
  bool only_;
  float length_, width_;
};

// A shape drawn into A through the canvas, which leaves alpha 0 where it draws, with its pixels
// made opaque: the shape is drawn in white into a grey picture of A's alpha too, which then gives
// A its alpha back (unchanged where the shape did not reach).
template <class F>
void DrawOpaqueShape(const TBitmap32& style, TBitmap32& A, F&& shape) {
  TBitmap32 alpha;
  AlphaToGrayscale(alpha, A);
  alpha.Setlinewidth(style.linewidth());
  alpha.Hollow = style.Hollow;
  shape(alpha, true);
  shape(A, false);
  IntensityToAlpha(A, alpha);
}

// The corners of a line object's rectangle that its direction code joins.
void LineEnds(int32_t code, const TRect& R, TPoint& a, TPoint& b) {
  a = {R.Left, R.Top};
  b = {R.Right, R.Bottom};
  switch (code) {
    case 1: b = {R.Right, R.Top}; break;
    case 2: a = {R.Left, R.Bottom}; break;
    case 3: b = {R.Left, R.Bottom}; break;
    case 4: a = {R.Right, R.Top}; break;
    case 6:
      a = {R.Left, R.Bottom};
      b = {R.Right, R.Top};
      break;
    default: break;
  }
}

std::vector<TPoint> ObjectPoints(const TBitmapLayer& X) {
  std::vector<TPoint> pts;
  const int32_t n = std::clamp(X.PointCount, 0, kObjectPointSlots);
  for (int32_t i = 0; i < n; ++i) pts.push_back(X.Points[size_t(i)]);
  return pts;
}

}  // namespace

TObjectMergeValues ObjectMergeValues(const TEditTarget& doc) {
  TObjectMergeValues v;
  if (TDocumentHost* host = doc.Host()) {
    const TDocumentSettings& s = host->Settings();
    v.Shadevalue = s.Shadevalue;
    v.RoundRect = s.RoundRect;
    v.Polycount = s.Polycount;
  }
  return v;
}

bool DrawObjectIntoLayer(TBitmapLayer& X, TBitmap32& A, TBitmap32& V, const TObjectMergeValues& values) {
  const TRect R = MergePlaceOf(X);
  TBitmap32& B = *X.Bitmap();
  const int32_t opacity = X.Opacity();
  switch (X.ObjectKind) {
    case 0:
    case 15:
    case 16:
    case 25: {
      const uint32_t alpha = B.MasterAlpha();
      const TDrawMode mode = B.DrawMode();
      B.SetMasterAlpha(uint32_t(std::clamp(opacity, 0, 255)));
      if (opacity < 255) B.SetDrawMode(dmBlend);
      B.DrawToRects(&A, R, B.BoundsRect());
      B.SetMasterAlpha(alpha);
      B.SetDrawMode(mode);
      break;
    }
    case 1:
    case 5:
    case 6: {
      const TLentStyle lent(A, B, V.PaintContext);
      DrawOpaqueShape(B, A, [&](TBitmap32& into, bool white) {
        const TColor area = white ? clWhite : WinColor(X.Color2), line = white ? clWhite : WinColor(X.Color1);
        auto draw = X.ObjectKind == 1 ? DrawEllipse : X.ObjectKind == 5 ? DrawRectangle : DrawRoundRect;
        draw(into, R.Left, R.Top, R.Right, R.Bottom, X.LineWidth, area, line, opacity);
      });
      break;
    }
    case 2: {
      const TLentStyle lent(A, B, V.PaintContext);
      DrawRegularPolygon(A, R.Left, R.Top, R.Right, R.Bottom, X.Color2, X.Color1, X.Sides, opacity, 0, 0);
      break;
    }
    case 3: {
      const TLentStyle lent(A, B, V.PaintContext);
      DrawStar(A, R.Left, R.Top, R.Right, R.Bottom, X.Color2, X.Color1, X.Sides, X.RadiusPercent, opacity);
      break;
    }
    case 4: {
      const TLentStyle lent(A, B, V.PaintContext);
      FuzzyEllipse(A, R.Left, R.Top, R.Right, R.Bottom, X.Color2, X.Color1, X.FadeStyle, false, opacity);
      break;
    }
    case 7: {
      const TLentStyle lent(A, B, V.PaintContext);
      FuzzyRectangle(A, R.Left, R.Top, R.Right, R.Bottom, X.Color1, X.Color2, X.FadeStyle, opacity);
      break;
    }
    case 8: {
      const TLentStyle lent(A, B, V.PaintContext);
      A.BevelDepth = values.Shadevalue;
      A.FrameStyle = uint8_t(B.ShapeKind - 8);
      A.ShapeKind = B.ShapeKind;
      if (B.ShapeKind < 9) {
        DrawButton3D(A, R.Left, R.Top, R.Right, R.Bottom, X.Color2, X.Color1, opacity);
      } else {
        A.ShapeRadius = values.RoundRect;
        A.ShapeSides = values.Polycount;
        DrawBevelFrame(A, R.Left, R.Top, R.Right, R.Bottom, 1, X.Color2, X.Color1, "", opacity, X.RadiusPercent,
                       B.Hollow, B.FrameKind);
      }
      break;
    }
    case 9: {
      TPoint a, b;
      LineEnds(B.ShapeKind, R, a, b);
      TRect noClone = kNoClone;
      const uint16_t width = V.linewidth();
      V.Setlinewidth(B.linewidth());
      V.StrokeLine(&A, a.X, a.Y, b.X, b.Y, X.Color1, noClone);
      V.Setlinewidth(width);
      break;
    }
    case 10: {
      const TLentArrow lent(V, B);
      V.DrawArrowHeads(&A, TPoint{R.Left, R.Top}, TPoint{R.Right, R.Bottom}, X.Color1, B.linewidth());
      break;
    }
    case 11:
    case 12: X.RenderObject(&A, A.ShadowDirection, A.ShadowDistance, A.ShadowAlpha, A.ShadowColor); break;
    case 13:
    case 14: {
      const std::vector<TPoint> pts = ObjectPoints(X);
      DrawOpaqueShape(B, A, [&](TBitmap32& into, bool white) {
        CanvasPolygon(into, pts, int32_t(pts.size()), B.linewidth(), white ? clWhite : WinColor(X.Color1),
                      X.ObjectKind == 14);
      });
      break;
    }
    default: return false;
  }
  A.Changed();
  return true;
}

bool IsStackObject(const TEditTarget& doc, const TCustomLayer* layer, int32_t tab) {
  const auto* l = dynamic_cast<const TBitmapLayer*>(layer);
  return l && l != doc.BrushOverlay && l != doc.StampOverlay && l != doc.FloatingLayer && l != doc.CloneMarker &&
         l != doc.LightLayer && l->OwnTab == tab;
}

void DeleteViewLayer(TEditTarget& doc, int32_t index) {
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers || index < 0 || index >= layers->Count()) return;
  TCustomLayer* item = layers->Items(index);
  for (TBitmapLayer** ref : {&doc.LightLayer, &doc.Object3DLayer, &doc.FloatingLayer, &doc.CloneMarker,
                             &doc.BrushOverlay, &doc.StampOverlay})
    if (*ref == item) *ref = nullptr;
  if (doc.RubberBand == item) doc.RubberBand = nullptr;
  layers->Delete(index);
}

}  // namespace brm
