/*
 * Builds 2x3 affine matrices step by step and uses them to resample bitmaps. Drawing works
 * backwards: each destination pixel is mapped through the inverse matrix to the nearest source
 * pixel, so the result has no holes. SkewBitmap runs the whole path: it sets the source rectangle
 * and matrix, measures the extent with the same inverse, sizes the destination, then draws.
 */
#include "raster/affine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brm {

// Resets the matrix to identity; SrcRect is left alone.
void TAffineTransformation::Clear() { m_ = {1, 0, 0, 0, 1, 0}; }

// The step follows the present transformation: M becomes step x M.
void TAffineTransformation::Then(const std::array<double, 6>& s) {
  const std::array<double, 6> m = m_;
  // Order matters: Translate(10, 0) then Scale(2, 2) sends x = 0 to 20, while the reverse order
  // gives 10.
  m_ = {s[0] * m[0] + s[1] * m[3], s[0] * m[1] + s[1] * m[4], s[0] * m[2] + s[1] * m[5] + s[2],
        s[3] * m[0] + s[4] * m[3], s[3] * m[1] + s[4] * m[4], s[3] * m[2] + s[4] * m[5] + s[5]};
}

void TAffineTransformation::Translate(double dx, double dy) { Then({1, 0, dx, 0, 1, dy}); }
void TAffineTransformation::Scale(double sx, double sy) { Then({sx, 0, 0, 0, sy, 0}); }
void TAffineTransformation::Rotate(double degrees) {
  // y grows downwards: counter-clockwise on the screen is a negative angle in those axes.
  const double a = -degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  Then({c, -s, 0, s, c, 0});
}
// x gains fx * y and y gains fy * x; the matrix has no inverse when fx * fy is 1.
void TAffineTransformation::Skew(double fx, double fy) { Then({1, fx, 0, fy, 1, 0}); }

void TAffineTransformation::Transform(double x, double y, double& dx, double& dy) const {
  dx = m_[0] * x + m_[1] * y + m_[2];
  dy = m_[3] * x + m_[4] * y + m_[5];
}

void TAffineTransformation::ReverseTransform(double x, double y, double& sx, double& sy) const {
  const double det = m_[0] * m_[4] - m_[1] * m_[3];
  // A matrix without an inverse falls back to returning the point unchanged.
  if (det == 0) {
    sx = x, sy = y;
    return;
  }
  const double px = x - m_[2], py = y - m_[5];
  sx = (m_[4] * px - m_[1] * py) / det;
  sy = (m_[0] * py - m_[3] * px) / det;
}

TTransformExtent MeasureTransform(const TAffineTransformation& t, int32_t w, int32_t h) {
  TTransformExtent e;
  bool first = true;
  for (auto [x, y] : {std::pair{w, h}, {0, h}, {0, 0}, {w, 0}}) {
    double sx = 0, sy = 0;
    t.ReverseTransform(x, y, sx, sy);
    // The first corner seeds the extent, since a translated shape need not contain 0.
    e.MinX = first ? sx : std::min(e.MinX, sx);
    e.MaxX = first ? sx : std::max(e.MaxX, sx);
    e.MinY = first ? sy : std::min(e.MinY, sy);
    e.MaxY = first ? sy : std::max(e.MaxY, sy);
    first = false;
  }
  return e;
}

// Offsets are subtracted in source space, after the inverse mapping. The bitmaps must be distinct,
// because src is read while dst is written.
void TransformBitmap(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t, int32_t offsetX,
                     int32_t offsetY, TColor32 fill) {
  const TRect r{std::max(0, t.SrcRect.Left), std::max(0, t.SrcRect.Top), std::min(src.Width() - 1, t.SrcRect.Right),
                std::min(src.Height() - 1, t.SrcRect.Bottom)};
  // The reverse mapping is affine: along a row it steps by a constant.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, xd = 0, yd = 0;
  t.ReverseTransform(0, 0, x0, y0);
  t.ReverseTransform(1, 0, x1, y1);
  const double stepX = x1 - x0, stepY = y1 - y0;
  for (int32_t j = 0; j < dst.Height(); ++j) {
    TColor32* row = dst.ScanLine(j);
    t.ReverseTransform(0, j, xd, yd);
    double sx = xd - offsetX, sy = yd - offsetY;
    for (int32_t i = 0; i < dst.Width(); ++i, sx += stepX, sy += stepY) {
      const double fx = std::floor(sx + 0.5), fy = std::floor(sy + 0.5);
      // The range test runs on doubles, before the casts, because converting an out-of-range value
      // to int32_t is undefined.
      row[i] = fx >= r.Left && fx <= r.Right && fy >= r.Top && fy <= r.Bottom ? src.GetPixel(int32_t(fx), int32_t(fy))
                                                                              : fill;
    }
  }
  dst.Changed();
}

void SkewBitmap(TBitmap32& dst, const TBitmap32& src, double factor, bool vertical, TColor32 fill) {
  const int32_t w = src.Width(), h = src.Height();
  TAffineTransformation t;
  t.SrcRect = TRect{0, 0, w - 1, h - 1};
  t.Clear();
  if (vertical)
    t.Skew(0, factor);
  else
    t.Skew(factor, 0);
  const TTransformExtent e = MeasureTransform(t, w, h);
  // The small tolerance keeps rounding noise just above a whole number from adding a pixel.
  const auto whole = [](double v) { return int32_t(std::ceil(v - 1e-9)); };
  const int32_t width = whole(std::fabs(e.MinX) + e.MaxX), height = whole(std::fabs(e.MinY) + e.MaxY + 1);
  // An offset is needed when the inverse pushes the extent to the positive side: w = 100, h = 40,
  // factor -0.5 gives x from 0 to 120, so width 120 and offset 20. Factor 0.5 gives -20 to 100, so
  // width 120 and offset 0.
  const int32_t offsetX = std::max(0, whole(e.MaxX - std::fabs(e.MinX) - w));
  const int32_t offsetY = std::max(0, whole(e.MaxY - std::fabs(e.MinY) - h));
  dst.SetSize(width, height);
  TransformBitmap(dst, src, t, offsetX, offsetY, fill);
}

}  // namespace brm
