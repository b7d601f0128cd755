// Ellipse, rectangle, rectangle with elliptic corners, regular polygon, star and the canvas
// polygon in the drawing style, and the steps they share.
#include "raster/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/blend.h"
#include "raster/fills.h"
#include "raster/gradient_fill.h"
#include "raster/shapes_common.h"

namespace brm {

using namespace shapes_detail;

namespace shapes_detail {

// Keeps copies of the canvas pen and brush for the destructor to put back, so drawing code can
// change both freely. The bitmap must outlive the scope, because the canvas belongs to it.
TCanvasScope::TCanvasScope(TBitmap32& bmp) : canvas_(bmp.Canvas()), pen_(canvas_->Pen), brush_(canvas_->Brush) {}

TCanvasScope::~TCanvasScope() {
  canvas_->Pen = pen_;
  canvas_->Brush = brush_;
  if (clipped_) canvas_->ClearClip();
}

// PatternBitmap doubles as the work bitmap and carries the gradient style. Where this returns true
// the bitmap exists, which is why callers use it without another null test once their gradient
// flag is set.
bool WorkGradient(const TBitmap32& bmp) { return bmp.PatternBitmap && bmp.PatternBitmap->GradientStyle > 0; }

TPolygon32 MakePolygon(const std::vector<TPoint>& points, TPolyFillMode mode, int32_t dx, int32_t dy) {
  TPolygon32 p;
  p.FillMode = mode;
  p.Antialiased = true;
  for (const TPoint& q : points) p.Add(q.X + dx, q.Y + dy);
  return p;
}

// Only the low eight bits of the shadow alpha count: 300 acts as 44.
TColor32 ShadowFill(const TBitmap32& bmp) { return SetAlpha(bmp.ShadowColor, bmp.ShadowAlpha & 0xFF); }

void ContourShadow(TBitmap32& bmp, const std::vector<TPoint>& points, TPolyFillMode mode, bool hollow, int32_t Wd,
                   float sharpness) {
  if (bmp.ShadowDirection < 1 || bmp.ShadowDirection > 8) return;  // no offset: an empty shadow
  const TPoint o = ShadowOffset(bmp.ShadowDirection, bmp.ShadowDistance);
  TPolygon32 p = MakePolygon(points, mode, o.X, o.Y);
  if (hollow) {
    // The ring grows by about half the line width, but by at least 1: a width of 7 gives 3, while
    // 1 and 2 would give 0 and an empty ring.
    auto ring = p.Outline()->Grow(FixedFromInt(std::max(1, (Wd - 1) / 2)), sharpness);
    ring->DrawFill(bmp, ShadowFill(bmp));
  } else {
    p.DrawFill(bmp, ShadowFill(bmp));
  }
}

void FillWorkGradient(TBitmap32& work, int32_t w, int32_t h, TColor A, TColor B) {
  work.SetSize(std::max(0, w), std::max(0, h));
  work.Clear(0);  // styles that paint nothing leave transparent black, never old memory
  // The gradient centre is kept in percent of the size: 50 on a width of 200 is column 100. The
  // bitmap is passed twice because it is also the target here.
  GradientFill(work, work, A, B, work.GradientCenter.X * work.Width() / 100,
               work.GradientCenter.Y * work.Height() / 100);
}

void CopyClipped(TBitmap32& bmp, TBitmap32& work, int32_t x, int32_t y, const TRegion* region) {
  if (work.Empty() || bmp.Empty()) return;
  TCanvasScope c(bmp);
  // The region is in the coordinates of bmp, not of the work bitmap. The scope takes the clip off
  // again when the function returns.
  if (region) c.Clip(*region);
  c->CopyRect({x, y, x + work.Width(), y + work.Height()}, *work.Canvas(), {0, 0, work.Width(), work.Height()},
              SRCCOPY);
  bmp.Changed();
}

void GradientOverlay(TBitmap32& bmp, const TRegion* region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor A,
                     TColor B, int32_t Alpha) {
  // PatternBitmap must exist; callers make sure of this through their gradient flag.
  TBitmap32& work = *bmp.PatternBitmap;
  FillWorkGradient(work, X2 - X1, Y2 - Y1, A, B);
  for (int32_t j = 0; j < work.Height(); ++j) {
    for (int32_t i = 0; i < work.Width(); ++i) {
      const int32_t x = X1 + i, y = Y1 + j;
      // The box may reach beyond the picture, so positions outside it are skipped before any pixel
      // is read.
      if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) continue;
      if (region && !region->Contains(x, y)) continue;
      const TColor32 G = work.GetPixel(i, j);
      const TColor32 P = bmp.GetPixel(x, y);
      TColor32 out;
      // Full alpha replaces the pixel and a partial one mixes it. Zero or less uses the gradient
      // as relief: an intensity of 200 lightens the picture by 72, 100 darkens it by 28, and 128
      // leaves it as it was.
      if (Alpha >= 255)
        out = G;
      else if (Alpha > 0)
        out = CombineReg(G, P, uint32_t(Alpha));
      else
        out = Lighten(P, Intensity(G) - 128);
      bmp.SetPixel(x, y, out);
    }
  }
  EMMS();
}

void PatternOverlay(TBitmap32& bmp, const TRegion* region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                    TColor32 color, int32_t mode) {
  FillPatternRect(bmp, 0, 0, MakeRect(X1, Y1, X2, Y2), color, region, mode);
}

void SetAlphaInBox(TBitmap32& bmp, const TRegion* region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                   int32_t alpha) {
  // X2 and Y2 belong to the box here, unlike in CombineInRegion, where they are the first column
  // and row outside. A null region means the whole box.
  for (int32_t y = std::max(0, Y1); y <= std::min(bmp.Height() - 1, Y2); ++y)
    for (int32_t x = std::max(0, X1); x <= std::min(bmp.Width() - 1, X2); ++x)
      if (!region || region->Contains(x, y)) bmp.SetPixel(x, y, SetAlpha(bmp.GetPixel(x, y), alpha));
}

bool OverlayWanted(const TBitmap32& bmp, int32_t Alpha, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // An opaque gradient has already been copied by the shape's own drawing, so a gradient asks for
  // an overlay only below alpha 255. Boxes need more than 2 pixels each way: a width of 2 is
  // refused and 3 is accepted.
  return (bmp.UsePattern || (bmp.UseGradient && Alpha != 255)) && bmp.PatternBitmap && X2 - X1 > 2 && Y2 - Y1 > 2;
}

}  // namespace shapes_detail

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The common start of the ellipse, rectangle and corner rectangle: nothing on an empty bitmap;
// otherwise the corners are ordered and a negative outline width counts as none.
bool StartShape(const TBitmap32& bmp, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2, int32_t& W) {
  if (bmp.Empty()) return false;
  OrderCorners(X1, Y1, X2, Y2);
  W = std::max(0, W);
  return true;
}

// The canvas of an opaque shape: a solid pen of the outline, the area colour as brush (clear when
// the style is hollow).
void ShapePenAndBrush(TCanvas& c, const TBitmap32& bmp, TColor line, int32_t W, TColor area) {
  c.Pen = {line, W, psSolid};
  c.Brush.Color = area;
  c.Brush.Style = bmp.Hollow ? bsClear : bsSolid;
}

// The pattern overlay of the ellipse and the corner rectangle: the area colour where the pattern
// is white, mixed over the picture (with an outline) or with the line colour (without one).
void AreaPatternOverlay(TBitmap32& bmp, const TRegion& region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                        int32_t W, TColor AreaColor, TColor LineColor) {
  int32_t mode = kPatternMask;
  if (W == 0) {
    mode = kPatternTwoColor;
    // Two-colour mode needs the second colour in the bitmap's FillColor. The old value is not put
    // back here.
    bmp.FillColor = Color32(LineColor);
  }
  PatternOverlay(bmp, &region, X1, Y1, X2, Y2, Color32(AreaColor), mode);
}

// Sets alpha 255 on every pixel of the bitmap inside region.
void OpaqueInRegion(TBitmap32& bmp, const TRegion& region) {
  // Scanning just the region's bounds, cut to the bitmap, saves testing the whole picture.
  const TCanvasRect b = region.Bounds();
  for (int32_t y = std::max(0, b.Top); y < std::min(bmp.Height(), b.Bottom); ++y)
    for (int32_t x = std::max(0, b.Left); x < std::min(bmp.Width(), b.Right); ++x)
      if (region.Contains(x, y)) bmp.SetPixel(x, y, bmp.GetPixel(x, y) | 0xFF000000u);
}

// Every pixel of the box [X1, X2) x [Y1, Y2) inside region becomes CombineReg(color, pixel, alpha).
void CombineInRegion(TBitmap32& bmp, const TRegion& region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                     TColor32 color, int32_t alpha) {
  // The right and bottom edges are left out, so a box from 10 to 13 covers columns 10, 11 and 12.
  // Alpha is clamped before the cast, since a negative value would become a huge unsigned one.
  for (int32_t y = std::max(0, Y1); y < std::min(bmp.Height(), Y2); ++y)
    for (int32_t x = std::max(0, X1); x < std::min(bmp.Width(), X2); ++x)
      if (region.Contains(x, y))
        bmp.SetPixel(x, y, CombineReg(color, bmp.GetPixel(x, y), uint32_t(std::clamp(alpha, 0, 255))));
  EMMS();
}

}  // namespace

// Returns N points spaced evenly on the ellipse, followed by the first two again, so N + 2 in all;
// fewer than one point gives an empty list. DrawRegularPolygon uses the same function with the
// number of sides as N, so a hexagon is an ellipse sampled every 60 degrees.
std::vector<TPoint> EllipsePoints(int32_t L, int32_t T, int32_t w, int32_t h, int32_t N, double StartAngle) {
  std::vector<TPoint> pts;
  if (N < 1) return pts;
  pts.reserve(size_t(N) + 2);
  const int32_t hw = w / 2, hh = h / 2;
  for (int32_t i = 0; i < N; ++i) {
    const long double a = (360.0L / N * i + StartAngle) * (std::numbers::pi_v<long double> / 180.0L);
    // Angle 0 lies on the right, and the points run clockwise on the screen as y grows downwards.
    // With L 10 and w 100 the first x is 50 + 50 + 10 = 110.
    pts.push_back({Round(double(std::cos(a) * hw)) + hw + L, Round(double(std::sin(a) * hh)) + hh + T});
  }
  pts.push_back(pts[0]);
  // With a single point there is no second one, so the index falls back to 0.
  pts.push_back(pts[std::min<size_t>(1, size_t(N) - 1)]);
  return pts;
}

std::vector<TPoint> StarPoints(int32_t L, int32_t T, int32_t w, int32_t h, int32_t P, int32_t InnerPercent) {
  std::vector<TPoint> pts;
  // Both values are divisors below, so zero must not get past this line.
  if (P < 1 || InnerPercent < 1) return pts;
  pts.reserve(2 * size_t(P) + 2);
  // InnerPercent is relative to the outer radius: 50 gives q = 4, and a width of 100 then has an
  // inner radius of 25 against an outer one of 50.
  const long double q = 200.0L / InnerPercent;
  const int32_t hw = w / 2, hh = h / 2;
  const int32_t iw = Trunc(double(w / q)), ih = Trunc(double(h / q));
  const long double rad = std::numbers::pi_v<long double> / 180.0L;
  for (int32_t i = 0; i < P; ++i) {
    const long double a = (360.0L / P * i) * rad;
    pts.push_back({Round(double(std::cos(a) * hw)) + hw + L, Round(double(std::sin(a) * hh)) + hh + T});
    // Inner corners lie half a step after the outer ones: a five-pointed star has tips every 72
    // degrees and its first inner corner at 36.
    const long double b = (360.0L / P * i + 360.0L / P / 2) * rad;
    pts.push_back({Round(double(std::cos(b) * iw)) + hw + L, Round(double(std::sin(b) * ih)) + hh + T});
  }
  // Repeating the first two points makes 2 * P + 2 entries, in the same manner as EllipsePoints.
  pts.push_back(pts[0]);
  pts.push_back(pts[1]);
  return pts;
}

void DrawEllipse(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TColor AreaColor,
                 TColor LineColor, int32_t Alpha) {
  if (!StartShape(bmp, X1, Y1, X2, Y2, W)) return;
  TBitmap32* work = bmp.PatternBitmap.get();
  // When this is true, PatternBitmap is known to exist, so work can be used without a test.
  const bool gradient = bmp.UseGradient && WorkGradient(bmp);

  // Drop shadow.
  if (bmp.ShadowDirection > 0) {
    const int32_t H = W / 2;
    int32_t l = X1, t = Y1, bw = X2 - X1, bh = Y2 - Y1;
    // The outline lies half outside the box, so a filled shape casts a shadow larger by W in each
    // direction. A hollow one keeps its size, because ContourShadow widens the ring itself.
    if (!bmp.Hollow) l -= H, t -= H, bw += W, bh += W;
    ContourShadow(bmp, EllipsePoints(l, t, bw, bh, std::max(bw, bh) / 2 + W, 0), pfWinding, bmp.Hollow, W, 0.1f);
  }

  // Opaque shapes are drawn with the canvas pen and brush. Other alpha values take the polygon
  // route below, as the canvas calls are given no alpha.
  if (Alpha == 255) {
    TCanvasScope c(bmp);
    ShapePenAndBrush(*c, bmp, LineColor, W, AreaColor);
    if (W != 0 || bmp.UsePattern || gradient) {
      if (gradient) {
        // Growing the box takes in its last column and row when no outline covers them. The change
        // to X2 and Y2 lasts for the rest of the function.
        if (W == 0) ++X2, ++Y2;
        work->SetSize(X2 - X1, Y2 - Y1);
        if (work->Width() > 2 && work->Height() > 2) {
          const TRegion clip = TRegion::FromEllipse(CR(X1, Y1, X2 + 1, Y2 + 1));
          DrawRectangle(*work, 0, 0, work->Width() - 1, work->Height() - 1, 0, AreaColor, AreaColor, Alpha);
          FillWorkGradient(*work, work->Width(), work->Height(), LineColor, AreaColor);
          CopyClipped(bmp, *work, X1, Y1, &clip);
        }
        if (W > 0) {
          // The gradient is in place already, so the outline is drawn with a clear brush that does
          // not paint over it.
          c->Brush.Style = bsClear;
          c->Ellipse(X1, Y1, X2, Y2);
        }
      } else {
        ++X2, ++Y2;
        if (bmp.UsePattern) c->Brush.Color = LineColor;
        // With a pattern the ground is painted in the line colour and the overlay adds the area
        // colour. Without an outline nothing is drawn here, because the two-colour overlay
        // supplies both colours.
        if (!(bmp.UsePattern && W == 0)) c->Ellipse(X1, Y1, X2, Y2);
      }
    } else {
      c->Pen.Style = psClear;
      // A clear pen draws no edge line, so the corner goes out by two here, where the outlined
      // branch uses one.
      X2 += 2, Y2 += 2;
      c->Ellipse(X1, Y1, X2, Y2);
    }
    bmp.Changed();
  } else {
    const int32_t w = X2 - X1 + 1, h = Y2 - Y1 + 1;
    // The extra 50 points keep small ellipses round: for 21 by 21 with W 2 there are 10 + 2 + 50 =
    // 62.
    TPolygon32 p = MakePolygon(EllipsePoints(X1, Y1, w, h, std::max(w, h) / 2 + W + 50, 0), pfWinding);
    if (!bmp.Hollow) p.DrawFill(bmp, SetAlpha(Color32(bmp.UsePattern ? LineColor : AreaColor), Alpha));
    // Growing by half the width to either side centres the line on the contour; the float keeps
    // odd widths exact, so W 3 grows by 1.5.
    if (W > 0)
      p.Outline()->Grow(FixedFromFloat(float(W) / 2), 0.1f)->DrawFill(bmp, SetAlpha(Color32(LineColor), Alpha));
  }

  if (OverlayWanted(bmp, Alpha, X1, Y1, X2, Y2)) {
    // The gradient comes first when a pattern is switched on as well.
    if (gradient) {
      const TRegion r = TRegion::FromEllipse(CR(X1, Y1, X2, Y2));
      GradientOverlay(bmp, &r, X1, Y1, X2, Y2, LineColor, AreaColor, Alpha);
    } else {
      const TRegion r = TRegion::FromEllipse(CR(X1, Y1, X2 + 1, Y2 + 1));
      AreaPatternOverlay(bmp, r, X1, Y1, X2, Y2, W, AreaColor, LineColor);
    }
  }
  bmp.Changed();
}

void DrawRectangle(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TColor AreaColor,
                   TColor LineColor, int32_t Alpha) {
  if (!StartShape(bmp, X1, Y1, X2, Y2, W)) return;
  TBitmap32* work = bmp.PatternBitmap.get();
  const bool gradient = bmp.UseGradient && WorkGradient(bmp);

  if (bmp.ShadowDirection > 0) {
    // A filled rectangle's shadow includes the outer half of the outline: W 4 widens it by 2 on
    // each side.
    const int32_t H = bmp.Hollow ? 0 : W / 2;
    const int32_t L = X1 - H, T = Y1 - H, R = X2 + H, B = Y2 + H;
    ContourShadow(bmp, {{L, T}, {L, B}, {R, B}, {R, T}}, pfWinding, bmp.Hollow, W, 0.1f);
  }

  if (Alpha == 255) {
    TCanvasScope c(bmp);
    ShapePenAndBrush(*c, bmp, LineColor, W, AreaColor);
    if (W != 0 || bmp.UsePattern || gradient) {
      if (gradient) {
        if (W == 0) ++X2, ++Y2;
        FillWorkGradient(*work, X2 - X1, Y2 - Y1, LineColor, AreaColor);
        CopyClipped(bmp, *work, X1, Y1, nullptr);
        if (W > 0) {
          c->Brush.Style = bsClear;
          c->Rectangle(X1, Y1, X2 + 1, Y2 + 1);
        }
      } else {
        if (bmp.UsePattern) c->Brush.Color = LineColor;
        // X2 and Y2 belong to the rectangle, so the canvas gets the edge one further on.
        c->Rectangle(X1, Y1, X2 + 1, Y2 + 1);
      }
    } else {
      c->Pen.Style = psClear;
      c->Rectangle(X1, Y1, X2 + 2, Y2 + 2);
    }
    bmp.Changed();
  } else {
    // W is raised to at least 2 so that growing by W / 2 never gives 0, and given remembers
    // whether an outline was asked for at all. The raised W stays in force for the overlay, so the
    // W == 0 step below does not apply to this branch.
    const int32_t given = W;
    W = std::max(W, 2);
    TPolygon32 p = MakePolygon({{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}, {X1, Y1}, {X1, Y2}}, pfWinding);
    if (!bmp.Hollow) p.DrawFill(bmp, SetAlpha(Color32(AreaColor), Alpha));
    if (given > 0) p.Outline()->Grow(FixedFromInt(W / 2), 0.1f)->DrawFill(bmp, SetAlpha(Color32(LineColor), Alpha));
  }

  if (W == 0) ++X2, ++Y2;
  if (OverlayWanted(bmp, Alpha, X1, Y1, X2, Y2)) {
    if (gradient)
      GradientOverlay(bmp, nullptr, X1, Y1, X2, Y2, LineColor, AreaColor, Alpha);
    else
      PatternOverlay(bmp, nullptr, X1 + (W + 1) / 2, Y1 + (W + 1) / 2, X2 - W / 2, Y2 - W / 2, Color32(AreaColor), 255);
  }
  bmp.Changed();
}

void DrawRoundRect(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TColor AreaColor,
                   TColor LineColor, int32_t Alpha) {
  if (!StartShape(bmp, X1, Y1, X2, Y2, W)) return;
  const int32_t R = std::max(0, bmp.ShapeRadius);
  TBitmap32* work = bmp.PatternBitmap.get();
  const bool gradient = bmp.UseGradient && WorkGradient(bmp);
  auto shape = [&](int32_t l, int32_t t, int32_t r, int32_t b, int32_t corner) {
    // The corner size is clamped because the inner edge of a wide outline asks for R - k: with R 3
    // and W 10 that is -2, which becomes a square corner.
    return TRegion::FromRoundRect(CR(l, t, r, b), std::max(0, corner), std::max(0, corner));
  };

  // Region shadow.
  if (bmp.ShadowDirection > 0) {
    TRegion rgn = shape(X1, Y1, X2, Y2, R);
    // Taking out the same shape inset by W leaves a band, so a hollow shape's shadow is an outline
    // too.
    if (bmp.Hollow) rgn = rgn.Subtract(shape(X1 + W, Y1 + W, X2 - W, Y2 - W, R));
    const TPoint o = ShadowOffset(bmp.ShadowDirection, bmp.ShadowDistance);
    const uint32_t a = uint32_t(bmp.ShadowAlpha & 0xFF);
    for (int32_t y = Y1; y < Y2; ++y)
      for (int32_t x = X1; x < X2; ++x)
        if (rgn.Contains(x, y)) {
          const int32_t sx = x + o.X, sy = y + o.Y;
          if (sx >= 0 && sy >= 0 && sx < bmp.Width() && sy < bmp.Height())
            bmp.SetPixel(sx, sy, CombineReg(bmp.ShadowColor, bmp.GetPixel(sx, sy), a));
        }
    EMMS();
  }

  if (Alpha == 255) {
    TCanvasScope c(bmp);
    ShapePenAndBrush(*c, bmp, LineColor, W, AreaColor);
    const TRegion rgn = shape(X1, Y1, X2, Y2, R);
    if (gradient) {
      work->SetSize(X2 - X1, Y2 - Y1);
      if (work->Width() > 2 && work->Height() > 2) {
        FillWorkGradient(*work, work->Width(), work->Height(), LineColor, AreaColor);
        TColor32* p = work->Bits();
        // The gradient may leave any alpha in the work bitmap, and the copy takes whole words, so
        // it is made opaque first.
        for (size_t i = 0, n = size_t(work->Width()) * work->Height(); i < n; ++i) p[i] |= 0xFF000000u;
        CopyClipped(bmp, *work, X1, Y1, &rgn);
      }
    } else {
      // The clip rounds the corners; the shape drawn inside it is a plain rectangle.
      c.Clip(rgn);
      if (W == 0) c->Pen.Style = psClear;
      if (bmp.UsePattern) c->Brush.Color = LineColor;
      if (!(bmp.UsePattern && W == 0)) c->Rectangle(X1, Y1, X2, Y2);
      // Canvas drawing writes alpha 0, so the filled area has to be made opaque again afterwards.
      if (!bmp.Hollow) OpaqueInRegion(bmp, rgn);
      c.Unclip();
    }
    bmp.Changed();
  } else if (bmp.UseGradient && work && X2 - X1 > 2 && Y2 - Y1 > 2) {
    // When gradients are on but the work bitmap has no style above 0, the area stays unpainted, as
    // the plain fill below belongs to another branch.
    if (WorkGradient(bmp)) {
      const TRegion inset = shape(X1 + 5, Y1 + 5, X2 - 5, Y2 - 5, R);
      GradientOverlay(bmp, &inset, X1, Y1, X2, Y2, LineColor, AreaColor, Alpha);
    }
  } else if (!bmp.Hollow) {
    CombineInRegion(bmp, shape(X1, Y1, X2, Y2, R), X1, Y1, X2, Y2, Color32(bmp.UsePattern ? LineColor : AreaColor),
                    Alpha);
  }

  if (W > 0) {
    // A band W pixels wide about the edge, h of them outside: the band between two regions grown
    // and shrunk by the same W div 2 would be empty for a one-pixel outline, which then lost its
    // corners (the pen's rectangle above is clipped to the straight sides).
    const int32_t h = W / 2, k = W - h;
    const TRegion outer = shape(X1 - h, Y1 - h, X2 + h, Y2 + h, R + h);
    const TRegion inner = shape(X1 + k, Y1 + k, X2 - k, Y2 - k, R - k);
    // The two differences together are the pixels that lie in exactly one of the regions, so
    // corner pixels are kept even where the inner shape sticks out of the outer one.
    const TRegion band = outer.Subtract(inner).Unite(inner.Subtract(outer));
    // A pattern swaps the roles: its ground is in the line colour, so the outline takes the area
    // colour to stay visible.
    CombineInRegion(bmp, band, X1 - h, Y1 - h, X2 + h, Y2 + h, Color32(bmp.UsePattern ? AreaColor : LineColor), Alpha);
  }

  if (bmp.UsePattern && work && X2 - X1 > 2 && Y2 - Y1 > 2) {
    AreaPatternOverlay(bmp, shape(X1 + 1, Y1 + 1, X2, Y2, R), X1, Y1, X2, Y2, W, AreaColor, LineColor);
  }
  bmp.Changed();
}

namespace {

// The common body of the regular polygon and the star: contour, its closing count for the
// region, and the shadow points.
void DrawContourShape(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                      TColor32 LineColor, int32_t Alpha, const std::vector<TPoint>& contour, size_t regionCount,
                      const std::vector<TPoint>& shadowPoints, bool star) {
  const int32_t Wl = bmp.linewidth();
  TBitmap32* work = bmp.PatternBitmap.get();
  const bool gradient = bmp.UseGradient && WorkGradient(bmp);

  if (bmp.ShadowDirection >= 1 && bmp.ShadowDirection <= 8) {
    const TPoint o = ShadowOffset(bmp.ShadowDirection, bmp.ShadowDistance);
    TPolygon32 s = MakePolygon(shadowPoints, pfAlternate, o.X, o.Y);
    // A star with a line of 2 or more casts an outline shadow even when it is filled; a polygon
    // does so only when hollow.
    if (bmp.Hollow || (star && Wl >= 2))
      s.Outline()->Grow(FixedFromInt(std::max(1, (Wl - 1) / 2)), 0.99f)->DrawFill(bmp, ShadowFill(bmp));
    else
      s.Draw(bmp, SetAlpha(0xFF000000u, 0), ShadowFill(bmp));
  }

  const int32_t w = X2 - X1, h = Y2 - Y1;
  TPolygon32 p = MakePolygon(contour, pfWinding);
  auto outline = p.Outline();
  // The polygon region of the clip and the overlay, made only when one of them needs it.
  auto makeRegion = [&] {
    std::vector<TCanvasPoint> rp;
    // The region takes just the leading points: a polygon passes Sides + 1 to include the closing
    // point, and a star passes its corners without the repeats.
    for (size_t i = 0; i < std::min(regionCount, contour.size()); ++i) rp.push_back({contour[i].X, contour[i].Y});
    return TRegion::FromPolygon(rp, true);
  };

  if (gradient && Alpha == 255) {
    work->SetSize(std::max(0, w), std::max(0, h));
    if (w > 2 && h > 2) {
      // The gradient code takes TColor values, so the 32-bit colours are converted back first.
      FillWorkGradient(*work, w, h, WinColor(LineColor), WinColor(AreaColor));
      const TRegion region = makeRegion();
      CopyClipped(bmp, *work, X1, Y1, &region);
    }
  }
  // With a gradient there is no plain fill: an opaque one was copied above, and a translucent one
  // is mixed in by the overlay. With a pattern the ground is the line colour.
  if (!bmp.Hollow && !gradient) p.DrawFill(bmp, SetAlpha(bmp.UsePattern ? LineColor : AreaColor, Alpha));
  // Half of a one-pixel line would be 0 and leave nothing to draw, so it counts as 1; a width of 5
  // grows by 2.
  if (Wl > 0) outline->Grow(FixedFromInt(Wl == 1 ? 1 : Wl / 2), 0.99f)->DrawFill(bmp, SetAlpha(LineColor, Alpha));
  bmp.Changed();

  // Runs after the outline and within the contour, so it also covers the inner half of the line.
  if (OverlayWanted(bmp, Alpha, X1, Y1, X2, Y2)) {
    const TRegion region = makeRegion();
    if (gradient)
      GradientOverlay(bmp, &region, X1, Y1, X2, Y2, WinColor(LineColor), WinColor(AreaColor), Alpha);
    else
      PatternOverlay(bmp, &region, X1, Y1, X2, Y2, AreaColor, 255);
  }
}

// The box of a shadow: widened by half the outline on every side unless hollow.
void ShadowBox(const TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Wd, int32_t& l, int32_t& t,
               int32_t& w, int32_t& h) {
  l = X1, t = Y1, w = X2 - X1, h = Y2 - Y1;
  // The full width is added to the size and half to the corner: a box from 10 to 30 with a line of
  // 5 starts at 8 and is 25 wide, so it ends at 33.
  if (!bmp.Hollow) l -= Wd / 2, t -= Wd / 2, w += Wd, h += Wd;
}

}  // namespace

void DrawRegularPolygon(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                        TColor32 LineColor, int32_t Sides, int32_t Alpha, int32_t Angle, int32_t /*Angle2*/) {
  if (bmp.Empty() || Sides < 1) return;
  OrderCorners(X1, Y1, X2, Y2);
  int32_t l, t, w, h;
  ShadowBox(bmp, X1, Y1, X2, Y2, bmp.linewidth(), l, t, w, h);
  DrawContourShape(bmp, X1, Y1, X2, Y2, AreaColor, LineColor, Alpha,
                   EllipsePoints(X1, Y1, X2 - X1, Y2 - Y1, Sides, Angle), size_t(Sides) + 1,
                   EllipsePoints(l, t, w, h, Sides, Angle), false);
}

void DrawStar(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor, TColor32 LineColor,
              int32_t Points, int32_t InnerPercent, int32_t Alpha) {
  // Also guarantees that StarPoints returns corners; resizing an empty list below would fill it
  // with points at (0, 0).
  if (bmp.Empty() || Points < 1 || InnerPercent < 1) return;
  OrderCorners(X1, Y1, X2, Y2);
  int32_t l, t, w, h;
  ShadowBox(bmp, X1, Y1, X2, Y2, bmp.linewidth(), l, t, w, h);
  std::vector<TPoint> shadow = StarPoints(l, t, w, h, Points, InnerPercent);
  // Drops the two repeated points: five tips give 12 entries, of which 10 are kept for the shadow.
  shadow.resize(2 * size_t(Points));
  DrawContourShape(bmp, X1, Y1, X2, Y2, AreaColor, LineColor, Alpha,
                   StarPoints(X1, Y1, X2 - X1, Y2 - Y1, Points, InnerPercent), 2 * size_t(Points), shadow, true);
}

void CanvasPolygon(TBitmap32& bmp, const std::vector<TPoint>& Points, int32_t Count, int32_t PenWidth, TColor PenColor,
                   bool Filled) {
  if (bmp.Empty()) return;
  // Count may be negative or larger than the list; it is limited to the points there are, so -1
  // draws none.
  const size_t n = size_t(std::clamp<int64_t>(Count, 0, int64_t(Points.size())));
  std::vector<TCanvasPoint> pts;
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) pts.push_back({Points[i].X, Points[i].Y});
  TCanvasScope c(bmp);
  c->Pen = {PenColor, PenWidth, psSolid};
  c->Brush.Color = clWhite;
  c->Brush.Style = bsSolid;
  // A filled polygon is closed and painted white inside, while the polyline stays open and does
  // not use the brush.
  if (Filled)
    c->Polygon(pts);
  else
    c->Polyline(pts);
}

}  // namespace brm
