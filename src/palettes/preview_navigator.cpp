/*
 * Keeps a small zoomed preview whose clicks scroll the active document. The slider sets Scale
 * through slider1Change, which also realigns the preview's scroll bars; PaintBox1 lies over the
 * view and passes mouse releases to PaintBox1MouseUp. That turns the click into an image point
 * with the preview's scroll and scale, then into a scroll position with the document's own zoom.
 * The arithmetic sits in free functions that touch no widget.
 */
#include "palettes/preview_navigator.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "views/image32.h"
#include "views/range_bar.h"

namespace brm {

// Position 3 gives 3.0, -1 gives 0.95 and -19, the slider's lowest, gives 0.05.
double NavigatorZoom(int32_t position) { return position > 0 ? double(position) : double(position + 20) / 20.0; }

double NavigatorScale(int32_t position, double currentScale, int32_t bitmapWidth, int32_t bitmapHeight) {
  if (position > 0) return position;
  if (position < 0 && bitmapWidth > 7 && bitmapHeight > 7) return NavigatorZoom(position);
  return currentScale;
}

int32_t NavigatorSkipZero(double currentScale) { return currentScale >= 1.0 ? -1 : 1; }

// The inner truncation finds the whole image pixel, the outer one goes back to screen pixels:
// position 37 at scale 4 is pixel 9, so 36.
int32_t SnapScrollPosition(double position, double scale) {
  return int32_t(std::trunc(std::trunc(position / scale) * scale));
}

TPoint NavigatorImagePoint(int32_t X, int32_t Y, int32_t horzScroll, int32_t vertScroll, int32_t sliderPosition,
                           double scale) {
  // Positions 1 and below divide by the real scale, which may be a fraction; from 2 up the scale
  // equals the position and whole-number division does.
  if (sliderPosition < 2)
    return {int32_t(std::trunc((X + horzScroll) / scale)), int32_t(std::trunc((Y + vertScroll) / scale))};
  return {(X + horzScroll) / sliderPosition, (Y + vertScroll) / sliderPosition};
}

// The visible size in image pixels is the surface divided by the zoom factor, so that a
// document shown below 1x (a negative slider position) still centres on the point.
TPoint NavigatorJumpScroll(TPoint p, int32_t surfaceWidth, int32_t surfaceHeight, double zoom) {
  // A 400 x 300 surface at zoom 2 shows 200 x 150 image pixels. Centring point (150, 100) then
  // gives 2 * (150 - 100) = 100 across and 2 * (100 - 75) = 50 down. The zoom must not be 0.
  const int32_t w = int32_t(std::trunc(surfaceWidth / zoom));
  const int32_t h = int32_t(std::trunc(surfaceHeight / zoom));
  return {int32_t(std::trunc(zoom * (p.X - w / 2))), int32_t(std::trunc(zoom * (p.Y - h / 2)))};
}

TDropForm::TDropForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle("Preview");
  ImgView321 = new TImgView32(this);
  ImgView321->setGeometry(0, 0, 244, 156);
  PaintBox1 = new QWidget(ImgView321);
  PaintBox1->setAttribute(Qt::WA_NoSystemBackground);
  PaintBox1->setGeometry(ImgView321->rect());
  PaintBox1->installEventFilter(this);
  slider1 = new QScrollBar(Qt::Horizontal, this);
  slider1->setRange(-19, 30);
  slider1->setValue(1);
  Label1 = new QLabel("1x", this);
  // Connected after the start value is set, so the handler does not run during construction; Scale
  // 1.0 and the label "1x" already match position 1.
  connect(slider1, &QScrollBar::valueChanged, this, [this] { slider1Change(); });
  resize(256, 191);
  UpdateMinimumSize();
}

void TDropForm::ShowPicture(const TBitmap32* picture) { ImgView321->Bitmap()->Assign(picture); }

void TDropForm::Empty() { ImgView321->Bitmap()->SetSize(0, 0); }

void TDropForm::SetBackgroundColor(TColor color) { ImgView321->SetColor(color); }

void TDropForm::SetRolledUp(bool value) {
  RolledUp_ = value;
  UpdateMinimumSize();
}

void TDropForm::UpdateMinimumSize() {
  if (isVisible() && !RolledUp_)
    setMinimumSize(256, 191);
  else
    setMinimumSize(0, 0);
}

void TDropForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateMinimumSize();
}

void TDropForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int32_t barHeight = slider1->sizeHint().height();
  const int32_t labelWidth = 32;
  ImgView321->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
  PaintBox1->setGeometry(ImgView321->rect());
  slider1->setGeometry(0, height() - barHeight, std::max(0, width() - labelWidth), barHeight);
  Label1->setGeometry(width() - labelWidth, height() - barHeight, labelWidth, barHeight);
}

void TDropForm::slider1Change() {
  const int32_t p = slider1->value();
  if (p == 0) {
    // Ends after one nested call, because the new position is -1 or 1. Leaving 1 downwards at
    // scale 1.0 lands on -1; leaving -1 upwards at 0.95 lands on 1.
    slider1->setValue(NavigatorSkipZero(Scale));  // runs this handler again
    return;
  }
  const TBitmap32* bitmap = ImgView321->Bitmap();
  Scale = NavigatorScale(p, Scale, bitmap->Width(), bitmap->Height());
  // Snapped with the new Scale before the view takes it, so both bars start on a whole image pixel
  // at the new zoom.
  for (TCustomRangeBar* bar : {ImgView321->HorzScroll(), ImgView321->VertScroll()})
    if (bar) bar->SetPosition(float(SnapScrollPosition(bar->Position(), Scale)));
  ImgView321->SetScale(float(Scale));
  // Positions below 0 would wrap to huge values in uint16_t, so the step is at least 1.
  ImgView321->ScrollBars()->SetIncrement(uint16_t(std::max(1, p)));
  Label1->setText(QString::number(p) + "x");
}

void TDropForm::PaintBox1MouseUp(int32_t X, int32_t Y) {
  const int32_t horz = ImgView321->HorzScroll() ? int32_t(ImgView321->HorzScroll()->Position()) : 0;
  const int32_t vert = ImgView321->VertScroll() ? int32_t(ImgView321->VertScroll()->Position()) : 0;
  const TPoint p = NavigatorImagePoint(X, Y, horz, vert, slider1->value(), Scale);
  // Either the callback or the document it returns may be missing; the click then does nothing.
  TNavigatorTarget* document = ActiveDocument ? ActiveDocument() : nullptr;
  if (!document) return;
  const TPoint scroll =
      NavigatorJumpScroll(p, document->MouseSurfaceWidth(), document->MouseSurfaceHeight(), document->Zoom());
  document->SetViewScroll(scroll.X, scroll.Y);
}

bool TDropForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox1 && event->type() == QEvent::MouseButtonRelease) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    PaintBox1MouseUp(pos.x(), pos.y());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brm
