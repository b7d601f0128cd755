// The closed outline of a selection's points as a painter path, for drawing its inside.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <cstdint>

#include "raster/geometry.h"

namespace brm {

// The n points moved by minus `origin`, joined and closed, filled by the winding rule.
inline QPainterPath WindingOutlinePath(const TPoint* points, int32_t n, TPoint origin) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (int32_t i = 0; i < n; ++i) {
    const QPointF at(points[i].X - origin.X, points[i].Y - origin.Y);
    if (i == 0)
      path.moveTo(at);
    else
      path.lineTo(at);
  }
  path.closeSubpath();
  return path;
}

}  // namespace brm
