/*
 * Paints controls into an off-screen surface and copies the result to the widget. A paint event
 * calls PaintSurface, which prepares the surface, selects the palette and runs the virtual Paint
 * with the canvas set for just that time. TQelImage supplies a Paint that shows its TPicture;
 * changes made through the picture's setters reach it by OnChange, which leads to PictureChanged
 * for resizing and repainting. DrawPictureOnto does the actual pixel transfer for both bitmaps and
 * icons.
 */
#include "shared/controls/graphic_control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "raster/palette.h"

namespace brm {

namespace {

// Red goes in the low byte and blue in the third, the reverse of Qt's own order: QColor(16, 32,
// 48) becomes 0x302010. Alpha is dropped.
TCanvasColor QtToColor(const QColor& c) { return TCanvasColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

}  // namespace

// ---------------------------------------------------------------- TQelGraphicControl

TQelGraphicControl::TQelGraphicControl(QWidget* parent) : QWidget(parent) {}

TQelGraphicControl::~TQelGraphicControl() = default;

TCanvasColor TQelGraphicControl::ParentColor() const {
  const QWidget* p = parentWidget() ? parentWidget() : this;
  return QtToColor(p->palette().color(p->backgroundRole()));
}

const TControlSurface& TQelGraphicControl::PaintSurface(TCanvasColor background) {
  surface_.Begin(width(), height(), background);
  // Without a canvas Paint is skipped, which is why a Paint override may use Canvas() without a
  // null check. The returned reference is to the control's own surface, which the next call begins
  // anew.
  if (!surface_.Canvas()) return surface_;
  RealizeProgramPalette();
  canvas_ = surface_.Canvas();
  try {
    Paint();
  } catch (...) {
    canvas_ = nullptr;  // the canvas is let go whatever Paint does
    throw;
  }
  canvas_ = nullptr;
  return surface_;
}

void TQelGraphicControl::paintEvent(QPaintEvent*) {
  const TControlSurface& s = PaintSurface(ParentColor());
  QPainter painter(this);
  painter.drawImage(0, 0, s.ScreenImage());
}

void TQelGraphicControl::mousePressEvent(QMouseEvent* e) { FirePress(this, e); }
void TQelGraphicControl::mouseReleaseEvent(QMouseEvent* e) { FireRelease(this, e); }
void TQelGraphicControl::mouseDoubleClickEvent(QMouseEvent* e) { FireDoubleClick(this, e); }
void TQelGraphicControl::mouseMoveEvent(QMouseEvent* e) { FireMove(this, e); }

void TQelGraphicControl::changeEvent(QEvent* e) {
  // A change of Enabled neither repaints nor changes the look.
  if (e->type() == QEvent::EnabledChange) return;
  // QWidget's handler calls update() for an Enabled change, so that event must not get here; other
  // changes need it.
  QWidget::changeEvent(e);
}

// ---------------------------------------------------------------- TPicture

void TPicture::SetBitmap(const TBitmap32& bitmap) {
  // Pixels and kind are both set before Changed, because the listener reads the kind and the size.
  image_.Assign(&bitmap);
  kind_ = gkBitmap;
  Changed();
}

void TPicture::SetIcon(const TBitmap32& icon) {
  image_.Assign(&icon);
  kind_ = gkIcon;
  Changed();
}

void TPicture::Clear() {
  image_.SetSize(0, 0);
  kind_ = gkNone;
  Changed();
}

void TPicture::Assign(const TPicture& other) {
  if (&other == this) return;
  // OnChange is not copied: each picture keeps its own listener, so assigning to a control's
  // picture still notifies that control.
  image_.Assign(&other.image_);
  kind_ = other.kind_;
  Changed();
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}

void DrawPictureOnto(TControlSurface& surface, TPicture::TGraphicKind kind, const TBitmap32& source,
                     const TCanvasRect& dst, const TCanvasRect& clip, uint32_t rop) {
  const int32_t pw = source.Width(), ph = source.Height();
  const int32_t dw = dst.Right - dst.Left, dh = dst.Bottom - dst.Top;
  if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0) return;
  // Only the bitmap path uses `rop`, and only the icon path uses `clip`.
  if (kind != TPicture::gkIcon) {
    surface.CopyOnto(dst, *source.Canvas(), {0, 0, pw, ph}, rop);
    return;
  }
  TBitmap32& target = surface.Bitmap();
  const int32_t x0 = std::max({0, dst.Left, clip.Left}), x1 = std::min({target.Width(), dst.Right, clip.Right});
  const int32_t y0 = std::max({0, dst.Top, clip.Top}), y1 = std::min({target.Height(), dst.Bottom, clip.Bottom});
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      // Nearest pixel scaling: a 32 wide icon drawn 16 wide takes source column 10 for offset 5.
      // The 64-bit product keeps large sizes from overflowing.
      TColor32 p = source.GetPixel(int32_t(int64_t(x - dst.Left) * pw / dw), int32_t(int64_t(y - dst.Top) * ph / dh));
      // Icon pixels are not blended: alpha 128 and above replaces the target pixel, anything lower
      // leaves it.
      if ((p >> 24) >= 128) target.SetPixel(x, y, p & 0x00FFFFFFu);
    }
}

// ---------------------------------------------------------------- TQelImage

TQelImage::TQelImage(QWidget* parent) : TQelGraphicControl(parent) {
  resize(105, 105);
  picture_.OnChange = [this] { PictureChanged(); };
}

void TQelImage::SetAutoSize(bool value) {
  autoSize_ = value;
  PictureChanged();
}

void TQelImage::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  update();
}

void TQelImage::SetStretch(bool value) {
  stretch_ = value;
  update();
}

void TQelImage::SetTransparent(bool value) {
  transparent_ = value;
  update();
}

void TQelImage::SetTile(bool value) {
  tile_ = value;
  // Tiling turns automatic sizing off, and switching Tile off again does not bring it back.
  if (value) autoSize_ = false;
  update();
}

TCanvas* TQelImage::GetCanvas() {
  if (picture_.Empty()) {
    TBitmap32 fresh;
    fresh.SetSize(width(), height());
    if (!fresh.Empty()) fresh.Clear(0xFFFFFFFFu);
    // SetBitmap copies the white bitmap and makes the kind gkBitmap, so later calls return the
    // same canvas with its drawing kept.
    picture_.SetBitmap(fresh);
  } else if (picture_.Kind() != TPicture::gkBitmap) {
    throw EInvalidOperation("The image canvas needs a bitmap");
  }
  return picture_.Image().Canvas();
}

void TQelImage::PictureChanged() {
  if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0) resize(picture_.Width(), picture_.Height());
  // Compared after the resize above: with AutoSize, a 64 x 48 bitmap in a 105 x 105 control counts
  // as opaque because the control has just taken its size. The attribute tells Qt that it need not
  // erase the background first.
  opaque_ = picture_.Kind() == TPicture::gkBitmap && picture_.Width() == width() && picture_.Height() == height();
  setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
  update();
}

void TQelImage::Paint() {
  TCanvas& canvas = *Canvas();
  TControlSurface& surface = Surface();
  if (DesignTime) {
    canvas.Pen = TCanvasPen{clBlackColor, 1, psDot};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(0, 0, width(), height());
  }
  // Resets the clear brush left by the design frame; its colour also serves below as the fill when
  // `color` is -1.
  canvas.Brush = TCanvasBrush{};
  canvas.Brush.Color = ParentColor();
  if (picture_.Empty()) return;
  const int32_t pw = picture_.Width(), ph = picture_.Height();
  if (pw <= 0 || ph <= 0) return;  // nothing to draw, and nothing to step by when tiling

  // The transparent copy: the picture's top-left colour replaced by `color` (or the parent's).
  TBitmap32 copy;
  bool haveCopy = false;
  if (transparent_ && picture_.Kind() == TPicture::gkBitmap) {
    try {
      copy.Assign(&picture_.Image());
      TCanvasColor fill = color == -1 ? canvas.Brush.Color : color;
      int32_t rgb = ColorToRGB(fill);
      TColor32 replace = Color32FromRGBA(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0);
      // Alpha is masked off in the key and in the comparison, so pixels match by colour alone,
      // wherever they lie in the picture and not just next to the corner.
      TColor32 key = picture_.Image().GetPixel(0, 0) & 0x00FFFFFFu;
      for (int32_t i = 0; i < pw * ph; ++i)
        if ((copy.Bits()[i] & 0x00FFFFFFu) == key) copy.Bits()[i] = replace;
      // Set last, so a copy that failed halfway is not drawn.
      haveCopy = true;
    } catch (...) {
      haveCopy = false;  // the graphic is drawn as if not transparent
    }
  }
  const TBitmap32& source = haveCopy ? copy : picture_.Image();
  const TCanvasRect all{0, 0, pw, ph};
  const TCanvasRect bounds{0, 0, width(), height()};
  auto draw = [&](const TCanvasRect& dst) { DrawPictureOnto(surface, picture_.Kind(), source, dst, bounds); };
  // Tile wins over the other modes. A 50 x 50 picture in a 105 x 105 control is drawn at 0, 50 and
  // 100 on each axis, nine times, with the last row and column reaching past the edge.
  if (tile_) {
    for (int32_t y = 0; y < height(); y += ph)
      for (int32_t x = 0; x < width(); x += pw) draw({x, y, x + pw, y + ph});
    return;
  }
  // A picture larger than the control gets a negative offset and loses both edges: 200 wide in 105
  // starts at -47.
  const int32_t cx = (width() - pw) / 2, cy = (height() - ph) / 2;
  // A transparent copy keeps its natural size, so Stretch has no effect on it; Stretch in turn
  // wins over Center.
  if (haveCopy) {
    int32_t x = center_ ? cx : 0, y = center_ ? cy : 0;
    draw({x, y, x + pw, y + ph});
  } else if (stretch_) {
    draw({0, 0, width(), height()});
  } else if (center_) {
    draw({cx, cy, cx + pw, cy + ph});
  } else {
    draw(all);
  }
}

}  // namespace brm
