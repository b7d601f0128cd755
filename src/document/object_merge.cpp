#include "document/object_merge.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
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

// The fields of a bitmap a drawing borrows, as one assignable tie, so that they are saved and
// given back from a single list; Kept holds their values meanwhile.
template <class... F>
std::tuple<F...> Kept(const std::tuple<F&...>& fields) {
  return fields;
}

// The plain style fields an object lends the bitmap it is drawn into.
template <class B>
auto LentStyleFields(B& b) {
  return std::tie(b.UsePattern, b.UseGradient, b.Hollow, b.FrameKind, b.GradientStyle, b.GradientCenter);
}

// Those, and the fields the drawings set on the bitmap themselves.
auto TouchedStyleFields(TBitmap32& b) {
  return std::tuple_cat(LentStyleFields(b),
                        std::tie(b.PaintContext, b.FrameStyle, b.BevelDepth, b.ShapeKind, b.ShapeSides, b.ShapeRadius));
}

// The view's arrow fields an arrow object is drawn with.
template <class B>
auto ArrowFields(B& b) {
  return std::tie(b.ShapeKind, b.ArrowEnds, b.ArrowOnly, b.ArrowLength, b.ArrowWidth);
}

// A bitmap takes the object's drawing style (line width, fills, pattern, the view's paint
// context) for one drawing and gets its own back afterwards, whatever the drawing raised.
class TLentStyle {
 public:
  TLentStyle(TBitmap32& target, const TBitmap32& style, TPaintContext* context)
      : T_(target),
        linewidth_(target.linewidth()),
        saved_(TouchedStyleFields(target)),
        pattern_(std::move(target.PatternBitmap)) {
    T_.Setlinewidth(style.linewidth());
    LentStyleFields(T_) = LentStyleFields(style);
    if (context) T_.PaintContext = context;
    T_.CopyPatternBitmap(style);
  }
  ~TLentStyle() {
    T_.Setlinewidth(linewidth_);
    TouchedStyleFields(T_) = saved_;
    T_.PatternBitmap = std::move(pattern_);
  }
  TLentStyle(const TLentStyle&) = delete;
  TLentStyle& operator=(const TLentStyle&) = delete;

 private:
  TBitmap32& T_;
  uint16_t linewidth_;
  decltype(Kept(TouchedStyleFields(std::declval<TBitmap32&>()))) saved_;
  std::unique_ptr<TBitmap32> pattern_;
};

// The view's arrow fields while an arrow is drawn with it.
class TLentArrow {
 public:
  TLentArrow(TBitmap32& view, const TBitmap32& style) : V_(view), saved_(ArrowFields(view)) {
    ArrowFields(V_) = ArrowFields(style);
  }
  ~TLentArrow() { ArrowFields(V_) = saved_; }
  TLentArrow(const TLentArrow&) = delete;
  TLentArrow& operator=(const TLentArrow&) = delete;

 private:
  TBitmap32& V_;
  decltype(Kept(ArrowFields(std::declval<TBitmap32&>()))) saved_;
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
