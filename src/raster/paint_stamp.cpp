// The clip-art stamp paint mode: lays the stamp picture that the document supplies (through the
// painting bitmap's OnStampEvent) centred on the pointer, with an optional drop shadow, a random
// rotation, or, at opacity 0, as a relief that lightens and darkens the picture.
#include <algorithm>

#include "raster/blend.h"
#include "raster/paint_stroke.h"
#include "raster/random.h"
#include "raster/shapes.h"
#include "raster/transforms.h"

namespace brm::paint {

namespace {

// Turns the context's stamp picture by a random angle and lays it over the picture under it.
void StampRotated(TDab& d, TBitmap32& picture, TBitmap32& dest, int32_t x, int32_t y) {
  TBitmap32* stamp = d.S();
  TBitmap32* work1 = d.Ctx.Work1;
  if (!stamp || !work1) return;
  const int32_t savedW = stamp->Width(), savedH = stamp->Height();
  stamp->Assign(&picture);
  const int32_t w = stamp->Width(), h = stamp->Height();
  stamp->DrawRects({0, 0, w, h}, {x, y, x + w, y + h}, &dest);
  const int32_t angle = Random(360);
  RotateTransfer(*stamp, *work1, work1->BoundsRect(), angle, (work1->Width() - 1) / 2.0, (work1->Height() - 1) / 2.0);
  stamp->SetDrawMode(dmBlend);
  stamp->SetMasterAlpha(uint32_t(std::clamp(d.Ctx.Alpha, 0, 255)));
  dest.Draw(x, y, stamp);
  stamp->SetSize(savedW, savedH);
}

// The silhouette of the picture, offset by the shadow direction, laid onto the target.
void StampShadow(TDab& d, const TBitmap32& picture, TBitmap32& target, int32_t x, int32_t y) {
  TBitmap32* w2 = d.W2();
  if (!w2) return;
  const TBitmap32& self = d.Self;
  w2->Assign(&picture);
  // The shadow's alpha is 256 - ShadowAlpha kept to its low 8 bits, as the stamp has always had it.
  const TColor32 shade = ((uint32_t(256 - self.ShadowAlpha) & 0xFFu) << 24) | (self.ShadowColor & 0x00FFFFFFu);
  const TPoint off = ShadowOffset(self.ShadowDirection, self.ShadowDistance);
  for (int32_t j = 0; j < w2->Height(); ++j) {
    TColor32* p = w2->ScanLine(j);
    const int32_t ty = y + j + off.Y;
    for (int32_t i = 0; i < w2->Width(); ++i) {
      p[i] = (p[i] >> 24) == 0 ? 0u : shade;
      const int32_t tx = x + i + off.X;
      if ((p[i] >> 24) == 0 || tx < 0 || ty < 0 || tx >= target.Width() || ty >= target.Height()) continue;
      TColor32& t = *target.GetPixelPtr(tx, ty);
      t = (t >> 24) > 254 ? (CombineReg(t, p[i], p[i] >> 24) | 0xFF000000u) : p[i];
    }
  }
  EMMS();
}

// Opacity 0: the stamp's grey lightens or darkens the painting bitmap under it.
void StampRelief(const TDab& d, const TBitmap32& picture, TBitmap32& dest, int32_t x, int32_t y) {
  const TBitmap32& self = d.Self;
  for (int32_t j = 0; j < picture.Height(); ++j) {
    const int32_t ty = y + j;
    if (ty < 0 || ty >= self.Height() || ty >= dest.Height()) continue;
    const TColor32* p = picture.ScanLine(j);
    for (int32_t i = 0; i < picture.Width(); ++i) {
      const int32_t tx = x + i;
      if ((p[i] >> 24) == 0 || tx < 0 || tx >= self.Width() || tx >= dest.Width()) continue;
      dest.SetPixel(tx, ty, Lighten(self.GetPixel(tx, ty), Intensity(p[i]) - 128));
    }
  }
  EMMS();
}

}  // namespace

void StampClipArt(TDab& d) {
  TBitmap32& self = d.Self;
  if (!self.BrushStamp && self.OnStampEvent) self.OnStampEvent(self.BrushStamp);
  BrushPtr record = self.BrushStamp;
  if (!record || !record->Work1 || record->Work1->Empty()) return;
  TBitmap32& picture = *record->Work1;
  const int32_t x = d.X - picture.Width() / 2, y = d.Y - picture.Height() / 2;
  picture.SetDrawMode(dmBlend);
  picture.SetMasterAlpha(uint32_t(std::clamp(record->Alpha, 0, 255)));
  TBitmap32& dest = d.Target ? *d.Target : self;
  if (self.RandomRotate) {
    StampRotated(d, picture, dest, x, y);
    return;
  }
  if (self.ShadowDirection >= 1 && self.ShadowDirection <= 8 && d.Target) StampShadow(d, picture, *d.Target, x, y);
  if (d.Ctx.Alpha != 0)
    dest.Draw(x, y, &picture);
  else
    StampRelief(d, picture, dest, x, y);
}

}  // namespace brm::paint
