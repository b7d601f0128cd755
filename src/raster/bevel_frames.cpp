// The frame figures of the 3D buttons.
#include "raster/bevel_frames.h"

#include <algorithm>
#include <utility>

#include "raster/blend.h"
#include "raster/filters.h"
#include "raster/gradient_fill.h"
#include "raster/shapes.h"
#include "raster/shapes_common.h"

namespace brm {

using namespace shapes_detail;

namespace {

// Paints one frame figure in a work bitmap of the rectangle's size, then copies it onto the target
// in a single draw. The frame style picks the route: nested line outlines, a ring made of an outer
// and an inner shape, edges painted by the brush, or a picture with a caption, which can itself
// take a line frame or a ring. Colour and coverage are kept apart: the colours go into the work
// bitmap first, and a black and white mask then becomes its alpha, so colour drawing has to be
// finished before the mask is applied.
struct TFrameColors {
  TColor Light, Dark, Flat;
};

// FrameInvert is a one-call request: cleared however the call ends.
struct TInvertReset {
  TBitmap32& bmp;
  ~TInvertReset() { bmp.FrameInvert = false; }
};

void CopyPattern(TBitmap32& to, const TBitmap32& from) {
  // The pattern's own UseGradient flag is carried over separately. The source must hold a pattern
  // whenever the destination has one after the copy, because it is dereferenced without a test.
  to.CopyPatternBitmap(from);
  if (to.PatternBitmap) to.PatternBitmap->UseGradient = from.PatternBitmap->UseGradient;
}

// A one-pixel rectangle outline: bottom and right in the second colour, then left and top in the
// first (the corners where they meet take the first colour).
void UnitOutline(TCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor first, TColor second) {
  // x2 and y2 lie one past the last pixel: for (0, 0, 10, 8) the second colour runs along row 7
  // and column 9, the first along column 0 and row 0. The first colour has to be drawn last to win
  // the shared corners.
  c.Pen = {second, 1, psSolid};
  c.MoveTo(x1, y2 - 1);
  c.LineTo(x2, y2 - 1);
  c.MoveTo(x2 - 1, y1);
  c.LineTo(x2 - 1, y2 - 1);
  c.Pen.Color = first;
  c.MoveTo(x1, y1);
  c.LineTo(x1, y2);
  c.MoveTo(x1, y1);
  c.LineTo(x2, y1);
}

// count outlines from inset `from` inward, each one pixel inside the previous.
void Band(TCanvas& c, int32_t W, int32_t H, int32_t from, int32_t count, std::pair<TColor, TColor> colors) {
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = from + k;
    UnitOutline(c, i, i, W - i, H - i, colors.first, colors.second);
  }
}

void LineFrame(TBitmap32& wk, int32_t style, int32_t n, const TFrameColors& fc, bool invert) {
  TCanvasScope c(wk);
  const int32_t W = wk.Width(), H = wk.Height(), h = n / 2;
  std::pair<TColor, TColor> raised{fc.Light, fc.Dark}, sunken{fc.Dark, fc.Light};
  if (invert) std::swap(raised, sunken);
  // In styles 3 to 5 a gap of h pixels parts the two bands: with n = 5, h is 2, so the outlines
  // lie at insets 0 and 1, then 4 to 6. With n = 1 the outer band is empty. Styles 6 and 7 start
  // at inset 2 and put two full bands side by side: n = 3 gives insets 2 to 4 and 5 to 7.
  switch (style) {
    case 1: Band(*c, W, H, 0, n, {fc.Flat, fc.Flat}); break;
    case 2: Band(*c, W, H, 0, n, raised); break;
    case 3:
      Band(*c, W, H, 0, h, raised);
      Band(*c, W, H, 2 * h, n - h, raised);
      break;
    case 4:
      Band(*c, W, H, 0, h, raised);
      Band(*c, W, H, 2 * h, n - h, sunken);
      break;
    case 5:
      Band(*c, W, H, 0, h, sunken);
      Band(*c, W, H, 2 * h, n - h, raised);
      break;
    case 6:
      Band(*c, W, H, 2, n, sunken);
      Band(*c, W, H, 2 + n, n, raised);
      break;
    case 7:
      Band(*c, W, H, 2, n, raised);
      Band(*c, W, H, 2 + n, n, sunken);
      break;
    case 8: Band(*c, W, H, 0, n, sunken); break;
    default: break;
  }
  wk.Changed();
}

// The caption of the picture button.
struct TCaption {
  std::string Text;
  bool Shown = false;
  // Top left of the text in the work bitmap's own pixels, without X1 and Y1 added.
  int32_t X = 0, Y = 0;
};

// Ring figures: `kind` is the figure number 9 to 20 or 22 (the picture button's option 21 draws
// as 10).
void Ring(TBitmap32& bmp, TBitmap32& wk, int32_t kind, int32_t n, const TFrameColors& fc, TColor32 AreaColor,
          TColor32 FrameColor, int32_t InnerPercent, int32_t Alpha, const TCaption* caption) {
  const int32_t W = wk.Width(), H = wk.Height();
  const bool invert = bmp.FrameInvert;
  if (kind == 21) kind = 10;

  // Ring colour.
  if (kind == 9) {
    wk.Clear(FrameColor);
  } else {
    // Kinds 12, 15 and 18 keep both ends at Flat, so their gradient is one even colour and
    // inverting does not alter them.
    TColor c1 = fc.Flat, c2 = fc.Flat;
    switch (kind) {
      case 10:
      case 22:
      case 13:
      case 16:
      case 19:
        c1 = fc.Dark;
        c2 = fc.Light;
        break;
      case 11:
      case 14:
      case 17:
      case 20:
        c1 = fc.Light;
        c2 = fc.Dark;
        break;
      default: break;
    }
    if (invert) std::swap(c1, c2);
    wk.GradientStyle = 1;
    wk.GradientAngle = 45;
    GradientFill(wk, wk, c1, c2, W / 2, 1);
  }
  // The ring's shading settings are taken off again, otherwise the inner shape would be drawn with
  // them.
  wk.UseGradient = false;
  wk.GradientStyle = 0;

  // Style of the inner shape.
  const bool ellipse = kind == 9 || kind == 10 || kind == 11 || kind == 22;
  // The shaded ellipses take over the pattern but never the gradient; the other kinds take both.
  if (kind == 10 || kind == 11 || kind == 22) {
    wk.UsePattern = bmp.UsePattern;
    if (bmp.UsePattern)
      CopyPattern(wk, bmp);
    else
      wk.PatternBitmap.reset();
  } else {
    wk.UsePattern = bmp.UsePattern;
    wk.UseGradient = bmp.UseGradient;
    CopyPattern(wk, bmp);
  }
  wk.ShapeRadius = bmp.ShapeRadius;

  TBitmap32 mask;
  mask.SetSize(W, H);
  // SetSize leaves new pixels uninitialised, so the mask has to be blackened before the white
  // shape is drawn.
  mask.Clear(clBlack32);
  mask.ShapeRadius = bmp.ShapeRadius;
  const int32_t sides = bmp.ShapeSides, angle = bmp.GradientParam;
  // Behind a caption the inner polygon is drawn at 90, while the outer one keeps the bitmap's
  // angle.
  const int32_t innerAngle = caption && kind >= 15 && kind <= 17 ? 90 : angle;

  // Outer shape into the mask.
  if (kind == 9)
    DrawEllipse(mask, 0, 0, W - 1, H - 1, 0, clWhite, clWhite, 255);
  else if (ellipse)
    DrawEllipse(mask, 0, 0, W, H, 0, clWhite, clWhite, 255);
  else if (kind <= 14)
    DrawRoundRect(mask, 0, 0, W, H, 0, clWhite, clWhite, 255);
  else if (kind <= 17)
    DrawRegularPolygon(mask, 0, 0, W, H, clWhite32, clWhite32, sides, 255, angle, angle);
  else
    DrawStar(mask, 0, 0, W, H, clWhite32, clWhite32, sides, InnerPercent, 255);

  // The inner shape, in the given colours.
  auto inner = [&](TBitmap32& on, TColor32 area, TColor32 line) {
    // Kind 9 passes right and bottom one less than the other kinds, just as its outer shape does.
    // With W = 40 and n = 4 the right side is 35 here and 36 for the others.
    if (kind == 9)
      DrawEllipse(on, n, n, W - n - 1, H - n - 1, 0, WinColor(area), WinColor(line), 255);
    else if (ellipse)
      DrawEllipse(on, n, n, W - n, H - n, 0, WinColor(area), WinColor(line), 255);
    else if (kind <= 14)
      DrawRoundRect(on, n, n, W - n, H - n, 0, WinColor(area), WinColor(line), 255);
    else if (kind <= 17)
      DrawRegularPolygon(on, n, n, W - n, H - n, area, line, sides, 255, innerAngle, innerAngle);
    else
      DrawStar(on, n, n, W - n, H - n, area, line, sides, InnerPercent, 255);
  };
  // Covers all but a margin of n pixels of the colour laid down above; that margin is the visible
  // ring.
  inner(wk, AreaColor, FrameColor);

  if (caption) {
    // The inside becomes transparent except for the caption.
    inner(mask, clBlack32, clBlack32);
    // Pattern and gradient must be off here, or the inside would be filled with them instead of
    // plain white.
    wk.UsePattern = wk.UseGradient = false;
    inner(wk, clWhite32, clWhite32);
    if (caption->Shown) {
      // The text is drawn at the same place in both bitmaps: white in the mask to make the glyphs
      // visible, and in the caption's own colour in the work bitmap. Turning off smoothing on the
      // mask's font avoids grey edge pixels, which would become partial alpha.
      mask.SetFont(wk.Font());
      mask.Font().SetAntiAlias(false);
      mask.Font().SetColor(clWhite);
      mask.Textout(caption->X, caption->Y, caption->Text);
      wk.Textout(caption->X, caption->Y, caption->Text);
    }
  }

  wk.SetDrawMode(dmBlend);
  wk.SetMasterAlpha(uint32_t(std::clamp(Alpha, 0, 255)));
  IntensityToAlpha(wk, mask);
}

// Style 21 is left out because as a frame style it means the brushed edge; only as the picture
// button's option does 21 draw a ring.
bool IsRingStyle(int32_t s) { return (s >= 9 && s <= 20) || s == 22; }

}  // namespace

void DrawBevelFrame(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t /*Ignored*/,
                    TColor32 AreaColor, TColor32 FrameColor, const std::string& /*PictureName*/, int32_t Alpha,
                    int32_t InnerPercent, bool Transparent, int32_t /*GradientFade*/) {
  // Stands before the first return so that an empty bitmap also clears FrameInvert.
  TInvertReset reset{bmp};
  if (bmp.Empty()) return;
  OrderCorners(X1, Y1, X2, Y2);
  const int32_t n = bmp.linewidth();
  const int32_t style = bmp.FrameStyle;
  const TFrameColors fc{WinColor(Lighten(FrameColor, bmp.BevelDepth)), WinColor(Lighten(FrameColor, -bmp.BevelDepth)),
                        WinColor(FrameColor)};

  TBitmap32 wk;
  // Both corners are included, so 10 to 19 gives a width of 10, and equal corners still give one
  // pixel.
  wk.SetSize(X2 + 1 - X1, Y2 + 1 - Y1);
  if (wk.Empty()) return;
  wk.Clear(0);
  wk.UseGradient = bmp.UseGradient;
  wk.GradientStyle = 0;
  if (bmp.UsePattern || bmp.UseGradient) {
    wk.UsePattern = bmp.UsePattern;
    CopyPattern(wk, bmp);
  }
  const int32_t W = wk.Width(), H = wk.Height();
  const int32_t option = bmp.ShapeOption;

  // Background.
  if (!(IsRingStyle(style) || (style == 23 && option >= 10 && option <= 21)))
    DrawRectangle(wk, 0, 0, W - 1, H - 1, 0, WinColor(AreaColor), WinColor(FrameColor), 255);

  if (style >= 1 && style <= 8) {
    LineFrame(wk, style, n, fc, bmp.FrameInvert);
  } else if (IsRingStyle(style)) {
    Ring(bmp, wk, style, n, fc, AreaColor, FrameColor, InnerPercent, Alpha, nullptr);
  } else if (style == 21) {
    // The brushed edge: the frame shows where the paint tool leaves the mask's edges white.
    wk.Clear(FrameColor);
    wk.UsePattern = bmp.UsePattern;
    wk.UseGradient = bmp.UseGradient;
    CopyPattern(wk, bmp);
    TBitmap32 mask;
    mask.SetSize(W, H);
    mask.Clear(clBlack32);
    DrawRectangle(mask, 0, 0, W - 1, H - 1, 0, clWhite, clWhite, 255);
    TRect noClone{-1, -1, -1, -1};
    // Called on bmp because the paint tool belongs to its paint context, with the mask as target.
    // The strokes in colour 0 darken the mask's border, and the figure fades there.
    bmp.StrokeLine(&mask, 0, 0, W - 1, 0, 0, noClone);
    bmp.StrokeLine(&mask, 0, H - 1, W - 1, H - 1, 0, noClone);
    bmp.StrokeLine(&mask, 0, 0, 0, H - 1, 0, noClone);
    bmp.StrokeLine(&mask, W - 1, 0, W - 1, H - 1, 0, noClone);
    DrawRectangle(wk, n, n, W - n - 1, H - n - 1, 0, WinColor(AreaColor), WinColor(AreaColor), 255);
    wk.SetDrawMode(dmBlend);
    wk.SetMasterAlpha(uint32_t(std::clamp(Alpha, 0, 255)));
    IntensityToAlpha(wk, mask);
  } else if (style == 23) {
    const TBitmap32* pic = bmp.PatternBitmap.get();
    const bool picture = pic && !pic->Empty();
    wk.SetFont(bmp.Font());
    TCaption caption;
    caption.Text = bmp.PatternFile;
    // Measured after the font is set, since the extent depends on it. cw and ch below hold half
    // the text's width and height.
    const TSize extent = wk.TextExtent(caption.Text);
    int32_t cw = extent.cx / 2, ch = extent.cy / 2, bw = 0, m = 6;
    if (picture && bmp.FrameBands > 0) {
      bw = pic->Width() / bmp.FrameBands;
      // The bands lie side by side in the picture. With 90 pixels and 3 bands, bw is 30: the
      // normal state starts at 0, FrameFlag at 30 and FrameInvert at 60; with 2 bands FrameInvert
      // uses the second.
      int32_t from = 0;
      if (bmp.FrameInvert)
        from = bmp.FrameBands == 2 ? bw : 2 * bw;
      else if (bmp.FrameFlag)
        from = bw;
      wk.DrawRects(MakeRect(0, 0, bw, pic->Height()), MakeRect(from, 0, from + bw, pic->Height()),
                   bmp.PatternBitmap.get());
      if (bmp.FrameInvert) {
        // Together these three changes move the caption 2 pixels right and down in every
        // placement. With bw = 60 and cw = 10, centred text goes from 20 to 22 and right-aligned
        // text from 34 to 36.
        m = 8;
        cw -= 2;
        ch -= 2;
      }
    }
    // FrameWork is shared with the arrow heads, which keep a shaft end in its first two entries
    // between two calls.
    bmp.FrameWork[0] = cw;
    bmp.FrameWork[1] = ch;
    bmp.FrameWork[2] = bw;
    bmp.FrameWork[3] = m;
    const int32_t ph = picture ? pic->Height() : 0;
    caption.Shown = true;
    // Places the caption against the picture's band, not the rectangle: 1 to 4 are the middles of
    // the left, right, top and bottom sides, 5 to 8 the corners clockwise from the top left, and
    // other values the centre, shown only with a picture.
    switch (bmp.FrameScale) {
      case 1:
        caption.X = m;
        caption.Y = ph / 2 - ch;
        break;
      case 2:
        caption.X = bw - 2 * cw - m;
        caption.Y = ph / 2 - ch;
        break;
      case 3:
        caption.X = bw / 2 - cw;
        caption.Y = m;
        break;
      case 4:
        caption.X = bw / 2 - cw;
        caption.Y = ph - 2 * ch - m;
        break;
      case 5:
        caption.X = m;
        caption.Y = m;
        break;
      case 6:
        caption.X = bw - 2 * cw - m;
        caption.Y = m;
        break;
      case 7:
        caption.X = bw - 2 * cw - m;
        caption.Y = ph - 2 * ch - m;
        break;
      case 8:
        caption.X = m;
        caption.Y = ph - 2 * ch - m;
        break;
      default:
        caption.X = bw / 2 - cw;
        caption.Y = ph / 2 - ch;
        caption.Shown = picture;
        break;
    }
    if (option >= 1 && option <= 8)
      LineFrame(wk, option, n, fc, bmp.FrameInvert);
    else if (option >= 9 && option <= 21)
      Ring(bmp, wk, option, n, fc, AreaColor, FrameColor, InnerPercent, Alpha, &caption);
    // Ring options have already drawn the caption, because it must go into their mask too. Here it
    // comes after the line frame and lies on top of it.
    if (option <= 8 && caption.Shown) wk.Textout(caption.X, caption.Y, caption.Text);
  }

  // Rings and the brushed edge have applied their own masks by now; a second one would overwrite
  // that alpha.
  if (!(style >= 9 && style <= 22) && !(style == 23 && option >= 9)) {
    wk.SetDrawMode(dmBlend);
    wk.SetMasterAlpha(uint32_t(std::clamp(Alpha, 0, 255)));
    TBitmap32 mask;
    mask.SetSize(W, H);
    if (style == 23) {
      mask.Clear(clBlack32);
      const TBitmap32* pic = bmp.PatternBitmap.get();
      if (pic && !pic->Empty()) {
        // The first band of the picture shows; a band count of 0 counts as one band.
        const int32_t bands = std::max<int32_t>(1, bmp.FrameBands);
        // The width is rounded up: 100 pixels in 3 bands give 34 columns. FillRectS clips a
        // picture larger than the rectangle.
        mask.FillRectS(0, 0, (pic->Width() - 1) / bands + 1, pic->Height(), clWhite32);
      }
    } else {
      mask.Clear(clWhite32);
    }
    IntensityToAlpha(wk, mask);
  }

  if (Transparent) {
    // Runs after the masks, which would otherwise set the alpha again. The comparison includes the
    // alpha byte, so blended edge pixels and those the mask made transparent are left as they are.
    TColor32* p = wk.Bits();
    for (size_t i = 0, cnt = size_t(W) * H; i < cnt; ++i)
      if (p[i] == AreaColor) p[i] = SetAlpha(AreaColor, 0);
  }

  wk.ShadowDirection = bmp.ShadowDirection;
  wk.ShadowDistance = bmp.ShadowDistance;
  wk.ShadowAlpha = bmp.ShadowAlpha;
  wk.ShadowColor = bmp.ShadowColor;
  // The right and bottom ends are exclusive here, hence the + 1; both rectangles are W by H, so
  // nothing is scaled.
  bmp.DrawRects(MakeRect(X1, Y1, X2 + 1, Y2 + 1), MakeRect(0, 0, W, H), &wk);
}

}  // namespace brm
