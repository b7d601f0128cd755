/*
 * Fills a frameless, topmost window with a picture of the desktop and lets the user pick a point
 * or drag a rectangle on it. Choose shows the window and runs its own event loop until a mouse or
 * key handler calls Finish, which sets Finished and Accepted. The handlers work in window
 * coordinates and add origin_ when they store Chosen, so the caller gets desktop coordinates.
 */
#include "shared/dialogs/capture_window.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "raster/bitmap32.h"

namespace brm {

namespace {

// The rectangle with two opposite corners, both pixels included.
QRect CaptureCorners(const QPoint& a, const QPoint& b) {
  // QRect built from two points includes both, so the corners (2,3) and (5,3) give a width of 4
  // and a height of 1.
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

}  // namespace

TCaptureWindow::TCaptureWindow(const TBitmap32& desktop, const QPoint& origin, bool pickPoint, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      origin_(origin),
      pickPoint_(pickPoint) {
  setObjectName("CaptureWindow");
  setAttribute(Qt::WA_DeleteOnClose, false);
  desktop.AssignTo(picture_);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  setGeometry(QRect(origin, QSize(desktop.Width(), desktop.Height())));
}

bool TCaptureWindow::Choose(QRect& chosen) {
  Finished = Accepted = false;
  show();
  raise();
  activateWindow();
  grabKeyboard();
  // Handlers run inside the loop and may destroy the window; once self is null no member may be
  // touched.
  QPointer<TCaptureWindow> self(this);
  QEventLoop loop;
  while (self && !Finished && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (!self) return false;
  releaseKeyboard();
  hide();
  if (Accepted) chosen = Chosen;
  return Accepted;
}

void TCaptureWindow::Finish(bool accepted) {
  Accepted = accepted;
  Finished = true;
  dragging_ = false;
  update();
}

void TCaptureWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
  if (!dragging_) return;
  p.setPen(QPen(Qt::white, 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are cut by
  // one to keep the outline on the chosen pixels.
  p.drawRect(CaptureCorners(start_, end_).adjusted(0, 0, -1, -1));
}

void TCaptureWindow::mousePressEvent(QMouseEvent* event) {
  if (Finished) return;
  if (event->button() == Qt::RightButton) {
    Finish(false);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  start_ = end_ = event->position().toPoint();
  if (pickPoint_) {
    Chosen = QRect(start_ + origin_, QSize(1, 1));
    Finish(true);
    return;
  }
  dragging_ = true;
}

void TCaptureWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  end_ = event->position().toPoint();
  update();
}

void TCaptureWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  end_ = event->position().toPoint();
  // The rectangle between the two corners, both pixels included.
  const QRect r = CaptureCorners(start_, end_).translated(origin_);
  Chosen = r;
  // A press and release on the same pixel counts as a cancel; Choose then leaves the caller's
  // rectangle alone.
  Finish(end_ != start_);
}

void TCaptureWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Finish(false);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace brm
