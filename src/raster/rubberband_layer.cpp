/*
 * Paints a shape that is still being drawn over the view and turns mouse input into changes of its
 * points and box. Location_ holds the box in zoomed pixels; ScreenBox and ScreenPoint take off the
 * scroll position to reach view coordinates, which painting and hit testing share. MouseDown
 * starts a drag with the state from GetDragState, MouseMove applies it and MouseUp ends it. Codes
 * 4, 6 and 7 change their points and derive the box from them, while other shapes are sized
 * through the box. Painting also writes state: codes 3 and 4 set PointCount, which the mouse code
 * reads later.
 */
#include "raster/rubberband_layer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "raster/stroke_drawing.h"
#include "raster/update_scope.h"

namespace brm {

namespace {

// Adding half a step before the integer division rounds to the nearest multiple: with step 10, 14
// gives 19 / 10 = 1, so 10, and 15 gives 20. A step of zero or less returns v unchanged, so the
// default grid of 0 has no effect.
int32_t SnapToStep(int32_t v, int32_t step) { return step > 0 ? step * ((v + step / 2) / step) : v; }

// Word that no drawing of the overlay leaves behind (drawing writes alpha 0, copies whole words).
constexpr uint32_t kUntouched = 0x01FE01FEu;

}  // namespace

TRubberbandLayer::TRubberbandLayer(TLayerCollection* layerCollection)
    : TPositionedLayer(layerCollection), StripeBitmap(std::make_unique<TBitmap32>()) {
  FillStripePattern(*StripeBitmap);
  LayerOptions_ = LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS;
}

// Setting the child to null takes this layer off the child's notification list, so the child does
// not keep a pointer to a destroyed listener. The child itself is not freed.
TRubberbandLayer::~TRubberbandLayer() { SetChildLayer(nullptr); }

void TRubberbandLayer::SetChildLayer(TPositionedLayer* value) {
  // Setting the same child again must stop here, or the code below would remove and re-add the
  // registration for nothing.
  if (value == ChildLayer_) return;
  if (ChildLayer_) ChildLayer_->RemoveNotification(this);
  ChildLayer_ = value;
  if (ChildLayer_) ChildLayer_->AddNotification(this);
}

void TRubberbandLayer::Notification(TCustomLayer* layer) {
  // The pointer is cleared before the flag is worked out, so that LOB_NO_UPDATE follows the new
  // state. A notice from a layer other than the child leaves the pointer alone and just sets the
  // flag again.
  if (layer == ChildLayer_) ChildLayer_ = nullptr;
  if (ChildLayer_)
    LayerOptions_ |= LOB_NO_UPDATE;
  else
    LayerOptions_ &= ~LOB_NO_UPDATE;
}

void TRubberbandLayer::DoSetLocation(const TFloatRect& newLocation) {
  TPositionedLayer::DoSetLocation(newLocation);
  // The child is moved from this hook, so the location changes made by dragging, squaring and
  // rescaling reach it without calls of their own.
  if (ChildLayer_) ChildLayer_->SetLocation(newLocation);
}

void TRubberbandLayer::SetSelected(bool value) {
  // Selected_ decides more than whether handles are painted: GetDragState returns dsPoint only
  // while it is set.
  if (value == Selected_) return;
  Selected_ = value;
  if (LayerCollection()) LayerCollection()->Changed();
}

void TRubberbandLayer::SetShapeColor(TColor value) {
  if (value == ShapeColor_) return;
  TUpdateScopeIf<TLayerCollection> update(LayerCollection());
  ShapeColor_ = value;
  Changed();
}

void TRubberbandLayer::DoResizing(const TFloatRect& oldLocation, TFloatRect& newLocation, uint8_t dragState,
                                  TShiftState Shift) {
  if (OnResizing) OnResizing(this, oldLocation, newLocation, dragState, Shift);
}

void TRubberbandLayer::SetCursorTo(TCursor cursor) {
  Cursor = cursor;
  SetScreenCursor(cursor);
}

TRect TRubberbandLayer::ScreenBox() const {
  // Location_ already contains the zoom, so only the scroll is taken off: a left edge of 100.6
  // with ScrollX 40 becomes 101 - 40 = 61.
  return {Round(Location_.Left) - ScrollX, Round(Location_.Top) - ScrollY, Round(Location_.Right) - ScrollX,
          Round(Location_.Bottom) - ScrollY};
}

bool TRubberbandLayer::ScreenPoint(int32_t i, TCanvasPoint& p) const {
  if (Zoom == 0) return false;
  const double z = Zoom;
  // This is the point times the zoom minus the scroll: with zoom 2, ScrollX 30 and X 50 it is 2 *
  // (50 - 15) = 70. When the zoom is 0, p is left untouched, so callers must check the result or
  // the zoom first.
  p = {Trunc(z * (Points[i].X - ScrollX / z)), Trunc(z * (Points[i].Y - ScrollY / z))};
  return true;
}

// ---------------------------------------------------------------- painting

void TRubberbandLayer::PaintGDI(QPainter& painter) {
  if (!Visible() || !painter.device()) return;
  const int32_t w = painter.device()->width(), h = painter.device()->height();
  if (w <= 0 || h <= 0) return;
  TBitmap32 overlay;
  overlay.SetSize(w, h);
  // The overlay is filled with a marker word instead of 0, because black drawn with alpha 0 is
  // itself 0 and could not be told from an untouched pixel.
  overlay.Clear(kUntouched);
  PaintGDI(*overlay.Canvas());
  // What the drawing touched shows; the rest stays transparent.
  TColor32* p = overlay.Bits();
  // Marker pixels become fully transparent and the others fully opaque: a red line stored as
  // 0x00FF0000 turns into 0xFFFF0000.
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) p[i] = p[i] == kUntouched ? 0u : (p[i] | 0xFF000000u);
  // QImage uses the overlay's memory without copying it, so the overlay has to live until
  // drawImage has returned.
  const QImage img(reinterpret_cast<const uchar*>(overlay.Bits()), w, h, QImage::Format_ARGB32);
  painter.drawImage(0, 0, img);
}

void TRubberbandLayer::PaintGDI(TCanvas& canvas) {
  if (!Visible()) return;
  canvas.Pen = TCanvasPen{FrameColor, LineWidth, psSolid};
  const TRect R = ScreenBox();
  const double z = Zoom;
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  // Draws the same path first solid in FrameColor and then dotted in DashColor, so the line shows
  // two colours and stands out on light and dark pictures alike. The clear brush leaves the inside
  // unpainted, which keeps the picture visible there.
  auto twice = [&](auto&& draw) {
    canvas.Brush = TCanvasBrush{};
    canvas.Brush.Style = bsClear;
    canvas.Pen = TCanvasPen{FrameColor, LineWidth, psSolid};
    draw();
    canvas.Pen = TCanvasPen{DashColor, LineWidth, psDot};
    draw();
  };
  auto screenPoints = [&] {
    std::vector<TCanvasPoint> pts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) ScreenPoint(i, pts[size_t(i)]);
    return pts;
  };
  switch (ShapeCode) {
    case 0: return;
    case 1: {
      if (Zoom == 0) break;
      // Moves a view coordinate back to the start of its zoomed pixel: with zoom 4, 10 gives
      // Trunc(2.5) = 2 and then 8.
      auto grid = [&](int32_t c) { return Trunc(Trunc(c / z) * z); };
      const int32_t h = Trunc(z / 2);
      const TRect g{grid(R.Left), grid(R.Top), grid(R.Right), grid(R.Bottom)};
      twice([&] { canvas.Polyline({{g.Right + h, g.Top + h}, {g.Left - h, g.Bottom - h}}); });
      break;
    }
    case 2: {
      auto at = [&](const TPoint& p) {
        // Half a zoom step is added to aim at the middle of the enlarged pixel: X 3 at zoom 8 with
        // ScrollX 10 gives 24 - 10 + 4 = 18.
        return TCanvasPoint{Trunc(p.X * z - ScrollX + z / 2), Trunc(p.Y * z - ScrollY + z / 2)};
      };
      twice([&] { canvas.Polyline({at(Points[0]), at(Points[1])}); });
      break;
    }
    case 3: {
      twice([&] { canvas.Ellipse(R.Left, R.Top, R.Right, R.Bottom); });
      // The outline points of the ellipse, in image pixels.
      if (Zoom == 0) break;
      // UpdateRotatedShape recognises an ellipse by this count of 360, so the number here and
      // there must stay the same.
      PointCount = 360;
      const double w = R.Right - R.Left, t = R.Bottom - R.Top;
      for (int32_t i = 0; i < 360; ++i) {
        // The 90 degree offset starts the outline at the bottom centre, as y grows downwards.
        // Adding the scroll and dividing by the zoom undoes the view transform: for a box from 20
        // to 120 at zoom 2 without scroll, the first x is (0 + 20 + 50) / 2 = 35.
        const double a = (i + 90) * M_PI / 180.0;
        PointsF[i] = {(std::cos(a) * w / 2 + ScrollX + R.Left + w / 2) / z,
                      (std::sin(a) * t / 2 + ScrollY + R.Top + t / 2) / z};
        BasePoints[i] = {Trunc(PointsF[i].X), Trunc(PointsF[i].Y)};
      }
      break;
    }
    case 4: {
      PointCount = 4;
      if (Zoom == 0) break;
      std::vector<TCanvasPoint> pts(4);
      for (int32_t i = 0; i < 4; ++i) ScreenPoint(i, pts[size_t(i)]);
      TBitmapLayer::DrawBezier(canvas, pts, Color32(ShapeColor_), Trunc(LineWidth * z));
      break;
    }
    case 6:
    case 16: {
      if (Zoom == 0) break;
      const std::vector<TCanvasPoint> pts = screenPoints();
      twice([&] { canvas.Polygon(pts); });
      break;
    }
    case 7: PaintEmbossedStrokes(canvas, R); break;
    default: break;
  }
  // The striped frame is for area shapes drawn by their box, such as codes 3 and 16. Lines (1 and
  // 2) and the shapes edited by points go without it.
  if (ShapeCode > 2 && ShapeCode != 4 && ShapeCode != 6 && ShapeCode != 7) {
    canvas.Brush = StripeBrush(*StripeBitmap);
    canvas.FrameRect({R.Left, R.Top, R.Right, R.Bottom});
  }
  canvas.Brush = TCanvasBrush{};
  canvas.Brush.Style = bsClear;
  if (!Selected_ || ShapeCode < 1) return;
  const int32_t H = HandleSize;
  auto handle = [&](int32_t x, int32_t y, TColor fill, TColor pen) {
    canvas.Brush = TCanvasBrush{};
    canvas.Brush.Color = fill;
    canvas.Pen = TCanvasPen{pen, 1, psSolid};
    canvas.Rectangle(x - H, y - H, x + H, y + H);
  };
  if (ShapeCode == 4 || ShapeCode == 6 || ShapeCode == 7) {
    // n was read before the curve case set PointCount to 4, so it can still hold a larger count
    // and is capped here.
    const int32_t count = ShapeCode == 4 ? std::min(n, 4) : n;
    for (int32_t i = 0; i < count; ++i) {
      TCanvasPoint p;
      if (!ScreenPoint(i, p)) break;
      // For a curve, points 0 and 3 are the ends and 1 and 2 the control points; the control
      // points get the two colours swapped to tell them apart.
      if (ShapeCode == 4 && i % 3 != 0)
        handle(p.X, p.Y, FrameColor, DashColor);
      else
        handle(p.X, p.Y, DashColor, FrameColor);
    }
  } else {
    const int32_t mx = (R.Left + R.Right) / 2, my = (R.Top + R.Bottom) / 2;
    const TPoint at[8] = {{R.Left, R.Top}, {mx, R.Top},        {R.Right, R.Top}, {R.Left, my},
                          {R.Right, my},   {R.Left, R.Bottom}, {mx, R.Bottom},   {R.Right, R.Bottom}};
    for (const TPoint& p : at) handle(p.X, p.Y, DashColor, FrameColor);
  }
  canvas.Brush = TCanvasBrush{};
  canvas.Brush.Style = bsClear;
}

void TRubberbandLayer::PaintEmbossedStrokes(TCanvas& canvas, const TRect& R) {
  const std::vector<int32_t> counts = StrokePointCounts(StrokeLengths.data(), StrokeCount, PointCount);
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  std::vector<TCanvasPoint> raw(static_cast<size_t>(n)), rel(static_cast<size_t>(n));
  // The points are needed twice: raw for the clip region on the target canvas, and rel, shifted by
  // the box corner, for the work bitmap whose origin is drawn at that corner.
  for (int32_t i = 0; i < n; ++i) {
    raw[size_t(i)] = {Points[i].X, Points[i].Y};
    rel[size_t(i)] = {Points[i].X - R.Left, Points[i].Y - R.Top};
  }
  TBitmap32 work;
  // The extra pixel makes room for points lying on the right and bottom edges: a box from 10 to 19
  // gives 10 columns. An inverted box ends up empty and is skipped.
  work.SetSize(std::max(0, R.Right - R.Left + 1), std::max(0, R.Bottom - R.Top + 1));
  if (!work.Empty()) {
    work.UseGradient = true;
    work.GradientStyle = 9;
    work.GradientAngle = 45;
    work.Clear(Color32(StrokePenColor));
    TCanvas& wc = *work.Canvas();
    wc.Pen = TCanvasPen{StrokePenColor, 3, psSolid};
    wc.Brush = TCanvasBrush{};
    wc.Brush.Color = StrokeBrushColor;
    wc.PolyPolygon(rel, counts, true);
    BlurAndEmboss(work, 8);
    // Blurring works on the whole rectangle, so the clip cuts the result back to the strokes. It
    // has to be cleared afterwards, or the handles painted next would be cut as well.
    canvas.SetClipRegion(StrokesRegion(raw, counts));
    work.DrawToDC(canvas, R.Left, R.Top);
    canvas.ClearClip();
  }
  canvas.Brush = TCanvasBrush{};
  canvas.Brush.Style = bsClear;
  canvas.Pen = TCanvasPen{FrameColor, 1, psSolid};
}

void TRubberbandLayer::PaintPolygonToDC(TCanvas& DC) {
  if (ShapeCode != 4) return;
  std::vector<TCanvasPoint> pts;
  for (int32_t i = 0; i < 4; ++i) pts.push_back({Points[i].X, Points[i].Y});
  TBitmapLayer::DrawBezier(DC, pts, Color32(ShapeColor_), LineWidth + 1);
  // The canvas comes back to the caller with this pen, not with the one it had before.
  DC.Pen.Width = 1;
  DC.Pen.Color = FrameColor;
}

// ---------------------------------------------------------------- mouse

uint8_t TRubberbandLayer::GetDragState(int32_t X, int32_t Y) {
  const TRect R = ScreenBox();
  if (ShapeCode == 4 || ShapeCode == 6 || ShapeCode == 7) {
    uint8_t result = dsNone;
    const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
    const int32_t H = HandleSize;
    for (int32_t i = 0; i < n; ++i) {
      TCanvasPoint p;
      if (!ScreenPoint(i, p)) break;
      // The loop goes on after a hit, so of overlapping handles the last one wins, which is also
      // the one painted on top. CurrentPoint is set even when the layer is not selected, and hit
      // tests while hovering change it too.
      if (PtInRect(MakeRect(p.X - H, p.Y - H, p.X + H, p.Y + H), Point(X, Y))) {
        CurrentPoint = i;
        if (Selected_) result = dsPoint;
      }
    }
    // Points take priority over the box; a press inside the box but off the handles moves the
    // whole shape.
    if (result == dsNone && PtInRect(R, Point(X, Y))) result = dsMove;
    return result;
  }
  const TRect r{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
  return BoxDragState(r, X, Y, HandleSize, Handles);
}

void TRubberbandLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Zoom != 0) MouseDownPoint = Point(Trunc((X + ScrollX) / double(Zoom)), Trunc((Y + ScrollY) / double(Zoom)));
  // A second button pressed during a drag does not start a new one, so the drag keeps its state
  // and its starting box.
  if (!Dragging) {
    DragState = GetDragState(X, Y);
    Dragging = DragState != dsNone;
    if (Dragging) {
      OldLocation = Location_;
      const TFloatRect A = GetAdjustedLocation();
      // A move keeps the distance between pointer and corner. Gripped at X 130 with the left edge
      // at 100, the shift is 30; at X 150 MouseMove then puts the edge at 120, zoom 1 assumed.
      // Sizing needs no shift, since the edge goes to the pointer.
      MouseShift = DragState == dsMove ? FloatPoint(X - A.Left, Y - A.Top) : TFloatPoint{};
    }
  }
  TPositionedLayer::MouseDown(Button, Shift, X, Y);
}

void TRubberbandLayer::LocationFromPoints(int32_t lo, int32_t hi) {
  const TRect b = PointsBoundingBox(Points.data(), std::clamp(PointCount, 0, kObjectPointSlots), lo, hi);
  // Points from 10 to 50 at zoom 2 give a location from 20 to 100.
  SetLocation(FloatRect(b.Left * Zoom, b.Top * Zoom, b.Right * Zoom, b.Bottom * Zoom));
}

void TRubberbandLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // Snapping happens in view coordinates, before the scroll is added, and so applies to hovering
  // as well as to dragging.
  if (SnapToGrid) {
    X = SnapToStep(X, GridX);
    Y = SnapToStep(Y, GridY);
  }
  const int32_t Xs = X + ScrollX;
  if (!Dragging) {
    DragState = GetDragState(X, Y);
    SetCursorTo(DragStateCursor(DragState));
    return;
  }
  // Every position below is in image pixels of the zoom.
  if (Zoom == 0) return;
  const double z = Zoom;
  const int32_t Ys = Y + ScrollY;
  if (OnMouseMove) OnMouseMove(this, Shift, Xs, Ys);
  double mx = Xs - MouseShift.X, my = Ys - MouseShift.Y;
  // Cuts the position down to the start of a zoomed pixel, so that edges fall on pixel borders: 30
  // at zoom 8 becomes 3 * 8 = 24.
  mx = Trunc(Trunc(mx) / z) * z;
  my = Trunc(Trunc(my) / z) * z;
  if (Scaled_) {
    const TFloatRect A = GetAdjustedLocation();
    // An empty adjusted rectangle would make the mapping below divide by zero. With A from 0 to
    // 200 and a location from 0 to 100, position 50 maps to 25.
    if (A.Right <= A.Left || A.Bottom <= A.Top) return;
    mx = Location_.Left + (mx - A.Left) / (A.Right - A.Left) * (Location_.Right - Location_.Left);
    my = Location_.Top + (my - A.Top) / (A.Bottom - A.Top) * (Location_.Bottom - Location_.Top);
  }
  const TPoint P = Point(Trunc(Xs / z), Trunc(Ys / z));
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  TLayerCollection* lc = LayerCollection();
  const bool pointShape = ShapeCode == 4 || ShapeCode == 6 || ShapeCode == 7;
  if (pointShape || (ShapeCode == 16 && DragState == dsMove)) {
    if (DragState == dsPoint) {
      if (CurrentPoint < 0 || CurrentPoint >= n) return;
      Points[CurrentPoint] = P;
      PointsF[CurrentPoint] = {double(P.X), double(P.Y)};
      BasePoints[CurrentPoint] = Point(Trunc(P.X / z), Trunc(P.Y / z));
      SetCursorTo(crHandPoint);
    } else if (DragState == dsMove) {
      // The offset counts from the previous mouse position, not from the start of the drag,
      // because MouseDownPoint moves along below. Going from 10 to 13 and then 15 adds 3 and then
      // 2; without that step the second move would add 5.
      const int32_t dx = P.X - MouseDownPoint.X, dy = P.Y - MouseDownPoint.Y;
      for (int32_t i = 0; i < n; ++i) {
        Points[i] = Point(Points[i].X + dx, Points[i].Y + dy);
        PointsF[i] = {PointsF[i].X + dx, PointsF[i].Y + dy};
        BasePoints[i] = Point(Trunc(Points[i].X / z), Trunc(Points[i].Y / z));
      }
      // The ellipse origin moves with the points, so that a later resize of a rotated ellipse
      // rebuilds it in the new place.
      EllipseLeft += dx;
      EllipseTop += dy;
    } else {
      return;
    }
    {
      TUpdateScopeIf<TLayerCollection> update(lc);
      MouseDownPoint = P;
      LocationFromPoints(32000, 0);
    }
    return;
  }
  // Sizing starts from the box at the time of the press, so limits hit on the way do not build up.
  // The values dl to db, by contrast, are steps since the last change.
  TFloatRect box = OldLocation;
  double dl = 0, dr = 0, dt = 0, db = 0;
  const float fx = float(mx), fy = float(my);
  if (DragState == dsMove) {
    const float w = box.Right - box.Left, h = box.Bottom - box.Top;
    box.Left = float(mx - ScrollX + SubPixelX);
    box.Top = float(my - ScrollY + SubPixelY);
    box.Right = box.Left + w;
    box.Bottom = box.Top + h;
    const TFloatRect& L = Location_;
    PointsF[0] = {L.Left, L.Top};
    PointsF[1] = {L.Right, L.Top};
    PointsF[2] = {L.Right, L.Bottom};
    PointsF[3] = {L.Left, L.Bottom};
  } else {
    // The four edge tests are independent, so a corner handle runs two of them.
    const uint8_t edges = SizingEdges(DragState);
    if (edges & edLeft) {
      MoveLowEdge(box.Left, box.Right, fx - box.Left, MinWidth, MaxWidth);
      dl = Xs / z - MouseDownPoint.X;
      // Moving the left edge must leave the right one in place: left 10 and width 40 with dl 5
      // become 15 and 35, which still ends at 50.
      EllipseLeft += dl;
      EllipseWidth -= dl;
    }
    if (edges & edRight) {
      MoveHighEdge(box.Left, box.Right, fx - box.Right, MinWidth, MaxWidth);
      dr = Xs / z - MouseDownPoint.X;
      EllipseWidth += dr;
    }
    if (edges & edTop) {
      MoveLowEdge(box.Top, box.Bottom, fy - box.Top, MinHeight, MaxHeight);
      dt = Ys / z - MouseDownPoint.Y;
      EllipseTop += dt;
      EllipseHeight -= dt;
    }
    if (edges & edBottom) {
      MoveHighEdge(box.Top, box.Bottom, fy - box.Bottom, MinHeight, MaxHeight);
      db = Ys / z - MouseDownPoint.Y;
      EllipseHeight += db;
    }
  }
  if (box == Location_) return;
  {
    TUpdateScopeIf<TLayerCollection> update(lc);
    MouseDownPoint = P;
    SetLocation(box);
  }
  // Has to follow SetLocation, because the centre of a rotated rectangle is taken from the new
  // Location_.
  if (ShapeCode == 16) UpdateRotatedShape(dl, dr, dt, db);
}

void TRubberbandLayer::UpdateRotatedShape(double dl, double dr, double dt, double db) {
  double cx = 0, cy = 0;
  const double z = Zoom;
  if (PointCount == 4) {
    auto& F = PointsF;
    // The corners run top left, top right, bottom right, bottom left. A side moves only while it
    // stays beyond the opposite one: with the left at 10 and the right at 14, a dr of -5 would
    // give 9 and is ignored.
    if (F[2].X + dr > F[3].X && F[1].X + dr > F[0].X) {
      F[2].X += dr;
      F[1].X += dr;
    }
    if (F[2].Y + db > F[1].Y && F[3].Y + db > F[0].Y) {
      F[2].Y += db;
      F[3].Y += db;
    }
    if (F[0].X + dl < F[1].X && F[3].X + dl < F[2].X) {
      F[0].X += dl;
      F[3].X += dl;
    }
    if (F[0].Y + dt < F[3].Y && F[1].Y + dt < F[2].Y) {
      F[0].Y += dt;
      F[1].Y += dt;
    }
    const TFloatRect& L = Location_;
    cx = (L.Left + std::fabs(L.Right - L.Left) / 2) / z;
    cy = (L.Top + std::fabs(L.Bottom - L.Top) / 2) / z;
  } else if (PointCount == 360) {
    for (int32_t i = 0; i < 360; ++i) {
      const double a = (i + 90) * M_PI / 180.0;
      PointsF[i] = {std::cos(a) * EllipseWidth / 2 + EllipseWidth / 2 + EllipseLeft,
                    std::sin(a) * EllipseHeight / 2 + EllipseHeight / 2 + EllipseTop};
      Points[i] = {Trunc(PointsF[i].X), Trunc(PointsF[i].Y)};
    }
    cx = EllipseLeft + EllipseWidth / 2;
    cy = EllipseTop + EllipseHeight / 2;
  } else {
    return;
  }
  const double a = Angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  for (int32_t i = 0; i < PointCount; ++i) {
    const double x = PointsF[i].X - cx, y = PointsF[i].Y - cy;
    // PointsF keeps the unrotated outline and Points receives the rotated one, so repeated
    // resizing does not add up the angle. With 90 degrees about (10, 10), the point (14, 10) goes
    // to (10, 14).
    Points[i] = {Round(c * x - s * y + cx), Round(cy + s * x + c * y)};
  }
  LocationFromPoints(7000, -7300);
}

void TRubberbandLayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Dragging = false;
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  if (Shift & ssShift) {
    if ((ShapeCode == 6 || ShapeCode == 7) && CurrentPoint >= 0 && CurrentPoint < n) {
      for (int32_t i = CurrentPoint; i + 1 < n; ++i) Points[i] = Points[i + 1];
      PointCount = n - 1;
      Changed();
    }
  } else if (Shift & ssAlt) {
    TFloatRect r = Location_;
    const int32_t w = Trunc(r.Right - r.Left), h = Trunc(r.Bottom - r.Top);
    // The shorter side grows to the longer one and the top left corner stays: 40 by 25 becomes 40
    // by 40.
    if (h < w)
      r.Bottom = r.Top + w;
    else
      r.Right = r.Left + h;
    SetLocation(r);
    // FindNearestSegment sets InsertIndex, so it has to run before the index is compared with n.
    // The test against kMaxObjectPoints keeps room for one more point.
    if ((ShapeCode == 6 || ShapeCode == 7) && Zoom != 0 && n < kMaxObjectPoints &&
        FindNearestSegment(X + ScrollX, Y + ScrollY) && InsertIndex <= n) {
      // Copying from the end down keeps each point from being overwritten before it has moved. A
      // click on the closing segment gives index n, and the loop then does nothing.
      for (int32_t i = n; i > InsertIndex; --i) Points[i] = Points[i - 1];
      Points[InsertIndex] = ShapeCode == 6
                                ? Point(Trunc((X + ScrollX) / double(Zoom)), Trunc((Y + ScrollY) / double(Zoom)))
                                : Point(X, Y);
      PointCount = n + 1;
    }
    Changed();
  }
  TPositionedLayer::MouseUp(Button, Shift, X, Y);
}

bool TRubberbandLayer::FindNearestSegment(int32_t X, int32_t Y) {
  if (Zoom == 0) return false;
  const double px = X / double(Zoom), py = Y / double(Zoom);
  double best = 32000;
  bool found = false;
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  for (int32_t i = 0; i < n; ++i) {
    const TPoint a = Points[i], b = Points[i + 1 < n ? i + 1 : 0];
    const double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
    double L = std::hypot(x2 - x1, y2 - y1);
    // Two equal points would divide by zero; with length 1 the distance comes out as 0.
    if (L == 0) L = 1;
    const double d = std::fabs((y2 - y1) * (px - x1) - (x2 - x1) * (py - y1)) / L;
    // The distance is to the endless line, so the box with a margin of 5 limits it to the segment.
    // For (0, 0) to (10, 0) and the point (4, 3) it is 30 / 10 = 3. On a tie the earlier segment
    // stays.
    if (d < best && px > std::min(x1, x2) - 5 && px < std::max(x1, x2) + 5 && py > std::min(y1, y2) - 5 &&
        py < std::max(y1, y2) + 5) {
      InsertIndex = i + 1;
      best = d;
      found = true;
    }
  }
  return found;
}

void TRubberbandLayer::Rescale() {
  // Without a previous zoom there is no factor: the new zoom is only taken as the base.
  if (OldZoom == 0) {
    OldZoom = Zoom;
    return;
  }
  const double f = double(Zoom) / OldZoom;
  // Stored before the early returns, so the next call measures from this zoom for shapes that skip
  // the scaling too.
  OldZoom = Zoom;
  if (ShapeCode == 6) return;
  const TFloatRect& L = Location_;
  SetLocation(FloatRect(float(L.Left * f), float(L.Top * f), float(L.Right * f), float(L.Bottom * f)));
  if (ShapeCode == 16) return;
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  for (int32_t i = 0; i < n; ++i) {
    Points[i] = Point(Trunc(Points[i].X * f), Trunc(Points[i].Y * f));
    PointsF[i] = {double(Points[i].X), double(Points[i].Y)};
  }
}

}  // namespace brm
