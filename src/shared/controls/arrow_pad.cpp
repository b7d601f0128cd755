#include "shared/controls/arrow_pad.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/sys_colors.h"
#include "raster/color32.h"
#include "shared/controls/check_box.h"  // the colour constants

namespace brm {

namespace {

// A copy of a picture as 32-bit pixels a canvas can read.
struct TPictureCanvas {
  explicit TPictureCanvas(const QImage& picture) : image(picture.convertToFormat(QImage::Format_RGB32)) {
    canvas = std::make_unique<TCanvas>(reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height());
  }
  QImage image;
  std::unique_ptr<TCanvas> canvas;
};

}  // namespace

TMVStar::TMVStar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  resize(65, 65);
  ClearCanvas();
  Paint();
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
  Invalidate();
}

void TMVStar::SetGlyph(const QImage& value) {
  glyph_ = value;
  Invalidate();
}

void TMVStar::Setmask(const QImage& value) {
  mask_ = value;
  Invalidate();
}

void TMVStar::StyleChanged(QObject*) { Invalidate(); }

void TMVStar::ClearCanvas() {
  const int32_t w = std::max(width(), 1), h = std::max(height(), 1);
  // The control never fills its background: the parent's face colour shows through.
  const int32_t face = ColorToRGB(clBtnFace);
  const uint32_t back = 0xFF000000u | (uint32_t(face & 0xFF) << 16) | uint32_t(face & 0xFF00) | uint32_t((face >> 16) & 0xFF);
  if (!canvas_ || canvas_->Width() != w || canvas_->Height() != h) {
    canvas_.reset();
    pixels_.assign(size_t(w) * size_t(h), back);
    canvas_ = std::make_unique<TCanvas>(pixels_.data(), w, h);
  } else {
    std::fill(pixels_.begin(), pixels_.end(), back);
  }
}

void TMVStar::Invalidate() {
  ClearCanvas();
  Paint();
  update();
}

QImage TMVStar::CanvasImage() const {
  // The canvas leaves alpha 0 where it drew; the picture shown is opaque everywhere.
  QImage image(canvas_->Width(), canvas_->Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    const uint32_t* src = pixels_.data() + size_t(y) * size_t(image.width());
    for (int32_t x = 0; x < image.width(); ++x) row[x] = src[x] | 0xFF000000u;
  }
  return image;
}

uint8_t TMVStar::DirectionOf(int32_t w, int32_t h, int32_t x, int32_t y, int32_t& stepX, int32_t& stepY) {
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
  const TColor A = pressed ? clWhite : clGray;
  const TColor B = pressed ? clGray : clWhite;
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
      P(clGray), M(w2, h2), L(W - 1, H - 1);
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
  c.Pen.Color = clGray;
  c.Pen.Style = psSolid;
  c.Rectangle(w2 - 5, h2 - 5, w2 + 6, h2 + 6);
}

void TMVStar::MaskedGlyph(TCanvas& c) {
  const int32_t x0 = width() / 2 - glyph_.width() / 2 + 1, y0 = height() / 2 - glyph_.height() / 2 + 1;
  if (!mask_.isNull()) {
    TPictureCanvas m(mask_);
    c.CopyRect({x0, y0, x0 + mask_.width(), y0 + mask_.height()}, *m.canvas, {0, 0, mask_.width(), mask_.height()},
               SRCPAINT);
  }
  TPictureCanvas g(glyph_);
  c.CopyRect({x0, y0, x0 + glyph_.width(), y0 + glyph_.height()}, *g.canvas, {0, 0, glyph_.width(), glyph_.height()},
             SRCAND);
}

void TMVStar::GlyphWithSilver(TCanvas& c, int32_t x, int32_t y) {
  const QImage g = glyph_.convertToFormat(QImage::Format_RGB32);
  const uint32_t key = g.pixel(0, 0) & 0xFFFFFF;
  const uint32_t silver = 0xC0C0C0;
  for (int32_t gy = 0; gy < g.height(); ++gy) {
    const int32_t ty = y + gy;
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
  TCanvas& c = *canvas_;
  const int32_t W = width(), H = height();
  TakePenAndBrush(c);
  c.Brush.Color = clBtnFace;
  auto P = [&](TColor colour) { c.Pen.Color = colour; };
  if (style_ == 1) {
    c.Pen.Color = clGray;
    c.Rectangle(0, 0, W, H);
    CenterSquare(c);
  } else if (glyph_.isNull()) {
    for (uint8_t d : {pdUp, pdLeft, pdDown, pdRight}) DrawArrow(d, c, false);
    CenterSquare(c);
  } else {
    if (hot_) {
      if (style_ == 0) {
        P(clWhite), c.MoveTo(W - 1, 0), c.LineTo(0, 0), c.LineTo(0, H - 1);
        P(clGray), c.LineTo(W - 1, H - 1), c.LineTo(W - 1, 0);
      } else {
        P(clWhite);
        c.Brush.Color = clBtnFace;
        c.Rectangle(1, 1, W, H);
        P(clGray), c.MoveTo(W - 2, 0), c.LineTo(0, 0), c.LineTo(0, H - 2), c.LineTo(W - 2, H - 2), c.LineTo(W - 2, 0);
      }
    }
    MaskedGlyph(c);
  }
  TakePenAndBrush(c);
}

void TMVStar::PressDirection(Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y) {
  TCanvas& c = *canvas_;
  const int32_t W = width(), H = height(), w2 = W / 2, h2 = H / 2;
  TakePenAndBrush(c);
  direction_ = DirectionOf(W, H, x, y, stepX_, stepY_);
  auto P = [&](TColor colour) { c.Pen.Color = colour; };
  auto M = [&](int32_t px, int32_t py) { c.MoveTo(px, py); };
  auto L = [&](int32_t px, int32_t py) { c.LineTo(px, py); };
  if (glyph_.isNull()) {
    DrawArrow(direction_, c, true);
    CenterSquare(c);
  } else {
    c.Brush.Color = clSilver;
    if (style_ == 0) {
      MaskedGlyph(c);
      P(clGray), M(W - 1, 0), L(0, 0), L(0, H - 1);
      P(clWhite), L(W - 1, H - 1), L(W - 1, 0);
    } else {
      const int32_t x0 = w2 - glyph_.width() / 2 + 1, y0 = h2 - glyph_.height() / 2 + 1;
      GlyphWithSilver(c, x0 + stepX_, y0 + stepY_);
      auto verticalMarks = [&] { P(clSilver), M(1, h2 - 3), L(1, h2 + 3), M(W - 2, h2 - 3), L(W - 2, h2 + 3); };
      auto horizontalMarks = [&] { P(clSilver), M(w2 - 3, 1), L(w2 + 3, 1), M(w2 - 3, H - 2), L(w2 + 3, H - 2); };
      switch (direction_) {
        case pdUp:
          P(clGray), M(W - 2, h2), L(W - 2, 1), L(1, 1), L(1, h2);
          P(clWhite), L(1, H - 2), L(W - 2, H - 2), L(W - 2, h2);
          verticalMarks();
          break;
        case pdLeft:
          P(clGray), M(w2, 1), L(1, 1), L(1, H - 2), L(w2, H - 2);
          P(clWhite), L(W - 2, H - 2), L(W - 2, 1), L(w2, 1);
          horizontalMarks();
          break;
        case pdDown:
          P(clGray), M(1, h2), L(1, H - 3), L(W - 3, H - 3), L(W - 3, h2), M(1, H - 2), L(W - 2, H - 2);
          P(clWhite), M(W - 2, h2), L(W - 2, 2), L(1, 2), L(1, h2);
          verticalMarks();
          break;
        default:
          P(clGray), M(w2, H - 3), L(W - 3, H - 3), L(W - 3, 1), L(w2, 1);
          P(clWhite), L(2, 1), L(2, H - 2), L(w2, H - 2);
          horizontalMarks();
          break;
      }
    }
  }
  TakePenAndBrush(c);
  update();
}

void TMVStar::MouseEnter() {
  if (hot_) return;
  hot_ = true;
  Invalidate();
}

void TMVStar::MouseLeave() {
  if (!hot_) return;
  hot_ = false;
  Invalidate();
}

void TMVStar::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  if (OnClick && rect().contains(x, y)) OnClick(this);
  ClearCanvas();
  Paint();
  update();
}

void TMVStar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, CanvasImage());
}

void TMVStar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Invalidate();
}

void TMVStar::enterEvent(QEnterEvent*) { MouseEnter(); }
void TMVStar::leaveEvent(QEvent*) { MouseLeave(); }

void TMVStar::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TMVStar::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(this, e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TMVStar::mouseReleaseEvent(QMouseEvent* e) {
  MouseUp(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

}  // namespace brm
