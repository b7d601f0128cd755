/*
 * Draws a shape control in layers: a plain or patterned figure with its outline, then an optional
 * gradient, then bevel lines on top. TMVShape::Paint derives two boxes from the pen width, the
 * figure's and the inner one that gradients and bevels share, and picks the layers by shape type.
 * Gradients are rendered into a temporary bitmap by RenderShapeGradient and copied on by
 * DrawGradient, clipped to an ellipse where needed. The bevel helpers change the canvas pen as
 * they go, so Paint puts the stored pen and brush back at the end.
 */
#include "shared/controls/shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/arith.h"
#include "shared/shared_routines.h"

namespace brm {

// ---------------------------------------------------------------- bevels

namespace bevel {

// Nothing checks for a box smaller than 2 * n, which comes out with its edges crossed;
// DrawGradient returns early on such a box.
TCanvasRect Inset(TCanvasRect r, int32_t n) { return {r.Left + n, r.Top + n, r.Right - n, r.Bottom - n}; }

namespace {
void Line(TCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TCanvasColor color) {
  c.Pen = TCanvasPen{color, 1, psSolid};
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}
}  // namespace

// Right and Bottom lie just outside the box, hence the - 1. The top-left colour is drawn last and
// so wins the two shared corners: in a box from 0 to 10 these are pixels (0, 9) and (9, 0).
void DrawBevel(TCanvas& c, TCanvasRect b, TCanvasColor tl, TCanvasColor br) {
  Line(c, b.Left, b.Bottom - 1, b.Right, b.Bottom - 1, br);
  Line(c, b.Right - 1, b.Top, b.Right - 1, b.Bottom - 1, br);
  Line(c, b.Left, b.Top, b.Left, b.Bottom, tl);
  Line(c, b.Left, b.Top, b.Right, b.Top, tl);
}

void DrawDoubleBevel(TCanvas& c, TCanvasRect b, TCanvasColor tl, TCanvasColor br) {
  DrawBevel(c, b, tl, br);
  DrawBevel(c, Inset(b, 1), tl, br);
}

// The pairs overlap, so the result is five nested bevels, at insets 0 to 4.
void DrawFatBevel(TCanvas& c, TCanvasRect b, TCanvasColor tl, TCanvasColor br) {
  for (int32_t i = 0; i <= 3; ++i) {
    DrawBevel(c, Inset(b, i), tl, br);
    DrawBevel(c, Inset(b, i + 1), tl, br);
  }
}

// Leaves insets 2 and 3 untouched, so what lies below shows between two lines of 2 pixels.
void DrawDoubleLineBevel(TCanvas& c, TCanvasRect b, TCanvasColor tl, TCanvasColor br) {
  for (int32_t i : {0, 1, 4, 5}) DrawBevel(c, Inset(b, i), tl, br);
}

void DrawFrameBevel(TCanvas& c, TCanvasRect b, bool raised, TCanvasColor light, TCanvasColor dark) {
  TCanvasColor a = raised ? light : dark, z = raised ? dark : light;
  DrawBevel(c, b, a, z);
  DrawBevel(c, Inset(b, 1), a, z);
  DrawBevel(c, Inset(b, 5), z, a);
  DrawBevel(c, Inset(b, 6), z, a);
}

// Two nested bevels with exchanged colours, one pixel apart. The right and bottom edges are moved
// in by one more pixel than the left and top.
void DrawBevelGroove(TCanvas& c, TCanvasRect b, bool ridge) {
  TCanvasColor a = ridge ? clWhiteColor : clGrayColor, z = ridge ? clGrayColor : clWhiteColor;
  DrawBevel(c, {b.Left + 2, b.Top + 2, b.Right - 3, b.Bottom - 3}, a, z);
  DrawBevel(c, {b.Left + 3, b.Top + 3, b.Right - 4, b.Bottom - 4}, z, a);
}

// Draws the outline as two arcs, one per colour. The light arc starts towards three quarters of
// Right, so 100 gives 50 + 25 = 75, and the dark one starts towards the bottom middle.
void DrawEllipseBevel(TCanvas& c, TCanvasRect b, TCanvasColor light, TCanvasColor dark) {
  c.Pen = TCanvasPen{light, 1, psSolid};
  c.Arc(b.Left, b.Top, b.Right, b.Bottom, b.Right / 2 + b.Right / 4, b.Top, b.Left, b.Bottom / 2);
  c.Pen = TCanvasPen{dark, 1, psSolid};
  c.Arc(b.Left, b.Top, b.Right, b.Bottom, b.Right / 2, b.Bottom, b.Right, b.Bottom / 2);
}

void DrawDoubleEllipseBevel(TCanvas& c, TCanvasRect b, TCanvasColor light, TCanvasColor dark) {
  DrawEllipseBevel(c, b, light, dark);
  // The inset of 12 must equal the one of B12 in Paint, or the inner ring would no longer frame
  // the inner gradient. Gray is softened to silver on this ring; other dark colours are kept.
  DrawEllipseBevel(c, Inset(b, 12), light, dark == clGrayColor ? clSilverColor : dark);
}

void DrawDoubleRectBevel(TCanvas& c, TCanvasRect b, TCanvasColor tl, TCanvasColor br) {
  DrawBevel(c, b, tl, br);
  DrawBevel(c, Inset(b, 12), tl, br);
}

}  // namespace bevel

// ---------------------------------------------------------------- gradient

namespace {

struct TChannels {
  int32_t r, g, b;
};
// Resolves system colours first and then splits the value, with red in the lowest byte and blue in
// the third.
TChannels Channels(TCanvasColor c) {
  int32_t v = ColorToRGB(c);
  return {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF};
}
TCanvasColor FromChannels(int32_t r, int32_t g, int32_t b) {
  // Clamping keeps a channel that has stepped past 0 or 255 from spilling into its neighbour's
  // bits.
  return TCanvasColor(std::clamp(r, 0, 255) | (std::clamp(g, 0, 255) << 8) | (std::clamp(b, 0, 255) << 16));
}

// The floating channels of the stepped styles.
struct TStepper {
  float ch[3], end[3], step[3];
  TStepper(TCanvasColor s, TCanvasColor e, int32_t divisor) {
    TChannels a = Channels(s), z = Channels(e);
    const int32_t av[3] = {a.r, a.g, a.b}, zv[3] = {z.r, z.g, z.b};
    for (int i = 0; i < 3; ++i) {
      ch[i] = float(av[i]);
      end[i] = float(zv[i]);
      // The step has no sign; Next finds the direction by comparison. Each channel has its own
      // step, so all three reach the end colour after about `divisor` steps. From 0 to 255 over
      // 100 the step is 2.55, and after 10 steps 25.5 is drawn as 25.
      step[i] = divisor != 0 ? float(std::abs(av[i] - zv[i])) / float(divisor) : 0.0f;
    }
  }
  TCanvasColor Color() const {
    TCanvasColor c = FromChannels(int32_t(std::trunc(ch[0])), int32_t(std::trunc(ch[1])), int32_t(std::trunc(ch[2])));
    // Snapping touches the returned colour alone. The running channels stay exact, so palette
    // rounding does not build up from line to line.
    return ScreenColorCount() < 257 ? SnapToScreen(c) : c;
  }
  void Next() {
    for (int i = 0; i < 3; ++i) {
      // A channel equal to its end stays there. One that rounding leaves just short passes the end
      // by less than a step and is then stepped back.
      if (ch[i] > end[i])
        ch[i] -= step[i];
      else if (ch[i] < end[i])
        ch[i] += step[i];
    }
  }
};

void Line(TCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TCanvasColor color) {
  c.Pen = TCanvasPen{color, 1, psSolid};
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// Mixes in integers, with t running from 0 to d; d must not be 0. The 64-bit product cannot
// overflow at these sizes, and the division truncates towards zero: from 0 to 255 with t = 45 and
// d = 180 gives 63, from 255 to 0 gives 192.
TCanvasColor Interpolate(TCanvasColor c1, TCanvasColor c2, int64_t t, int64_t d) {
  TChannels a = Channels(c1), z = Channels(c2);
  auto mix = [&](int32_t x, int32_t y) { return int32_t(x + t * (y - x) / d); };
  return FromChannels(mix(a.r, z.r), mix(a.g, z.g), mix(a.b, z.b));
}

}  // namespace

void RenderShapeGradient(TBitmap32& g, int32_t w, int32_t h, int32_t style, int32_t angle, TCanvasColor start,
                         TCanvasColor end, TCanvasColor color1, TCanvasColor color2) {
  g.SetSize(w, h);
  if (g.Empty()) return;
  g.Clear(0x00FFFFFFu);  // white, as drawn
  // Boxes of 3 pixels or less on a side and styles outside 1 to 10 stay white.
  if (w <= 3 || h <= 3 || style < 1 || style > 10) return;
  TCanvas& c = *g.Canvas();
  c.Brush = TCanvasBrush{};
  const int32_t m = std::min(w, h) / 2;
  switch (style) {
    case 1: {
      // Dividing by w leaves the last column one step short of the end colour: from 0 to 255 over
      // 100 columns it is 252.
      TStepper s(start, end, w);
      for (int32_t x = 0; x < w; ++x, s.Next()) Line(c, x, 0, x, h - 1, s.Color());
      break;
    }
    case 2: {
      TStepper s(start, end, h);
      for (int32_t y = 0; y < h; ++y, s.Next()) Line(c, 0, y, w - 1, y, s.Color());
      break;
    }
    case 3: {
      // Diagonals from the top right corner to the bottom left. The first loop moves the start
      // along the top edge, the second down the left edge, and one stepper runs through both,
      // hence w + h. With w = 100, h = 60 and i = 80 the line goes from (20, 0) to (80, 60).
      TStepper s(start, end, w + h);
      for (int32_t i = 0; i <= w; ++i, s.Next()) Line(c, w - i, 0, w + std::min(0, h - i), std::min(h, i), s.Color());
      for (int32_t j = 0; j <= h; ++j, s.Next())
        Line(c, 0, j, w + std::min(0, h - w - j), std::min(h, w + j), s.Color());
      break;
    }
    case 4: {
      // The mirrored diagonals, from the top left corner to the bottom right: starts run along the
      // top edge, then down the right edge, again with one stepper.
      TStepper s(start, end, w + h);
      for (int32_t i = 0; i < w; ++i, s.Next()) {
        TCanvasColor col = s.Color();
        // The line aims one pixel past its last one, because the end point is not drawn. For i = 5
        // in a tall box it runs from (4, 0) to (-1, 5), so (0, 4) is its last pixel. SetPixel sets
        // that edge pixel directly, and the max keeps the row from becoming -1 when i is 0.
        int32_t x2 = std::max(0, i - h) - 1;
        Line(c, i - 1, 0, x2, std::min(h, i), col);
        if (x2 < 0) c.SetPixel(0, std::max(0, std::min(h, i) - 1), col);
      }
      for (int32_t j = 0; j < h; ++j, s.Next()) {
        TCanvasColor col = s.Color();
        int32_t x2 = std::max(0, w + j - h) - 1;
        Line(c, w - 1, j, x2, h + std::min(0, w + j - h), col);
        if (x2 < 0) c.SetPixel(0, h + std::min(0, w + j - h) - 1, col);
      }
      break;
    }
    case 5: {
      // Nested rectangles from the edge inwards, start colour outside. The loop includes k = m,
      // where the steps have brought the colour to the end colour.
      TStepper s(start, end, m);
      for (int32_t k = 0; k <= m; ++k, s.Next()) {
        c.Pen = TCanvasPen{s.Color(), 1, psSolid};
        c.Brush = TCanvasBrush{};
        c.Rectangle(k, k, w - k, h - k);
      }
      break;
    }
    case 6: {
      // The ellipses do not reach the corners, so the whole box is filled with color1 first.
      c.Pen = TCanvasPen{color1, 1, psSolid};
      c.Brush.Color = color1;
      c.Rectangle(0, 0, w, h);
      TStepper s(start, end, m);
      for (int32_t k = 0; k <= m; ++k, s.Next()) {
        // Neighbouring ellipses are one pixel apart; a 2-pixel pen makes them overlap.
        c.Pen = TCanvasPen{s.Color(), 2, psSolid};
        c.Ellipse(k, k, w - k, h - k);
      }
      break;
    }
    case 7:
    case 8: {
      c.Pen.Style = psClear;
      // Works from both edges to the middle, color1 outside and color2 inside. Going up to q = F
      // covers the centre for odd and even sizes: a width of 4 ends with columns 2 and 1, a width
      // of 5 with column 2 twice.
      const int32_t F = (style == 7 ? w : h) / 2;
      for (int32_t q = 0; q <= F; ++q) {
        c.Brush.Color = F > 0 ? Interpolate(color1, color2, q, F) : color1;
        if (style == 7) {
          c.FillRect({q, 0, q + 1, h});
          c.FillRect({w - 1 - q, 0, w - q, h});
        } else {
          c.FillRect({0, q, w, q + 1});
          c.FillRect({0, h - 1 - q, w, h - q});
        }
      }
      break;
    }
    default: {  // 9 and 10: 2-degree pie wedges around the centre
      c.Pen.Style = psClear;
      const int32_t cx = w / 2, cy = h / 2, N = h < w ? w / 2 : h / 2;
      // The angle is in degrees, 0 at the top and growing clockwise: 90 gives the point N to the
      // right of the centre.
      auto P = [&](int32_t a) {
        double rad = a * std::numbers::pi / 180.0;
        return TCanvasPoint{Round(std::sin(rad) * N) + cx, cy - Round(std::cos(rad) * N)};
      };
      auto wedge = [&](int32_t q, int64_t t, int64_t d) {
        c.Brush.Color = Interpolate(color1, color2, t, d);
        // A wedge spans 2 degrees while q advances by 1, so neighbours overlap and rounding leaves
        // no gaps between them.
        TCanvasPoint from = P(q + 2), to = P(q);
        // On a small box the two radial points can round to one: that would be a whole
        // ellipse, not a 2-degree wedge; the overlapping neighbours cover the thin slice.
        if (from.X == to.X && from.Y == to.Y) return;
        // The ellipse is 1.5 times the box in both directions, so that it reaches past the
        // corners: a corner gives (2/3)² + (2/3)² = 0.89, which is below 1 and therefore inside.
        c.Pie(-(w / 4), -(h / 4), w + w / 4, h + h / 4, from.X, from.Y, to.X, to.Y);
      };
      // Style 9 goes from color1 at `angle` to color2 half a turn on and back, so there is no seam
      // where the circle closes. Style 10 does the same twice, in quarters: the falling part
      // starts at t = 89 and ends at 0.
      if (style == 9) {
        for (int32_t q = angle; q <= angle + 179; ++q) wedge(q, q - angle, 180);
        for (int32_t q = angle + 180; q <= angle + 359; ++q) wedge(q, angle - q + 359, 180);
      } else {
        for (int32_t q = angle; q <= angle + 89; ++q) wedge(q, q - angle, 90);
        for (int32_t q = angle + 90; q <= angle + 179; ++q) wedge(q, angle - q + 179, 90);
        for (int32_t q = angle + 180; q <= angle + 269; ++q) wedge(q, q - angle - 180, 90);
        for (int32_t q = angle + 270; q <= angle + 359; ++q) wedge(q, angle - q + 359, 90);
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- TMVShape

TMVShape::TMVShape(QWidget* parent) : TQelGraphicControl(parent) { resize(65, 65); }

void TMVShape::SetBrush(const TCanvasBrush& value) {
  brush_ = value;
  StyleChanged();
}

void TMVShape::SetPen(const TCanvasPen& value) {
  pen_ = value;
  StyleChanged();
}

void TMVShape::SetAngle(int32_t value) {
  if (angle_ == value) return;
  angle_ = value;
  repaint();
}

void TMVShape::DrawGradient(bool Elliptic, bool Inner, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  TCanvas& canvas = *Canvas();
  const int32_t w = Right - Left, h = Bottom - Top;
  // A thick pen or the inset of 12 can leave nothing of a small control.
  if (w <= 0 || h <= 0) return;
  TBitmap32 g;
  RenderShapeGradient(g, w, h, gradStyle_, angle_, Inner ? color2_ : color_, Inner ? color_ : color2_, color_, color2_);
  TRegion clip;
  if (Elliptic) {
    // The ellipse is mirrored within the whole control and does not use Right and Bottom: with
    // Left = 1 in a width of 65 it ends at 64.
    clip = TRegion::FromEllipse({Left, Top, width() - Left, height() - Top});
    canvas.SetClipRegion(clip);
    Surface().SetMarkClip(&clip);
  }
  Surface().CopyOnto({Left, Top, Left + w, Top + h}, *g.Canvas(), {0, 0, w, h});
  canvas.ClearClip();
  // The surface was given a pointer to the local `clip`, so it must be cleared before this method
  // returns.
  Surface().SetMarkClip(nullptr);
}

// withGradCondition is true for the final pass in Paint and false for pattern fills. In the final
// pass mvClear draws nothing, and gradient styles 9 and up leave out the default rectangle; a
// pattern fill needs the figure in both cases.
void TMVShape::DrawFigure(TCanvas& c, const TCanvasRect& box, int32_t w, int32_t h, bool withGradCondition) {
  switch (shape_) {
    case mvClear:
      if (withGradCondition) return;
      c.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
      return;
    case mvRoundRect: c.RoundRect(box.Left, box.Top, box.Right, box.Bottom, w / 4, h / 4); return;
    case mv3DEllipse:
    case mvDoubleEllipse:
    case mvEllipse:
    case mvGrad3DEllipse:
    case mvGradDoubleEllipse: c.Ellipse(box.Left, box.Top, box.Right, box.Bottom); return;
    default:
      if (!withGradCondition || gradStyle_ < 9) c.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
  }
}

void TMVShape::PatternFill(TCanvas& c, const TCanvasRect& box, int32_t w, int32_t h) {
  if (!transParent_) {
    // Color on the pattern's 1 bits, Color2 on its 0 bits, with the outline pen.
    c.Brush = PatternBrush(pattern_, color_, color2_);
    DrawFigure(c, box, w, h, false);
    return;
  }
  // Color on the pattern's 0 bits inside the figure; the background stays under its 1 bits.
  FillTransparentPattern(Surface(), pattern_, color_, [&](TCanvas& a) { DrawFigure(a, box, w, h, false); });
}

void TMVShape::Paint() {
  TCanvas& c = *Canvas();
  c.Pen = pen_;
  c.Pen.Color = penColor_;
  c.Brush = brush_;
  c.Brush.Color = color_;
  // Width 0 means no outline here, whereas a GDI pen of width 0 still draws a 1-pixel line.
  if (pen_.Width == 0) c.Pen.Style = psClear;
  // Both boxes follow from the pen width. In a control 65 wide, pen 1 gives a figure from 0 to 65
  // and B from 1 to 64; pen 3 gives 1 to 64 and 3 to 62. B is thus the control inset by the pen
  // width, which keeps gradients and bevels off the outline. An even width sets e to 1, which
  // shifts the start and extends the size by one pixel.
  const int32_t pw = (c.Pen.Style != psClear && shape_ != mvClear) ? pen_.Width : 0;
  const int32_t half = (pw + 1) / 2, e = pw % 2 == 0 ? 1 : 0;
  const int32_t X = half - 1 + e, W = width() - 2 * X + e, H = height() - 2 * X + e;
  const TCanvasRect figure{X, X, X + W, X + H};
  const TCanvasRect B{X + half, X + half, W - 1, H - 1};
  // Relies on the order of TMVShapeType: a gradient shape placed outside this range would also get
  // a brush fill. mvDepressed and mvDoubleDepressed come after it and are filled normally.
  const bool gradientFigure = shape_ >= mvGrad3DBorder && shape_ <= mvGradDoubleDepressed;

  if (pattern_ == 7 || gradientFigure) {
    c.Brush.Style = bsClear;
  } else if (pattern_ != 0) {
    PatternFill(c, figure, W, H);
    // The pattern is already in place, so the final DrawFigure must add the outline alone. The pen
    // is set up again because PatternFill works on the same canvas and may leave it changed.
    c.Brush = TCanvasBrush{};
    c.Brush.Style = bsClear;
    c.Pen = pen_;
    c.Pen.Color = penColor_;
    if (pen_.Width == 0) c.Pen.Style = psClear;
  }
  DrawFigure(c, figure, W, H, true);

  using namespace bevel;
  const TCanvasRect B12 = Inset(B, 12);
  // Gradients come before the bevels of the next switch, which would otherwise be painted over.
  // For the double figures the outer gradient goes first, and the inner one covers its middle with
  // exchanged colours.
  switch (shape_) {
    case mvGrad3DBorder:
    case mvGrad3DFatBorder:
    case mvGradDoubleBorder:
    case mvGrad3DFrame:
    case mvGradChiseled:
    case mvGradLowBeveled:
    case mvGradHiBeveled:
    case mvGradDepressed:
    case mvGradDoubleDepressed: DrawGradient(false, false, B.Left, B.Top, B.Right, B.Bottom); break;
    case mvGrad3DEllipse: DrawGradient(true, false, B.Left, B.Top, B.Right, B.Bottom); break;
    case mvGradDoubleEllipse:
      DrawGradient(true, false, B.Left, B.Top, B.Right, B.Bottom);
      DrawGradient(true, true, B12.Left, B12.Top, B12.Right, B12.Bottom);
      break;
    case mvGradDoubleRectangle:
      DrawGradient(false, false, B.Left, B.Top, B.Right, B.Bottom);
      DrawGradient(false, true, B12.Left, B12.Top, B12.Right, B12.Bottom);
      break;
    default: break;
  }
  switch (shape_) {
    case mv3dBorder:
    case mvGrad3DBorder: DrawDoubleBevel(c, B, clWhiteColor, clGrayColor); break;
    case mv3DFatBorder:
    case mvGrad3DFatBorder: DrawFatBevel(c, B, clWhiteColor, clGrayColor); break;
    case mvDoubleBorder:
    case mvGradDoubleBorder: DrawDoubleLineBevel(c, B, clWhiteColor, clGrayColor); break;
    case mv3DFrame:
    case mvGrad3DFrame: DrawFrameBevel(c, B, true); break;
    case mvChiseled:
    case mvGradChiseled: DrawFrameBevel(c, B, false); break;
    case mvLowBeveled:
    case mvGradLowBeveled: DrawBevelGroove(c, B, false); break;
    case mvHiBeveled:
    case mvGradHiBeveled: DrawBevelGroove(c, B, true); break;
    case mv3DEllipse: DrawEllipseBevel(c, B, clWhiteColor, clGrayColor); break;
    case mvGrad3DEllipse: DrawEllipseBevel(c, B, clWhiteColor, clSilverColor); break;
    case mvDoubleEllipse:
    case mvGradDoubleEllipse: DrawDoubleEllipseBevel(c, B, clWhiteColor, clGrayColor); break;
    case mvGradDoubleRectangle: DrawDoubleRectBevel(c, B, clWhiteColor, clGrayColor); break;
    case mvGradDepressed:
    case mvDepressed: DrawDoubleBevel(c, B, clGrayColor, clWhiteColor); break;
    case mvGradDoubleDepressed:
    case mvDoubleDepressed: DrawFatBevel(c, B, clGrayColor, clWhiteColor); break;
    default: break;
  }
  c.Pen = pen_;
  c.Brush = brush_;
}

}  // namespace brm
