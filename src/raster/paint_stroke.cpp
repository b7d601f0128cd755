// PaintStroke and PaintDab: compose a brush-sized dab by the paint mode and lay it onto the
// target layer. The mode-specific steps live in the paint_modes_*.cpp files.
#include "raster/paint_stroke.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "raster/blend.h"
#include "raster/fills.h"
#include "raster/filters.h"
#include "raster/random.h"
#include "raster/transforms.h"

namespace brm {

namespace {

// Both values are remainders of the time since the epoch: 125678 ms gives second 5 (125 modulo 60)
// and millisecond 678.
TTimeOfDay ClockTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  const auto ms = duration_cast<milliseconds>(now).count();
  return {int32_t((ms / 1000) % 60), int32_t(ms % 1000)};
}

// The tool opacity as a master weight.
uint32_t MasterOf(int32_t alpha) { return uint32_t(std::clamp(alpha, 0, 255)); }

// A fade level as the context's opacity: nearest integer, limited to 0..255.
int32_t FadeAlpha(long double level) { return std::clamp(Round(double(std::clamp(level, -1.0L, 256.0L))), 0, 255); }

}  // namespace

TTimeOfDaySource PaintTimeSource = ClockTimeOfDay;

namespace paint {

// Returns with Active still false when the brush is already 2 or wider or a bitmap is missing, so
// End then restores nothing.
void TSmallBrush::Begin(TDab& d, bool allWhite) {
  if (d.Self.linewidth() >= 2 || !d.S() || !d.B()) return;
  Active = true;
  SavedWidth = d.Self.linewidth();
  d.Self.Setlinewidth(2);
  for (TBitmap32* b : {d.S(), d.B()}) {
    b->SetSize(2, 2);
    if (allWhite) {
      std::fill_n(b->Bits(), 4, 0x00FFFFFFu);
    } else {
      std::fill_n(b->Bits(), 4, 0u);
      b->SetPixel(1, 1, 0x00FFFFFFu);
    }
  }
  // The dab size has to follow the enlarged Stamp, since R() and CopyUnder work from W and H. OX
  // and OY stay where Centre put them, so the 2 x 2 dab reaches one pixel right of and below the
  // pointer.
  d.W = 2;
  d.H = 2;
}

// Runs from the guard in PaintStroke on each way out after Centre, and does nothing unless Begin
// has enlarged the brush. Clearing Active makes a second call harmless.
void TSmallBrush::End(TDab& d) {
  if (!Active) return;
  Active = false;
  d.Self.Setlinewidth(SavedWidth);
  for (TBitmap32* b : {d.S(), d.B()}) {
    b->SetSize(1, 1);
    b->SetPixel(0, 0, 0x00FFFFFFu);
  }
}

// Must run before R(), CopyUnder or Lay, which all use the origin and size set here. The halves
// are whole numbers: with X = 10 a width of 5 covers columns 8 to 12, a width of 4 covers 8 to 11.
void TDab::Centre() {
  W = S()->Width();
  H = S()->Height();
  if (Self.linewidth() > 1) {
    OX = X - W / 2;
    OY = Y - H / 2;
  } else {
    OX = X;
    OY = Y;
  }
}

bool TDab::CopyUnder(TBitmap32* dst) const {
  if (!W3() || !dst) return false;
  return W3()->DrawClipped(dst, {0, 0, W, H}, R(), false);
}

// Only the area common to Stamp and Brush is cut. Without transparentBlack the colour survives
// under alpha 0: 0xFF102030 becomes 0x00102030.
void TDab::CutToBrush(bool transparentBlack, bool source) const {
  TBitmap32* s = S();
  const TBitmap32* b = B();
  const TBitmap32* w2 = source ? W2() : nullptr;
  const int32_t w = std::min(s->Width(), b->Width()), h = std::min(s->Height(), b->Height());
  for (int32_t j = 0; j < h; ++j) {
    TColor32* sp = s->ScanLine(j);
    const TColor32* bp = b->ScanLine(j);
    // Rows and columns beyond Work2 have no alpha to test, so there the brush alone decides.
    const TColor32* wp = w2 && j < w2->Height() ? w2->ScanLine(j) : nullptr;
    const int32_t ww = wp ? std::min(w, w2->Width()) : 0;
    for (int32_t i = 0; i < w; ++i) {
      const bool out = (bp[i] & 0x00FFFFFFu) == 0 || (i < ww && (wp[i] >> 24) == 0);
      if (out) sp[i] = transparentBlack ? 0u : (sp[i] & 0x00FFFFFFu);
    }
  }
}

void TDab::FillStamp(TColor32 c) const {
  TBitmap32* s = S();
  if (!s->Empty()) std::fill_n(s->Bits(), size_t(s->Width()) * s->Height(), c);
}

// Stamp pixels outside the picture keep what they had. With OX = -3 and W = 10, picture columns 0
// to 6 go to Stamp columns 3 to 9.
void TDab::CopyVisibleUnder() const {
  if (!W3()) return;
  TRect r;
  if (!IntersectRect(r, R(), W3()->BoundsRect()) || IsRectEmpty(r)) return;
  TRect dst = r;
  OffsetRect(dst, -OX, -OY);
  W3()->DrawToRects(S(), dst, r);
}

// Without Work2 there is nowhere to turn the brush, and the dab takes its alpha from the brush as
// it stands.
void TDab::RotatedBrushAlpha(bool clearFirst) const {
  TBitmap32* w2 = W2();
  if (!w2) {
    IntensityToAlpha(*S(), *B());
    return;
  }
  w2->Assign(B());
  if (clearFirst) w2->Clear(0xFF000000u);
  w2->SetDrawMode(dmBlend);
  w2->SetMasterAlpha(MasterOf(Ctx.Alpha));
  const int32_t angle = Random(360);
  const int32_t bw = B()->Width(), bh = B()->Height();
  // The centre is given in pixel positions: a width of 5 turns about 2.0, a width of 4 about 1.5,
  // between two pixels.
  RotateTransfer(*w2, *B(), B()->BoundsRect(), angle, (bw - 1) / 2.0, (bh - 1) / 2.0);
  IntensityToAlpha(*S(), *w2);
}

// The two Draw branches rely on the draw mode and master alpha the caller set on the Stamp, while
// BlendDab takes the opacity as an argument. After a clone dab DabState drops to 0, so the next
// dab on that target is blended unless the state is set again.
void TDab::Lay(bool clone) const {
  if (!Target) {
    Self.Draw(OX, OY, S());
    return;
  }
  if (Target->DabState == 1) {
    Target->Draw(OX, OY, S());
    if (clone) Target->DabState = 0;
    return;
  }
  BlendDab(*S(), *Target, OX, OY, Ctx.Alpha);
  EMMS();
}

// An alpha of 0 means the stamp's own alpha unscaled, not invisible. With stamp alpha 255 and
// alpha 128, k is about 0.502, so a channel of 200 over 100 on a visible target pixel gives 150.
void BlendDab(const TBitmap32& stamp, TBitmap32& target, int32_t ox, int32_t oy, int32_t alpha) {
  // Only the rows and columns of the dab that fall inside the target.
  const int32_t i0 = std::max(0, -ox), j0 = std::max(0, -oy);
  const int32_t i1 = std::min(stamp.Width(), target.Width() - ox);
  const int32_t j1 = std::min(stamp.Height(), target.Height() - oy);
  const float master = float(alpha) / 255.0f;
  for (int32_t j = j0; j < j1; ++j) {
    const TColor32* sp = stamp.ScanLine(j);
    TColor32* tp = target.ScanLine(oy + j) + ox;
    for (int32_t i = i0; i < i1; ++i) {
      const TColor32 s = sp[i], t = tp[i];
      float a = float(s >> 24);
      if (alpha != 0) a = master * a;
      const float k = a / 255.0f, rk = 1.0f - k;
      const uint32_t ta = t >> 24;
      uint32_t out;
      auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f)); };
      // A fully transparent target pixel has no colour worth mixing, so it takes the stamp's
      // colour whole and, below, the scaled stamp alpha.
      if (ta > 0) {
        out = (byte(k * float((s >> 16) & 0xFF) + rk * float((t >> 16) & 0xFF)) << 16) |
              (byte(k * float((s >> 8) & 0xFF) + rk * float((t >> 8) & 0xFF)) << 8) |
              byte(k * float(s & 0xFF) + rk * float(t & 0xFF));
      } else {
        out = s & 0x00FFFFFFu;
      }
      out |= byte(rk * float(ta) + a) << 24;
      tp[i] = out;
    }
  }
}

}  // namespace paint

using paint::TDab;

// The order matters: fade sets the opacity, the mode composes the Stamp, the brush gives it its
// alpha, and Lay puts it on the target.
void TBitmap32::PaintStroke(TBitmap32* target, int32_t x, int32_t y, TColor32 color, TRect cloneRect) {
  TPaintContext* ctx = PaintContext;
  if (!ctx) return;
  if (FadeOn) {
    FadeLevel -= FadeStep;
    ctx->Alpha = FadeAlpha(FadeLevel);
    // A stroke faded out paints nothing (an opacity of 0 would otherwise mean "unscaled").
    if (ctx->Alpha == 0) return;
  }
  TDab d(*this, *ctx, target, color, cloneRect, x, y);
  const int32_t mode = ctx->PaintMode;
  // The clip-art stamp brings its own picture, so it branches off before the Stamp and Brush are
  // required.
  if (mode == 100) {
    paint::StampClipArt(d);
    return;
  }
  if (!d.S() || !d.B() || d.S()->Empty()) return;
  d.Centre();
  // Undoes the small-brush set-up of the modes that enlarge a one-pixel brush, however the call ends.
  struct TSmallGuard {
    TDab& d;
    ~TSmallGuard() { d.Small.End(d); }
  } smallGuard{d};

  if (mode == 2) {
    // The paint picks up the colour under the dab's centre, more of it the lower the opacity.
    StrokeOption = 300 - ctx->Alpha;
    // Opacity 100 gives 200, while opacity 40 gives 260 and is cut to 255. Values from 251 up jump
    // to 255 as well.
    if (StrokeOption > 250) StrokeOption = 255;
    const TColor32 under = d.W3() ? d.W3()->GetPixelS(x, y) | 0xFF000000u : 0xFF000000u;
    d.Color = color = CombineReg(under, color, uint32_t(std::clamp(StrokeOption, 0, 255)));
    EMMS();
  }

  // Stays false for modes 0 to 4. PrepareEffectMode sets it when the Stamp already carries its
  // final alpha, which a second pass from the brush would overwrite.
  bool prepared = false;
  if (mode >= 0 && mode <= 4) {
    if (ToolFlag) {
      if (mode == 0 && !d.CopyUnder(d.S())) return;
    } else if (mode != 1 && (!UseGradient || mode == 2)) {
      d.FillStamp(color & 0x00FFFFFFu);
    }
  } else if (!paint::PrepareEffectMode(d, prepared)) {
    return;
  }

  // Has to follow the preparation, because ZoomSmear changes the context's opacity to 50.
  d.S()->SetDrawMode(dmBlend);
  d.S()->SetMasterAlpha(MasterOf(ctx->Alpha));
  switch (mode) {
    case 1: paint::WaterBrush(d); break;
    case 3: paint::Jitter(d); break;
    case 4: paint::Speckle(d); break;
    default:
      if (UsePattern && PatternBitmap && mode < 40 && mode != 2 && !ToolFlag) {
        if (Hollow) d.CopyVisibleUnder();
        d.S()->SetPatternFile(PatternFile);
        FillPatternRect(*d.S(), d.OX, d.OY, {0, 0, d.W, d.H}, PenColor, nullptr, kPatternMask);
      }
      break;
  }

  const bool speckled = mode == 3 || mode == 4;
  if (RandomRotate && !speckled) {
    d.RotatedBrushAlpha(false);
  } else if (mode == 80) {
    paint::Erase(d);
  } else if (!prepared && !speckled && mode != 25 && mode != 40) {
    IntensityToAlpha(*d.S(), *d.B());
  }
  // The eraser lays nothing: it has lowered the target's alpha already.
  if (mode != 80) d.Lay(mode == 40);
}

// The simpler sibling of PaintStroke: it runs no effect preparation and never enlarges a one-pixel
// brush.
void TBitmap32::PaintDab(TBitmap32* target, int32_t x, int32_t y, TColor32 color) {
  TPaintContext* ctx = PaintContext;
  if (!ctx) return;
  if (FadeOn) {
    // The loss is a share of the level itself, so the fade slows down as it goes: a FadeStep of 1
    // takes 200 to 100, then 50. That is why the cut-off below is 1 and not 0.
    DabFadeLevel = DabFadeLevel - DabFadeLevel / 2 * FadeStep;
    // A dab sequence faded out paints nothing: the opacity left as it was could be 0, which lays
    // the dab unscaled.
    if (DabFadeLevel <= 1) return;
    ctx->Alpha = FadeAlpha(DabFadeLevel);
  }
  TDab d(*this, *ctx, target, color, {-1, -1, -1, -1}, x, y);
  if (!d.S() || !d.B() || d.S()->Empty()) return;
  d.Centre();
  const int32_t mode = ctx->PaintMode;
  if (ToolFlag) {
    if (mode == 0 && !d.CopyUnder(d.S())) return;
  } else if (!UseGradient && mode != 1) {
    d.FillStamp(color & 0x00FFFFFFu);
  }
  d.S()->SetDrawMode(dmBlend);
  d.S()->SetMasterAlpha(MasterOf(ctx->Alpha));
  if (UsePattern && PatternBitmap && mode < 40) {
    if (Hollow) d.CopyVisibleUnder();
    d.S()->SetPatternFile(PatternFile);
    if (TBitmap32* pattern = d.S()->PatternBitmap.get()) {
      if (!pattern->PatternBitmap) {
        pattern->PatternBitmap = std::make_unique<TBitmap32>();
        pattern->PatternBitmap->Assign(d.W3());
      }
      // Opacity 0 without fading means unscaled, so the Stamp gets full master weight for the Draw
      // branches of Lay.
      if (ctx->Alpha == 0 && !FadeOn) d.S()->SetMasterAlpha(255);
      // Refreshes the pattern's own background with the picture under this dab, placed at (0, 0),
      // before the fill runs.
      if (d.W3()) d.W3()->DrawToRects(pattern->PatternBitmap.get(), {0, 0, d.W, d.H}, d.R());
      FillPatternRect(*d.S(), d.OX, d.OY, {0, 0, d.W, d.H}, PenColor, nullptr, ctx->Alpha);
    }
  } else if (UseGradient && PatternBitmap) {
    d.S()->Draw(0, 0, PatternBitmap.get());
  }
  if (RandomRotate)
    d.RotatedBrushAlpha(true);
  else if (mode != 3 && mode != 4)
    IntensityToAlpha(*d.S(), *d.B());
  d.Lay(mode == 40);
}

}  // namespace brm
