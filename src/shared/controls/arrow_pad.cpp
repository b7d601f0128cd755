/*
 * Paints a four-way pad and turns a point on it into a direction and a one-pixel step. The setters
 * store a value and schedule a repaint; Paint draws the up look from style, glyph and hover state,
 * then lays DrawPressed over it while pressed_ is set. PressDirection fills direction_ and the
 * step before it repaints, because DrawPressed reads both. The helpers leave their own colours in
 * the shared canvas, so TakePenAndBrush puts the stored pen and brush back.
 */
#include "shared/controls/arrow_pad.h"

#include <QMouseEvent>
#include <QPainter>
#include <memory>

#include "platform/sys_colors.h"
#include "raster/color32.h"
#include "shared/controls/control_support.h"

namespace brm {

namespace {

// A copy of a picture as a bitmap whose canvas a copy can read.
std::unique_ptr<TBitmap32> PictureBitmap(const QImage& picture) {
  auto b = std::make_unique<TBitmap32>();
  b->Assign(picture);
  return b;
}

}  // namespace

TMVStar::TMVStar(QWidget* parent) : TQelGraphicControl(parent) {
  setAttribute(Qt::WA_Hover);
  // An odd side has an exact middle: 65 / 2 is 32, with 32 pixels on either side.
  resize(65, 65);
}

TMVStar::~TMVStar() = default;

void TMVStar::SetBrush(const TCanvasBrush& value) {
  brush_ = value;
  StyleChanged(this);
}

void TMVStar::SetPen(const TCanvasPen& value) {
  pen_ = value;
  StyleChanged(this);
}

void TMVStar::SetStyle(int32_t value) {
  style_ = value;
  update();
}

void TMVStar::SetGlyph(const QImage& value) {
  glyph_ = value;
  update();
}

void TMVStar::Setmask(const QImage& value) {
  mask_ = value;
  update();
}

void TMVStar::StyleChanged(QObject*) { update(); }

QImage TMVStar::CanvasImage() {
  const TControlSurface& surface = PaintSurface(ColorToRGB(clBtnFace));
  const TBitmap32& b = surface.Bitmap();
  QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < b.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    const TColor32* src = b.ScanLine(y);
    // The top byte is forced to 0xFF because GlyphWithSilver writes its pixels with that byte at
    // 0.
    for (int32_t x = 0; x < b.Width(); ++x) row[x] = src[x] | 0xFF000000u;
  }
  return image;
}

uint8_t TMVStar::DirectionOf(int32_t w, int32_t h, int32_t x, int32_t y, int32_t& stepX, int32_t& stepY) {
  // d1 > 0 means below the diagonal from the top left, d2 > 0 above the one from the bottom left.
  // For 65 x 65 and (10, 32), d1 = 2080 - 650 = 1430 and d2 = 4225 - 650 - 2080 = 1495, so the
  // answer is left. A point on a diagonal gives 0, which counts as not greater: (0, 0) is up, the
  // exact middle of an even pad is right. The 64-bit products keep large sizes from overflowing.
  const int64_t d1 = int64_t(w) * y - int64_t(h) * x;
  const int64_t d2 = int64_t(w) * h - int64_t(h) * x - int64_t(w) * y;
  if (d1 > 0 && d2 > 0) {
    stepX = -1, stepY = 0;
    return pdLeft;
  }
  if (d1 > 0) {
    stepX = 0, stepY = 1;
    return pdDown;
  }
  if (d2 > 0) {
    stepX = 0, stepY = -1;
    return pdUp;
  }
  stepX = 1, stepY = 0;
  return pdRight;
}

void TMVStar::TakePenAndBrush(TCanvas& canvas) {
  canvas.Pen = pen_;
  canvas.Brush = brush_;
}

void TMVStar::DrawArrow(uint8_t direction, TCanvas& c, bool pressed) {
  const int32_t W = width(), H = height(), w2 = W / 2, h2 = H / 2;
  // Grey and white trade places when pressed, which turns the raised bevel into a sunken one.
  const TColor A = pressed ? clWhite : clGrayColor;
  const TColor B = pressed ? clGrayColor : clWhite;
  const TColor K = pressed ? clBlack : clWhite;
  auto P = [&](TColor colour) { c.Pen.Color = colour; };
  auto M = [&](int32_t x, int32_t y) { c.MoveTo(x, y); };
  auto L = [&](int32_t x, int32_t y) { c.LineTo(x, y); };
  switch (direction) {
    case pdUp:
      P(A), M(0, 0), L(w2, h2), L(W, 0);
      P(B), L(0, 0);
      P(B), M(w2 - 5, h2 - 5), L(w2, 2), L(w2 + 5, h2 - 5);
      P(A), L(w2 - 5, h2 - 5);
      break;
    case pdLeft:
      P(A), M(0, 0), L(w2, h2), L(0, H);
      P(B), L(0, 0);
      P(B), M(w2 - 5, h2 - 5), L(2, h2), L(w2 - 5, h2 + 5);
      P(A), L(w2 - 5, h2 - 5);
      break;
    case pdDown:
      P(K), M(1, H), L(w2, h2 + 1);
      P(clGrayColor), M(w2, h2), L(W - 1, H - 1);
      P(A), L(0, H - 1);
      P(B), M(w2 + 5, h2 + 5), L(w2 - 5, h2 + 5), L(w2, H - 2);
      P(A), L(w2 + 5, h2 + 5);
      break;
    case pdRight:
      P(K), M(W, H - 1), L(w2, h2 - 1), M(w2, h2 + 1), L(W, 1);
      P(A), M(W - 1, 0), L(W - 1, H - 1);
      P(B), M(w2 + 5, h2 + 5), L(w2 + 5, h2 - 5), L(W - 2, h2);
      P(A), L(w2 + 5, h2 + 5);
      break;
    default: break;
  }
}

void TMVStar::CenterSquare(TCanvas& c) {
  const int32_t w2 = width() / 2, h2 = height() / 2;
  c.Brush.Style = bsSolid;
  c.Brush.Color = clBtnFace;
  c.Pen.Color = clGrayColor;
  c.Pen.Style = psSolid;
  c.Rectangle(w2 - 5, h2 - 5, w2 + 6, h2 + 6);
}

void TMVStar::MaskedGlyph(TCanvas& c) {
  // A 33-pixel glyph on a 65-pixel pad starts at 32 - 16 + 1 = 17; the mask shares this corner.
  const int32_t x0 = width() / 2 - glyph_.width() / 2 + 1, y0 = height() / 2 - glyph_.height() / 2 + 1;
  // ORing the mask whitens the surface under its white areas and leaves the rest; ANDing the glyph
  // then shows its colours there and keeps the background wherever the glyph is white. The order
  // matters: a mask applied last would whiten the glyph.
  if (!mask_.isNull()) {
    const auto m = PictureBitmap(mask_);
    Surface().CopyOnto({x0, y0, x0 + mask_.width(), y0 + mask_.height()}, *m->Canvas(),
                       {0, 0, mask_.width(), mask_.height()}, SRCPAINT);
  }
  const auto g = PictureBitmap(glyph_);
  Surface().CopyOnto({x0, y0, x0 + glyph_.width(), y0 + glyph_.height()}, *g->Canvas(),
                     {0, 0, glyph_.width(), glyph_.height()}, SRCAND);
}

void TMVStar::GlyphWithSilver(TCanvas& c, int32_t x, int32_t y) {
  const QImage g = glyph_.convertToFormat(QImage::Format_RGB32);
  // The top-left pixel names the colour to replace, so the glyph must not be null; DrawPressed
  // checks that before it calls.
  const uint32_t key = g.pixel(0, 0) & 0xFFFFFF;
  const uint32_t silver = 0xC0C0C0;
  for (int32_t gy = 0; gy < g.height(); ++gy) {
    const int32_t ty = y + gy;
    // Pixels go straight into the canvas memory, so the parts of a shifted or oversized glyph that
    // fall outside must be skipped here.
    if (ty < 0 || ty >= c.Height()) continue;
    const auto* row = reinterpret_cast<const uint32_t*>(g.constScanLine(gy));
    for (int32_t gx = 0; gx < g.width(); ++gx) {
      const int32_t tx = x + gx;
      if (tx < 0 || tx >= c.Width()) continue;
      const uint32_t p = row[gx] & 0xFFFFFF;
      // Colour only, as a copy through the device context writes.
      c.Bits()[size_t(ty) * size_t(c.Width()) + size_t(tx)] = p == key ? silver : p;
    }
  }
}

void TMVStar::Paint() {
  TCanvas& c = *Canvas();
  const int32_t W = width(), H = height();
  TakePenAndBrush(c);
  c.Brush.Color = clBtnFace;
  auto P = [&](TColor colour) { c.Pen.Color = colour; };
  // Style 1 takes precedence over a glyph, and the hover frame belongs to the glyph look alone.
  if (style_ == 1) {
    c.Pen.Color = clGrayColor;
    c.Rectangle(0, 0, W, H);
    CenterSquare(c);
  } else if (glyph_.isNull()) {
    for (uint8_t d : {pdUp, pdLeft, pdDown, pdRight}) DrawArrow(d, c, false);
    CenterSquare(c);
  } else {
    if (hot_) {
      if (style_ == 0) {
        P(clWhite), c.MoveTo(W - 1, 0), c.LineTo(0, 0), c.LineTo(0, H - 1);
        P(clGrayColor), c.LineTo(W - 1, H - 1), c.LineTo(W - 1, 0);
      } else {
        P(clWhite);
        c.Brush.Color = clBtnFace;
        c.Rectangle(1, 1, W, H);
        P(clGrayColor), c.MoveTo(W - 2, 0), c.LineTo(0, 0), c.LineTo(0, H - 2), c.LineTo(W - 2, H - 2),
            c.LineTo(W - 2, 0);
      }
    }
    MaskedGlyph(c);
  }
  TakePenAndBrush(c);
  if (pressed_) DrawPressed(c);
}

void TMVStar::PressDirection(Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y) {
  // The diagonals go on beyond the edges, so a point outside the pad still gets a direction.
  direction_ = DirectionOf(width(), height(), x, y, stepX_, stepY_);
  pressed_ = true;
  repaint();
}

void TMVStar::DrawPressed(TCanvas& c) {
  const int32_t W = width(), H = height(), w2 = W / 2, h2 = H / 2;
  TakePenAndBrush(c);
  auto P = [&](TColor colour) { c.Pen.Color = colour; };
  auto M = [&](int32_t px, int32_t py) { c.MoveTo(px, py); };
  auto L = [&](int32_t px, int32_t py) { c.LineTo(px, py); };
  if (glyph_.isNull()) {
    DrawArrow(direction_, c, true);
    CenterSquare(c);
  } else {
    c.Brush.Color = clSilverColor;
    if (style_ == 0) {
      // Repeating Paint's OR and AND gives the same pixels again; what changes is the frame, now
      // the reverse of the hover frame.
      MaskedGlyph(c);
      P(clGrayColor), M(W - 1, 0), L(0, 0), L(0, H - 1);
      P(clWhite), L(W - 1, H - 1), L(W - 1, 0);
    } else {
      const int32_t x0 = w2 - glyph_.width() / 2 + 1, y0 = h2 - glyph_.height() / 2 + 1;
      GlyphWithSilver(c, x0 + stepX_, y0 + stepY_);
      // These silver strokes break the frame where its grey half meets its white one: on the sides
      // for up and down, on top and bottom for left and right.
      auto verticalMarks = [&] { P(clSilverColor), M(1, h2 - 3), L(1, h2 + 3), M(W - 2, h2 - 3), L(W - 2, h2 + 3); };
      auto horizontalMarks = [&] { P(clSilverColor), M(w2 - 3, 1), L(w2 + 3, 1), M(w2 - 3, H - 2), L(w2 + 3, H - 2); };
      switch (direction_) {
        case pdUp:
          P(clGrayColor), M(W - 2, h2), L(W - 2, 1), L(1, 1), L(1, h2);
          P(clWhite), L(1, H - 2), L(W - 2, H - 2), L(W - 2, h2);
          verticalMarks();
          break;
        case pdLeft:
          P(clGrayColor), M(w2, 1), L(1, 1), L(1, H - 2), L(w2, H - 2);
          P(clWhite), L(W - 2, H - 2), L(W - 2, 1), L(w2, 1);
          horizontalMarks();
          break;
        case pdDown:
          P(clGrayColor), M(1, h2), L(1, H - 3), L(W - 3, H - 3), L(W - 3, h2), M(1, H - 2), L(W - 2, H - 2);
          P(clWhite), M(W - 2, h2), L(W - 2, 2), L(1, 2), L(1, h2);
          verticalMarks();
          break;
        default:
          P(clGrayColor), M(w2, H - 3), L(W - 3, H - 3), L(W - 3, 1), L(w2, 1);
          P(clWhite), L(2, 1), L(2, H - 2), L(w2, H - 2);
          horizontalMarks();
          break;
      }
    }
  }
  TakePenAndBrush(c);
}

void TMVStar::MouseEnter() {
  if (hot_) return;
  hot_ = true;
  update();
}

void TMVStar::MouseLeave() {
  if (!hot_) return;
  hot_ = false;
  update();
}

void TMVStar::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
  // The handlers run while pressed_ is still set, so they can read Pressed too. Direction and step
  // keep their values after the release.
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  if (button == Qt::LeftButton && rect().contains(x, y) && OnClick) OnClick(this);
  pressed_ = false;
  repaint();
}

void TMVStar::enterEvent(QEnterEvent*) { MouseEnter(); }
void TMVStar::leaveEvent(QEvent*) { MouseLeave(); }

void TMVStar::mouseReleaseEvent(QMouseEvent* e) {
  MouseUp(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

}  // namespace brm
