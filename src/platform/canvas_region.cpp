// Regions of the drawing surface: rectangles, ellipses, rounded rectangles and polygons as pixel
// spans, and their set operations.
#include "platform/canvas_internal.h"

namespace brm {

// ---------------------------------------------------------------------------------------------
// TRegion

TRegion::TRegion() = default;
TRegion::~TRegion() = default;
// Copies share one Impl through the shared pointer. This works because the operations below build
// a new Impl for their result and leave their operands' regions as they are.
TRegion::TRegion(const TRegion&) = default;
TRegion& TRegion::operator=(const TRegion&) = default;

// Expands to several statements ending in a return, so it has to come last in a function body.
#define BRM_MAKE_REGION(q)                       \
  TRegion out;                                   \
  out.impl_ = std::make_shared<Impl>(Impl{(q)}); \
  return out

// Corners may come in either order; right and bottom are exclusive. A box with no width or height
// gives an empty region.
TRegion TRegion::FromRect(const TCanvasRect& r) {
  const QRect box = LimitRect(NormRect(r.Left, r.Top, r.Right, r.Bottom));
  BRM_MAKE_REGION(box.isEmpty() ? QRegion() : QRegion(box));
}

// The curve is computed from the full box and only its rows and spans are cut to the limit, so an
// oversized ellipse keeps its shape.
TRegion TRegion::FromEllipse(const TCanvasRect& r) {
  const QRect box = NormRect(r.Left, r.Top, r.Right, r.Bottom);
  BRM_MAKE_REGION(EllipseRegion(box.left(), box.top(), int64_t(box.left()) + box.width(),
                                int64_t(box.top()) + box.height(), LimitRect(box)));
}

// Corner sizes are the full width and height of the corner ellipse. Their sign is dropped after
// widening to 64 bits, since the absolute value of INT32_MIN does not fit in 32.
TRegion TRegion::FromRoundRect(const TCanvasRect& r, int32_t cornerW, int32_t cornerH) {
  const QRect box = NormRect(r.Left, r.Top, r.Right, r.Bottom);
  BRM_MAKE_REGION(RoundRectRegion(box.left(), box.top(), int64_t(box.left()) + box.width(),
                                  int64_t(box.top()) + box.height(), std::abs(int64_t(cornerW)),
                                  std::abs(int64_t(cornerH)), LimitRect(box)));
}

TRegion TRegion::FromPolygon(const std::vector<TCanvasPoint>& points, bool winding) {
  QPolygon poly;
  poly.reserve(static_cast<qsizetype>(points.size()));
  for (const TCanvasPoint& p : points)
    poly << QPoint(std::clamp(p.X, -kRegionLimit, kRegionLimit), std::clamp(p.Y, -kRegionLimit, kRegionLimit));
  BRM_MAKE_REGION(poly.size() < 3 ? QRegion() : QRegion(poly, winding ? Qt::WindingFill : Qt::OddEvenFill));
}

TRegion TRegion::FromPolyPolygon(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts,
                                 bool winding) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  double minY = 1e300, maxY = -1e300;
  for (const auto& [b, e] : PolyRanges(points.size(), counts)) {
    if (e - b < 3) continue;
    for (size_t i = b; i < e; ++i) {
      const TCanvasPoint& p = points[i];
      const TCanvasPoint& q = points[i + 1 < e ? i + 1 : b];
      const double y0 = std::clamp(p.Y, -kRegionLimit, kRegionLimit), y1 = std::clamp(q.Y, -kRegionLimit, kRegionLimit);
      // A horizontal edge crosses no row centre, and its zero height would be a divisor below.
      if (y0 == y1) continue;
      const double x0 = std::clamp(p.X, -kRegionLimit, kRegionLimit), x1 = std::clamp(q.X, -kRegionLimit, kRegionLimit);
      // Edges are stored top to bottom; dir remembers the direction they were drawn in.
      edges.push_back(y0 < y1 ? Edge{x0, y0, x1, y1, 1} : Edge{x1, y1, x0, y0, -1});
      minY = std::min(minY, std::min(y0, y1));
      maxY = std::max(maxY, std::max(y0, y1));
    }
  }
  QVector<QRect> rects;
  if (!edges.empty()) {
    std::vector<std::pair<double, int>> xs;
    for (int64_t y = int64_t(std::floor(minY)); y < int64_t(std::ceil(maxY)); ++y) {
      // Vertices are whole numbers, so a row centre never meets one and each closed polygon adds
      // an even number of crossings.
      const double yc = double(y) + 0.5;
      xs.clear();
      for (const Edge& ed : edges)
        if (yc >= ed.y0 && yc < ed.y1)
          xs.emplace_back(ed.x0 + (yc - ed.y0) * (ed.x1 - ed.x0) / (ed.y1 - ed.y0), ed.dir);
      std::sort(xs.begin(), xs.end());
      int wind = 0;
      for (size_t k = 0; k + 1 < xs.size(); ++k) {
        wind += winding ? xs[k].second : 1;
        const bool inside = winding ? wind != 0 : (wind & 1) != 0;
        if (!inside) continue;
        // Pixels whose centres lie in [xs[k], xs[k + 1]).
        const int64_t from = int64_t(std::ceil(xs[k].first - 0.5));
        // A crossing exactly on a centre gives that pixel to the span on its right: at 2.5 one
        // span ends at pixel 1 and the next starts at 2.
        const int64_t to = int64_t(std::ceil(xs[k + 1].first - 0.5));
        if (to <= from) continue;
        // Touching spans of a row are joined because setRects expects sorted rectangles that
        // neither overlap nor abut sideways.
        if (!rects.isEmpty() && rects.back().top() == y && rects.back().left() + rects.back().width() >= from) {
          QRect& last = rects.back();
          last.setRight(std::max<int>(last.right(), int(to - 1)));
        } else {
          rects.push_back(QRect(int(from), int(y), int(to - from), 1));
        }
      }
    }
  }
  QRegion rgn;
  rgn.setRects(rects.constData(), int(rects.size()));
  BRM_MAKE_REGION(rgn);
}

// A default-constructed region has no Impl; RgnOf turns that into the empty set for these
// operations and the queries below.
TRegion TRegion::Unite(const TRegion& other) const { BRM_MAKE_REGION(RgnOf(impl_).united(RgnOf(other.impl_))); }
TRegion TRegion::Intersect(const TRegion& other) const {
  BRM_MAKE_REGION(RgnOf(impl_).intersected(RgnOf(other.impl_)));
}
TRegion TRegion::Subtract(const TRegion& other) const { BRM_MAKE_REGION(RgnOf(impl_).subtracted(RgnOf(other.impl_))); }
TRegion TRegion::Translated(int32_t dx, int32_t dy) const { BRM_MAKE_REGION(RgnOf(impl_).translated(dx, dy)); }

#undef BRM_MAKE_REGION

bool TRegion::Contains(int32_t x, int32_t y) const { return RgnOf(impl_).contains(QPoint(x, y)); }
bool TRegion::IsEmpty() const { return RgnOf(impl_).isEmpty(); }
// Right and bottom are returned exclusive, matching FromRect: a box 0..10 comes back as 0..10,
// though QRect's own right() is 9.
TCanvasRect TRegion::Bounds() const {
  const QRegion& r = RgnOf(impl_);
  if (r.isEmpty()) return {};
  const QRect b = r.boundingRect();
  return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

}  // namespace brm
