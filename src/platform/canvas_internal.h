// What the parts of the drawing-surface stand-in share: pixel and colour helpers, dash patterns,
// brush sampling, fonts, span-built regions and the canvas's own state.
#pragma once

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
#include <vector>

namespace brm {

namespace canvas_detail {

// Regions built without a canvas to limit them keep their rows inside this range, so that an
// absurd rectangle cannot make millions of rows.
constexpr int kRegionLimit = 1 << 18;

// A TColor (red in the low byte, system colours with the top byte 0x80) as the colour part of a
// pixel word (0x00RRGGBB).
inline uint32_t PixelOf(TCanvasColor color) {
  uint32_t v = static_cast<uint32_t>(ColorToRGB(color));
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

inline QColor QColorOf(uint32_t pixel) { return QColor::fromRgb(0xFF000000u | pixel); }

inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The same for products that may pass 64 bits (coordinates span 32 bits each).
inline int64_t FloorDivWide(__int128 a, __int128 b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int64_t>(q);
}

// Coordinates further out than this are pulled in: nothing there can reach a buffer, and the
// clamp keeps every width and height of the integer rectangles representable.
constexpr int32_t kCoordLimit = 1 << 30;
inline int32_t ClampCoord(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }

inline QRect NormRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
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
    rects_.emplace_back(QPoint(static_cast<int>(xs), static_cast<int>(y)),
                        QPoint(static_cast<int>(xe), static_cast<int>(y)));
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
inline QRegion RoundRectRegion(int64_t l, int64_t t, int64_t r, int64_t b, int64_t cw, int64_t ch, const QRect& lim) {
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

inline QRegion EllipseRegion(int64_t l, int64_t t, int64_t r, int64_t b, const QRect& lim) {
  return RoundRectRegion(l, t, r, b, r - l, b - t, lim);
}

inline QRect LimitRect(const QRect& box) {
  return box & QRect(QPoint(-kRegionLimit, -kRegionLimit), QPoint(kRegionLimit, kRegionLimit));
}

// The dash patterns of one-pixel pens, as on and off run lengths in pixels.
struct DashPattern {
  int runs[6];
  int count;
  int period;
};
inline const DashPattern* DashOf(TPenStyle style) {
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
inline bool DashOn(const DashPattern* p, int64_t pos) {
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

inline QString QStr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

inline bool FontsAvailable() { return QGuiApplication::instance() != nullptr; }

// The font described by f, at the platform's 96 dots per inch. Names of the original platform's
// fonts reach the installed metric-compatible ones through fontconfig's substitutes.
inline QFont MakeFont(const TCanvasFont& f, bool forceAlias = false) {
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

}  // namespace canvas_detail

using namespace canvas_detail;

struct TRegion::Impl {
  QRegion rgn;
};

inline const QRegion& RgnOf(const std::shared_ptr<TRegion::Impl>& impl) {
  static const QRegion empty;
  return impl ? impl->rgn : empty;
}

// The polygons of a poly-polygon call as (begin, end) index pairs into the point list.
inline std::vector<std::pair<size_t, size_t>> PolyRanges(size_t pointCount, const std::vector<int32_t>& counts) {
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

// ---------------------------------------------------------------------------------------------
// TCanvas internals

// A canvas's clip region is freed through the function that made it: a canvas that never clips
// does not reach the windowing library's region code when it is made or freed, so that a program
// whose bitmaps never draw does not bind that library at load.
struct TRegionRelease {
  void (*Free)(QRegion*) = nullptr;
  void operator()(QRegion* region) const { Free(region); }
};

struct TCanvas::Impl {
  uint32_t* bits = nullptr;
  int w = 0, h = 0;
  bool hasClip = false;
  std::unique_ptr<QRegion, TRegionRelease> clipStore;

  // The clip region; only while hasClip.
  const QRegion& clip() const { return *clipStore; }
  void SetClip(const QRegion& region) {
    if (clipStore)
      *clipStore = region;
    else
      clipStore =
          std::unique_ptr<QRegion, TRegionRelease>(new QRegion(region), TRegionRelease{[](QRegion* r) { delete r; }});
    hasClip = true;
  }
  void ClearClip() {
    hasClip = false;
    clipStore.reset();
  }

  bool Empty() const { return bits == nullptr || w <= 0 || h <= 0; }
  // The box that any drawing can reach: the buffer, narrowed to the clip region's bounds.
  QRect Limit() const {
    QRect r(0, 0, w, h);
    if (hasClip) r &= clip().boundingRect();
    return r;
  }
  QRegion Restrict(const QRegion& rgn) const {
    QRegion r = rgn.intersected(QRect(0, 0, w, h));
    if (hasClip) r = r.intersected(clip());
    return r;
  }
  bool Visible(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    return !hasClip || clip().contains(QPoint(static_cast<int>(x), static_cast<int>(y)));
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
    if (hasClip) p.setClipRegion(clip());
    draw(p);
    p.end();
    return img;
  }

  // Lays a colour scratch onto the buffer: covered pixels take its colour (blended by coverage
  // where glyph edges are smoothed) and alpha 0; uncovered pixels stay as they were.
  void Composite(const QImage& img, QPoint origin) {
    if (img.isNull()) return;
    const int iw = img.width(), ih = img.height();
    for (int j = 0; j < ih; ++j) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(img.constScanLine(j));
      uint32_t* dst = bits + static_cast<size_t>(origin.y() + j) * w + origin.x();
      for (int i = 0; i < iw; ++i) {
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
      if (DashOn(dash, startPos + i))
        Put(x, y, color);
      else if (opaqueBack)
        Put(x, y, back);
    }
  }
};

}  // namespace brm
