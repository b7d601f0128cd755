/*
 * Draws a picture either cut to the shape of its own pixels or inside a frame. In the framed look
 * PaintFrame draws fill, outline and bevel and hands the remaining content box to PaintPicture. In
 * the shaped look ShapeRegion serves both the clipping and the mouse hit test, and the pressed
 * flag selects which bitmap it reads. The mouse handlers set that flag and repaint.
 */
#include "shared/controls/image_frame.h"

#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "shared/controls/push_button.h"
#include "shared/controls/shape.h"

namespace brm {

using T = TMVImageType;

TMVImage::TMVImage(QWidget* parent) : TQelImage(parent) {}

void TMVImage::SetBitMapDown(const TBitmap32& value) {
  bitMapDown_.Assign(&value);
  update();
}

void TMVImage::SetPattern(uint8_t value) {
  if (pattern_ == value) return;
  pattern_ = value;
  update();
  // Switched on after pattern_ is stored; going back to another pattern leaves Transparent as it
  // is.
  if (value == 1) SetTransparent(true);
}

std::optional<TRegion> TMVImage::ShapeRegion() const {
  const TBitmap32& b = pressed_ ? bitMapDown_ : Picture().Image();
  if (b.Empty()) return std::nullopt;
  // The mask drops the top byte, so pixels that differ only there count as the same colour.
  const TColor32 key = b.GetPixel(0, 0) & 0x00FFFFFFu;
  // Column by column, each vertical run of differing pixels one rectangle.
  std::vector<TRegion> runs;
  // Rectangles exclude their right and bottom edges: a column reading key, red, red, key gives top
  // = 1 and y = 3, one rectangle covering rows 1 and 2.
  for (int32_t x = 0; x < b.Width(); ++x) {
    int32_t y = 0;
    while (y < b.Height()) {
      while (y < b.Height() && (b.GetPixel(x, y) & 0x00FFFFFFu) == key) ++y;
      if (y >= b.Height()) break;
      const int32_t top = y;
      while (y < b.Height() && (b.GetPixel(x, y) & 0x00FFFFFFu) != key) ++y;
      runs.push_back(TRegion::FromRect({x + this->x(), top + this->y(), x + 1 + this->x(), y + this->y()}));
    }
  }
  if (runs.empty()) return std::nullopt;
  // Joined pairwise, so that large pictures do not unite one run at a time into a growing region.
  for (size_t step = 1; step < runs.size(); step *= 2)
    for (size_t i = 0; i + step < runs.size(); i += 2 * step) runs[i] = runs[i].Unite(runs[i + step]);
  // The first element has gathered all runs: with five, step 1 joins 0+1 and 2+3, step 2 joins
  // 0+2, and step 4 joins 0+4.
  return runs.front();
}

void TMVImage::DrawGradient(bool /*Elliptic*/, bool Reverse, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  DrawStripeGradient(*Canvas(), color_, color2_, dither_, Reverse, Left, Top, Right, Bottom);
}

void TMVImage::PaintShaped() {
  const TBitmap32& b = pressed_ ? bitMapDown_ : Picture().Image();
  std::optional<TRegion> shape = ShapeRegion();
  if (!shape || b.Empty()) return;
  // ShapeRegion answers in the parent's coordinates while the canvas starts at the control's
  // corner, hence the shift back.
  TRegion clip = shape->Translated(-x(), -y()).Intersect(TRegion::FromRect({0, 0, width(), height()}));
  TCanvas& c = *Canvas();
  c.SetClipRegion(clip);
  Surface().SetMarkClip(&clip);
  Surface().CopyOnto({0, 0, b.Width(), b.Height()}, *b.Canvas(), {0, 0, b.Width(), b.Height()});
  // The surface was given the address of the local clip, so it must let go of it before this
  // method returns.
  Surface().SetMarkClip(nullptr);
  c.ClearClip();
}

// Draws the fill, outline and frame and returns the content box.
TCanvasRect TMVImage::PaintFrame(TCanvas& c) {
  c.Pen = pen_;
  c.Pen.Color = penColor_;
  c.Brush = brush_;
  c.Brush.Color = color_;
  if (pen_.Width == 0) c.Pen.Style = psClear;
  // Outline geometry by pen width: width 1 gives X = 0 and W = width(); width 2 gives X = 1 and W
  // = width() - 1; width 3 gives X = 1 and W = width() - 2. The outline thus moves inwards as the
  // pen gets thicker.
  const int32_t pw = (c.Pen.Style != psClear && shape_ != T::mvClear) ? pen_.Width : 0;
  const int32_t half = (pw + 1) / 2, e = pw % 2 == 0 ? 1 : 0;
  const int32_t X = half - pw % 2, W = width() + e - 2 * X, H = height() + e - 2 * X;
  const int s = int(shape_);
  // Relies on the gradient shapes standing together in the enum; a new one must be added between
  // these two ends.
  const bool gradient = s >= int(T::mvGrad3DBorder) && s <= int(T::mvGradDoubleDepressed);

  if (pattern_ == 7 || gradient) {
    // A clear brush keeps the outline rectangle below from filling the area.
    c.Brush.Style = bsClear;
  } else if (pattern_ != 0) {
    auto rectangle = [&](TCanvas& a) { a.Rectangle(X, X, X + W, X + H); };
    if (!Transparent()) {
      c.Brush = PatternBrush(pattern_, color2_, color_);
      rectangle(c);
    } else {
      FillTransparentPattern(Surface(), pattern_, color_, rectangle);
    }
    // The pattern is already down, so the brush is cleared and the pen set again before the
    // outline is drawn over it.
    c.Brush = TCanvasBrush{};
    c.Brush.Style = bsClear;
    c.Pen = pen_;
    c.Pen.Color = penColor_;
    if (pen_.Width == 0) c.Pen.Style = psClear;
  }
  if (shape_ != T::mvClear) c.Rectangle(X, X, X + W, X + H);

  using namespace bevel;
  // The box inside the outline, where gradient and bevel go: a 100 by 80 control with a pen of 1
  // gets {1, 1, 99, 79}.
  TCanvasRect B{X + half, X + half, W - 1, H - 1};
  // How far the chosen bevel reaches into B. Frames that do not set it leave 0, so their content
  // is inset by 1; a fat bevel's is inset by 5.
  int32_t advance = 0;
  auto grad = [&] { DrawGradient(false, false, B.Left, B.Top, B.Right, B.Bottom); };
  auto dbl = [&](TCanvasColor tl, TCanvasColor br) { DrawDoubleBevel(c, B, tl, br), advance = 1; };
  auto fat = [&](TCanvasColor tl, TCanvasColor br) { DrawFatBevel(c, B, tl, br), advance = 4; };
  auto line = [&] { DrawDoubleLineBevel(c, B, clWhiteColor, clGrayColor), advance = 8; };
  const TCanvasColor W1 = clWhiteColor, G = clGrayColor;
  switch (shape_) {
    case T::mv3dBorder: dbl(W1, G); break;
    case T::mv3DFatBorder: fat(W1, G); break;
    case T::mvDoubleBorder: line(); break;
    case T::mv3DFrame: DrawFrameBevel(c, B, true); break;
    case T::mvChiseled: DrawFrameBevel(c, B, false); break;
    case T::mvLowBeveled: DrawBevelGroove(c, B, false); break;
    case T::mvHiBeveled: DrawBevelGroove(c, B, true); break;
    // The gradient must come first, since it fills B and would cover the bevel.
    case T::mvGrad3DBorder: grad(), dbl(W1, G); break;
    case T::mvGrad3DFatBorder: grad(), fat(W1, G); break;
    case T::mvGradDoubleBorder: grad(), line(); break;
    case T::mvGrad3DFrame: grad(), DrawFrameBevel(c, B, true); break;
    case T::mvGradChiseled: grad(), DrawFrameBevel(c, B, false); break;
    case T::mvGradLowBeveled: grad(), DrawBevelGroove(c, B, false); break;
    case T::mvGradHiBeveled: grad(), DrawBevelGroove(c, B, true); break;
    case T::mvGradDoubleRectangle: {
      grad();
      // A second gradient, running the other way, fills a smaller box inside the first.
      const TCanvasRect inner = Inset(B, 12);
      DrawGradient(false, true, inner.Left, inner.Top, inner.Right, inner.Bottom);
      DrawDoubleRectBevel(c, B, W1, G);
      break;
    }
    case T::mvGradDepressed: grad(), dbl(G, W1); break;
    case T::mvGradDoubleDepressed: grad(), fat(G, W1); break;
    case T::mvDepressed: dbl(G, W1); break;
    case T::mvDoubleDepressed: fat(G, W1); break;
    default: break;  // mvClear, mvRectangle: no frame
  }
  // The canvas gets back the control's own brush and pen in place of those changed for the frame.
  c.Brush = brush_;
  c.Pen = pen_;
  return Inset(B, advance + 1);
}

void TMVImage::PaintPicture(TCanvas& c, TCanvasRect content) {
  if (Picture().Empty()) return;
  const int32_t pw = Picture().Width(), ph = Picture().Height();
  TControlSurface& surface = Surface();
  // The right and bottom margins are made as wide as the content's left and top ones, so an
  // oversized picture or the last tile does not run over those sides of the frame.
  const TCanvasRect clipRect{0, 0, width() - content.Left, height() - content.Top};
  const TRegion clip = TRegion::FromRect(clipRect);
  c.SetClipRegion(clip);
  surface.SetMarkClip(&clip);

  // The transparent copies: the top-left colour white in one, black in the other; drawn with OR
  // then AND they leave what lies under the picture's transparent colour.
  TBitmap32 white, black;
  bool copies = false;
  if (Transparent() && Picture().Kind() == TPicture::gkBitmap && pw > 0 && ph > 0) {
    // On a key pixel, under | 0 and then & white leaves what was under it; on any other pixel p,
    // (under | p) & p gives p.
    try {
      white.Assign(&Picture().Image());
      black.Assign(&Picture().Image());
      // Read from the picture and not from the copies, whose first pixel is overwritten in the
      // first pass of the loop.
      const TColor32 key = Picture().Image().GetPixel(0, 0) & 0x00FFFFFFu;
      for (int32_t i = 0; i < pw * ph; ++i)
        if ((Picture().Image().Bits()[i] & 0x00FFFFFFu) == key) {
          white.Bits()[i] = 0x00FFFFFFu;
          black.Bits()[i] = 0;
        }
      copies = true;
    } catch (...) {
      copies = false;  // the copies are not used; the picture is drawn as it is
    }
  }
  auto draw = [&](const TCanvasRect& dst) {
    if (copies) {
      DrawPictureOnto(surface, TPicture::gkBitmap, black, dst, clipRect, SRCPAINT);
      DrawPictureOnto(surface, TPicture::gkBitmap, white, dst, clipRect, SRCAND);
    } else {
      DrawPictureOnto(surface, Picture().Kind(), Picture().Image(), dst, clipRect);
    }
  };
  if (!Tile()) {
    if (Center()) {
      // For a content box from 6 to 94 and a picture 40 wide, Left becomes 50 - 20 = 30.
      content.Left = (content.Right + content.Left) / 2 - pw / 2;
      content.Top = (content.Bottom + content.Top) / 2 - ph / 2;
    }
    draw(Stretch() ? content : TCanvasRect{content.Left, content.Top, content.Left + pw, content.Top + ph});
  } else if (pw > 0 && ph > 0) {  // a picture without extent has nothing to step by
    for (int32_t y = content.Top; y < content.Bottom; y += ph)
      for (int32_t x = content.Left; x < content.Right; x += pw) draw({x, y, x + pw, y + ph});
  }
  surface.SetMarkClip(nullptr);
  c.ClearClip();
}

void TMVImage::Paint() {
  if (shape_ == T::mvbitmap) {
    PaintShaped();
    return;
  }
  TCanvas& c = *Canvas();
  // The argument is evaluated first, so the frame is on the canvas before the picture is drawn.
  PaintPicture(c, PaintFrame(c));
}

void TMVImage::Press(const QPoint& local) {
  std::optional<TRegion> shape = ShapeRegion();
  // The caller has cleared pressed_, so the hit is tested against the picture's shape and not
  // BitMapDown's. The point is moved into the parent's coordinates to match the region; a click on
  // a cut-away pixel does not press.
  pressed_ = shape && shape->Contains(local.x() + x(), local.y() + y());
}

void TMVImage::mousePressEvent(QMouseEvent* e) {
  pressed_ = false;
  TQelGraphicControl::mousePressEvent(e);
  if (shape_ != T::mvbitmap) return;
  if (e->button() == Qt::LeftButton) Press(e->position().toPoint());
  // Repainted at once, not queued, so the pressed look shows even during a short click.
  repaint();
}

void TMVImage::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click never presses the shaped bitmap.
  pressed_ = false;
  TQelGraphicControl::mouseDoubleClickEvent(e);
  if (shape_ == T::mvbitmap) repaint();
}

void TMVImage::mouseReleaseEvent(QMouseEvent* e) {
  // Cleared before the base handler, so code run from there already sees Pressed() as false.
  pressed_ = false;
  TQelGraphicControl::mouseReleaseEvent(e);
  if (shape_ == T::mvbitmap) repaint();
}

}  // namespace brm
