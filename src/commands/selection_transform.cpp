/*
 * Recomputes the points of point-defined shapes for a given scale and angle and refits each
 * shape's location to them. With a rubber band present only the band is handled; otherwise the
 * selected layers of kinds 12 and 13 are. Base points are read and never written here, and the
 * results go to Points.
 */
#include "commands/selection_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/edit_target.h"
#include "raster/bitmap_layer.h"
#include "raster/rubberband_layer.h"

namespace brm {

namespace {

int32_t RoundEven(double v) { return int32_t(std::nearbyint(v)); }

TPoint Rounded(TDoublePoint p) { return {RoundEven(p.X), RoundEven(p.Y)}; }

TDoublePoint ScalePoint(double x, double y, double cx, double cy, double s) {
  return {cx + s * (x - cx), cy + s * (y - cy)};
}

// The middle of the bounding box of n points.
TDoublePoint BoxCentre(const TPoint* points, int32_t n) {
  if (n < 1) return {0, 0};
  int32_t l = points[0].X, r = l, t = points[0].Y, b = t;
  for (int32_t i = 1; i < n; ++i) {
    l = std::min(l, points[i].X), r = std::max(r, points[i].X);
    t = std::min(t, points[i].Y), b = std::max(b, points[i].Y);
  }
  // Dividing by 2.0 keeps half pixels: a box from 10 to 13 has its middle at 11.5.
  return {l + (r - l) / 2.0, t + (b - t) / 2.0};
}

// Needs at least one point, since the first is read unconditionally; callers leave earlier when
// the count is zero.
TFloatRect Bounds(const TPoint* points, int32_t n, float zoom) {
  int32_t l = points[0].X, r = l, t = points[0].Y, b = t;
  for (int32_t i = 1; i < n; ++i) {
    l = std::min(l, points[i].X), r = std::max(r, points[i].X);
    t = std::min(t, points[i].Y), b = std::max(b, points[i].Y);
  }
  return {float(l) * zoom, float(t) * zoom, float(r) * zoom, float(b) * zoom};
}

template <class L>
int32_t CountOf(const L& layer) {
  return std::clamp(layer.PointCount, 0, int32_t(layer.Points.size()));
}

}  // namespace

TDoublePoint RotatePoint(double x, double y, double cx, double cy, double degrees) {
  // With y pointing down, (10, 0) turned by 90 degrees about the origin lands on (0, 10), below
  // it.
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  return {cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy)};
}

void ScaleRotateSelectedObjects(TEditTarget& doc, double scale, double angle) {
  if (TRubberbandLayer* band = doc.RubberBand) {
    const int32_t n = CountOf(*band);
    if (n < 1) return;
    const TPoint* base = band->BasePoints.data();
    TDoublePoint centre;
    // A rectangle from x 10 to 30 has its centre at 20 also when drawn from right to left: 30 +
    // (10 - 30) / 2.
    if (n == 4 && band->ShapeCode != 6) {
      // The corners left-top, right-top and right-bottom: the same centre whichever way the
      // rectangle was drawn.
      centre = {base[0].X + (base[1].X - base[0].X) / 2.0, base[0].Y + (base[2].Y - base[1].Y) / 2.0};
    } else {
      centre = BoxCentre(base, n);
    }
    for (int32_t i = 0; i < n; ++i) {
      // Rounding between the steps makes the scale work on whole pixels: 3.4 from the centre
      // becomes 3, then 6 at scale 2, not 7.
      const TPoint turned = Rounded(RotatePoint(base[i].X, base[i].Y, centre.X, centre.Y, angle));
      band->Points[size_t(i)] = Rounded(ScalePoint(turned.X, turned.Y, centre.X, centre.Y, scale));
    }
    band->SetLocation(Bounds(band->Points.data(), n, doc.Zoom > 0 ? doc.Zoom : 1.0f));
    band->Changed();
    return;
  }
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return;
  // Item 0 is never transformed.
  for (int32_t k = 1; k < layers->Count(); ++k) {
    auto* object = dynamic_cast<TBitmapLayer*>(layers->Items(k));
    if (!object || !object->Selected() || (object->ObjectKind != 12 && object->ObjectKind != 13)) continue;
    const int32_t n = CountOf(*object);
    if (n < 1) continue;
    const TPoint* base = object->BasePoints.data();
    const TDoublePoint centre = BoxCentre(base, n);
    object->Scale = scale;
    object->Angle = angle;
    for (int32_t i = 0; i < n; ++i) {
      // The scaled point stays fractional and is rounded once, after the turn.
      const TDoublePoint scaled = ScalePoint(base[i].X, base[i].Y, centre.X, centre.Y, scale);
      object->Points[size_t(i)] = Rounded(RotatePoint(scaled.X, scaled.Y, centre.X, centre.Y, angle));
    }
    object->SetLocation(Bounds(object->Points.data(), n, 1.0f));
    object->SetVisible(true);
    object->Changed();
  }
}

}  // namespace brm
