/*
 * Shows a spectrum picture in a fixed square and turns one mouse release into a drawing colour.
 * The paint box forwards its paint, release and leave events to the form, which answers by setting
 * ModalResult; the loop of TPopupForm::Popup then ends. Set LeftColor and RightColor before
 * showing it, since the strip is drawn from them, and read PickedColor or the changed side
 * afterwards.
 */
#include "palettes/slideout_picker.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "palettes/color_palette.h"

namespace brm {

TSlideoutPaintBox::TSlideoutPaintBox(TPaletteSlideout& form, QWidget* parent) : QWidget(parent), form_(form) {
  // Holds because MVPaintBox1Paint fills the whole box before drawing anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void TSlideoutPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_.MVPaintBox1Paint(p);
}

void TSlideoutPaintBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  form_.MVPaintBox1MouseUp(event->button(), at.x(), at.y());
}

void TSlideoutPaintBox::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  form_.MVPaintBox1MouseExit();
}

TPaletteSlideout::TPaletteSlideout(QWidget* owner) : TPopupForm(owner) {
  setFixedSize(165, 165);
  MakeSpectrumPicture(QelImage1);
  MVPaintBox1 = new TSlideoutPaintBox(*this, this);
  MVPaintBox1->setGeometry(0, 0, 165, 165);
}

void TPaletteSlideout::DrawStrip() { DrawSpectrumStrip(QelImage1, LeftColor, RightColor); }

void TPaletteSlideout::MVPaintBox1Paint(QPainter& p) {
  const int32_t w = MVPaintBox1->width(), h = MVPaintBox1->height();
  p.fillRect(0, 0, w, h, palette().color(QPalette::Window));
  // A frame of width 3: white along the top and the left, black along the bottom and the right.
  QPen pen(Qt::white, 3);
  p.setPen(pen);
  p.drawLine(w - 1, 0, 0, 0);
  p.drawLine(0, 0, 0, h - 1);
  pen.setColor(Qt::black);
  p.setPen(pen);
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, h - 1, w - 1, 0);
  DrawStrip();
  QImage picture;
  QelImage1.AssignTo(picture);
  p.drawImage(3, 3, picture.convertToFormat(QImage::Format_RGB32));
}

void TPaletteSlideout::MVPaintBox1MouseUp(Qt::MouseButton button, int32_t X, int32_t Y) {
  if (X < 0 || Y < 0 || X >= QelImage1.Width() || Y >= QelImage1.Height()) {
    ModalResult = 2;
    return;
  }
  // The strip is painted into the picture itself, so it is renewed before the pixel is read; a
  // click on it then matches the current two colours.
  DrawStrip();
  const TColor c = WinColor(QelImage1.GetPixel(X, Y));
  if (button == Qt::LeftButton)
    LeftColor = c;
  else
    RightColor = c;
  PickedColor = c;
  ModalResult = 1;
}

}  // namespace brm
