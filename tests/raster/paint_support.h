// A painting bitmap with its paint context, shared by the painting tests.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "raster/bitmap32.h"

namespace brm::testpaint {

using TPixelSet = std::set<std::pair<int32_t, int32_t>>;

inline TBitmap32* NewBitmap(int32_t w, int32_t h, TColor32 c) {
  auto* b = new TBitmap32;
  b->SetSize(w, h);
  b->Clear(c);
  return b;
}

// The edit view's bitmap of the document window: it carries the paint context (which it frees)
// and paints into a separate layer.
struct TPainter {
  TBitmap32 View;
  TBitmap32 Layer;
  TPaintContext* Ctx;

  // A brush of bw x bh whose pixels are all `brush`, on a view and layer of w x h.
  TPainter(int32_t w, int32_t h, int32_t bw = 1, int32_t bh = 1, TColor32 brush = 0xFFFFFFFFu) {
    View.SetSize(w, h);
    View.Clear(0xFF000000u);
    Layer.SetSize(w, h);
    Layer.Clear(0);
    Ctx = new TPaintContext;
    Ctx->Brush = NewBitmap(bw, bh, brush);
    Ctx->Stamp = NewBitmap(bw, bh, 0);
    Ctx->Work1 = NewBitmap(bw, bh, 0);
    Ctx->Work2 = NewBitmap(bw, bh, 0);
    Ctx->Work3 = NewBitmap(w, h, 0xFF000000u);
    View.PaintContext = Ctx;
    View.Setlinewidth(uint16_t(bw > bh ? bw : bh));
  }

  // The layer pixels that are no longer transparent black.
  TPixelSet Painted() const {
    TPixelSet s;
    for (int32_t y = 0; y < Layer.Height(); ++y)
      for (int32_t x = 0; x < Layer.Width(); ++x)
        if (Layer.GetPixel(x, y) != 0) s.insert({x, y});
    return s;
  }
};

}  // namespace brm::testpaint
