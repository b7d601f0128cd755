// Affine transformations of pictures: a transformation over a source rectangle built from
// translate, scale, rotate and skew steps, its reverse mapping (a destination point to the source
// point it shows), the measure of where the source's corners go, and the transfer that fills a
// destination through the reverse mapping.
#pragma once

#include <array>
#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

class TAffineTransformation {
 public:
  // The part of the source the transfer reads, (left, top, right, bottom) inclusive.
  TRect SrcRect{0, 0, 0, 0};

  // Back to the identity.
  void Clear();
  // Each step follows the ones before: a source point is moved by the earlier steps first.
  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  // Degrees, counter-clockwise on the screen.
  void Rotate(double degrees);
  // x' = x + fx * y, y' = y + fy * x.
  void Skew(double fx, double fy);

  // Where a source point goes.
  void Transform(double x, double y, double& dx, double& dy) const;
  // The source point a destination point shows; the identity when the steps cannot be undone.
  void ReverseTransform(double x, double y, double& sx, double& sy) const;

 private:
  // x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
  std::array<double, 6> m_{1, 0, 0, 0, 1, 0};
  void Then(const std::array<double, 6>& step);
};

// The extremes of the source's corners (w, h), (0, h), (0, 0) and (w, 0) of a w x h source taken
// through the reverse mapping.
struct TTransformExtent {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};
TTransformExtent MeasureTransform(const TAffineTransformation& t, int32_t w, int32_t h);

// Every pixel (i, j) of dst takes the src pixel nearest the reverse mapping of (i, j) minus
// (offsetX, offsetY) when that lies in the transformation's source rectangle, else `fill`.
// Pixels are copied as they are (alpha kept).
void TransformBitmap(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t, int32_t offsetX,
                     int32_t offsetY, TColor32 fill);

// The picture sheared by `factor` pixels per pixel: across (each row y moves right by factor * y)
// or, when `vertical`, down (each column x moves down by factor * x), into a picture that holds
// it all plus one row; uncovered pixels take `fill`.
void SkewBitmap(TBitmap32& dst, const TBitmap32& src, double factor, bool vertical, TColor32 fill);

}  // namespace brm
