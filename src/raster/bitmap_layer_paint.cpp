// How an object layer draws its object kind into the view's buffer.
#include <algorithm>

#include "raster/bitmap_layer.h"

namespace brm {

namespace {

// Kinds painted as the layer's own bitmap stretched over the destination: pictures, text
// pre-rendered by the document window, 3D objects, the light marker, stamps and other pictures.
bool IsPictureKind(int32_t kind) {
  return kind == 0 || kind == 15 || kind == 16 || kind == 25 || kind == 30 || kind == 104 ||
         (kind >= 61 && kind <= 199);
}

}  // namespace

void TBitmapLayer::PaintObjectKind(TBitmap32* Buffer, const TRect& D) {
  const TRect S = Bitmap_->BoundsRect();
  if (IsPictureKind(ObjectKind)) {
    Bitmap_->DrawToRects(Buffer, D, S);
    return;
  }
  TCanvas& canvas = *Buffer->Canvas();
  switch (ObjectKind) {
    case 11: {
      if (Zoom == 0) return;
      const double sx = ScrollX / double(Zoom), sy = ScrollY / double(Zoom);
      const auto pts = MapPoints([&](const TPoint& p) {
        return TCanvasPoint{Trunc(Zoom * (p.X - sx)), Trunc(Zoom * (p.Y - sy))};
      });
      DrawBezier(canvas, pts, Color1, Bitmap_->linewidth());
      Buffer->Changed();
      return;
    }
    default:
      // Kinds 200 and above go to a frame routine that draws nothing; the rest draw nothing.
      return;
  }
}

}  // namespace brm
