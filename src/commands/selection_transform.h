// Scaling and turning the selection outline of a document or, without one, its selected
// point-list objects (kinds 12 and 13), about the centre of their points. Absolute: every call
// starts from the untransformed base points and applies the given factor and angle, so calls
// with growing angles do not gather rounding.
#pragma once

#include <cstdint>

#include "raster/bitmap_layer.h"

namespace brm {

class TEditTarget;

// A point turned by `degrees` about (cx, cy), clockwise on the screen (y grows downwards).
TDoublePoint RotatePoint(double x, double y, double cx, double cy, double degrees);

// The outline: each base point turned by `angle`, rounded, then scaled by `scale`, rounded (to
// the nearest, halves to even); its location the points' bounding box times the zoom. The
// objects, without an outline: each base point scaled then turned, rounded; their own scale and
// angle kept and their location the points' bounding box. Other kinds stay as they are.
void ScaleRotateSelectedObjects(TEditTarget& doc, double scale, double angle);

}  // namespace brm
