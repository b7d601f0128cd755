// The shapes with faded edges and the 3D button.
#include <algorithm>

#include "raster/blend.h"
#include "raster/brush_tip.h"
#include "raster/filters.h"
#include "raster/gradient_fill.h"
#include "raster/shapes.h"
#include "raster/shapes_common.h"

namespace brm {

using namespace shapes_detail;

namespace {

// The four sides of the box in two colours: top and left in `first`, right and bottom in
// `second`, by the clipped blending runs.
void RingRuns(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 first, TColor32 second) {
  // The four runs share no pixel: the right side owns both right corners, the top and bottom runs
  // own the left ones, and the left side starts one pixel in from each end. Because the runs
  // blend, a corner drawn twice would come out denser than the rest of the ring.
  bmp.BlendHorzLineS(X1, Y1, X2 - 1, first);
  bmp.BlendVertLineS(X2, Y1, Y2, second);
  bmp.BlendHorzLineS(X1, Y2, X2 - 1, second);
  bmp.BlendVertLineS(X1, Y1 + 1, Y2 - 1, first);
}

}  // namespace

void FuzzyEllipse(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                  TColor32 EdgeColor, int32_t FadeStyle, bool WhiteBase, int32_t Alpha) {
  if (bmp.Empty()) return;
  OrderCorners(X1, Y1, X2, Y2);
  const int32_t F = std::max<int32_t>(3, bmp.linewidth());
  TBitmap32 mask, tint;
  const int32_t w = std::max(2, X2 - X1 + 1), h = std::max(2, Y2 - Y1 + 1);
  mask.SetSize(w, h);
  tint.SetSize(w, h);
  tint.Clear(EdgeColor);
  mask.Clear(clBlack32);

  struct TFade {
    TColor32 outer, inner;
    int32_t kind, whiteKind, softness;
  };
  const TFade fades[4] = {{clBlack32, clWhite32, 4, 7, 2 * F},
                          {clWhite32, clBlack32, 5, 8, F},
                          {clWhite32, clBlack32, 4, 7, 2 * F},
                          {clBlack32, clWhite32, 5, 8, F}};
  if (FadeStyle < 0 || FadeStyle > 3) FadeStyle = 0;  // unknown styles fade as "Single"
  const TFade& fade = fades[FadeStyle];
  MakeBrushTip(mask, fade.inner, fade.outer, WhiteBase ? fade.whiteKind : fade.kind, 1, fade.softness, X2 - X1,
               Y2 - Y1);
  // The tip's brightness becomes the alpha of the flat EdgeColor layer, so white parts of the mask
  // show the edge colour in full and black parts leave what lies below.
  IntensityToAlpha(tint, mask);
  tint.SetDrawMode(dmBlend);
  tint.SetMasterAlpha(255);
  mask.SetDrawMode(dmBlend);
  mask.SetMasterAlpha(255);
  EMMS();

  const TRegion ellipse = TRegion::FromEllipse(CR(X1, Y1, X2, Y2));
  if (bmp.UsePattern && bmp.PatternBitmap) {
    TCanvasScope c(bmp);
    c.Clip(ellipse);
    if (!bmp.Hollow && Alpha == 255)
      DrawEllipse(bmp, X1 + 1, Y1 + 1, X2, Y2, 0, WinColor(EdgeColor), WinColor(EdgeColor), 255);
    PatternOverlay(bmp, &ellipse, X1, Y1, X2, Y2, AreaColor, 300 + Alpha);
  } else if (!bmp.Hollow) {
    if (bmp.UseGradient && WorkGradient(bmp)) {
      TBitmap32& work = *bmp.PatternBitmap;
      FillWorkGradient(work, X2 - X1 + 1, Y2 - Y1 + 1, WinColor(EdgeColor), WinColor(AreaColor));
      if (Alpha == 255) {
        for (int32_t j = 0; j < work.Height(); ++j)
          for (int32_t i = 0; i < work.Width(); ++i)
            if (ellipse.Contains(X1 + i, Y1 + j)) bmp.SetPixelS(X1 + i, Y1 + j, work.GetPixel(i, j));
      } else if (work.DrawMode() == dmOpaque) {
        CopyClipped(bmp, work, X1, Y1, &ellipse);  // an opaque copy keeps to the clip region
      } else {
        work.DrawToAt(&bmp, X1, Y1);
      }
    } else if (FadeStyle == 0 || FadeStyle == 1) {
      // Just styles 0 and 1 get a plain fill; under 2 and 3 the old picture stays and the tint
      // alone is drawn over it.
      DrawEllipse(bmp, X1 + 1, Y1 + 1, X2 - 2, Y2 - 2, 0, WinColor(AreaColor), WinColor(AreaColor), Alpha);
    }
  }

  tint.DrawToAt(&bmp, X1, Y1);
  // Canvas drawing leaves alpha 0 behind, so the ellipse gets its final alpha last, after the
  // steps that would disturb it.
  if (!bmp.Hollow) SetAlphaInBox(bmp, &ellipse, X1, Y1, X1 + w - 1, Y1 + h - 1, Alpha);
  bmp.Changed();
}

// Draws the fade as nested one-pixel rings of EdgeColor over the fill, each ring with its own
// alpha. EdgeColor comes before AreaColor here, the reverse of FuzzyEllipse, and since both are
// TColor32 a swapped call still compiles.
void FuzzyRectangle(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 EdgeColor,
                    TColor32 AreaColor, int32_t FadeStyle, int32_t Alpha) {
  if (bmp.Empty()) return;
  OrderCorners(X1, Y1, X2, Y2);
  const int32_t boxX1 = X1, boxY1 = Y1, boxX2 = X2, boxY2 = Y2;
  const int32_t F = std::max<int32_t>(3, bmp.linewidth());
  const double s = 255.0 / F;
  if (FadeStyle < 0 || FadeStyle > 3) FadeStyle = 0;  // unknown styles fade as "Single"
  // level is the alpha of the next ring and step its change. With F = 3, s is 85: style 0 falls
  // 255, 170, 85 from the outside in, and style 2 rises 85, 170, 255.
  double level = 255, step = s;
  bool rising = false;
  switch (FadeStyle) {
    case 1:
      level = Round(2 * s);
      step = 2 * s;
      rising = true;
      break;
    case 2:
      level = Round(s);
      step = s;
      rising = true;
      break;
    case 3:
      level = 255;
      step = 2 * s;
      break;
    default: break;
  }

  if (bmp.UsePattern && bmp.PatternBitmap) {
    // FillColor is changed on the caller's bitmap and not put back here.
    bmp.FillColor = EdgeColor;
    if (!bmp.Hollow && Alpha == 255)
      DrawRectangle(bmp, X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, 0, WinColor(EdgeColor), WinColor(EdgeColor), Alpha);
    PatternOverlay(bmp, nullptr, X1, Y1, X2, Y2, AreaColor, 300 + Alpha);
  } else if (!bmp.Hollow) {
    if (bmp.UseGradient && WorkGradient(bmp)) {
      TBitmap32& work = *bmp.PatternBitmap;
      FillWorkGradient(work, X2 - X1 + 1, Y2 - Y1 + 1, WinColor(AreaColor), WinColor(EdgeColor));
      if (Alpha == 255) {
        CopyClipped(bmp, work, X1, Y1, nullptr);
      } else {
        // The tool's opacity weighs the gradient; without a paint context the shape's own.
        const int32_t weight = bmp.PaintContext ? bmp.PaintContext->Alpha : Alpha;
        for (int32_t j = 0; j < work.Height(); ++j)
          for (int32_t i = 0; i < work.Width(); ++i) {
            const int32_t x = X1 + i, y = Y1 + j;
            if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) continue;
            const TColor32 G = work.GetPixel(i, j), P = bmp.GetPixel(x, y);
            // A weight of 255 takes the gradient whole and smaller ones mix it in. Weight 0 uses
            // it as a relief around mid grey: a gradient intensity of 200 lightens the pixel by
            // 72, one of 100 darkens it by 28.
            bmp.SetPixel(
                x, y,
                weight != 0 ? CombineReg(G, P, uint32_t(std::clamp(weight, 0, 255))) : Lighten(P, Intensity(G) - 128));
          }
        EMMS();
      }
    } else if (FadeStyle == 0 || FadeStyle == 1) {
      DrawRectangle(bmp, X1 + 1, Y1 + 1, X2, Y2, 0, WinColor(AreaColor), WinColor(AreaColor), Alpha);
      // The canvas leaves alpha 0 where it drew, and that marks the pixels to finish: they get
      // AreaColor at alpha 255, so the rings blend over an opaque base. Pixels in this range that
      // had alpha 0 before the call are caught too.
      for (int32_t y = std::max(0, Y1 + 1); y <= std::min(bmp.Height() - 1, Y2); ++y)
        for (int32_t x = std::max(0, X1 + 1); x <= std::min(bmp.Width() - 1, X2); ++x)
          if ((bmp.GetPixel(x, y) >> 24) == 0) bmp.SetPixel(x, y, SetAlpha(AreaColor, 255));
      EMMS();
    }
  }

  const int32_t frames = std::min(F, std::max((X2 - X1) / 2, (Y2 - Y1) / 2));
  for (int32_t k = 0; k < frames; ++k) {
    const TColor32 c = SetAlpha(EdgeColor, Trunc(level));
    RingRuns(bmp, X1, Y1, X2, Y2, c, c);
    ++X1, ++Y1, --X2, --Y2;
    if (rising) {
      level += step;
      if (level > 255) rising = false;
    } else {
      level -= step;
      if (level < 0) rising = true;
    }
  }
  EMMS();
  if (!bmp.Hollow) SetAlphaInBox(bmp, nullptr, boxX1, boxY1, boxX2, boxY2, Alpha);
  bmp.Changed();
}

void DrawButton3D(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                  TColor32 FaceColor, int32_t Alpha) {
  if (bmp.Empty()) return;
  OrderCorners(X1, Y1, X2, Y2);
  const int32_t boxX1 = X1, boxY1 = Y1, boxX2 = X2, boxY2 = Y2;
  const int32_t lw = bmp.linewidth(), kind = bmp.ShapeKind;
  const double s = 255.0 / std::max(2, lw);
  double level = Alpha;
  int32_t t = std::max(2, kind == 3 ? lw : lw + 6);
  const bool gradient = bmp.UseGradient && WorkGradient(bmp);

  // A gradient brings its own ground, so the flat base is drawn just without one. The elliptic
  // kind paints its body further down and needs nothing but the shadow here.
  if (!gradient) {
    if (kind != 4) {
      DrawRectangle(bmp, X1, Y1, X2, Y2, 0, WinColor(AreaColor), WinColor(FaceColor), 255);
    } else if (bmp.ShadowDirection > 0) {
      int32_t l = X1, tp = Y1, bw = X2 - X1, bh = Y2 - Y1;
      if (!bmp.Hollow) l -= 1, tp -= 1, bw += 2, bh += 2;
      ContourShadow(bmp, EllipsePoints(l, tp, bw, bh, std::max(bw, bh) / 2 + 2, 0), pfWinding, bmp.Hollow, 2, 0.1f);
    }
  }

  if (bmp.UsePattern && bmp.PatternBitmap && kind != 4) {
    if (!bmp.Hollow) DrawRectangle(bmp, X1, Y1, X2, Y2, 0, WinColor(FaceColor), WinColor(FaceColor), 255);
    PatternOverlay(bmp, nullptr, X1, Y1, X2, Y2, AreaColor, 255);
  } else if (gradient && kind != 4 && X2 - X1 > 2 && Y2 - Y1 > 2) {
    FillWorkGradient(*bmp.PatternBitmap, X2 - X1, Y2 - Y1, WinColor(FaceColor), WinColor(AreaColor));
    CopyClipped(bmp, *bmp.PatternBitmap, X1, Y1, nullptr);
  }

  if (kind == 4) {
    if (X2 - X1 > 2 && Y2 - Y1 > 2) {
      // The elliptic button is two discs with opposite shading: the outer runs from dark to light,
      // the smaller one on top from light to dark, so the strip left between them reads as a
      // raised rim.
      const TColor32 dark = Lighten(FaceColor, -40), light = Lighten(FaceColor, 40);
      TBitmap32 temp;
      temp.SetSize(X2 - X1, Y2 - Y1);
      temp.Clear(0);
      temp.GradientStyle = 9;
      temp.GradientAngle = 133;
      temp.GradientCenter = {55, 50};
      GradientFill(temp, temp, WinColor(dark), WinColor(light), 55 * temp.Width() / 100, 50 * temp.Height() / 100);
      const TRegion outer = TRegion::FromEllipse(CR(X1, Y1, X2, Y2));
      CopyClipped(bmp, temp, X1, Y1, &outer);
      const int32_t d = std::max(lw, 2);
      const int32_t ix1 = X1 + d, iy1 = Y1 + d, ix2 = X2 - d, iy2 = Y2 - d;
      temp.GradientStyle = 1;
      temp.GradientAngle = 50;
      GradientFill(temp, temp, WinColor(light), WinColor(dark), 55 * (ix2 - ix1) / 100, 50 * (iy2 - iy1) / 100);
      const TRegion inner = TRegion::FromEllipse(CR(ix1, iy1, ix2, iy2));
      CopyClipped(bmp, temp, ix1, iy1, &inner);
      // Region bounds end one past the last pixel while SetAlphaInBox includes both ends, hence
      // the - 1.
      const TCanvasRect b = outer.Bounds();
      SetAlphaInBox(bmp, &outer, b.Left, b.Top, b.Right - 1, b.Bottom - 1, Alpha);
    }
  } else {
    // Below kind 5 the first colour comes from AreaColor and the second is plain FaceColor; from 5
    // on both come from FaceColor, moved by BevelDepth either way. The inner rings of kinds 6 to 8
    // repeat those of 1 to 3 in these colours.
    const TColor32 TL = kind < 5 ? Lighten(AreaColor, bmp.BevelDepth) : Lighten(FaceColor, bmp.BevelDepth);
    const TColor32 BR = kind < 5 ? FaceColor : Lighten(FaceColor, -bmp.BevelDepth);
    for (int32_t k = 0; k < lw; ++k) {
      const int32_t a = Trunc(level);
      const TColor32 D = SetAlpha(TL, a), C = SetAlpha(BR, a);
      RingRuns(bmp, X1, Y1, X2, Y2, D, C);
      switch (kind) {
        case 1:
        case 6: RingRuns(bmp, X1 + t, Y1 + t, X2 - t, Y2 - t, D, C); break;
        case 2:
        case 7: RingRuns(bmp, X1 + t, Y1 + t, X2 - t, Y2 - t, C, D); break;
        case 3:
        case 8:
          RingRuns(bmp, X1 + t, Y1 + t, X2 - t, Y2 - t, C, D);
          // The box moves in by one while t drops by two, so the second ring travels outwards: for
          // kind 8 and a linewidth of 4 it lies 10, 9, 8 and 7 pixels in while the first goes from
          // 0 to 3.
          t -= 2;
          break;
        default: break;
      }
      ++X1, ++Y1, --X2, --Y2;
      level -= s;
    }
    EMMS();
  }

  // Kind 4 has set its alpha inside the ellipse already; doing the whole box would also change the
  // corners around it.
  if (!bmp.Hollow && kind != 4) SetAlphaInBox(bmp, nullptr, boxX1, boxY1, boxX2, boxY2, Alpha);
  bmp.Changed();
}

}  // namespace brm
