// Preparation of the dab in the effect, distortion and clone paint modes: the layer under the dab
// is copied from the picture copy (Work3) and run through an effect, then cut to the brush.
#include <algorithm>
#include <memory>

#include "raster/effects.h"
#include "raster/filters.h"
#include "raster/paint_stroke.h"

namespace brm::paint {

namespace {

// A full-size scratch picture hung on a bitmap's PatternBitmap, made when missing.
TBitmap32& ScratchOf(TBitmap32& owner, int32_t w, int32_t h) {
  if (!owner.PatternBitmap) owner.PatternBitmap = std::make_unique<TBitmap32>();
  if (owner.PatternBitmap->Empty()) owner.PatternBitmap->SetSize(w, h);
  return *owner.PatternBitmap;
}

// Opaque black wherever the brush pixel is black, over the first w x h pixels of mask.
void BlackOutsideBrush(TBitmap32& mask, const TBitmap32& brush, int32_t w, int32_t h) {
  w = std::min({w, mask.Width(), brush.Width()});
  h = std::min({h, mask.Height(), brush.Height()});
  for (int32_t j = 0; j < h; ++j) {
    TColor32* m = mask.ScanLine(j);
    const TColor32* b = brush.ScanLine(j);
    for (int32_t i = 0; i < w; ++i)
      if ((b[i] & 0x00FFFFFFu) == 0) m[i] = 0xFF000000u;
  }
}

const int32_t kSharpenKernel[25] = {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

bool ZoomSmear(TDab& d) {
  TBitmap32* w2 = d.W2();
  TBitmap32* w3 = d.W3();
  if (!w2 || !w3) return false;
  d.Ctx.Alpha = 50;
  TBitmap32& mask = ScratchOf(*w2, d.Self.Width(), d.Self.Height());
  const int32_t W = d.W, H = d.H;
  for (int32_t i = 0; i <= W / 4; ++i)
    if (!w2->DrawClipped(&mask, {i, i, W - i, H - i}, d.R(), true)) return false;
  BlackOutsideBrush(mask, *d.B(), W, H);
  for (int32_t i = 0; i <= W / 4; ++i)
    if (!w3->DrawClipped(d.S(), {i, i, W - i, H - i}, d.R(), true)) return false;
  // On the bottom layer the smear is carried along with the stroke.
  if (!d.Self.UpperLayer) d.S()->DrawToRects(w3, d.R(), {0, 0, W, H});
  IntensityToAlpha(*d.S(), mask);
  return true;
}

bool Bulge(TDab& d) {
  TBitmap32* w2 = d.W2();
  if (!w2) return false;
  const int32_t W = d.W, H = d.H;
  TBitmap32& mask = ScratchOf(*w2, d.Self.Width(), d.Self.Height());
  TBitmap32& brushMask = ScratchOf(*d.B(), W, H);
  const TRect area{d.OX, d.OY, d.OX + W - 1, d.OY + H - 1};
  mask.DrawToRects(&brushMask, {0, 0, W - 1, H - 1}, area);
  Displace(d.Self, brushMask, -100);
  BlackOutsideBrush(brushMask, *d.B(), brushMask.Width(), brushMask.Height());
  if (d.W3()) d.W3()->DrawToRects(d.S(), {0, 0, W - 1, H - 1}, area);
  Displace(d.Self, *d.S(), -100);
  IntensityToAlpha(*d.S(), brushMask);
  return true;
}

bool Magnify(TDab& d) {
  if (!d.W3()) return false;
  const int32_t dx = Round(0.1 * d.W), dy = Round(0.1 * d.H);
  const TRect src{d.OX + dx, d.OY + dy, d.OX + d.W - 2 * dx, d.OY + d.H - 2 * dy};
  if (!d.W3()->DrawClipped(d.S(), {0, 0, d.W, d.H}, src, true)) return false;
  d.CutToBrush(true, false);
  return true;
}

bool PrepareEffectMode(TDab& d, bool& prepared) {
  TBitmap32* S = d.S();
  TBitmap32* W2 = d.W2();
  auto needW2 = [&] { return W2 != nullptr; };
  prepared = true;
  switch (d.Ctx.PaintMode) {
    case 5: return ZoomSmear(d);
    case 6: return Bulge(d);
    case 7:
    case 8:
    case 9: {
      if (!needW2()) return false;
      d.CopyUnder(W2);  // a failed copy leaves the scratch as it was
      S->Assign(W2);
      if (d.Ctx.PaintMode == 7)
        Ripple(*S, *W2, 2, 5, 2.9f, false, {0, 0, d.W, d.H});
      else
        Pinch(*S, *W2, d.W / 2, d.H / 2, d.Ctx.PaintMode == 8 ? 1.5 : 1.0, 0.5,
              d.Ctx.PaintMode == 8 ? 65.0 : double(d.Self.GradientAngle));
      d.CutToBrush(false, true);
      return true;
    }
    case 10: return Magnify(d);
    case 12:
      if (!d.CopyUnder(S)) return false;
      BlendFill(*S, d.Color, d.Self.PenColor, d.Self.PenColor, d.Self.ShapeOption, 0);
      d.CutToBrush(true, false);
      return true;
    case 13:
    case 16:
    case 17:
    case 18:
      d.FillStamp(0x00FFFFFFu);
      if (!d.CopyUnder(S)) return false;
      if (d.Ctx.PaintMode == 16) AddNoise(*S, 0xFF808080u, true);
      if (d.Ctx.PaintMode >= 17) {
        if (!needW2()) return false;
        W2->Assign(S);
      }
      if (d.Ctx.PaintMode == 17) OilFilter(*S, 2);
      d.CutToBrush(false, true);
      prepared = d.Ctx.PaintMode >= 17;
      return true;
    case 19:
    case 20:
    case 21:
      if (!needW2()) return false;
      if (!W2->Empty()) std::fill_n(W2->Bits(), size_t(W2->Width()) * W2->Height(), 0x00FFFFFFu);
      if (!d.CopyUnder(W2)) return false;
      if (d.Ctx.PaintMode == 21) {
        Emboss3x3(*S, *W2, false);
      } else {
        ColorToGrayscale(*S, *W2, true);
        if (d.Ctx.PaintMode == 20) Colorize(*S, d.Color);
      }
      d.CutToBrush(false, true);
      return true;
    case 25:
    case 26:
      if (!needW2()) return false;
      d.Small.Begin(d, false);
      if (!d.CopyUnder(W2)) return false;
      if (d.Ctx.PaintMode == 25)
        Blur(*S, *W2, 1, 0, 1);
      else
        Convolve(*S, *W2, kSharpenKernel, 1, 0);
      d.CutToBrush(false, false);
      return true;
    case 27:
    case 28:
      if (!needW2() || !d.CopyUnder(W2)) return false;
      AdjustBrightness(*S, *W2, d.Ctx.PaintMode == 27 ? 10 : -10, true, true, true);
      d.CutToBrush(false, true);
      return true;
    case 40: return CloneFromSource(d);
    case 220: {
      d.FillStamp(0x00FFFFFFu);
      if (!d.CopyUnder(S)) return false;
      Colorize(*S, d.Color);
      // The brush takes the tinted dab's alpha as its grey.
      TBitmap32* B = d.B();
      const int32_t w = std::min(B->Width(), S->Width()), h = std::min(B->Height(), S->Height());
      for (int32_t j = 0; j < h; ++j) {
        TColor32* bp = B->ScanLine(j);
        const TColor32* sp = S->ScanLine(j);
        for (int32_t i = 0; i < w; ++i)
          if (bp[i] != 0) bp[i] = Gray32(uint8_t(sp[i] >> 24));
      }
      prepared = false;
      return true;
    }
    default:
      // The eraser and unknown modes prepare nothing: the dab keeps its previous content.
      prepared = false;
      return true;
  }
}

}  // namespace brm::paint
