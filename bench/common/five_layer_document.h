// The document of the document-window benchmarks: 4000 x 3000 pixels in five image layers (the
// bottom opaque, four blended at different opacities, every layer's pixels different), the top
// layer active, in a 1600 x 1000 view centred on the picture.
#pragma once

#include "document/child_form.h"
#include "views/image32.h"

namespace brm::bench {

inline void FillFiveLayerDocument(TChildForm& f) {
  for (int i = 0; i < 5; ++i) {
    TBitmapLayer* layer = f.AddImageLayer();
    layer->Tag = i;
    TBitmap32* b = layer->Bitmap();
    b->SetSize(4000, 3000);
    for (int32_t y = 0; y < 3000; ++y) {
      TColor32* row = b->ScanLine(y);
      for (int32_t x = 0; x < 4000; ++x)
        row[x] = Color32FromRGBA(uint8_t(x >> (i + 2)), uint8_t(y >> 3), uint8_t((x ^ y) >> i),
                                 uint8_t(i == 0 ? 255 : 64 + 37 * i));
    }
    layer->SetOpacity(i == 0 ? 255 : 60 + 40 * i);
    f.ActiveLayer = layer;
  }
  f.ImgView321->SetBitmap(f.ActiveLayer->Bitmap());
  f.resize(1600 + 82 + 28 + 40, 1000 + 28 + 60);
  const int32_t bar = f.ImgView321->EffectiveScrollBarSize();
  f.ImgView321->setFixedSize(1600 + bar, 1000 + bar);
}

}  // namespace brm::bench
