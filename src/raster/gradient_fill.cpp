#include "raster/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/effects.h"
#include "raster/geometry.h"
#include "raster/gradient.h"

namespace brm {

int32_t MulDiv64(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  return int32_t((int64_t(a) * b) / c);
}

namespace {

// Working colour of the stepping styles: one extended-precision value per channel (red, green,
// blue), turned into a colour by truncating each channel.
struct TWorkColor {
  long double c[3] = {0, 0, 0};

  static TWorkColor Of(TColor rgb) {
    TWorkColor w;
    w.c[0] = rgb & 0xFF;
    w.c[1] = (rgb >> 8) & 0xFF;
    w.c[2] = (rgb >> 16) & 0xFF;
    return w;
  }
  int32_t Channel(int i) const { return std::clamp<int32_t>(int32_t(c[i]), 0, 255); }
  TColor Rgb() const { return TColor(Channel(0) | (Channel(1) << 8) | (Channel(2) << 16)); }
  // Each channel moves by its step toward the target's (and may pass it, swinging around it).
  void StepToward(const TWorkColor& target, const TWorkColor& step) {
    for (int i = 0; i < 3; ++i) {
      if (c[i] < target.c[i])
        c[i] += step.c[i];
      else if (c[i] > target.c[i])
        c[i] -= step.c[i];
    }
  }
  void Clamp() {
    for (long double& v : c) v = std::clamp<long double>(v, 0, 255);
  }
};

// The colour part of a pixel word for an RGB TColor (alpha 0).
inline uint32_t WordOf(TColor rgb) {
  const uint32_t v = uint32_t(rgb);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

inline int32_t Channel(TColor rgb, int i) { return (rgb >> (8 * i)) & 0xFF; }

void FillWords(TBitmap32& target, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t word) {
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, target.Width());
  y2 = std::min<int64_t>(y2, target.Height());
  for (int64_t y = y1; y < y2; ++y) {
    TColor32* row = target.ScanLine(int32_t(y));
    std::fill(row + x1, row + std::max(x1, x2), word);
  }
}

// ---------------------------------------------------------------------------------------------
// Concentric figures (styles 4, 5, 6)

struct TConcentric {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t last = 0;  // figures 0..last
  long double sx = 1, sy = 1;
  TWorkColor step;
};

TConcentric ConcentricGeometry(int32_t style, int32_t W, int32_t H, TColor c1, TColor c2, int32_t CX, int32_t CY) {
  TConcentric g;
  if (W / 2 >= CX) {
    g.right = int64_t(W) + 1;
    g.left = 2 * int64_t(CX) - (int64_t(W) + 1);
  } else {
    g.left = 0;
    g.right = 2 * int64_t(CX);
  }
  if (H / 2 >= CY) {
    g.bottom = int64_t(H) + 1;
    g.top = 2 * int64_t(CY) - (int64_t(H) + 1);
  } else {
    g.top = 0;
    g.bottom = 2 * int64_t(CY);
  }
  const int64_t bw = g.right - g.left, bh = g.bottom - g.top;
  const int64_t n = std::max<int64_t>(1, std::max(bw, bh) / 2);
  for (int i = 0; i < 3; ++i) g.step.c[i] = std::fabs((long double)(Channel(c2, i) - Channel(c1, i))) / n;
  if (style == gfRects) {
    g.sx = (long double)W / H;
    g.sy = (long double)H / W;
  }
  g.last = std::min(bw, bh) / 2;
  return g;
}

// The box of figure k, as passed to the drawing call.
void FigureBox(const TConcentric& g, int64_t k, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2) {
  const int64_t ix = int64_t(k * g.sx), iy = int64_t(k * g.sy);
  x1 = g.left + ix;
  y1 = g.top + iy;
  x2 = g.right - ix;
  y2 = g.bottom - iy;
}

// The colours of figures 0..last: from Color2 stepping toward Color1.
std::vector<TColor> ConcentricColors(const TConcentric& g, TColor c1, TColor c2) {
  std::vector<TColor> colors(size_t(g.last + 1));
  TWorkColor cur = TWorkColor::Of(c2);
  const TWorkColor target = TWorkColor::Of(c1);
  for (int64_t k = 0; k <= g.last; ++k) {
    colors[size_t(k)] = cur.Rgb();
    cur.StepToward(target, g.step);
  }
  return colors;
}

// A figure filled without outline: the normalised box less its right column and bottom row,
// with corner ellipses of cw x ch (0 for a rectangle, the whole box for an ellipse).
struct TFigure {
  int64_t l = 0, t = 0, r = 0, b = 0;  // [l, r) x [t, b)
  int64_t cw = 0, ch = 0;

  TFigure(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t cornerW, int64_t cornerH) {
    l = std::min(x1, x2);
    r = std::max(x1, x2) - 1;
    t = std::min(y1, y2);
    b = std::max(y1, y2) - 1;
    const int64_t w = r - l, h = b - t;
    if (w <= 0 || h <= 0) {
      r = l;
      b = t;
      return;
    }
    cw = std::clamp<int64_t>(cornerW, 0, w);
    ch = std::clamp<int64_t>(cornerH, 0, h);
  }
  // Span of row y, inclusive; false when the row misses the figure.
  bool Row(int64_t y, int64_t& xs, int64_t& xe) const {
    if (y < t || y >= b) return false;
    RoundRectRow(l, t, r, b, cw, ch, y, xs, xe);
    return xs <= xe;
  }
};

TFigure MakeFigure(int32_t style, const TConcentric& g, int64_t k) {
  int64_t x1, y1, x2, y2;
  FigureBox(g, k, x1, y1, x2, y2);
  if (style == gfRoundRects) return TFigure(x1, y1, x2, y2, k, k);
  if (style == gfEllipses) {
    const int64_t big = std::llabs(x2 - x1) + std::llabs(y2 - y1) + 4;
    return TFigure(x1, y1, x2, y2, big, big);
  }
  return TFigure(x1, y1, x2, y2, 0, 0);
}

// Every figure is painted over the ones before it, so a pixel ends with the colour of the last
// figure that covers it. Row by row, figure k paints only the part of its span that figure
// k + 1 does not cover: each pixel is written about once, and the result is the same as
// painting every figure whole.
void PaintConcentric(int32_t style, TBitmap32& bmp, TBitmap32& target, TColor c1, TColor c2, int32_t CX, int32_t CY) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  const TConcentric g = ConcentricGeometry(style, W, H, c1, c2, CX, CY);
  const std::vector<TColor> colors = ConcentricColors(g, c1, c2);
  if (style == gfRoundRects || style == gfEllipses) FillWords(target, 0, 0, W, H, WordOf(c2));
  std::vector<TFigure> figures;
  figures.reserve(size_t(g.last + 1));
  for (int64_t k = 0; k <= g.last; ++k) figures.push_back(MakeFigure(style, g, k));
  std::vector<uint32_t> words(colors.size());
  for (size_t k = 0; k < colors.size(); ++k) words[k] = WordOf(colors[k]);

  const int64_t tw = target.Width();
  const size_t count = figures.size();
  std::vector<int64_t> xs(count + 1), xe(count + 1);
  std::vector<uint8_t> hit(count + 1);
  for (int32_t y = 0; y < target.Height(); ++y) {
    bool any = false;
    for (size_t k = 0; k < count; ++k) {
      hit[k] = figures[k].Row(y, xs[k], xe[k]);
      any = any || hit[k];
    }
    hit[count] = 0;
    if (!any) continue;
    TColor32* row = target.ScanLine(y);
    auto paint = [&](int64_t from, int64_t to, uint32_t word) {
      from = std::max<int64_t>(from, 0);
      to = std::min<int64_t>(to, tw - 1);
      if (from <= to) std::fill(row + from, row + to + 1, word);
    };
    for (size_t k = 0; k < count; ++k) {
      if (!hit[k]) continue;
      if (!hit[k + 1]) {
        paint(xs[k], xe[k], words[k]);
      } else {
        paint(xs[k], std::min(xe[k], xs[k + 1] - 1), words[k]);
        paint(std::max(xs[k], xe[k + 1] + 1), xe[k], words[k]);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Conical sweeps (styles 9, 10)

struct TConical {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t R = 0;
  int64_t mx = 0, my = 0;              // middle of the bitmap: the centre of the sweep points
  int64_t px[368] = {}, py[368] = {};  // P(A + j), j = 0..367
  TColor colors[360] = {};             // colour of the wedge painted j-th
};

TConical ConicalGeometry(int32_t style, int32_t W, int32_t H, int32_t A, TColor c1, TColor c2, int32_t CX, int32_t CY) {
  TConical g;
  if (W / 2 >= CX) {
    g.right = int64_t(W) + W / 2;
    g.left = 2 * int64_t(CX) - g.right;
  } else {
    g.left = -(W / 2);
    g.right = 2 * int64_t(CX) + W / 2;
  }
  if (H / 2 >= CY) {
    g.bottom = int64_t(H) + H / 2;
    g.top = 2 * int64_t(CY) - g.bottom;
  } else {
    g.top = -(H / 2);
    g.bottom = 2 * int64_t(CY) + H / 2;
  }
  g.R = std::max(g.right - g.left, g.bottom - g.top) / 2;
  g.mx = W / 2;
  g.my = H / 2;
  for (int j = 0; j < 368; ++j) {
    const double rad = 2.0 * (double(A) + j) * M_PI / 360.0;
    g.px[j] = W / 2 + int64_t(std::nearbyint(std::sin(rad) * double(g.R)));
    g.py[j] = H / 2 - int64_t(std::nearbyint(std::cos(rad) * double(g.R)));
  }
  const int32_t n = style == gfConicalHalves ? 180 : 90;
  for (int j = 0; j < 360; ++j) {
    int32_t f;
    if (style == gfConicalHalves)
      f = j < 180 ? j : 359 - j;
    else if (j < 90)
      f = j;
    else if (j < 180)
      f = 179 - j;
    else if (j < 270)
      f = j - 180;
    else
      f = 359 - j;
    int32_t ch[3];
    for (int i = 0; i < 3; ++i) {
      const int32_t d = Channel(c2, i) - Channel(c1, i);
      ch[i] = (Channel(c1, i) + MulDiv64(f, d, n)) & 0xFF;
    }
    g.colors[j] = TColor(ch[0] | (ch[1] << 8) | (ch[2] << 16));
  }
  return g;
}

// Paints the 360 wedges in one pass, each pixel taking the colour of the last wedge that covers
// it. The rays that bound the wedges all start at the box centre; when that centre lies well
// inside the circle of sweep points, the rays turn one way only, so a pixel between ray j and
// ray j + 1 lies in wedges j - 7 .. j, of which the last painted is j (or 359 for j below 7:
// the closing wedges overlap the first ones). False when the centre does not allow this.
bool PaintConicalRows(const TConical& g, TBitmap32& target) {
  // The pie's box without its right column and bottom row, and its centre, doubled.
  const int64_t l = std::min(g.left, g.right), t = std::min(g.top, g.bottom);
  const int64_t w = std::max(g.left, g.right) - 1 - l, h = std::max(g.top, g.bottom) - 1 - t;
  if (w <= 0 || h <= 0) return true;  // an empty pie draws nothing
  const int64_t cx2 = 2 * l + w, cy2 = 2 * t + h;
  const double dist = std::hypot(cx2 / 2.0 - double(g.mx), cy2 / 2.0 - double(g.my));
  if (g.R < 16 || dist + 4.0 >= double(g.R)) return false;

  int64_t rx[360], ry[360];
  for (int j = 0; j < 360; ++j) {
    rx[j] = 2 * g.px[j] + 1 - cx2;
    ry[j] = 2 * g.py[j] + 1 - cy2;
  }
  // Screen coordinates (y down): positive when v lies clockwise of r.
  auto cross = [&](int j, int64_t vx, int64_t vy) { return rx[j] * vy - ry[j] * vx; };
  uint32_t words[360];
  for (int j = 0; j < 360; ++j) words[j] = WordOf(g.colors[j]);

  const int64_t tw = target.Width(), th = target.Height();
  int J = 0;
  for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(t + h, th); ++y) {
    int64_t xs, xe;
    EllipseRow(w, h, y - t, xs, xe);
    xs = std::max<int64_t>(l + xs, 0);
    xe = std::min<int64_t>(l + xe, tw - 1);
    if (xs > xe) continue;
    TColor32* row = target.ScanLine(int32_t(y));
    const int64_t vy = 2 * y + 1 - cy2;
    for (int64_t x = xs; x <= xe; ++x) {
      const int64_t vx = 2 * x + 1 - cx2;
      if (vx != 0 || vy != 0) {
        for (int guard = 0; guard < 720; ++guard) {
          if (cross(J, vx, vy) < 0)
            J = J == 0 ? 359 : J - 1;
          else if (cross(J == 359 ? 0 : J + 1, vx, vy) >= 0)
            J = J == 359 ? 0 : J + 1;
          else
            break;
        }
      }
      row[x] = words[J >= 7 ? J : 359];
    }
  }
  return true;
}

void DrawConicalFigures(const TConical& g, TCanvas& canvas) {
  canvas.Pen.Style = psClear;
  canvas.Brush.Style = bsSolid;
  for (int j = 0; j < 360; ++j) {
    canvas.Brush.Color = g.colors[j];
    canvas.Pie(int32_t(g.left), int32_t(g.top), int32_t(g.right), int32_t(g.bottom), int32_t(g.px[j + 8]),
               int32_t(g.py[j + 8]), int32_t(g.px[j]), int32_t(g.py[j]));
  }
}

// ---------------------------------------------------------------------------------------------
// Linear styles (1, 8): lines on a 256 x 256 scratch, stretched over the bitmap.

// A solid line of a 3-pixel pen with round ends from (x0, y0) to (x1, y1), as the drawing
// surface's wide pens draw it: every pixel whose centre lies within 1.5 pixels of the segment
// between the two end pixels' centres. Row by row, that set is one run.
void WideLine(TBitmap32& bmp, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t word) {
  constexpr double r = 1.5, eps = 1e-9;
  const double ax = x0 + 0.5, ay = y0 + 0.5, dx = double(x1) - x0, dy = double(y1) - y0;
  const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
  const int32_t yFrom = std::max(0, std::min(y0, y1) - 2), yTo = std::min(bmp.Height() - 1, std::max(y0, y1) + 2);
  for (int32_t y = yFrom; y <= yTo; ++y) {
    const double cy = y + 0.5;
    double lo = 1e300, hi = -1e300;
    // The two round ends.
    auto disc = [&](double ex, double ey) {
      const double h2 = r * r - (cy - ey) * (cy - ey);
      if (h2 < 0) return;
      const double h = std::sqrt(h2);
      lo = std::min(lo, ex - h);
      hi = std::max(hi, ex + h);
    };
    disc(ax, ay);
    disc(ax + dx, ay + dy);
    // The band along the segment: 0 <= (Q - A).d <= |d|^2 and |(Q - A) x d| <= r |d|.
    if (len2 > 0) {
      double bLo = -1e300, bHi = 1e300;
      const double ry = cy - ay;
      // Along: (X - ax) dx + ry dy in [0, len2].
      if (dx != 0) {
        double u0 = (0 - ry * dy) / dx + ax, u1 = (len2 - ry * dy) / dx + ax;
        if (u0 > u1) std::swap(u0, u1);
        bLo = std::max(bLo, u0);
        bHi = std::min(bHi, u1);
      } else if (ry * dy < 0 || ry * dy > len2) {
        bHi = -1e300;
      }
      // Across: dx ry - dy (X - ax) in [-r len, r len].
      if (dy != 0) {
        double v0 = (dx * ry - r * len) / dy + ax, v1 = (dx * ry + r * len) / dy + ax;
        if (v0 > v1) std::swap(v0, v1);
        bLo = std::max(bLo, v0);
        bHi = std::min(bHi, v1);
      } else if (std::fabs(dx * ry) > r * len) {
        bHi = -1e300;
      }
      if (bLo <= bHi) {
        lo = std::min(lo, bLo);
        hi = std::max(hi, bHi);
      }
    }
    if (lo > hi) continue;
    const int64_t xs = std::max<int64_t>(0, int64_t(std::ceil(lo - 0.5 - eps)));
    const int64_t xe = std::min<int64_t>(bmp.Width() - 1, int64_t(std::floor(hi - 0.5 + eps)));
    if (xs > xe) continue;
    TColor32* row = bmp.ScanLine(y);
    std::fill(row + xs, row + xe + 1, word);
  }
}

void PaintLinear(int32_t style, TBitmap32& bmp, TBitmap32& target, TColor Color1, TColor Color2, TColor c1, TColor c2,
                 int32_t CX) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  int32_t A = bmp.GradientAngle;
  TColor S = c1, E = c2;
  if (A >= 180) {
    std::swap(S, E);
    A -= 180;
  }
  TWorkColor cur = TWorkColor::Of(S), goal = TWorkColor::Of(E);

  TGradient scratch;
  scratch.SetStyle(gsDiagonalRF);
  scratch.SetColorBegin(Color1);
  scratch.SetColorEnd(Color2);
  TBitmap32& sc = scratch.Pattern;
  if (sc.Empty()) return;
  const int32_t L = sc.Width();

  const long double p = (long double)CX / (W < 110 ? 110 : W) * 100;
  const long double k = p > 50 ? 50 / p : 1 + (50 - p) / 100;
  TWorkColor step;
  for (int i = 0; i < 3; ++i) step.c[i] = std::fabs((long double)(Channel(S, i) - Channel(E, i))) * k / L;

  // The rectangle (0, 0, 256, 256) in S with a 3-pixel pen: the whole scratch.
  FillWords(sc, 0, 0, 256, 256, WordOf(S));
  const double a1 = 2.0 * A * M_PI / 360.0, a2 = 2.0 * (A + 180) * M_PI / 360.0;
  const int32_t dx1 = Trunc(std::sin(a1) * L), dy1 = Trunc(-std::cos(a1) * L);
  const int32_t dx2 = Trunc(std::sin(a2) * L), dy2 = Trunc(-std::cos(a2) * L);
  for (int32_t i = -128; i <= 128; ++i) {
    const uint32_t word = WordOf(cur.Rgb());
    const int32_t bx = A <= 90 ? 128 + i : 128 - i, by = 128 + i;
    WideLine(sc, bx, by, bx + dx1, by + dy1, word);
    WideLine(sc, bx, by, bx + dx2, by + dy2, word);
    if (style == gfReflected) {
      // Reflected: two steps a line, turning back toward the start at the middle line.
      if (i == 0) goal = TWorkColor::Of(S);
      cur.StepToward(goal, step);
      cur.Clamp();
    }
    cur.StepToward(goal, step);
    cur.Clamp();
  }
  target.Canvas()->StretchCopy({0, 0, W, H}, *sc.Canvas(), {0, 0, L, sc.Height()});
}

void PaintPattern(int32_t style, TBitmap32& bmp, TBitmap32& target, TColor Color1, TColor Color2) {
  TGradient g;
  g.SetStyle(TGradientStyle(style - 13));
  g.SetColorBegin(Color1);
  g.SetColorEnd(Color2);
  if (!g.Pattern.Canvas()) return;
  target.Canvas()->StretchCopy({0, 0, bmp.Width(), bmp.Height()}, *g.Pattern.Canvas(),
                               {0, 0, g.Pattern.Width(), g.Pattern.Height()});
}

}  // namespace

void GradientFillFigures(const TBitmap32& bmp, TCanvas& canvas, TColor Color1, TColor Color2, int32_t CX, int32_t CY) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  if (W <= 0 || H <= 0) return;
  const TColor c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
  const int32_t style = bmp.GradientStyle;
  if (style == gfRoundRects || style == gfRects || style == gfEllipses) {
    const TConcentric g = ConcentricGeometry(style, W, H, c1, c2, CX, CY);
    const std::vector<TColor> colors = ConcentricColors(g, c1, c2);
    canvas.Pen.Style = psClear;
    canvas.Brush.Style = bsSolid;
    if (style != gfRects) {
      canvas.Brush.Color = c2;
      canvas.Rectangle(0, 0, W + 1, H + 1);
    }
    for (int64_t k = 0; k <= g.last; ++k) {
      canvas.Brush.Color = colors[size_t(k)];
      int64_t x1, y1, x2, y2;
      FigureBox(g, k, x1, y1, x2, y2);
      if (style == gfRoundRects)
        canvas.RoundRect(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(k), int32_t(k));
      else if (style == gfRects)
        canvas.Rectangle(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
      else
        canvas.Ellipse(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
    }
  } else if (style == gfConicalHalves || style == gfConicalQuarters) {
    DrawConicalFigures(ConicalGeometry(style, W, H, bmp.GradientAngle, c1, c2, CX, CY), canvas);
  }
}

void GradientFill(TBitmap32& bmp, TBitmap32& target, TColor Color1, TColor Color2, int32_t CX, int32_t CY) {
  // Nothing to fill, or nothing to draw on.
  if (bmp.Width() <= 0 || bmp.Height() <= 0 || !target.Canvas()) return;
  const int32_t style = bmp.GradientStyle;
  const TColor c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
  if (style == gfRoundRects || style == gfRects || style == gfEllipses || style == gfConicalHalves ||
      style == gfConicalQuarters) {
    // The number of concentric figures grows with the centre's distance: a centre further out
    // than the program ever sets (a stored value, say) is pulled in to 16 picture sizes.
    const int64_t reach = 16 * int64_t(std::max(bmp.Width(), bmp.Height())) + 1024;
    CX = int32_t(std::clamp<int64_t>(CX, -reach, bmp.Width() + reach));
    CY = int32_t(std::clamp<int64_t>(CY, -reach, bmp.Height() + reach));
  }
  switch (style) {
    case gfLinear:
    case gfReflected: PaintLinear(style, bmp, target, Color1, Color2, c1, c2, CX); break;
    case gfRoundRects:
    case gfRects:
    case gfEllipses: PaintConcentric(style, bmp, target, c1, c2, CX, CY); break;
    case gfConicalHalves:
    case gfConicalQuarters: {
      const TConical g = ConicalGeometry(style, bmp.Width(), bmp.Height(), bmp.GradientAngle, c1, c2, CX, CY);
      if (!PaintConicalRows(g, target)) DrawConicalFigures(g, *target.Canvas());
      break;
    }
    default:
      if (style >= gfFirstPattern && style <= gfLastPattern) PaintPattern(style, bmp, target, Color1, Color2);
      break;
  }
}

}  // namespace brm
