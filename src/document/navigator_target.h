// The document window as the preview palette sees it: the size of its mouse surface, its zoom,
// and scrolling its view. The document window implements it; the palette in the room above
// reaches the active document through it.
#pragma once

#include <cstdint>

namespace brm {

class TNavigatorTarget {
 public:
  virtual ~TNavigatorTarget() = default;
  virtual int32_t MouseSurfaceWidth() const = 0;  // the document's PaintBox1
  virtual int32_t MouseSurfaceHeight() const = 0;
  virtual double Zoom() const = 0;                             // the document's zoom factor
  virtual void SetViewScroll(int32_t horz, int32_t vert) = 0;  // its view's scroll positions
};

}  // namespace brm
