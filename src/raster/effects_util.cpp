/*
 * Turns an ellipse in a box into one pixel span per row by cutting the platform's region into
 * one-row strips.
 */
#include "raster/effects_util.h"

#include "platform/canvas.h"

namespace brm::fx {

std::vector<TSpan> EllipseRowSpans(const TRect& box, int32_t width, int32_t height) {
  std::vector<TSpan> spans(size_t(std::max(height, 0)));
  if (width <= 0 || height <= 0) return spans;
  const TRegion ellipse = TRegion::FromEllipse({box.Left, box.Top, box.Right, box.Bottom});
  if (ellipse.IsEmpty()) return spans;
  const TCanvasRect bounds = ellipse.Bounds();
  const int32_t y1 = std::max(bounds.Top, 0), y2 = std::min(bounds.Bottom, height);
  for (int32_t y = y1; y < y2; ++y) {
    // The strip runs from column 0 to width, which clips the row; rows without pixels keep the
    // default empty span.
    const TRegion row = ellipse.Intersect(TRegion::FromRect({0, y, width, y + 1}));
    if (row.IsEmpty()) continue;
    const TCanvasRect b = row.Bounds();
    spans[size_t(y)] = {std::max(b.Left, 0), std::min(b.Right, width)};
  }
  return spans;
}

}  // namespace brm::fx
