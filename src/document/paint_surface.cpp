#include "document/paint_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <vector>

#include "document/child_form.h"
#include "document/painting_host.h"
#include "platform/arith.h"

namespace brm {

TMouseButton MouseButtonOf(const QMouseEvent& e) {
  switch (e.button()) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

TShiftState ShiftStateOf(const QMouseEvent& e) {
  TShiftState s = 0;
  const Qt::KeyboardModifiers m = e.modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  const Qt::MouseButtons b = e.buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TPaintSurface::TPaintSurface(TChildForm* form, QWidget* parent) : QWidget(parent), Form_(form) {
  setMouseTracking(true);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TPaintSurface::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Form_->PaintBox1MouseDown(MouseButtonOf(*event), ShiftStateOf(*event), p.x(), p.y());
}

void TPaintSurface::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Form_->PaintBox1MouseMove(ShiftStateOf(*event), p.x(), p.y());
}

void TPaintSurface::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Form_->PaintBox1MouseUp(MouseButtonOf(*event), ShiftStateOf(*event), p.x(), p.y());
}

void TPaintSurface::paintEvent(QPaintEvent*) {
  // The freehand object collected so far, in window coordinates.
  const TChildForm& f = *Form_;
  const int32_t tab = f.TabIndex();
  if (!f.MouseIsDown || f.PointCount < 2 || (tab != tabObjects && tab != tabInternet) || !f.Host() ||
      !f.Host()->ToolButtonDown(tiDrawing))
    return;
  const TPoint scroll = f.ScrollPosition();
  const int32_t n = std::min<int32_t>(f.PointCount, int32_t(f.Points.size()));
  std::vector<QPoint> pts;
  pts.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const TPoint& q = f.Points[size_t(i)];
    pts.emplace_back(Trunc(double(q.X) * f.Zoom - scroll.X), Trunc(double(q.Y) * f.Zoom - scroll.Y));
  }
  QPainter painter(this);
  const TColor c = f.LeftColor;
  QPen pen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  pen.setWidth(std::max(1, Trunc(double(f.Host()->Settings().LineWidth) * f.Zoom)));
  painter.setPen(pen);
  painter.drawPolyline(pts.data(), int(pts.size()));
}

}  // namespace brm
