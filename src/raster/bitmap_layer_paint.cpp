// How an object layer draws its object kind into the view's buffer.
#include <algorithm>

#include "raster/bevel_frames.h"
#include "raster/bitmap_layer.h"
#include "raster/shapes.h"
#include "raster/text_render.h"

namespace brm {

namespace {

// Kinds painted as the layer's own bitmap stretched over the destination: pictures, text
// pre-rendered by the document window, 3D objects, the light marker, stamps and other pictures.
bool IsPictureKind(int32_t kind) {
  return kind == 0 || kind == 15 || kind == 16 || kind == 25 || kind == 30 || kind == 104 ||
         (kind >= 61 && kind <= 199);
}

}  // namespace

void TBitmapLayer::PaintObjectKind(TBitmap32* Buffer, const TRect& D, const TRect& S) {
  if (IsPictureKind(ObjectKind)) {
    Bitmap_->DrawToRects(Buffer, D, S);
    return;
  }
  TCanvas& canvas = *Buffer->Canvas();
  TBitmap32& B = *Buffer;
  const int32_t L = D.Left, T = D.Top, R = D.Right, Bm = D.Bottom;
  const int32_t zoomedWidth = Trunc(LineWidth * double(Zoom));
  const TColor fill = WinColor(Color2), line = WinColor(Color1);
  // Points on the view for the point lists.
  auto screenPoints = [&] {
    std::vector<TPoint> pts;
    const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
    pts.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i)
      pts.push_back({Trunc(Points[i].X * double(Zoom) - ScrollX), Trunc(Points[i].Y * double(Zoom) - ScrollY)});
    return pts;
  };
  switch (ObjectKind) {
    case 1: DrawEllipse(B, L, T, R, Bm, zoomedWidth, fill, line, Opacity_); return;
    case 2: DrawRegularPolygon(B, L, T, R, Bm, Color2, Color1, Sides, Opacity_, 0, 0); return;
    case 3: DrawStar(B, L, T, R, Bm, Color2, Color1, Sides, RadiusPercent, Opacity_); return;
    case 4: FuzzyEllipse(B, L, T, R, Bm, Color2, Color1, FadeStyle, false, Opacity_); return;
    case 5: DrawRectangle(B, L, T, R, Bm, zoomedWidth, fill, line, Opacity_); return;
    case 6: DrawRoundRect(B, L, T, R, Bm, zoomedWidth, fill, line, Opacity_); return;
    case 7: FuzzyRectangle(B, L, T, R, Bm, Color1, Color2, FadeStyle, Opacity_); return;
    case 8:
      B.FrameStyle = uint8_t(B.ShapeKind - 8);
      if (B.ShapeKind < 9)
        DrawButton3D(B, L, T, R, Bm, Color2, Color1, Opacity_);
      else
        DrawBevelFrame(B, L, T, R, Bm, 1, Color2, Color1, "", Opacity_, RadiusPercent, B.Hollow, B.FrameKind);
      return;
    case 9: {
      TPoint a{L, T}, b{R, Bm};
      switch (B.ShapeKind) {
        case 1: b = {R, T}; break;
        case 2: a = {L, Bm}; break;
        case 3: b = {L, Bm}; break;
        case 4: a = {R, T}; break;
        case 6:
          a = {L, Bm};
          b = {R, T};
          break;
        default: break;
      }
      TRect noClone{-1, -1, -1, -1};
      B.StrokeLine(&B, a.X, a.Y, b.X, b.Y, Color1, noClone);
      return;
    }
    case 10: B.DrawArrowHeads(&B, Point(L, T), Point(R, Bm), Color1, B.linewidth()); return;

    case 11: {
      if (Zoom == 0) return;
      const double sx = ScrollX / double(Zoom), sy = ScrollY / double(Zoom);
      const auto pts = MapPoints([&](const TPoint& p) {
        return TCanvasPoint{Trunc(Zoom * (p.X - sx)), Trunc(Zoom * (p.Y - sy))};
      });
      DrawBezier(canvas, pts, Color1, Bitmap_->linewidth());
      Buffer->Changed();
      return;
    }
    case 13: {
      const std::vector<TPoint> pts = screenPoints();
      CanvasPolygon(B, pts, int32_t(pts.size()), Trunc(B.linewidth() * double(Zoom)), line, false);
      return;
    }
    case 14: {
      const std::vector<TPoint> pts = screenPoints();
      CanvasPolygon(B, pts, int32_t(pts.size()), B.linewidth(), line, true);
      return;
    }
    case 58: {
      // A yellow note page: the layer's picture at its top-left, the note text around it.
      TBitmap32 page;
      page.SetSize(std::max(0, R - L), std::max(0, Bm - T));
      if (page.Empty()) return;
      page.Clear(0xFFFFFF00u);
      Bitmap_->DrawToAt(&page, 0, 0);
      page.Font().SetName("bedini");
      page.Font().SetSize(16);
      std::string rest;
      DrawNoteText(page, Bitmap_->Width(), Bitmap_->Height(), NoteStrings[0], rest);
      page.DrawToRects(Buffer, D, {0, 0, page.Width() - 1, page.Height() - 1});
      return;
    }
    default:
      // Kinds 200 and above go to a frame routine that draws nothing; the rest draw nothing.
      return;
  }
}

}  // namespace brm
