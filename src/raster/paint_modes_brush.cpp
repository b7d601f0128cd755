// The brush-like paint modes that work on the dab itself: water brush, jitter, speckle, clone
// and eraser.
#include <algorithm>

#include "raster/blend.h"
#include "raster/filters.h"
#include "raster/paint_stroke.h"
#include "raster/random.h"

namespace brm::paint {

namespace {

bool Inside(const TBitmap32& b, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < b.Width() && y < b.Height(); }

// Seeds the program's generator from the time of day and the dab's place.
void SeedFromClock(const TDab& d) {
  const TTimeOfDay t = PaintTimeSource();
  RandSeed =
      uint32_t(t.Second) * 100000u + uint32_t(t.Millisecond) * 10000u + uint32_t(d.OX) * 1000u + uint32_t(d.OY) * 100u;
}

// Exchanges two pixels of b the way the jitter does: the first takes the second, the second the
// mix of both weighted by the opacity toward the old first.
void Exchange(TBitmap32& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t weight) {
  if (!Inside(b, x1, y1) || !Inside(b, x2, y2)) return;
  const TColor32 p1 = b.GetPixel(x1, y1), p2 = b.GetPixel(x2, y2);
  b.SetPixel(x1, y1, p2);
  b.SetPixel(x2, y2, CombineReg(p1, p2, weight));
}

}  // namespace

void WaterBrush(TDab& d) {
  TBitmap32* w3 = d.W3();
  if (!w3 || w3->Empty()) return;
  // Neighbours are read clamped to the picture copy (the painting bitmap's size).
  const int32_t maxX = std::min(d.Self.Width(), w3->Width()) - 1;
  const int32_t maxY = std::min(d.Self.Height(), w3->Height()) - 1;
  if (maxX < 0 || maxY < 0) return;
  auto at = [&](int32_t x, int32_t y) { return w3->GetPixel(std::clamp(x, 0, maxX), std::clamp(y, 0, maxY)); };
  TBitmap32* s = d.S();
  for (int32_t j = 0; j < d.H; ++j) {
    TColor32* sp = s->ScanLine(j);
    for (int32_t i = 0; i < d.W; ++i) {
      const int32_t cx = d.OX + i, cy = d.OY + j;
      const TColor32 base = d.Self.WaterOnly ? at(cx, cy) : d.Color;
      uint32_t r = (base >> 16) & 0xFF, g = (base >> 8) & 0xFF, b = base & 0xFF;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
          const TColor32 c = at(cx + dx, cy + dy);
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      sp[i] = 0xFF000000u | ((r / 26) << 16) | ((g / 26) << 8) | (b / 26);
    }
  }
  // The picture copy takes up the wet paint.
  w3->Draw(d.OX, d.OY, s);
}

void Jitter(TDab& d) {
  d.Small.Begin(d, true);
  SeedFromClock(d);
  if (d.Target) {
    d.Target->DrawClipped(d.S(), {0, 0, d.W, d.H}, d.R(), false);
    const int32_t lw = d.Self.linewidth();
    const uint32_t weight = uint32_t(std::clamp(d.Ctx.Alpha, 0, 255));
    TBitmap32* s = d.S();
    const TBitmap32* b = d.B();
    for (int32_t n = lw / 2 + 1; n > 0; --n) {
      const int32_t x1 = Random(lw), y1 = Random(lw), x2 = Random(lw), y2 = Random(lw);
      const int32_t ax1 = d.OX + x1, ay1 = d.OY + y1, ax2 = d.OX + x2, ay2 = d.OY + y2;
      if (!Inside(d.Self, ax1, ay1) || !Inside(d.Self, ax2, ay2)) continue;
      const bool painted1 = Inside(*b, x1, y1) && (b->GetPixel(x1, y1) & 0x00FFFFFFu) != 0;
      const bool painted2 = Inside(*b, x2, y2) && (b->GetPixel(x2, y2) & 0x00FFFFFFu) != 0;
      if (painted1 && painted2) Exchange(*s, x1, y1, x2, y2, weight);
      Exchange(*d.Target, ax1, ay1, ax2, ay2, weight);
      if (GlobalMask) Exchange(*GlobalMask, ax1, ay1, ax2, ay2, weight);
    }
    EMMS();
  }
  d.Small.End(d);
}

void Speckle(TDab& d) {
  d.Small.Begin(d, true);
  SeedFromClock(d);
  d.FillStamp(d.Color);
  d.S()->SetDrawMode(dmBlend);
  d.S()->SetMasterAlpha(uint32_t(std::clamp(d.Ctx.Alpha, 0, 255)));
  d.B()->SetDrawMode(dmBlend);
  d.B()->SetMasterAlpha(255);
  IntensityToAlpha(*d.S(), *d.B());
  const int32_t lw = d.Self.linewidth();
  for (int32_t n = 4 * lw * lw + 1; n > 0; --n) {
    const int32_t x = Random(lw);
    const int32_t y = Random(lw);
    d.S()->SetPixelS(x, y, 0);
  }
  d.Small.End(d);
}

bool CloneFromSource(TDab& d) {
  TBitmap32* w3 = d.W3();
  TCanvas* dc = d.S()->Canvas();
  if (!w3 || w3->Empty() || !dc) return false;
  // The clone marker is 24 pixels wide; the source is centred on its centre.
  const int32_t sx = d.Clone.Left + 12 - d.W / 2, sy = d.Clone.Top + 12 - d.H / 2;
  w3->BlitToDC(*dc, nullptr, 0, 0, sx, sy, d.W, d.H, 0, 0);
  d.CutToBrush(false, false);
  EMMS();
  if (d.Target) d.Target->DabState = 1;
  return true;
}

void Erase(const TDab& d) {
  TBitmap32* t = d.Target ? d.Target : &d.Self;
  const TBitmap32* b = d.B();
  const int32_t w = std::min(d.W, b->Width()), h = std::min(d.H, b->Height());
  for (int32_t j = 0; j < h; ++j) {
    const int32_t ty = d.OY + j;
    if (ty < 0 || ty >= t->Height()) continue;
    const TColor32* bp = b->ScanLine(j);
    TColor32* tp = t->ScanLine(ty);
    for (int32_t i = 0; i < w; ++i) {
      const uint32_t strength = bp[i] & 0xFF;
      const int32_t tx = d.OX + i;
      if (strength == 0 || tx < 0 || tx >= t->Width()) continue;
      const uint32_t a = std::min(tp[tx] >> 24, 255u - strength);
      tp[tx] = (tp[tx] & 0x00FFFFFFu) | (a << 24);
    }
  }
  EMMS();
}

}  // namespace brm::paint
