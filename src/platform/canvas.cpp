// Device-context drawing over a 32-bit pixel buffer. Fills of rectangles, ellipses, rounded
// rectangles and regions are computed here as pixel spans, one-pixel lines with an integer line
// walk; everything else (text, wide pens, polygons, pies, curves) is painted by QPainter into a
// scratch image the size of the operation's box and then laid onto the buffer. Either way only
// the pixels an operation covers are written, with their alpha byte set to 0.
#include "platform/canvas_internal.h"

namespace brm {

// ---------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(uint32_t* bits, int32_t width, int32_t height)
    : bits_(bits), width_(std::max(0, width)), height_(std::max(0, height)), impl_(std::make_unique<Impl>()) {
  // Without memory there is nothing to draw on.
  if (!bits_) width_ = height_ = 0;
  // Copied after the null check, so that the drawing helpers see the zeroed size as well.
  impl_->bits = bits_;
  impl_->w = width_;
  impl_->h = height_;
}

TCanvas::~TCanvas() = default;

void TCanvas::SetClipRegion(const TRegion& region) { impl_->SetClip(RgnOf(region.impl_)); }

void TCanvas::ClearClip() { impl_->ClearClip(); }

void TCanvas::SetPixel(int32_t x, int32_t y, TCanvasColor color) {
  if (impl_->Empty()) return;
  impl_->Put(x, y, PixelOf(color));
}

void TCanvas::FillRect(const TCanvasRect& r) {
  if (impl_->Empty()) return;
  const QRect box = NormRect(r.Left, r.Top, r.Right, r.Bottom) & impl_->Limit();
  if (box.isEmpty()) return;
  impl_->FillRegion(QRegion(box), BrushSampler(Brush, !TransparentText, BackgroundColor));
}

void TCanvas::FrameRect(const TCanvasRect& r) {
  if (impl_->Empty()) return;
  const QRect box = NormRect(r.Left, r.Top, r.Right, r.Bottom);
  if (box.isEmpty()) return;
  // The box and its inside are cut to the same rectangle, so a cut edge does not turn into a frame
  // edge: the difference is still only the reachable part of the true frame.
  const QRect lim = impl_->Limit().adjusted(-1, -1, 1, 1);
  QRegion band = QRegion(box & lim);
  // A box at most two pixels wide or high has no inside and is all frame. A 5 x 4 box loses its 3
  // x 2 inside and keeps 14 pixels.
  if (box.width() > 2 && box.height() > 2) band = band.subtracted(QRegion(box.adjusted(1, 1, -1, -1) & lim));
  impl_->FillRegion(band, BrushSampler(Brush, !TransparentText, BackgroundColor));
}

void TCanvas::FillRegion(const TRegion& region) {
  if (impl_->Empty()) return;
  impl_->FillRegion(RgnOf(region.impl_), BrushSampler(Brush, !TransparentText, BackgroundColor));
}

// ---- Lines

namespace {

// Builds the painter's pen for one-pixel strokes as well as wide ones. Thin pens get flat caps, so
// that dashes are not lengthened at their ends, and stay at width 1, where the painter's dash
// lengths, counted in pen widths, are pixels. Wide pens ignore the dash style.
QPen WidePen(const TCanvasPen& pen, bool cosmeticStyles) {
  QPen qp(QColorOf(PixelOf(pen.Color)));
  qp.setCapStyle(Qt::RoundCap);
  qp.setJoinStyle(Qt::RoundJoin);
  if (pen.Width <= 1) {
    qp.setWidth(1);
    qp.setCosmetic(true);
    qp.setCapStyle(Qt::FlatCap);
    if (cosmeticStyles) {
      if (const DashPattern* d = DashOf(pen.Style)) {
        QList<qreal> pattern;
        for (int i = 0; i < d->count; ++i) pattern << d->runs[i];
        qp.setDashPattern(pattern);
      }
    }
  } else {
    qp.setWidth(std::min(pen.Width, 10000));
  }
  return qp;
}

// A pixel covers a unit square from (x, y) on, so a stroke must run half a pixel further in to
// pass through the pixel centres.
QPointF Centre(int64_t x, int64_t y) { return QPointF(x + 0.5, y + 0.5); }

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  // Points of the segment are a + t * (b - a), and each edge of r demands p * t <= q. With r
  // spanning 2 to 6 in x, a level segment from x = 0 to 10 gets t0 = 0.2 from the left edge and t1
  // = 0.6 from the right one, which leaves x = 2 to 6.
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int k = 0; k < 4; ++k) {
    // The segment is parallel to this edge, so there is nothing to divide by and the sign of q
    // alone decides. A zero-length segment passes all four tests this way when its point lies
    // inside.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both ends are measured from the old start, which the next line overwrites.
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

}  // namespace

void TCanvas::MoveTo(int32_t x, int32_t y) { PenPos = {x, y}; }

void TCanvas::LineTo(int32_t x, int32_t y) {
  // The pen position moves on even when Polyline then draws nothing, as with a clear pen, so a
  // chain of LineTo calls stays connected.
  const TCanvasPoint from = PenPos;
  PenPos = {x, y};
  Polyline({from, {x, y}});
}

void TCanvas::Polyline(const std::vector<TCanvasPoint>& points) {
  if (impl_->Empty() || points.size() < 2 || Pen.Style == psClear) return;
  if (Pen.Width <= 1) {
    const DashPattern* dash = DashOf(Pen.Style);
    const uint32_t color = PixelOf(Pen.Color), back = PixelOf(BackgroundColor);
    // Declared outside the loop, so that the dash pattern can run on round the corners instead of
    // restarting with each segment.
    int64_t pos = 0;
    for (size_t i = 1; i < points.size(); ++i)
      impl_->CosmeticLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, color, dash, !TransparentText,
                          back, pos);
    return;
  }
  // Wide pens: each segment is its own stroke with round caps, which together give the round
  // joins of the platform's wide pens; segments are first cut to the reachable area.
  const int grow = std::min(Pen.Width, 10000) / 2 + 2;
  const QRect lim = impl_->Limit();
  if (lim.isEmpty()) return;
  // A line whose centre runs outside the drawable area may still show its edge, so the area is
  // widened by more than half the pen. Width 9 gives grow 6 and a margin of 7, which also keeps
  // the round caps at the cut ends out of sight.
  const QRectF reach = QRectF(lim).adjusted(-grow - 1, -grow - 1, grow + 1, grow + 1);
  QPainterPath path;
  for (size_t i = 1; i < points.size(); ++i) {
    QPointF a = Centre(points[i - 1].X, points[i - 1].Y), b = Centre(points[i].X, points[i].Y);
    if (!ClipSegment(a, b, reach)) continue;
    path.moveTo(a);
    path.lineTo(b);
  }
  if (path.isEmpty()) return;
  // The path's bounds hold only the centre line, so the box needs room for the pen's thickness.
  const QRect box = path.boundingRect().toAlignedRect().adjusted(-grow, -grow, grow, grow);
  QPoint origin;
  const QPen qp = WidePen(Pen, false);
  QImage img = impl_->Scratch(box, origin, [&](QPainter& p) { p.strokePath(path, qp); });
  impl_->Composite(img, origin);
}

namespace {

// The rectangle of the pen's path for a shape over [l, r) x [t, b): the outer and inner boxes of
// the outline band. Pens wider than a pixel are centred on the path through the edge pixels;
// an inside-frame pen stays within the box.
void OutlineBoxes(const QRect& box, const TCanvasPen& pen, QRect& outer, QRect& inner) {
  const int w = std::max(1, pen.Width);
  if (pen.Style == psInsideFrame) {
    outer = box;
    inner = box.adjusted(w, w, -w, -w);
    return;
  }
  // An even width cannot be centred on a pixel, so the odd pixel goes to the left and top. With
  // width 4 and a box over columns 10 to 19, before is 2 and after is 1: outer covers 8 to 20,
  // inner 12 to 16, and each side band is 4 pixels wide.
  const int before = w / 2, after = w - 1 - w / 2;
  outer = box.adjusted(-before, -before, after, after);
  inner = box.adjusted(w - before, w - before, -(w - after), -(w - after));
}

}  // namespace

// ---- Shapes

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (impl_->Empty()) return;
  QRect box = NormRect(x1, y1, x2, y2);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  const QRect lim = impl_->Limit().adjusted(-2, -2, 2, 2);
  if (Pen.Style == psClear) {
    // Without a pen the platform fills one pixel less to the right and bottom.
    box.adjust(0, 0, -1, -1);
    if (!box.isEmpty()) impl_->FillRegion(QRegion(box & lim), brush);
    return;
  }
  if (box.isEmpty()) return;
  QRect outer, inner;
  OutlineBoxes(box, Pen, outer, inner);
  // The interior is filled before the outline. A small box or a wide pen can leave the inner box
  // empty, and an ordinary pen then has no interior to fill.
  if (!inner.isEmpty())
    impl_->FillRegion(QRegion(inner & lim), brush);
  else if (Pen.Style == psInsideFrame)
    impl_->FillRegion(QRegion(box & lim), brush);
  const DashPattern* dash = DashOf(Pen.Style);
  if (Pen.Width <= 1 && dash) {
    const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    // One closed run, so the dash pattern is carried round the corners. The corners are the last
    // column and row themselves, since right() and bottom() of a QRect are inclusive.
    Polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
    // Lines leave out their last point, so a box of one pixel would otherwise show nothing. In a
    // box one pixel wide or high this also sets the far corner whatever the dash phase.
    if (r == l || t == b) impl_->Put(r, b, PixelOf(Pen.Color));
    return;
  }
  QRegion band = QRegion(outer & lim);
  if (!inner.isEmpty()) band = band.subtracted(QRegion(inner & lim));
  // The outline is filled as a region with a solid brush in the pen's colour, so dashed pens wider
  // than a pixel come out solid.
  impl_->FillRegion(band, BrushSampler(TCanvasBrush{Pen.Color, bsSolid, {}, 0, 0}, false, 0));
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cornerW, int32_t cornerH) {
  if (impl_->Empty()) return;
  QRect box = NormRect(x1, y1, x2, y2);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  const QRect lim = impl_->Limit();
  // Widened before taking the absolute value, because that of INT32_MIN does not fit in 32 bits.
  const int64_t cw = std::abs(int64_t(cornerW)), ch = std::abs(int64_t(cornerH));
  // The region takes exclusive right and bottom edges, hence left plus width in 64 bits rather
  // than right(). Corner sizes that a wide pen has driven below zero become 0, which gives square
  // corners.
  auto shape = [&](const QRect& b, int64_t c1, int64_t c2) {
    if (b.isEmpty()) return QRegion();
    return RoundRectRegion(b.left(), b.top(), int64_t(b.left()) + b.width(), int64_t(b.top()) + b.height(),
                           std::max<int64_t>(0, c1), std::max<int64_t>(0, c2), lim);
  };
  if (Pen.Style == psClear) {
    box.adjust(0, 0, -1, -1);
    impl_->FillRegion(shape(box, cw, ch), brush);
    return;
  }
  if (box.isEmpty()) return;
  QRect outer, inner;
  OutlineBoxes(box, Pen, outer, inner);
  const int pw = std::max(1, Pen.Width);
  // A centred pen makes the inner box pw + 1 smaller and the outer one pw - 1 larger than the box.
  // The corner diameters change by the same amounts, so the arcs stay concentric: corner 10 with a
  // pen of 3 gives 6 inside and 12 outside.
  const QRegion innerRgn = shape(inner, cw - pw - 1, ch - pw - 1);
  impl_->FillRegion(innerRgn, brush);
  if (Pen.Width <= 1 && DashOf(Pen.Style)) {
    QPainterPath path;
    // The path runs through the centres of the edge pixels, hence the half-pixel offset and the
    // size less one. Corner sizes are diameters, so they are halved into radii after being limited
    // to the box.
    path.addRoundedRect(QRectF(box.left() + 0.5, box.top() + 0.5, box.width() - 1.0, box.height() - 1.0),
                        std::min<int64_t>(cw, box.width()) / 2.0, std::min<int64_t>(ch, box.height()) / 2.0);
    QPoint origin;
    const QPen qp = WidePen(Pen, true);
    QImage img = impl_->Scratch(box.adjusted(-2, -2, 2, 2), origin, [&](QPainter& p) { p.strokePath(path, qp); });
    impl_->Composite(img, origin);
    return;
  }
  // The inner region is taken out of the band, so the outline does not paint over the brush fill.
  const QRegion band = shape(outer, cw + pw - 1, ch + pw - 1).subtracted(innerRgn);
  impl_->FillRegion(band, BrushSampler(TCanvasBrush{Pen.Color, bsSolid, {}, 0, 0}, false, 0));
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const QRect box = NormRect(x1, y1, x2, y2);
  // Corners larger than the box turn the rounded rectangle into an ellipse, and they must still be
  // larger after RoundRect has reduced them for the inner shape. A 20 x 10 box gives 34; a pen of
  // 3 leaves 30 against an inner box of 16 x 6.
  const int64_t big = int64_t(box.width()) + int64_t(box.height()) + 4;
  RoundRect(x1, y1, x2, y2, static_cast<int32_t>(std::min<int64_t>(big, INT32_MAX)),
            static_cast<int32_t>(std::min<int64_t>(big, INT32_MAX)));
}

namespace {

// Points of the arc of the ellipse in box (through the centres of its edge pixels) running
// counter-clockwise from the radial through (sx, sy) to the radial through (ex, ey); a full
// turn when the two radials coincide.
std::vector<QPointF> ArcPoints(const QRect& box, int64_t sx, int64_t sy, int64_t ex, int64_t ey) {
  // The half axes are measured between pixel centres: a box of 11 columns from 0 has its centre at
  // 5.5 and a half axis of 5, so the curve touches 0.5 and 10.5.
  const double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
  const double a = std::max(0.0, (box.width() - 1) / 2.0), b = std::max(0.0, (box.height() - 1) / 2.0);
  // Dividing by the half axes maps the ellipse onto a circle, where the radial's direction is the
  // curve parameter. The y part is negated because rows count downward while the angle grows
  // counter-clockwise. A zero half axis is left out of the division.
  auto param = [&](int64_t x, int64_t y) {
    const double ux = a > 0 ? (x + 0.5 - cx) / a : (x + 0.5 - cx);
    const double uy = b > 0 ? -(y + 0.5 - cy) / b : -(y + 0.5 - cy);
    return std::atan2(uy, ux);
  };
  const double t0 = param(sx, sy);
  // The difference can be negative or zero, and whole turns are added until it is positive. From
  // 90 degrees to 0 the arc therefore covers 270, and equal radials give 360.
  double span = param(ex, ey) - t0;
  while (span <= 1e-12) span += 2 * M_PI;
  const double perimeter = M_PI * (a + b) + 8;
  // Roughly one step for every two pixels of arc, within fixed bounds. Half axes of 50 give a
  // perimeter of about 322 and 161 steps for a full turn.
  const int n = static_cast<int>(std::clamp(perimeter * span / (2 * M_PI) / 2.0, 8.0, 4000.0));
  std::vector<QPointF> pts;
  pts.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double t = t0 + span * k / n;
    pts.emplace_back(cx + a * std::cos(t), cy - b * std::sin(t));
  }
  return pts;
}

}  // namespace

void TCanvas::Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  if (impl_->Empty()) return;
  QRect box = NormRect(x1, y1, x2, y2);
  if (Pen.Style == psClear) box.adjust(0, 0, -1, -1);
  if (box.isEmpty()) return;
  const std::vector<QPointF> arc = ArcPoints(box, x3, y3, x4, y4);
  QPolygonF poly;
  // The polygon starts at the centre, so the first arc point adds one straight side of the wedge
  // and closing the figure adds the other.
  poly << QPointF(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
  for (const QPointF& p : arc) poly << p;
  const int grow = Pen.Width / 2 + 2;
  const QRect area = box.adjusted(-grow, -grow, grow, grow);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  if (brush.Paints()) {
    QPoint origin;
    // The wedge is drawn white only to mark which pixels the brush is to cover; the brush's own
    // colours are applied afterwards through this mask.
    QImage mask = impl_->Scratch(area, origin, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // With no outline the fill reaches the path itself, as the outline otherwise would.
      if (Pen.Style == psClear) p.setPen(QPen(Qt::white, 0));
      p.drawPolygon(poly);
    });
    impl_->ApplyBrushMask(mask, origin, brush);
  }
  if (Pen.Style == psClear) return;
  QPainterPath path;
  path.addPolygon(poly);
  // Adding a polygon leaves the path open; without this the side from the arc's end back to the
  // centre would have no outline.
  path.closeSubpath();
  QPoint origin;
  const QPen qp = WidePen(Pen, true);
  QImage img = impl_->Scratch(area, origin, [&](QPainter& p) { p.strokePath(path, qp); });
  impl_->Composite(img, origin);
}

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  if (impl_->Empty() || Pen.Style == psClear) return;
  const QRect box = NormRect(x1, y1, x2, y2);
  if (box.isEmpty()) return;
  const std::vector<QPointF> arc = ArcPoints(box, x3, y3, x4, y4);
  QPainterPath path;
  // ArcPoints takes at least 8 steps and so returns at least 9 points, which makes front() valid.
  path.moveTo(arc.front());
  for (size_t i = 1; i < arc.size(); ++i) path.lineTo(arc[i]);
  const int grow = Pen.Width / 2 + 2;
  QPoint origin;
  const QPen qp = WidePen(Pen, true);
  QImage img =
      impl_->Scratch(box.adjusted(-grow, -grow, grow, grow), origin, [&](QPainter& p) { p.strokePath(path, qp); });
  impl_->Composite(img, origin);
}

void TCanvas::PolyBezier(const std::vector<TCanvasPoint>& points) {
  if (impl_->Empty() || points.size() < 4 || Pen.Style == psClear) return;
  QPainterPath path;
  path.moveTo(Centre(points[0].X, points[0].Y));
  // Each curve starts at the previous end point and uses three more points. An incomplete group at
  // the end is dropped: of 6 points the first 4 make one curve and the last 2 are ignored.
  for (size_t i = 1; i + 2 < points.size(); i += 3)
    path.cubicTo(Centre(points[i].X, points[i].Y), Centre(points[i + 1].X, points[i + 1].Y),
                 Centre(points[i + 2].X, points[i + 2].Y));
  const int grow = Pen.Width / 2 + 2;
  QPoint origin;
  const QPen qp = WidePen(Pen, true);
  QImage img = impl_->Scratch(path.boundingRect().toAlignedRect().adjusted(-grow, -grow, grow, grow), origin,
                              [&](QPainter& p) { p.strokePath(path, qp); });
  impl_->Composite(img, origin);
}

void TCanvas::Polygon(const std::vector<TCanvasPoint>& points) {
  if (impl_->Empty() || points.empty()) return;
  QPolygon poly;
  for (const TCanvasPoint& p : points) poly << QPoint(p.X, p.Y);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  // Fewer than three points enclose no area, so they only get an outline.
  if (brush.Paints() && points.size() >= 3) {
    QPoint origin;
    const QRect bounds = poly.boundingRect().adjusted(-1, -1, 1, 1);
    QImage mask = impl_->Scratch(bounds, origin, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // With the odd-even rule, parts that a self-crossing outline encloses twice stay unfilled,
      // such as the middle of a five-pointed star.
      p.drawPolygon(poly, Qt::OddEvenFill);
    });
    impl_->ApplyBrushMask(mask, origin, brush);
  }
  if (Pen.Style == psClear) return;
  std::vector<TCanvasPoint> closed = points;
  // Polyline does not close figures itself. The repeated first point adds the last side, and a
  // thin pen leaving it out loses nothing, since the first side has already started there.
  closed.push_back(points.front());
  // A single point would close into a line of no length, so its one pixel is set directly,
  // whatever the pen width.
  if (points.size() == 1) {
    impl_->Put(points[0].X, points[0].Y, PixelOf(Pen.Color));
    return;
  }
  Polyline(closed);
}

void TCanvas::PolyPolygon(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts, bool winding) {
  if (impl_->Empty() || points.empty()) return;
  const auto ranges = PolyRanges(points.size(), counts);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  // All polygons are filled together before the first outline is drawn, so overlaps follow the
  // chosen rule across the whole figure and no fill covers a neighbour's outline.
  if (brush.Paints()) impl_->FillRegion(RgnOf(TRegion::FromPolyPolygon(points, counts, winding).impl_), brush);
  if (Pen.Style == psClear) return;
  for (const auto& [b, e] : ranges) {
    // Ranges are half-open index pairs into points. Each polygon is stroked by its own Polyline
    // call, so no line links it to the next and its dash pattern starts afresh.
    std::vector<TCanvasPoint> closed(points.begin() + ptrdiff_t(b), points.begin() + ptrdiff_t(e));
    if (closed.size() == 1) {
      impl_->Put(closed[0].X, closed[0].Y, PixelOf(Pen.Color));
      continue;
    }
    closed.push_back(closed.front());
    Polyline(closed);
  }
}

}  // namespace brm
