/*
 * Passes enter and leave to the Qt base class and then to the optional callbacks, for a raised
 * panel and for a drawing area whose content comes from OnPaint.
 */
#include "shared/controls/mvpanel.h"

#include <QPainter>

namespace brm {

TMVPanel::TMVPanel(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Panel | QFrame::Raised); }

void TMVPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TMVPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (OnMouseExit) OnMouseExit(this);
}

TMVPaintBox::TMVPaintBox(QWidget* parent) : QWidget(parent) {}

void TMVPaintBox::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TMVPaintBox::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseExit) OnMouseExit(this);
}

void TMVPaintBox::paintEvent(QPaintEvent*) {
  if (!OnPaint) return;
  // The painter lives only for this call, so a handler must not keep the reference.
  QPainter painter(this);
  OnPaint(this, painter);
}

}  // namespace brm
