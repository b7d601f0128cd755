/*
 * Turns Qt mouse input into calls on the form and paints what has to lie above the picture. The
 * surface keeps no drawing state: each paint reads the slices, the collected points, the zoom and
 * the scroll position from the form, so a change there shows only when this widget repaints.
 * Slices are painted first and the stroke last, each with its own painter.
 */
#include "document/paint_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

#include "document/child_form.h"
#include "document/painting_host.h"
#include "platform/arith.h"

namespace brm {

TMouseButton MouseButtonOf(const QMouseEvent& e) {
  switch (e.button()) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // Any button besides right and middle, a side button for instance, counts as the left one.
    default: return mbLeft;
  }
}

TShiftState ShiftStateOf(const QMouseEvent& e) {
  TShiftState s = 0;
  const Qt::KeyboardModifiers m = e.modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  // Qt reports the buttons held after the event, so a press includes its own button and a release
  // no longer does.
  const Qt::MouseButtons b = e.buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TPaintSurface::TPaintSurface(TChildForm* form, QWidget* parent) : QWidget(parent), Form_(form) {
  // Without tracking, Qt would send moves only while a button is held, and hovering would never
  // reach the form.
  setMouseTracking(true);
  // Qt must not erase this widget before painting, or the view beneath would be covered.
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

void DrawSlices(QPainter& painter, const TSliceNode* node, const TSliceNode* current, float zoom,
                const TPoint& scroll) {
  if (zoom <= 0) return;
  // The scroll is cut to whole image pixels before scaling: at zoom 2 a scroll of 25 gives 12, so
  // a slice edge at 20 lands on (20 - 12) x 2 = 16.
  const int32_t h = Trunc(double(scroll.X) / zoom), v = Trunc(double(scroll.Y) / zoom);
  painter.setRenderHint(QPainter::Antialiasing, false);
  VisitSlices(node, [&](const TSliceNode& n) {
    const bool picked = current && (&n == current || &n == current->Sibling);
    const QBrush brush = picked ? QBrush(Qt::black, Qt::FDiagPattern) : QBrush(Qt::NoBrush);
    const int32_t l = Trunc(double(n.X1 - h) * zoom), t = Trunc(double(n.Y1 - v) * zoom);
    const int32_t r = Trunc(double(n.X2 - h) * zoom), b = Trunc(double(n.Y2 - v) * zoom);
    // As a device-context rectangle: the outline runs on its left and top edges and one pixel
    // inside its right and bottom ones.
    const QRect box(l, t, std::max(0, r - l - 1), std::max(0, b - t - 1));
    // White goes down first so that it fills the gaps between the black dots, which keeps the
    // outline visible on dark and light pictures.
    for (Qt::PenStyle style : {Qt::SolidLine, Qt::DotLine}) {
      QPen pen(style == Qt::SolidLine ? Qt::white : Qt::black);
      pen.setWidth(1);
      pen.setStyle(style);
      painter.setPen(pen);
      painter.setBrush(brush);
      painter.drawRect(box);
    }
  });
}

void TPaintSurface::paintEvent(QPaintEvent*) {
  const TChildForm& f = *Form_;
  const int32_t tab = f.TabIndex();
  if (tab == tabInternet && f.SliceRoot) {
    // The painter lives in this block so that it has ended before the stroke's painter starts; Qt
    // allows one active painter on a widget at a time.
    QPainter painter(this);
    DrawSlices(painter, f.SliceRoot.get(), f.CurrentSlice, f.Zoom, f.ScrollPosition());
  }
  // The freehand object collected so far, in window coordinates.
  if (!f.MouseIsDown || f.PointCount < 2 || (tab != tabObjects && tab != tabInternet) || !f.Host() ||
      !f.Host()->ToolButtonDown(tiDrawing))
    return;
  const TPoint scroll = f.ScrollPosition();
  const int32_t n = std::min<int32_t>(f.PointCount, int32_t(f.Points.size()));
  std::vector<QPoint> pts;
  pts.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const TPoint& q = f.Points[size_t(i)];
    // Here the scroll is taken off after scaling, unlike in DrawSlices: x 10 at zoom 2 with scroll
    // 5 gives 15.
    pts.emplace_back(Trunc(double(q.X) * f.Zoom - scroll.X), Trunc(double(q.Y) * f.Zoom - scroll.Y));
  }
  QPainter painter(this);
  // The red part is in the low byte: 0x0000FF is pure red.
  const TColor c = f.LeftColor;
  QPen pen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  // The stroke is previewed at its zoomed width, with one pixel as the least: width 3 at zoom 0.25
  // truncates to 0 and becomes 1.
  pen.setWidth(std::max(1, Trunc(double(f.Host()->Settings().LineWidth) * f.Zoom)));
  painter.setPen(pen);
  painter.drawPolyline(pts.data(), int(pts.size()));
}

}  // namespace brm
