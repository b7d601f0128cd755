// Device-context drawing over a 32-bit pixel buffer. Fills of rectangles, ellipses, rounded
// rectangles and regions are computed here as pixel spans, one-pixel lines with an integer line
// walk; everything else (text, wide pens, polygons, pies, curves) is painted by QPainter into a
// scratch image the size of the operation's box and then laid onto the buffer. Either way only
// the pixels an operation covers are written, with their alpha byte set to 0.
#include "platform/canvas.h"

#include "platform/sys_colors.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace brm {

// ---------------------------------------------------------------------------------------------
// Shared helpers

namespace {

// Regions built without a canvas to limit them keep their rows inside this range, so that an
// absurd rectangle cannot make millions of rows.
constexpr int kRegionLimit = 1 << 18;

// A TColor (red in the low byte, system colours with the top byte 0x80) as the colour part of a
// pixel word (0x00RRGGBB).
uint32_t PixelOf(TCanvasColor color) {
  uint32_t v = static_cast<uint32_t>(ColorToRGB(color));
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

QColor QColorOf(uint32_t pixel) { return QColor::fromRgb(0xFF000000u | pixel); }

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The same for products that may pass 64 bits (coordinates span 32 bits each).
int64_t FloorDivWide(__int128 a, __int128 b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int64_t>(q);
}

// Coordinates further out than this are pulled in: nothing there can reach a buffer, and the
// clamp keeps every width and height of the integer rectangles representable.
constexpr int32_t kCoordLimit = 1 << 30;
int32_t ClampCoord(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }

QRect NormRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = ClampCoord(x1);
  y1 = ClampCoord(y1);
  x2 = ClampCoord(x2);
  y2 = ClampCoord(y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // QRect keeps inclusive corners; build from the exclusive right and bottom.
  return QRect(QPoint(x1, y1), QSize(static_cast<int>(std::min<int64_t>(int64_t(x2) - x1, INT32_MAX)),
                                     static_cast<int>(std::min<int64_t>(int64_t(y2) - y1, INT32_MAX))));
}

// Builds a region from one span per row (xs[i]..xe[i] inclusive for row top + i), merging equal
// neighbouring rows into taller rectangles.
class SpanBuilder {
 public:
  void Add(int64_t y, int64_t xs, int64_t xe) {
    if (xs > xe) {
      open_ = false;
      return;
    }
    if (open_ && rects_.back().left() == xs && rects_.back().right() == xe && rects_.back().bottom() + 1 == y) {
      rects_.back().setBottom(static_cast<int>(y));
      return;
    }
    rects_.emplace_back(QPoint(static_cast<int>(xs), static_cast<int>(y)), QPoint(static_cast<int>(xe), static_cast<int>(y)));
    open_ = true;
  }
  QRegion Region() const {
    QRegion r;
    if (!rects_.empty()) r.setRects(rects_.data(), static_cast<int>(rects_.size()));
    return r;
  }

 private:
  std::vector<QRect> rects_;
  bool open_ = false;
};

// Rounded rectangle (or, with corners as large as the box, an ellipse) over the box
// [l, r) x [t, b), its rows limited to [lim.top, lim.bottom] and its spans to the limit's columns.
QRegion RoundRectRegion(int64_t l, int64_t t, int64_t r, int64_t b, int64_t cw, int64_t ch, const QRect& lim) {
  const int64_t w = r - l, h = b - t;
  if (w <= 0 || h <= 0 || lim.isEmpty()) return QRegion();
  cw = std::clamp<int64_t>(cw, 0, w);
  ch = std::clamp<int64_t>(ch, 0, h);
  SpanBuilder sb;
  const int64_t y0 = std::max<int64_t>(t, lim.top()), y1 = std::min<int64_t>(b - 1, lim.bottom());
  for (int64_t y = y0; y <= y1; ++y) {
    int64_t xs, xe;
    RoundRectRow(l, t, r, b, cw, ch, y, xs, xe);
    sb.Add(y, std::max<int64_t>(xs, lim.left()), std::min<int64_t>(xe, lim.right()));
  }
  return sb.Region();
}

QRegion EllipseRegion(int64_t l, int64_t t, int64_t r, int64_t b, const QRect& lim) {
  return RoundRectRegion(l, t, r, b, r - l, b - t, lim);
}

QRect LimitRect(const QRect& box) {
  return box & QRect(QPoint(-kRegionLimit, -kRegionLimit), QPoint(kRegionLimit, kRegionLimit));
}

// The dash patterns of one-pixel pens, as on and off run lengths in pixels.
struct DashPattern {
  int runs[6];
  int count;
  int period;
};
const DashPattern* DashOf(TPenStyle style) {
  static const DashPattern dash{{18, 6}, 2, 24};
  static const DashPattern dot{{3, 3}, 2, 6};
  static const DashPattern dashDot{{9, 6, 3, 6}, 4, 24};
  static const DashPattern dashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};
  switch (style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    default: return nullptr;
  }
}
bool DashOn(const DashPattern* p, int64_t pos) {
  if (!p) return true;
  int64_t k = pos % p->period;
  for (int i = 0; i < p->count; ++i) {
    if (k < p->runs[i]) return (i & 1) == 0;
    k -= p->runs[i];
  }
  return true;
}

// Where a brush puts colour: solid, one of the six 8-pixel hatches, or a picture tiled from the
// canvas origin.
class BrushSampler {
 public:
  BrushSampler(const TCanvasBrush& brush, bool opaqueBack, TCanvasColor back)
      : style_(brush.Style), color_(PixelOf(brush.Color)), back_(PixelOf(back)), opaqueBack_(opaqueBack) {
    if (style_ == bsPattern) {
      pw_ = brush.PatternWidth;
      ph_ = brush.PatternHeight;
      if ((pw_ <= 0 || ph_ <= 0) && brush.Pattern.size() == 64) pw_ = ph_ = 8;
      if (pw_ > 0 && ph_ > 0 && brush.Pattern.size() >= static_cast<size_t>(pw_) * static_cast<size_t>(ph_))
        pattern_ = brush.Pattern.data();
    }
  }
  // False when the brush paints nothing at all.
  bool Paints() const {
    if (style_ == bsClear) return false;
    if (style_ == bsPattern) return pattern_ != nullptr;
    return true;
  }
  bool Solid() const { return style_ == bsSolid; }
  uint32_t SolidColor() const { return color_; }
  // The colour at canvas pixel (x, y), or false where the brush leaves the pixel alone.
  bool At(int x, int y, uint32_t& out) const {
    switch (style_) {
      case bsSolid: out = color_; return true;
      case bsClear: return false;
      case bsPattern: out = pattern_[(y % ph_) * pw_ + (x % pw_)] & 0x00FFFFFFu; return true;
      default: break;
    }
    const int hx = x & 7, hy = y & 7;
    bool on = false;
    switch (style_) {
      case bsHorizontal: on = hy == 0; break;
      case bsVertical: on = hx == 0; break;
      case bsFDiagonal: on = hx == hy; break;
      case bsBDiagonal: on = hx == 7 - hy; break;
      case bsCross: on = hx == 0 || hy == 0; break;
      case bsDiagCross: on = hx == hy || hx == 7 - hy; break;
      default: break;
    }
    if (on) {
      out = color_;
      return true;
    }
    if (opaqueBack_) {
      out = back_;
      return true;
    }
    return false;
  }

 private:
  TBrushStyle style_;
  uint32_t color_, back_;
  bool opaqueBack_;
  const uint32_t* pattern_ = nullptr;
  int pw_ = 0, ph_ = 0;
};

QString QStr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool FontsAvailable() { return QGuiApplication::instance() != nullptr; }

// The font described by f, at the platform's 96 dots per inch. Names of the original platform's
// fonts reach the installed metric-compatible ones through fontconfig's substitutes.
QFont MakeFont(const TCanvasFont& f, bool forceAlias = false) {
  QFont font(QStr(f.Name.empty() ? std::string("MS Sans Serif") : f.Name));
  font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
  font.setBold((f.Style & fsBold) != 0);
  font.setItalic((f.Style & fsItalic) != 0);
  font.setUnderline((f.Style & fsUnderline) != 0);
  font.setStrikeOut((f.Style & fsStrikeOut) != 0);
  font.setKerning(false);
  font.setStyleStrategy(f.AntiAlias && !forceAlias ? QFont::PreferAntialias : QFont::NoAntialias);
  int64_t height = f.Height;
  if (height == 0) {
    // Size in points; the character height in pixels rounds like the platform's MulDiv.
    const int64_t size = f.Size == 0 ? 8 : f.Size;
    const int64_t px = (std::llabs(size) * 96 + 36) / 72;
    height = size > 0 ? -px : px;
  }
  height = std::clamp<int64_t>(height, -4000, 4000);
  if (height < 0) {
    font.setPixelSize(static_cast<int>(std::max<int64_t>(1, -height)));
  } else {
    // A positive height is the cell height (ascent + descent): scale the em size to reach it.
    font.setPixelSize(static_cast<int>(std::max<int64_t>(1, height)));
    const int cell = QFontMetrics(font).ascent() + QFontMetrics(font).descent();
    if (cell > 0 && cell != height) {
      int px = static_cast<int>(std::max<int64_t>(1, (height * height + cell / 2) / cell));
      font.setPixelSize(px);
      // Step down while the cell is still taller than asked for.
      for (int guard = 0; guard < 8 && px > 1; ++guard) {
        QFontMetrics fm(font);
        if (fm.ascent() + fm.descent() <= height) break;
        font.setPixelSize(--px);
      }
    }
  }
  return font;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRegion

struct TRegion::Impl {
  QRegion rgn;
};

namespace {
const QRegion& RgnOf(const std::shared_ptr<TRegion::Impl>& impl) {
  static const QRegion empty;
  return impl ? impl->rgn : empty;
}
}  // namespace

TRegion::TRegion() = default;
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion&) = default;
TRegion& TRegion::operator=(const TRegion&) = default;

#define BRM_MAKE_REGION(q)                          \
  TRegion out;                                      \
  out.impl_ = std::make_shared<Impl>(Impl{(q)});    \
  return out

TRegion TRegion::FromRect(const TCanvasRect& r) {
  const QRect box = LimitRect(NormRect(r.Left, r.Top, r.Right, r.Bottom));
  BRM_MAKE_REGION(box.isEmpty() ? QRegion() : QRegion(box));
}

TRegion TRegion::FromEllipse(const TCanvasRect& r) {
  const QRect box = NormRect(r.Left, r.Top, r.Right, r.Bottom);
  BRM_MAKE_REGION(EllipseRegion(box.left(), box.top(), int64_t(box.left()) + box.width(),
                                int64_t(box.top()) + box.height(), LimitRect(box)));
}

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

namespace {

// The polygons of a poly-polygon call as (begin, end) index pairs into the point list.
std::vector<std::pair<size_t, size_t>> PolyRanges(size_t pointCount, const std::vector<int32_t>& counts) {
  std::vector<std::pair<size_t, size_t>> ranges;
  size_t at = 0;
  for (int32_t c : counts) {
    if (c <= 0) continue;
    const size_t end = std::min(pointCount, at + size_t(c));
    if (end > at) ranges.emplace_back(at, end);
    at = end;
    if (at >= pointCount) break;
  }
  return ranges;
}

}  // namespace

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
      if (y0 == y1) continue;
      const double x0 = std::clamp(p.X, -kRegionLimit, kRegionLimit), x1 = std::clamp(q.X, -kRegionLimit, kRegionLimit);
      edges.push_back(y0 < y1 ? Edge{x0, y0, x1, y1, 1} : Edge{x1, y1, x0, y0, -1});
      minY = std::min(minY, std::min(y0, y1));
      maxY = std::max(maxY, std::max(y0, y1));
    }
  }
  QVector<QRect> rects;
  if (!edges.empty()) {
    std::vector<std::pair<double, int>> xs;
    for (int64_t y = int64_t(std::floor(minY)); y < int64_t(std::ceil(maxY)); ++y) {
      const double yc = double(y) + 0.5;
      xs.clear();
      for (const Edge& ed : edges)
        if (yc >= ed.y0 && yc < ed.y1) xs.emplace_back(ed.x0 + (yc - ed.y0) * (ed.x1 - ed.x0) / (ed.y1 - ed.y0), ed.dir);
      std::sort(xs.begin(), xs.end());
      int wind = 0;
      for (size_t k = 0; k + 1 < xs.size(); ++k) {
        wind += winding ? xs[k].second : 1;
        const bool inside = winding ? wind != 0 : (wind & 1) != 0;
        if (!inside) continue;
        // Pixels whose centres lie in [xs[k], xs[k + 1]).
        const int64_t from = int64_t(std::ceil(xs[k].first - 0.5));
        const int64_t to = int64_t(std::ceil(xs[k + 1].first - 0.5));
        if (to <= from) continue;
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

TRegion TRegion::Unite(const TRegion& other) const { BRM_MAKE_REGION(RgnOf(impl_).united(RgnOf(other.impl_))); }
TRegion TRegion::Intersect(const TRegion& other) const {
  BRM_MAKE_REGION(RgnOf(impl_).intersected(RgnOf(other.impl_)));
}
TRegion TRegion::Subtract(const TRegion& other) const {
  BRM_MAKE_REGION(RgnOf(impl_).subtracted(RgnOf(other.impl_)));
}
TRegion TRegion::Translated(int32_t dx, int32_t dy) const { BRM_MAKE_REGION(RgnOf(impl_).translated(dx, dy)); }

#undef BRM_MAKE_REGION

bool TRegion::Contains(int32_t x, int32_t y) const { return RgnOf(impl_).contains(QPoint(x, y)); }
bool TRegion::IsEmpty() const { return RgnOf(impl_).isEmpty(); }
TCanvasRect TRegion::Bounds() const {
  const QRegion& r = RgnOf(impl_);
  if (r.isEmpty()) return {};
  const QRect b = r.boundingRect();
  return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

// ---------------------------------------------------------------------------------------------
// TCanvas internals

struct TCanvas::Impl {
  uint32_t* bits = nullptr;
  int w = 0, h = 0;
  bool hasClip = false;
  QRegion clip;

  bool Empty() const { return bits == nullptr || w <= 0 || h <= 0; }
  // The box that any drawing can reach: the buffer, narrowed to the clip region's bounds.
  QRect Limit() const {
    QRect r(0, 0, w, h);
    if (hasClip) r &= clip.boundingRect();
    return r;
  }
  QRegion Restrict(const QRegion& rgn) const {
    QRegion r = rgn.intersected(QRect(0, 0, w, h));
    if (hasClip) r = r.intersected(clip);
    return r;
  }
  bool Visible(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    return !hasClip || clip.contains(QPoint(static_cast<int>(x), static_cast<int>(y)));
  }
  void Put(int64_t x, int64_t y, uint32_t color) {
    if (Visible(x, y)) bits[y * w + x] = color & 0x00FFFFFFu;
  }

  void FillRegion(const QRegion& rgn, const BrushSampler& brush) {
    if (Empty() || !brush.Paints()) return;
    const QRegion r = Restrict(rgn);
    for (const QRect& rc : r) {
      for (int y = rc.top(); y <= rc.bottom(); ++y) {
        uint32_t* row = bits + static_cast<size_t>(y) * w;
        if (brush.Solid()) {
          std::fill(row + rc.left(), row + rc.right() + 1, brush.SolidColor() & 0x00FFFFFFu);
          continue;
        }
        for (int x = rc.left(); x <= rc.right(); ++x) {
          uint32_t c;
          if (brush.At(x, y, c)) row[x] = c & 0x00FFFFFFu;
        }
      }
    }
  }

  // Paints with QPainter into a transparent scratch image covering box (limited to what can be
  // reached), translated so that the painter works in canvas coordinates, and returns it with
  // its origin; a null image when nothing can be drawn.
  template <class F>
  QImage Scratch(const QRect& box, QPoint& origin, F&& draw) {
    if (Empty()) return QImage();
    const QRect area = box & Limit();
    if (area.isEmpty()) return QImage();
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return img;
    img.fill(0);
    origin = area.topLeft();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.translate(-area.left(), -area.top());
    if (hasClip) p.setClipRegion(clip);
    draw(p);
    p.end();
    return img;
  }

  // Lays a colour scratch onto the buffer: covered pixels take its colour (blended by coverage
  // where glyph edges are smoothed) and alpha 0; uncovered pixels stay as they were.
  void Composite(const QImage& img, QPoint origin) {
    if (img.isNull()) return;
    for (int j = 0; j < img.height(); ++j) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(img.constScanLine(j));
      uint32_t* dst = bits + static_cast<size_t>(origin.y() + j) * w + origin.x();
      for (int i = 0; i < img.width(); ++i) {
        const uint32_t s = src[i];
        const uint32_t a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
          dst[i] = s & 0x00FFFFFFu;
          continue;
        }
        const uint32_t d = dst[i];
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          const uint32_t sc = (s >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
          out |= std::min<uint32_t>(255, sc + (dc * (255 - a) + 127) / 255) << sh;
        }
        dst[i] = out;
      }
    }
  }

  // Lays the brush onto every pixel that a coverage scratch (painted in opaque white) covers.
  void ApplyBrushMask(const QImage& img, QPoint origin, const BrushSampler& brush) {
    if (img.isNull() || !brush.Paints()) return;
    for (int j = 0; j < img.height(); ++j) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(img.constScanLine(j));
      const int y = origin.y() + j;
      uint32_t* dst = bits + static_cast<size_t>(y) * w + origin.x();
      for (int i = 0; i < img.width(); ++i) {
        if ((src[i] >> 24) < 128) continue;
        uint32_t c;
        if (brush.At(origin.x() + i, y, c)) dst[i] = c & 0x00FFFFFFu;
      }
    }
  }

  // One-pixel line from (x0, y0) toward (x1, y1), the end point excluded, continuing the dash
  // pattern at dashPos (which advances by the line's length). Only the part of the line that
  // can reach the buffer is walked.
  void CosmeticLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t color, const DashPattern* dash,
                    bool opaqueBack, uint32_t back, int64_t& dashPos) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0) return;
    const int64_t startPos = dashPos;
    dashPos += n;
    if (Empty()) return;
    const QRect lim = Limit();
    if (lim.isEmpty()) return;
    // Range of steps whose point lies within the limit box (widened by a pixel for rounding).
    double lo = 0, hi = static_cast<double>(n - 1);
    auto narrow = [&](double p0, double d, double minV, double maxV) {
      if (d == 0) {
        if (p0 < minV || p0 > maxV) hi = -1;
        return;
      }
      double t0 = (minV - p0) * n / d, t1 = (maxV - p0) * n / d;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    };
    narrow(static_cast<double>(x0), static_cast<double>(dx), lim.left() - 1.0, lim.right() + 1.0);
    narrow(static_cast<double>(y0), static_cast<double>(dy), lim.top() - 1.0, lim.bottom() + 1.0);
    if (hi < lo) return;
    const int64_t iFrom = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lo)) - 1);
    const int64_t iTo = std::min<int64_t>(n - 1, static_cast<int64_t>(std::ceil(hi)) + 1);
    for (int64_t i = iFrom; i <= iTo; ++i) {
      // Nearest point of the ideal line, ties rounded up.
      const int64_t x = x0 + FloorDivWide(__int128(2) * i * dx + n, __int128(2) * n);
      const int64_t y = y0 + FloorDivWide(__int128(2) * i * dy + n, __int128(2) * n);
      if (DashOn(dash, startPos + i)) Put(x, y, color);
      else if (opaqueBack) Put(x, y, back);
    }
  }
};

// ---------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(uint32_t* bits, int32_t width, int32_t height)
    : bits_(bits), width_(std::max(0, width)), height_(std::max(0, height)), impl_(std::make_unique<Impl>()) {
  // Without memory there is nothing to draw on.
  if (!bits_) width_ = height_ = 0;
  impl_->bits = bits_;
  impl_->w = width_;
  impl_->h = height_;
}

TCanvas::~TCanvas() = default;

void TCanvas::SetClipRegion(const TRegion& region) {
  impl_->hasClip = true;
  impl_->clip = RgnOf(region.impl_);
}

void TCanvas::ClearClip() {
  impl_->hasClip = false;
  impl_->clip = QRegion();
}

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
  const QRect lim = impl_->Limit().adjusted(-1, -1, 1, 1);
  QRegion band = QRegion(box & lim);
  if (box.width() > 2 && box.height() > 2) band = band.subtracted(QRegion(box.adjusted(1, 1, -1, -1) & lim));
  impl_->FillRegion(band, BrushSampler(Brush, !TransparentText, BackgroundColor));
}

void TCanvas::FillRegion(const TRegion& region) {
  if (impl_->Empty()) return;
  impl_->FillRegion(RgnOf(region.impl_), BrushSampler(Brush, !TransparentText, BackgroundColor));
}

// ---- Lines

namespace {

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

QPointF Centre(int64_t x, int64_t y) { return QPointF(x + 0.5, y + 0.5); }

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

}  // namespace

void TCanvas::MoveTo(int32_t x, int32_t y) { PenPos = {x, y}; }

void TCanvas::LineTo(int32_t x, int32_t y) {
  const TCanvasPoint from = PenPos;
  PenPos = {x, y};
  Polyline({from, {x, y}});
}

void TCanvas::Polyline(const std::vector<TCanvasPoint>& points) {
  if (impl_->Empty() || points.size() < 2 || Pen.Style == psClear) return;
  if (Pen.Width <= 1) {
    const DashPattern* dash = DashOf(Pen.Style);
    const uint32_t color = PixelOf(Pen.Color), back = PixelOf(BackgroundColor);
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
  const QRectF reach = QRectF(lim).adjusted(-grow - 1, -grow - 1, grow + 1, grow + 1);
  QPainterPath path;
  for (size_t i = 1; i < points.size(); ++i) {
    QPointF a = Centre(points[i - 1].X, points[i - 1].Y), b = Centre(points[i].X, points[i].Y);
    if (!ClipSegment(a, b, reach)) continue;
    path.moveTo(a);
    path.lineTo(b);
  }
  if (path.isEmpty()) return;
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
  if (!inner.isEmpty()) impl_->FillRegion(QRegion(inner & lim), brush);
  else if (Pen.Style == psInsideFrame) impl_->FillRegion(QRegion(box & lim), brush);
  const DashPattern* dash = DashOf(Pen.Style);
  if (Pen.Width <= 1 && dash) {
    const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    Polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
    if (r == l || t == b) impl_->Put(r, b, PixelOf(Pen.Color));
    return;
  }
  QRegion band = QRegion(outer & lim);
  if (!inner.isEmpty()) band = band.subtracted(QRegion(inner & lim));
  impl_->FillRegion(band, BrushSampler(TCanvasBrush{Pen.Color, bsSolid, {}, 0, 0}, false, 0));
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cornerW, int32_t cornerH) {
  if (impl_->Empty()) return;
  QRect box = NormRect(x1, y1, x2, y2);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  const QRect lim = impl_->Limit();
  const int64_t cw = std::abs(int64_t(cornerW)), ch = std::abs(int64_t(cornerH));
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
  const QRegion innerRgn = shape(inner, cw - pw - 1, ch - pw - 1);
  impl_->FillRegion(innerRgn, brush);
  if (Pen.Width <= 1 && DashOf(Pen.Style)) {
    QPainterPath path;
    path.addRoundedRect(QRectF(box.left() + 0.5, box.top() + 0.5, box.width() - 1.0, box.height() - 1.0),
                        std::min<int64_t>(cw, box.width()) / 2.0, std::min<int64_t>(ch, box.height()) / 2.0);
    QPoint origin;
    const QPen qp = WidePen(Pen, true);
    QImage img = impl_->Scratch(box.adjusted(-2, -2, 2, 2), origin, [&](QPainter& p) { p.strokePath(path, qp); });
    impl_->Composite(img, origin);
    return;
  }
  const QRegion band = shape(outer, cw + pw - 1, ch + pw - 1).subtracted(innerRgn);
  impl_->FillRegion(band, BrushSampler(TCanvasBrush{Pen.Color, bsSolid, {}, 0, 0}, false, 0));
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const QRect box = NormRect(x1, y1, x2, y2);
  const int64_t big = int64_t(box.width()) + int64_t(box.height()) + 4;
  RoundRect(x1, y1, x2, y2, static_cast<int32_t>(std::min<int64_t>(big, INT32_MAX)),
            static_cast<int32_t>(std::min<int64_t>(big, INT32_MAX)));
}

namespace {

// Points of the arc of the ellipse in box (through the centres of its edge pixels) running
// counter-clockwise from the radial through (sx, sy) to the radial through (ex, ey); a full
// turn when the two radials coincide.
std::vector<QPointF> ArcPoints(const QRect& box, int64_t sx, int64_t sy, int64_t ex, int64_t ey) {
  const double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
  const double a = std::max(0.0, (box.width() - 1) / 2.0), b = std::max(0.0, (box.height() - 1) / 2.0);
  auto param = [&](int64_t x, int64_t y) {
    const double ux = a > 0 ? (x + 0.5 - cx) / a : (x + 0.5 - cx);
    const double uy = b > 0 ? -(y + 0.5 - cy) / b : -(y + 0.5 - cy);
    return std::atan2(uy, ux);
  };
  const double t0 = param(sx, sy);
  double span = param(ex, ey) - t0;
  while (span <= 1e-12) span += 2 * M_PI;
  const double perimeter = M_PI * (a + b) + 8;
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
  poly << QPointF(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
  for (const QPointF& p : arc) poly << p;
  const int grow = Pen.Width / 2 + 2;
  const QRect area = box.adjusted(-grow, -grow, grow, grow);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  if (brush.Paints()) {
    QPoint origin;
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
  path.moveTo(arc.front());
  for (size_t i = 1; i < arc.size(); ++i) path.lineTo(arc[i]);
  const int grow = Pen.Width / 2 + 2;
  QPoint origin;
  const QPen qp = WidePen(Pen, true);
  QImage img = impl_->Scratch(box.adjusted(-grow, -grow, grow, grow), origin, [&](QPainter& p) { p.strokePath(path, qp); });
  impl_->Composite(img, origin);
}

void TCanvas::PolyBezier(const std::vector<TCanvasPoint>& points) {
  if (impl_->Empty() || points.size() < 4 || Pen.Style == psClear) return;
  QPainterPath path;
  path.moveTo(Centre(points[0].X, points[0].Y));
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
  if (brush.Paints() && points.size() >= 3) {
    QPoint origin;
    const QRect bounds = poly.boundingRect().adjusted(-1, -1, 1, 1);
    QImage mask = impl_->Scratch(bounds, origin, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPolygon(poly, Qt::OddEvenFill);
    });
    impl_->ApplyBrushMask(mask, origin, brush);
  }
  if (Pen.Style == psClear) return;
  std::vector<TCanvasPoint> closed = points;
  closed.push_back(points.front());
  if (points.size() == 1) {
    impl_->Put(points[0].X, points[0].Y, PixelOf(Pen.Color));
    return;
  }
  Polyline(closed);
}

void TCanvas::PolyPolygon(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts,
                          bool winding) {
  if (impl_->Empty() || points.empty()) return;
  const auto ranges = PolyRanges(points.size(), counts);
  const BrushSampler brush(Brush, !TransparentText, BackgroundColor);
  if (brush.Paints()) impl_->FillRegion(RgnOf(TRegion::FromPolyPolygon(points, counts, winding).impl_), brush);
  if (Pen.Style == psClear) return;
  for (const auto& [b, e] : ranges) {
    std::vector<TCanvasPoint> closed(points.begin() + ptrdiff_t(b), points.begin() + ptrdiff_t(e));
    if (closed.size() == 1) {
      impl_->Put(closed[0].X, closed[0].Y, PixelOf(Pen.Color));
      continue;
    }
    closed.push_back(closed.front());
    Polyline(closed);
  }
}

// ---- Text

std::string CanvasFontFamily(const TCanvasFont& font) {
  if (!FontsAvailable()) return {};
  return QFontInfo(MakeFont(font)).family().toStdString();
}

TCanvasSize TCanvas::TextExtent(const std::string& text) {
  if (!FontsAvailable()) return {};
  const QFontMetrics fm(MakeFont(Font));
  return {fm.horizontalAdvance(QStr(text)), fm.ascent() + fm.descent()};
}

TCanvasTextMetrics TCanvas::TextMetrics() {
  if (!FontsAvailable()) return {};
  const QFontMetrics fm(MakeFont(Font));
  TCanvasTextMetrics m;
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.Height = m.Ascent + m.Descent;
  m.AveCharWidth = (fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) + 13) / 26;
  return m;
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (impl_->Empty() || text.empty() || !FontsAvailable()) return;
  // Far outside any buffer nothing can show; the clamp keeps the transformed boxes in range.
  x = std::clamp(x, -(1 << 24), 1 << 24);
  y = std::clamp(y, -(1 << 24), 1 << 24);
  const QFont font = MakeFont(Font);
  const QFontMetrics fm(font);
  const QString s = QStr(text);
  const int width = fm.horizontalAdvance(s), height = fm.ascent() + fm.descent();
  QTransform t;
  t.translate(x, y);
  if (Font.Angle % 3600 != 0) t.rotate(-Font.Angle / 10.0);
  // The alignment moves the cell against its reference point, along the rotated axes.
  const uint32_t horz = TextAlign & TA_CENTER, vert = TextAlign & TA_BASELINE;
  const int dx = horz == TA_CENTER ? -(width / 2) : horz == TA_RIGHT ? -width : 0;
  const int dy = vert == TA_BASELINE ? -fm.ascent() : vert == TA_BOTTOM ? -height : 0;
  t.translate(dx, dy);
  // Room for overhangs (italics, accents, underline) around the text cell.
  const int pad = height + 4;
  const QRect box = t.mapRect(QRect(-pad, -pad, width + 2 * pad, height + 2 * pad));
  const uint32_t textColor = PixelOf(Font.Color), backColor = PixelOf(Brush.Color);
  QPoint origin;
  QImage img = impl_->Scratch(box, origin, [&](QPainter& p) {
    p.setRenderHint(QPainter::TextAntialiasing, Font.AntiAlias);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setTransform(t, true);
    if (!TransparentText) p.fillRect(QRect(0, 0, width, height), QColorOf(backColor));
    p.setFont(font);
    p.setPen(QColorOf(textColor));
    p.drawText(QPointF(0, fm.ascent()), s);
  });
  impl_->Composite(img, origin);
}

namespace {

struct TextLine {
  QString text;
  int width = 0;
  int mnemonic = -1;  // index of the underlined prefix character, or -1
};

// Removes the prefix characters: "&&" is a literal ampersand, "&x" underlines x.
QString StripPrefix(const QString& s, int& mnemonic) {
  QString out;
  mnemonic = -1;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      ++i;
      if (s[i] != QLatin1Char('&')) mnemonic = static_cast<int>(out.size());
    } else if (s[i] == QLatin1Char('&')) {
      continue;
    }
    out += s[i];
  }
  return out;
}

QString ExpandTabs(const QString& s) {
  QString out;
  for (QChar c : s) {
    if (c == QLatin1Char('\t')) {
      do out += QLatin1Char(' ');
      while (out.size() % 8 != 0);
    } else {
      out += c;
    }
  }
  return out;
}

// Splits one paragraph into lines no wider than maxWidth, breaking after blanks; a single word
// wider than the line stays whole.
void WrapParagraph(const QString& para, int maxWidth, const QFontMetrics& fm, std::vector<QString>& out) {
  if (para.isEmpty()) {
    out.push_back(QString());
    return;
  }
  qsizetype start = 0;
  while (start < para.size()) {
    qsizetype lastBreak = -1;
    qsizetype i = start;
    for (; i < para.size(); ++i) {
      if (para[i] == QLatin1Char(' ')) {
        // A candidate break: the text up to here (without the blank) fits?
        if (fm.horizontalAdvance(para.mid(start, i - start)) > maxWidth && lastBreak >= 0) break;
        lastBreak = i;
      }
    }
    if (i >= para.size()) {
      if (fm.horizontalAdvance(para.mid(start)) <= maxWidth || lastBreak < 0) {
        out.push_back(para.mid(start));
        return;
      }
    }
    // Break at the last blank that kept the line inside maxWidth.
    out.push_back(para.mid(start, lastBreak - start));
    start = lastBreak + 1;
    while (start < para.size() && para[start] == QLatin1Char(' ')) ++start;
    if (start >= para.size()) return;
  }
}

}  // namespace

int32_t TCanvas::TextRect(TCanvasRect& rect, uint32_t flags, const std::string& text) {
  if (!FontsAvailable()) return 0;
  const QFont font = MakeFont(Font);
  const QFontMetrics fm(font);
  const int lineH = fm.ascent() + fm.descent();
  QString s = QStr(text);
  if (flags & DT_EXPANDTABS) s = ExpandTabs(s);
  const int64_t rectW = int64_t(rect.Right) - rect.Left;
  std::vector<TextLine> lines;
  std::vector<QString> raw;
  if (flags & DT_SINGLELINE) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    raw.push_back(s);
  } else {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paras = s.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paras.size(); ++i) {
      // A trailing line break does not open another line.
      if (i + 1 == paras.size() && paras[i].isEmpty() && i > 0) break;
      if (flags & DT_WORDBREAK) WrapParagraph(paras[i], static_cast<int>(std::clamp<int64_t>(rectW, 0, INT32_MAX)), fm, raw);
      else raw.push_back(paras[i]);
    }
  }
  if (text.empty()) raw.clear();
  int maxW = 0;
  for (const QString& r : raw) {
    TextLine line;
    line.text = (flags & DT_NOPREFIX) ? r : StripPrefix(r, line.mnemonic);
    line.width = fm.horizontalAdvance(line.text);
    maxW = std::max(maxW, line.width);
    lines.push_back(line);
  }
  const int64_t totalH = static_cast<int64_t>(lines.size()) * lineH;
  int64_t top = rect.Top;
  if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER))
    top = rect.Top + FloorDiv(int64_t(rect.Bottom) - rect.Top - totalH, 2);
  else if ((flags & DT_SINGLELINE) && (flags & DT_BOTTOM))
    top = int64_t(rect.Bottom) - totalH;
  const int32_t result = static_cast<int32_t>(std::clamp<int64_t>(top - rect.Top + totalH, INT32_MIN, INT32_MAX));
  if (flags & DT_CALCRECT) {
    rect.Right = static_cast<int32_t>(std::min<int64_t>(int64_t(rect.Left) + maxW, INT32_MAX));
    rect.Bottom = static_cast<int32_t>(std::min<int64_t>(int64_t(rect.Top) + totalH, INT32_MAX));
    return result;
  }
  if (impl_->Empty() || lines.empty()) return result;
  // Text is laid out unrotated; the box of the drawing is that of the lines.
  QRect box;
  std::vector<QPoint> at;
  for (size_t i = 0; i < lines.size(); ++i) {
    int64_t x = rect.Left;
    if (flags & DT_CENTER) x = rect.Left + FloorDiv(rectW - lines[i].width, 2);
    else if (flags & DT_RIGHT) x = int64_t(rect.Right) - lines[i].width;
    const int64_t y = top + static_cast<int64_t>(i) * lineH;
    at.emplace_back(static_cast<int>(std::clamp<int64_t>(x, -kRegionLimit, kRegionLimit)),
                    static_cast<int>(std::clamp<int64_t>(y, -kRegionLimit, kRegionLimit)));
    box |= QRect(at.back().x() - lineH - 4, at.back().y() - lineH - 4, lines[i].width + 2 * lineH + 8, 3 * lineH + 8);
  }
  QRect clipBox;
  if (!(flags & DT_NOCLIP)) {
    clipBox = NormRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    box &= clipBox;
    if (box.isEmpty()) return result;
  }
  const uint32_t textColor = PixelOf(Font.Color), backColor = PixelOf(Brush.Color);
  QPoint origin;
  QImage img = impl_->Scratch(box, origin, [&](QPainter& p) {
    p.setRenderHint(QPainter::TextAntialiasing, Font.AntiAlias);
    if (!(flags & DT_NOCLIP)) p.setClipRect(clipBox, Qt::IntersectClip);
    p.setFont(font);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!TransparentText) p.fillRect(QRect(at[i].x(), at[i].y(), lines[i].width, lineH), QColorOf(backColor));
      p.setPen(QColorOf(textColor));
      p.drawText(QPointF(at[i].x(), at[i].y() + fm.ascent()), lines[i].text);
      if (lines[i].mnemonic >= 0 && lines[i].mnemonic < lines[i].text.size()) {
        const int x0 = at[i].x() + fm.horizontalAdvance(lines[i].text.left(lines[i].mnemonic));
        const int cw = fm.horizontalAdvance(lines[i].text.mid(lines[i].mnemonic, 1));
        const int uy = at[i].y() + fm.ascent() + std::max(1, fm.underlinePos());
        p.fillRect(QRect(x0, uy, std::max(1, cw), std::max(1, fm.lineWidth())), QColorOf(textColor));
      }
    }
  });
  impl_->Composite(img, origin);
  return result;
}

// ---- Block and stretch copies

namespace {

uint32_t ApplyRop(uint32_t rop, uint32_t s, uint32_t d) {
  switch (rop) {
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case NOTSRCCOPY: return ~s;
    case BLACKNESS: return 0x00000000u;
    case WHITENESS: return 0x00FFFFFFu;
    case 0x00550009u: return ~d;  // DSTINVERT
    default: return s;            // SRCCOPY
  }
}

}  // namespace

void TCanvas::CopyRect(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop) {
  StretchCopy(dst, src, srcRect, rop);
}

void TCanvas::StretchCopy(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop) {
  if (impl_->Empty()) return;
  const bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != 0x00550009u;
  if (needsSource && src.impl_->Empty()) return;
  const QRect dbox = NormRect(dst.Left, dst.Top, dst.Right, dst.Bottom);
  const QRect sbox = NormRect(srcRect.Left, srcRect.Top, srcRect.Right, srcRect.Bottom);
  if (dbox.isEmpty() || (needsSource && sbox.isEmpty())) return;
  const bool mirrorX = (dst.Right < dst.Left) != (srcRect.Right < srcRect.Left);
  const bool mirrorY = (dst.Bottom < dst.Top) != (srcRect.Bottom < srcRect.Top);
  const QRect area = dbox & impl_->Limit();
  if (area.isEmpty()) return;
  const int64_t dw = dbox.width(), dh = dbox.height(), sw = sbox.width(), sh = sbox.height();
  // Source column for every destination column of the area, -1 where it falls outside the
  // source buffer (those destination pixels are left alone).
  auto mapAxis = [&](int from, int count, int64_t dOrigin, int64_t dLen, int64_t sOrigin, int64_t sLen, bool mirror,
                     int sLimit) {
    std::vector<int> map(static_cast<size_t>(count), -1);
    for (int k = 0; k < count; ++k) {
      const int64_t i = from + k - dOrigin;
      int64_t u = dLen == sLen ? i : FloorDivWide((__int128(2) * i + 1) * sLen, __int128(2) * dLen);
      if (mirror) u = sLen - 1 - u;
      const int64_t sxv = sOrigin + u;
      if (sxv >= 0 && sxv < sLimit) map[static_cast<size_t>(k)] = static_cast<int>(sxv);
    }
    return map;
  };
  const int sW = src.impl_->w, sH = src.impl_->h;
  std::vector<int> colMap, rowMap;
  if (needsSource) {
    colMap = mapAxis(area.left(), area.width(), dbox.left(), dw, sbox.left(), sw, mirrorX, sW);
    rowMap = mapAxis(area.top(), area.height(), dbox.top(), dh, sbox.top(), sh, mirrorY, sH);
  }
  // When source and destination share memory, read from a copy of the source rows used.
  const uint32_t* sbits = needsSource ? src.impl_->bits : nullptr;
  std::vector<uint32_t> snapshot;
  int snapTop = 0;
  if (needsSource) {
    const uint32_t* s0 = sbits;
    const uint32_t* s1 = sbits + static_cast<size_t>(sW) * sH;
    const uint32_t* d0 = impl_->bits;
    const uint32_t* d1 = impl_->bits + static_cast<size_t>(impl_->w) * impl_->h;
    if (s0 < d1 && d0 < s1) {
      int lo = INT32_MAX, hi = -1;
      for (int r : rowMap)
        if (r >= 0) {
          lo = std::min(lo, r);
          hi = std::max(hi, r);
        }
      if (hi < 0) return;
      snapTop = lo;
      snapshot.assign(sbits + static_cast<size_t>(lo) * sW, sbits + static_cast<size_t>(hi + 1) * sW);
    }
  }
  const QRegion target = impl_->Restrict(QRegion(area));
  for (const QRect& rc : target) {
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
      uint32_t* drow = impl_->bits + static_cast<size_t>(y) * impl_->w;
      if (!needsSource) {
        for (int x = rc.left(); x <= rc.right(); ++x) drow[x] = ApplyRop(rop, 0, drow[x]);
        continue;
      }
      const int sy = rowMap[static_cast<size_t>(y - area.top())];
      if (sy < 0) continue;
      const uint32_t* srow = snapshot.empty() ? sbits + static_cast<size_t>(sy) * sW
                                              : snapshot.data() + static_cast<size_t>(sy - snapTop) * sW;
      for (int x = rc.left(); x <= rc.right(); ++x) {
        const int sx = colMap[static_cast<size_t>(x - area.left())];
        if (sx >= 0) drow[x] = ApplyRop(rop, srow[sx], drow[x]);
      }
    }
  }
}

// Pixel span [xs, xe] (inclusive, relative to the box's left) of row j of an ellipse filling a
// box of w x h pixels. A pixel belongs to the ellipse when its centre lies inside; the one or two
// middle rows always reach the full width and every row holds at least its middle pixels, so the
// ellipse touches all four sides of its box and no row is empty.
void EllipseRow(int64_t w, int64_t h, int64_t j, int64_t& xs, int64_t& xe) {
  const double a = w / 2.0, b = h / 2.0;
  const double dyAbs = std::fabs(j + 0.5 - b);
  const double d = dyAbs <= 0.5 ? 0.0 : dyAbs / b;
  const double half = d >= 1.0 ? 0.0 : a * std::sqrt(1.0 - d * d);
  xs = static_cast<int64_t>(std::ceil(a - half - 0.5 - 1e-9));
  xe = static_cast<int64_t>(std::floor(a + half - 0.5 + 1e-9));
  if (xs > xe) {
    xs = static_cast<int64_t>(std::floor(a - 0.5));
    xe = static_cast<int64_t>(std::ceil(a - 0.5));
  }
  xs = std::max<int64_t>(xs, 0);
  xe = std::min<int64_t>(xe, w - 1);
}


void RoundRectRow(int64_t l, int64_t t, int64_t r, int64_t b, int64_t cw, int64_t ch, int64_t y, int64_t& xs,
                  int64_t& xe) {
  xs = l;
  xe = r - 1;
  if (cw < 2 || ch < 2) return;
  const int64_t fromTop = y - t, fromBottom = b - 1 - y;
  int64_t j = -1;
  if (fromTop < ch / 2) j = fromTop;
  else if (fromBottom < ch / 2) j = ch - 1 - fromBottom;
  if (j < 0) return;
  int64_t cs, ce;
  EllipseRow(cw, ch, j, cs, ce);
  // The corner ellipse's left end is the left inset; the right end mirrors it.
  xs = l + cs;
  xe = r - 1 - cs;
}

}  // namespace brm
