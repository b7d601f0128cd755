/*
 * Paints the stroke objects of a layer, on screen and merged into an image, as one poly-polygon
 * with solid, pattern or gradient fill, outline and optional relief; Bezier objects are drawn
 * directly. The layer's points are mapped to canvas points and split into strokes by counts, and
 * the same two lists drive both the painting and a region that masks the result. Anything but a
 * plain opaque screen drawing is built in a work bitmap, whose alpha must be set inside the region
 * before it is blended. ShapeCode 8 takes the emboss route both on screen and when merging.
 */
#include "raster/stroke_drawing.h"

#include <algorithm>

#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "raster/effects.h"
#include "raster/fills.h"
#include "raster/gradient_fill.h"

namespace brm {

// Fills a 5 x 5 kernel in which just the ring around the centre is used: the four straight
// neighbours for directions 1 to 4, the four diagonal ones for 5 to 8. The named side gets -2 and
// the other three 1, so the sum is 1 and flat areas keep their brightness. Direction 1 puts -2 at
// index 13 and 1 at 7, 11 and 17. Any other direction returns false and leaves the kernel
// untouched.
bool EmbossKernel(int32_t direction, int32_t kernel[25]) {
  if (direction < 1 || direction > 8) return false;
  // Neighbours of the centre (row, column offsets), the side named by each direction.
  static constexpr int8_t kSide[9][2] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  static constexpr int8_t kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  static constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  std::fill(kernel, kernel + 25, 0);
  const auto& set = direction <= 4 ? kStraight : kDiagonal;
  for (const auto& d : set) {
    const bool named = d[0] == kSide[direction][0] && d[1] == kSide[direction][1];
    kernel[(2 + d[0]) * 5 + 2 + d[1]] = named ? -2 : 1;
  }
  return true;
}

// Cuts the stored lengths down to what the points can supply, so that the counts never add up to
// more than pointCount. Lengths 5, 7, 4 with 10 points give 5, 5 and the third stroke is dropped;
// a negative length becomes an empty stroke. Only the low byte of strokeCount is used.
std::vector<int32_t> StrokePointCounts(const int32_t* lengths, uint32_t strokeCount, int32_t pointCount) {
  std::vector<int32_t> counts;
  const int32_t strokes = std::min<int32_t>(int32_t(strokeCount & 0xFF), kMaxStrokes);
  int32_t left = std::clamp(pointCount, 0, kObjectPointSlots);
  for (int32_t s = 0; s < strokes && left > 0; ++s) {
    const int32_t c = std::clamp(lengths[s], 0, left);
    counts.push_back(c);
    left -= c;
  }
  return counts;
}

// The flag is the one given to PolyPolygon wherever these strokes are painted; change both
// together, or the mask may no longer fit the fill.
TRegion StrokesRegion(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts) {
  return TRegion::FromPolyPolygon(points, counts, true);
}

// (ox, oy) is where the bitmap's top left pixel lies in the region's coordinates. This is needed
// before blending, which does not follow the canvas clip as an opaque copy does.
void MaskToRegion(TBitmap32& bmp, const TRegion& region, int32_t ox, int32_t oy) {
  for (int32_t j = 0; j < bmp.Height(); ++j) {
    TColor32* row = bmp.ScanLine(j);
    for (int32_t i = 0; i < bmp.Width(); ++i) row[i] = region.Contains(ox + i, oy + j) ? (row[i] | 0xFF000000u) : 0u;
  }
}

// Canvas drawing leaves alpha 0, which a blend would treat as invisible; this lifts the strokes to
// alpha 255 and leaves pixels outside the region as they are. The region must be in the bitmap's
// own coordinates.
void OpaqueInsideRegion(TBitmap32& bmp, const TRegion& region) {
  const TCanvasRect b = region.Bounds();
  for (int32_t y = std::max(0, b.Top); y < std::min(bmp.Height(), b.Bottom); ++y) {
    TColor32* row = bmp.ScanLine(y);
    for (int32_t x = std::max(0, b.Left); x < std::min(bmp.Width(), b.Right); ++x)
      if (region.Contains(x, y)) row[x] |= 0xFF000000u;
  }
}

// Both filters read from a copy while writing to work. The copy is taken again after the blur, so
// the relief is cut from the softened picture; with a direction outside 1 to 8 work is left
// blurred only.
void BlurAndEmboss(TBitmap32& work, int32_t direction) {
  TBitmap32 copy;
  copy.Assign(&work);
  BlurInto(work, copy, 2);
  int32_t kernel[25];
  if (!EmbossKernel(direction, kernel)) return;
  copy.Assign(&work);
  Convolve(work, copy, kernel, 1, 0);
}

// ---------------------------------------------------------------- Bezier objects

void TBitmapLayer::CheckBezierCount(size_t count) {
  // One start point plus three per curve: 4, 7 or 10 points pass, while 1, 5 and 6 throw.
  if (count <= 1 || (count - 1) % 3 != 0) throw Exception("Bezier points missing.");
}

void TBitmapLayer::DrawBezier(TCanvas& canvas, const std::vector<TCanvasPoint>& points, TColor32 color, int32_t width) {
  CheckBezierCount(points.size());
  canvas.Pen.Color = WinColor(color);
  canvas.Pen.Width = width;
  canvas.Pen.Style = psSolid;
  canvas.PolyBezier(points);
  canvas.Pen.Width = 1;
}

// ---------------------------------------------------------------- stroke drawings on screen

namespace {

// Pen and brush of a stroke drawing: pen colour1, width lineWidth (invisible below 1).
void SetStrokePen(TCanvas& c, TColor32 color1, int32_t lineWidth) {
  c.Pen = TCanvasPen{WinColor(color1), std::max(1, lineWidth), lineWidth < 1 ? psClear : psSolid};
}

void SetSolidBrush(TCanvas& c, TColor32 color) {
  c.Brush = TCanvasBrush{};
  c.Brush.Color = WinColor(color);
}

void SetHollowBrush(TCanvas& c) {
  c.Brush = TCanvasBrush{};
  c.Brush.Style = bsClear;
}

// Fills a work bitmap with the object's pattern (inside the region) or gradient, as the
// object's bitmap asks.
void FillFromStyle(TBitmap32& work, const TBitmap32& style, TColor32 color1, TColor32 color2, const TRegion& region,
                   const TRect& patternRect) {
  // A pattern wins over a gradient. The pattern is held to the region, while the gradient is given
  // none and runs over the strokes' outline too, which is why callers draw the outline again
  // afterwards.
  if (style.UsePattern) {
    work.SetPatternFile(style.PatternFile);
    work.UsePattern = true;
    FillPatternRect(work, 0, 0, patternRect, color2, &region, kPatternMask);
  } else if (style.UseGradient) {
    work.UseGradient = true;
    work.GradientStyle = style.GradientStyle;
    work.GradientAngle = style.GradientAngle;
    GradientFill(work, work, WinColor(color1), WinColor(color2), 10, 10);
  }
}

// Draws work into dest at (x, y): blended at the master alpha below 255, else copied through
// dest's device context, which the caller may have clipped.
void DrawWork(TBitmap32& work, TBitmap32& dest, int32_t x, int32_t y, int32_t opacity) {
  if (opacity < 255) {
    work.SetDrawMode(dmBlend);
    work.SetMasterAlpha(uint32_t(opacity));
    dest.SetDrawMode(dmBlend);
    work.DrawToAt(&dest, x, y);
  } else if (dest.Canvas()) {
    work.DrawToDC(*dest.Canvas(), x, y);
    dest.Changed();
  }
}

}  // namespace

void TBitmapLayer::PaintStrokeDrawing(TBitmap32* Buffer, const TRect& D) {
  if (ShapeCode == 8)
    PaintStrokesEmbossed(Buffer);
  else
    PaintStrokesFlat(Buffer, D);
}

void TBitmapLayer::PaintStrokesFlat(TBitmap32* Buffer, const TRect& D) {
  TCanvas& canvas = *Buffer->Canvas();
  const std::vector<int32_t> counts = StrokeCounts();
  const double z = Zoom;
  const auto screen = MapPoints([&](const TPoint& p) {
    return TCanvasPoint{Trunc(p.X * z - ScrollX), Trunc(p.Y * z) - ScrollY};
  });
  const TBitmap32& style = *Bitmap_;
  if (Opacity_ < 255 || style.UsePattern || style.UseGradient) {
    std::vector<TCanvasPoint> rel = screen;
    for (TCanvasPoint& p : rel) p = {p.X - D.Left, p.Y - D.Top};
    TBitmap32 work;
    work.SetSize(std::max(0, D.Right - D.Left + 1), std::max(0, D.Bottom - D.Top + 1));
    if (work.Empty()) return;
    work.Clear(0);
    TCanvas& wc = *work.Canvas();
    SetStrokePen(wc, Color1, LineWidth);
    SetSolidBrush(wc, style.UsePattern ? Color1 : Color2);
    wc.PolyPolygon(rel, counts, true);
    const TRegion region = StrokesRegion(rel, counts);
    FillFromStyle(work, style, Color1, Color2, region, work.BoundsRect());
    if (LineWidth > 0) {
      SetStrokePen(wc, Color1, LineWidth);
      SetHollowBrush(wc);
      wc.PolyPolygon(rel, counts, true);
    }
    OpaqueInsideRegion(work, region);
    work.SetDrawMode(dmBlend);
    work.SetMasterAlpha(uint32_t(Opacity_));
    Buffer->SetDrawMode(dmBlend);
    work.DrawToAt(Buffer, D.Left, D.Top);
    return;
  }
  SetStrokePen(canvas, Color1, LineWidth);
  SetSolidBrush(canvas, Color2);
  if (style.Hollow) SetHollowBrush(canvas);
  // The pen line is centred on the contour, so the clip cuts off its outer half and a wider line
  // grows inwards only.
  canvas.SetClipRegion(StrokesRegion(screen, counts));
  canvas.PolyPolygon(screen, counts, true);
  canvas.ClearClip();
  Buffer->Changed();
}

// Steps shared by the embossed stroke drawing on screen and merged: the relief picture of the
// strokes, made in a work bitmap of w x h from points relative to it (scaled by zoom).
static void MakeEmbossedWork(TBitmap32& work, int32_t w, int32_t h, const std::vector<TCanvasPoint>& rel,
                             const std::vector<int32_t>& counts, const TBitmap32& style, TColor32 color1,
                             TColor32 color2, int32_t lineWidth, int32_t emboss, const TRect& patternRect) {
  work.SetSize(std::max(0, w), std::max(0, h));
  if (work.Empty()) return;
  work.Clear(color1);
  TCanvas& wc = *work.Canvas();
  SetSolidBrush(wc, style.UsePattern ? color1 : color2);
  wc.Pen = TCanvasPen{WinColor(color1), 3, psSolid};
  wc.PolyPolygon(rel, counts, true);
  FillFromStyle(work, style, color1, color2, StrokesRegion(rel, counts), patternRect);
  if (lineWidth > 0) {
    SetStrokePen(wc, color1, lineWidth);
    SetHollowBrush(wc);
    wc.PolyPolygon(rel, counts, true);
  }
  BlurAndEmboss(work, emboss);
}

void TBitmapLayer::PaintStrokesEmbossed(TBitmap32* Buffer) {
  if (Zoom == 0) return;
  const double z = Zoom;
  const std::vector<int32_t> counts = StrokeCounts();
  const auto raw = MapPoints([](const TPoint& p) { return TCanvasPoint{p.X, p.Y}; });
  const TRect b = PointsBoundingBox(Points.data(), int32_t(raw.size()), 65000, 0);
  // Five image pixels of margin on each side, matched by the + 10 in the work size, leave room for
  // pen and blur.
  const int32_t mx = b.Left - 5, my = b.Top - 5;
  std::vector<TCanvasPoint> rel = raw;
  for (TCanvasPoint& p : rel) p = {Trunc((p.X - mx) * z), Trunc((p.Y - my) * z)};
  const TFloatRect A = GetAdjustedLocation();
  const TRect D = {Round(A.Left), Round(A.Top), Round(A.Right), Round(A.Bottom)};
  TBitmap32 work;
  MakeEmbossedWork(work, Trunc((b.Right - b.Left + 10) * z), Trunc((b.Bottom - b.Top + 10) * z), rel, counts, *Bitmap_,
                   Color1, Color2, LineWidth, EmbossDirection, {0, 0, D.Right - D.Left, D.Bottom - D.Top});
  if (work.Empty()) return;
  const int32_t ox = Trunc(ScrollX / z), oy = Trunc(ScrollY / z);
  std::vector<TCanvasPoint> scr = raw;
  for (TCanvasPoint& p : scr) p = {Trunc((p.X - ox) * z), Trunc((p.Y - oy) * z)};
  const TRegion region = StrokesRegion(scr, counts);
  // The picture and the region must land on the same pixels. With zoom 2, ScrollX 25 and the
  // leftmost point at 40, ox is 12, the point goes to 56 and the work bitmap, starting at 35, goes
  // to 46, where its own copy of the point lies 10 pixels in.
  const int32_t px = Trunc((mx - ox) * z), py = Trunc((my - oy) * z);
  if (Opacity_ < 255) MaskToRegion(work, region, px, py);
  TCanvas& canvas = *Buffer->Canvas();
  canvas.SetClipRegion(region);
  DrawWork(work, *Buffer, px, py, Opacity_);
  canvas.ClearClip();
}

// ---------------------------------------------------------------- merging into an image

void TBitmapLayer::RenderObject(TBitmap32* Target, int32_t ShadowDirection, int32_t ShadowDistance, int32_t ShadowAlpha,
                                TColor32 ShadowColor) {
  if (!Target || !Target->Canvas()) return;
  TCanvas& canvas = *Target->Canvas();
  TRect R{Trunc(Location_.Left), Trunc(Location_.Top), Trunc(Location_.Right), Trunc(Location_.Bottom)};
  if (ObjectKind == 11) {
    std::vector<TCanvasPoint> pts;
    for (int32_t i = 0; i < 4; ++i) pts.push_back({Points[i].X, Points[i].Y});
    // The width comes from the target here, not from the layer's LineWidth; the fixed four points
    // satisfy the count check.
    DrawBezier(canvas, pts, Color1, Target->linewidth());
    Target->Changed();
    return;
  }
  // Without a zoom no image position can be derived from the view's.
  if (ObjectKind != 12 || Zoom == 0) return;
  const double z = Zoom;
  const TFloatRect A = GetAdjustedLocation();
  // R is the object's box in image pixels but still without the scroll, which ox and oy add later:
  // an adjusted left of 100 at zoom 2 with SubPixelX 0 gives 50, and ScrollX 25 puts it at 62.
  R = {Trunc((Round(A.Left) - SubPixelX) / z), Trunc((Round(A.Top) - SubPixelY) / z),
       Trunc((Round(A.Right) - SubPixelX) / z), Trunc((Round(A.Bottom) - SubPixelY) / z)};
  const int32_t ox = Trunc(ScrollX / z), oy = Trunc(ScrollY / z);
  const std::vector<int32_t> counts = StrokeCounts();
  const auto pts = MapPoints([](const TPoint& p) { return TCanvasPoint{p.X, p.Y}; });
  const TBitmap32& style = *Bitmap_;

  if (ShapeCode == 8) {
    const TRect b = PointsBoundingBox(Points.data(), int32_t(pts.size()), 65000, 0);
    const int32_t mx = b.Left - 5, my = b.Top - 5;
    std::vector<TCanvasPoint> rel = pts;
    for (TCanvasPoint& p : rel) p = {p.X - mx, p.Y - my};
    TBitmap32 work;
    MakeEmbossedWork(work, b.Right - b.Left + 10, b.Bottom - b.Top + 10, rel, counts, style, Color1, Color2, LineWidth,
                     EmbossDirection, {0, 0, R.Right - R.Left, R.Bottom - R.Top});
    if (work.Empty()) return;
    const TRegion region = StrokesRegion(pts, counts);
    if (Opacity_ < 255) MaskToRegion(work, region, mx, my);
    canvas.SetClipRegion(region);
    DrawWork(work, *Target, mx, my, Opacity_);
    canvas.ClearClip();
    // DrawWork switches the target to dmBlend when it blends, so the mode is set to opaque before
    // leaving.
    Target->SetDrawMode(dmOpaque);
    return;
  }

  TBitmap32 T;
  T.SetSize(Target->Width(), Target->Height());
  T.Clear(0);
  TCanvas& tc = *T.Canvas();
  const TRegion region = StrokesRegion(pts, counts);
  // Pixels of the scanned box that lie inside the strokes.
  auto forInside = [&](auto&& f) {
    for (int64_t x = int64_t(R.Left) + ox; x <= int64_t(R.Right) + ox; ++x)
      for (int64_t y = int64_t(R.Top) + oy; y <= int64_t(R.Bottom) + oy; ++y)
        if (region.Contains(int32_t(x), int32_t(y))) f(int32_t(x), int32_t(y));
  };
  if (ShadowDirection >= 1 && ShadowDirection <= 8) {
    const TPoint off = brm::ShadowOffset(ShadowDirection, ShadowDistance);
    const TColor32 shadow = SetAlpha(ShadowColor, ShadowAlpha);
    forInside([&](int32_t x, int32_t y) { T.SetPixelS(x + off.X, y + off.Y, shadow); });
    T.SetDrawMode(dmBlend);
    T.SetMasterAlpha(uint32_t(Opacity_));
    T.DrawToAt(Target, 0, 0);
    canvas.ClearClip();
    // The shadow is already in the target, so T is emptied and reused for the figure, which then
    // lies on top. Both pass through Opacity_, so a shadow alpha of 128 at opacity 128 ends near
    // 64.
    T.Clear(0);
  }
  SetStrokePen(tc, Color1, LineWidth);
  SetSolidBrush(tc, style.UsePattern ? Color1 : Color2);
  if (style.Hollow) SetHollowBrush(tc);
  tc.PolyPolygon(pts, counts, true);
  if (style.UsePattern) {
    T.SetPatternFile(style.PatternFile);
    T.UsePattern = true;
    TRect pr = R;
    OffsetRect(pr, ox, oy);
    FillPatternRect(T, 0, 0, pr, Color2, &region, kPatternMask);
  } else if (style.UseGradient) {
    T.UseGradient = true;
    TBitmap32 g;
    g.SetSize(std::max(0, R.Right - R.Left), std::max(0, R.Bottom - R.Top));
    g.GradientStyle = style.GradientStyle;
    g.GradientAngle = style.GradientAngle;
    GradientFill(g, g, WinColor(Color1), WinColor(Color2), 10, 10);
    g.DrawToAt(&T, R.Left + ox, R.Top + oy);
  }
  if (LineWidth > 0) {
    SetStrokePen(tc, Color1, LineWidth);
    SetHollowBrush(tc);
    tc.PolyPolygon(pts, counts, true);
  }
  forInside([&](int32_t x, int32_t y) {
    // The strokes may reach beyond the image, so the bounds are tested before the pixel is read.
    // Alpha is raised because the canvas left it at 0 and the blend below would show nothing.
    if (x >= 0 && y >= 0 && x < T.Width() && y < T.Height()) T.SetPixel(x, y, T.GetPixel(x, y) | 0xFF000000u);
  });
  T.SetDrawMode(dmBlend);
  T.SetMasterAlpha(uint32_t(Opacity_));
  T.DrawToAt(Target, 0, 0);
  canvas.ClearClip();
}

}  // namespace brm
