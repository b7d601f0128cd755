/*
 * Sets up one shape drawing and renders line, polygon, circle and gradient outlines into the layer
 * or the mask. A TShapeDraw lives for one gesture: its constructor takes points, colours and
 * settings from the edit target and lends the edit view's paint context to a separate layer, and
 * its destructor takes it back. The drawing functions use that state, and brush strokes run
 * through the edit view's bitmap D while the pixels land in T. Code that swaps an alpha, brush or
 * line width for one step puts a value back afterwards, because these objects outlive the shape.
 */
#include "tools/shape_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/document_host.h"
#include "platform/arith.h"
#include "raster/bevel_frames.h"
#include "raster/brush_tip.h"
#include "raster/filters.h"
#include "raster/gradient_fill.h"
#include "raster/shapes.h"
#include "raster/tolerance_fill.h"

namespace brm {

namespace {

constexpr double kDegree = M_PI / 180.0;

// Equal channels make the byte order irrelevant: level 128 gives 0x808080, and 300 is clamped to
// 255.
TColor GreyWinColor(int32_t level) {
  const uint32_t g = uint32_t(std::clamp(level, 0, 255));
  return TColor(g | g << 8 | g << 16);
}

}  // namespace

// T and D may be the same bitmap; then nothing is borrowed. O is the other colour of the left and
// right pair, whichever one the stroke does not use.
TShapeDraw::TShapeDraw(TEditTarget& target)
    : Target(target),
      Options(target.Painting->Options()),
      T(*target.PaintTarget()),
      D(*target.DrawBitmap()),
      S(target.StartPoint),
      L(target.LastPoint),
      K(target.StrokeColor),
      O(target.StrokeColor == target.LeftColor ? target.RightColor : target.LeftColor),
      OnMask(target.TabIndex() == tabMask),
      LineWidth(target.Host()->Settings().LineWidth),
      Intensity(target.Host()->Settings().Intensity),
      Brushedge(target.Host()->Settings().brushedge) {
  if (OnMask) {
    // The mask draws with a pattern bitmap of its own, a copy of the edit view's.
    if (const TBitmap32* pattern = D.PatternBitmap.get()) {
      T.UseGradient = D.UseGradient;
      // This copy does not set borrowedPattern_, so the destructor leaves it on the mask unless
      // BorrowPattern is called later.
      if (!T.PatternBitmap) T.PatternBitmap = std::make_unique<TBitmap32>();
      TBitmap32& own = *T.PatternBitmap;
      own.Assign(pattern);
      own.GradientStyle = pattern->GradientStyle;
      own.GradientAngle = pattern->GradientAngle;
      own.GradientCenter = pattern->GradientCenter;
      own.UsePattern = pattern->UsePattern;
      own.UseGradient = pattern->UseGradient;
      T.UsePattern = D.UsePattern;
    }
  } else if (&T != &D) {
    // The layer paints with the edit view's paint context and line width for this shape.
    savedContext_ = T.PaintContext;
    T.PaintContext = D.PaintContext;
    borrowedContext_ = true;
    T.Setlinewidth(D.linewidth());
  }
  if (LineWidth == 0) L = {L.X + 1, L.Y + 1};
}

// A borrowed pattern is dropped, not replaced by the one T had before; flags and line width copied
// to T also stay.
TShapeDraw::~TShapeDraw() {
  if (borrowedPattern_) T.PatternBitmap.reset();
  if (borrowedContext_) T.PaintContext = savedContext_;
}

void TShapeDraw::BorrowPattern() {
  // Without this test the destructor would delete the edit view's own pattern.
  if (&T == &D) return;
  T.CopyPatternBitmap(D);
  borrowedPattern_ = true;
}

void TShapeDraw::DropPattern() {
  if (!borrowedPattern_) return;
  T.PatternBitmap.reset();
  borrowedPattern_ = false;
}

void TShapeDraw::TakeDrawingStyle() {
  T.PenColor = D.PenColor;
  T.Setlinewidth(D.linewidth());
  T.UsePattern = D.UsePattern;
  T.UseGradient = D.UseGradient;
  BorrowPattern();
}

void TShapeDraw::SetFrameFields() {
  const TDocumentSettings& s = Target.Host()->Settings();
  T.BevelDepth = s.Shadevalue;
  T.ShapeSides = s.Polycount;
  T.ShapeRadius = s.RoundRect;
}

void TShapeDraw::Stroke(TPoint a, TPoint b, TColor32 c) {
  TRect clone = kNoClone;
  D.StrokeLine(&T, a.X, a.Y, b.X, b.Y, c, clone);
}

void TShapeDraw::ThinLine(TPoint a, TPoint b, TColor32 c) { T.LineAS(a.X, a.Y, b.X, b.Y, c, true); }

bool TShapeDraw::BrushOutline() const { return LineWidth > 1 || Brushedge == 255; }

int32_t TShapeDraw::Alpha() const { return D.PaintContext ? D.PaintContext->Alpha : 255; }

int32_t BorderPolygonSides(int32_t polycount) { return std::clamp(polycount, 3, 40); }

// Returns n + 2 points: the corners, then the first two again, so that edge i can read point i + 1
// without wrapping. For S (0,0), L (100,60), n = 4 and angle 0, the half sizes are 50 and 30 and
// the corners (100,30), (50,60), (0,30), (50,0). Below one side the list is empty.
std::vector<TPoint> PolygonOutlinePoints(TPoint S, TPoint L, int32_t n, double startAngle) {
  std::vector<TPoint> pts;
  if (n < 1) return pts;
  const int32_t hw = (L.X - S.X) / 2, hh = (L.Y - S.Y) / 2;
  for (int32_t i = 0; i < n; ++i) {
    const double a = (360.0 / n * i + startAngle) * kDegree;
    pts.push_back({Round(std::cos(a) * hw) + hw + S.X, Round(std::sin(a) * hh) + hh + S.Y});
  }
  pts.push_back(pts[0]);
  pts.push_back(pts[std::min<size_t>(1, pts.size() - 1)]);
  return pts;
}

void DrawPolygonOutline(TShapeDraw& s, int32_t n, double startAngle) {
  const std::vector<TPoint> pts = PolygonOutlinePoints(s.S, s.L, n, startAngle);
  if (pts.empty()) return;
  const TColor32 k = Color32(s.K);
  for (int32_t i = 0; i < n; ++i) s.Stroke(pts[size_t(i)], pts[size_t(i) + 1], k);
  // A stroke of zero length on the closing point, which equals the first corner.
  s.Stroke(pts[size_t(n)], pts[size_t(n)], k);
}

void DrawSoftCircleOutline(TShapeDraw& s) {
  TBitmap32& T = s.T;
  const TPaintingOptions& o = s.Options;
  if (!o.ObjectHollow) {
    const uint16_t width = T.linewidth();
    T.FrameStyle = 9;
    // The fill is drawn with line width 0; the saved width returns right after it.
    T.Setlinewidth(0);
    DrawBevelFrame(T, s.S.X, s.S.Y, s.L.X - 1, s.L.Y - 1, 1, Color32(s.O), Color32(s.O), "", s.Alpha(), o.RadiusSpin,
                   false, o.Fade);
    T.Setlinewidth(width);
  }
  // A soft round brush paints the outline; the first brush of the list comes back afterwards.
  TBitmap32 tip;
  tip.SetSize(100, 100);
  MakeBrushTip(tip, 0xFFFFFFFFu, 0xFF000000u, 4, 0, 257 - s.Brushedge, 100, 100);
  s.Target.SetBrushBitmap(&tip);
  const int32_t hw = (s.L.X - s.S.X) / 2, hh = (s.L.Y - s.S.Y) / 2;
  std::vector<TPoint> pts(360);
  for (int32_t i = 0; i < 360; ++i)
    pts[size_t(i)] = {Trunc(std::cos(i * kDegree) * hw) + s.S.X + hw, Trunc(std::sin(i * kDegree) * hh) + s.S.Y + hh};
  const TColor32 k = Color32(s.K);
  // The modulo joins point 359 back to point 0 and closes the circle.
  for (size_t i = 0; i < pts.size(); ++i) s.Stroke(pts[i], pts[(i + 1) % pts.size()], k);
  s.Target.SetBrushBitmap(s.Target.Host()->BrushImage(0));
}

namespace {

// The shadow line with the shadow colour and alpha of `colours`.
void ShadowLineIn(TShapeDraw& s, const TBitmap32& colours) {
  // Direction and distance come from T, even when colour and alpha come from another bitmap.
  const TPoint off = ShadowOffset(s.T.ShadowDirection, s.T.ShadowDistance);
  TPaintContext* ctx = s.D.PaintContext;
  const int32_t saved = ctx ? ctx->Alpha : 0;
  // Stroke paints through D's context, so the shadow's alpha has to be set there; it is restored
  // on an exception too, since DrawLineShape swallows it and later strokes would keep the shadow's
  // alpha.
  if (ctx) ctx->Alpha = colours.ShadowAlpha;
  try {
    s.Stroke({s.S.X + off.X, s.S.Y + off.Y}, {s.L.X + off.X, s.L.Y + off.Y}, colours.ShadowColor);
  } catch (...) {
    if (ctx) ctx->Alpha = saved;
    throw;
  }
  if (ctx) ctx->Alpha = saved;
}

}  // namespace

void DrawShadowLine(TShapeDraw& s) { ShadowLineIn(s, s.T); }

void DrawGradientOutline(TShapeDraw& s, bool line) {
  TBitmap32& D = s.D;
  TBitmap32& T = s.T;
  TEditTarget& t = s.Target;
  const TPoint S = s.S, L = s.L;
  // Built only when the edit view has no pattern, then kept there, so later calls reuse it with
  // its colours.
  if (!D.PatternBitmap) {
    auto pattern = std::make_unique<TBitmap32>();
    const int32_t F = Round(pattern->GradientCenter.X / 110.0 * s.LineWidth);
    const int32_t G = Round(pattern->GradientCenter.Y / 100.0 * s.LineWidth);
    if (TPaintContext* ctx = t.PaintContext(); ctx && ctx->BrushMask()) pattern->Assign(ctx->BrushMask());
    GradientFill(*pattern, *pattern, t.LeftColor, t.RightColor, F, G);
    pattern->GradientStyle = 19;
    D.PatternBitmap = std::move(pattern);
  }
  const TColor grey = GreyWinColor(s.Intensity);
  auto outline = [&](TBitmap32& W) {
    if (line)
      W.CanvasLine({S.X, S.Y, L.X, L.Y}, clWhite, s.LineWidth);
    else
      DrawRectangle(W, S.X, S.Y, L.X, L.Y, s.LineWidth, 0, grey, 255);
  };
  // W holds the outline, B (a 24-bit picture) the region the fills work on.
  TBitmap32 W;
  W.Assign(line ? &D : &T);
  W.Clear(0xFF000000u);
  TBitmap32 B;
  B.Assign(&W);
  outline(W);
  B.Assign(&W);
  // A start outside the picture has no seed: nothing is filled.
  if (S.X >= 0 && S.Y >= 0 && S.X < B.Width() && S.Y < B.Height()) {
    const TColor seed = WinColor(B.GetPixel(S.X, S.Y));
    const double tolerance = s.Options.ColorSimilarity / 100.0;
    // For a line, intensity 204 gives 51 / 255 = 0.2, and 255 gives 0.
    const double keep = line ? (255 - s.Intensity) / 255.0 : 0.0;
    ToleranceFill(W, B, S.X, S.Y, s.K, seed, tolerance, 0.1, keep, fmRegion, "");
    const TFillRegionBox box = FillRegionBox();
    // The region pass worked in B, so B is refreshed from W before the gradient pass.
    B.Assign(&W);
    if (box.MaxX - box.MinX >= 2 && box.MaxY - box.MinY >= 2)
      ToleranceFill(W, B, S.X, S.Y, s.K, seed, tolerance, 0.1, keep, fmGradient, "");
  }
  TBitmap32 V;
  V.Assign(&B);
  // The fills also had W to work on, so the rectangle is drawn afresh: its grey level becomes the
  // alpha of V, 128 for intensity 128.
  if (!line) outline(W);
  IntensityToAlpha(V, W);
  V.SetDrawMode(dmBlend);
  // The shadow goes into T before V is blended, so that it lies beneath the outline.
  if (T.ShadowDirection > 0) {
    if (line) {
      ShadowLineIn(s, D);
    } else {
      T.Hollow = true;
      DrawRectangle(T, S.X, S.Y, L.X, L.Y, T.linewidth(), s.O, s.K, 50);
    }
  }
  T.Draw(0, 0, &V);
}

}  // namespace brm
