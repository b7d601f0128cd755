/*
 * Runs the base handler and then the enter or exit callback if one is set; painting opens a
 * painter only when OnPaint exists.
 */
#include "shared/controls/mouse_paint_box.h"

#include <QPainter>

namespace brm {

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
  QPainter painter(this);
  OnPaint(this, painter);
}

}  // namespace brm
