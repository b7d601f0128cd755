/*
 * Turns a held mouse button into a run of accelerating clicks. A press finds its arrow with
 * StateAt, reports the first step through Click and starts the timer; each timeout goes through
 * Repeat, which shortens the interval and clicks again until the release stops it. The pressed
 * arrow and the step count are shared by these handlers, and painting reads the pressed arrow for
 * its highlight.
 */
#include "shared/controls/four_way_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace brm {

namespace {

// The first repeat comes after this pause; repeats start at the slower interval and speed up.
constexpr int kRepeatPauseMs = 400;
constexpr int kRepeatIntervalMs = 100;

// The arrow triangle of a state in a w x h box, pointing outward.
QPolygon ArrowOf(TFourWayState state, int w, int h) {
  // The arrow size a is a sixth of the smaller side, at least 2. In a 24 x 24 box a is 4: the up
  // arrow has its tip at (12, 4) and its base at y = 8, from x = 8 to 16.
  const int cx = w / 2, cy = h / 2, a = std::max(2, std::min(w, h) / 6);
  switch (state) {
    case fwUp: return QPolygon({QPoint(cx, a), QPoint(cx - a, 2 * a), QPoint(cx + a, 2 * a)});
    case fwDown: return QPolygon({QPoint(cx, h - 1 - a), QPoint(cx - a, h - 1 - 2 * a), QPoint(cx + a, h - 1 - 2 * a)});
    case fwLeft: return QPolygon({QPoint(a, cy), QPoint(2 * a, cy - a), QPoint(2 * a, cy + a)});
    case fwRight:
      return QPolygon({QPoint(w - 1 - a, cy), QPoint(w - 1 - 2 * a, cy - a), QPoint(w - 1 - 2 * a, cy + a)});
    default: return {};
  }
}

}  // namespace

TFourWaySpinner::TFourWaySpinner(QWidget* parent) : QWidget(parent) {
  repeat_ = new QTimer(this);
  connect(repeat_, &QTimer::timeout, this, [this] { Repeat(); });
  resize(24, 24);
}

TFourWayState TFourWaySpinner::StateAt(int32_t w, int32_t h, int32_t x, int32_t y) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) return fwNone;
  // Distances from the centre, scaled to a square; the larger one decides the axis.
  const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
  // At 24 x 24 the dead spot is the 4 x 4 pixels from 10 to 13 on both axes. Outside it, points
  // exactly on a diagonal count as up or down, so (0, 0) is up.
  if (std::abs(dx) < 0.08 && std::abs(dy) < 0.08) return fwNone;
  if (std::abs(dy) >= std::abs(dx)) return dy < 0 ? fwUp : fwDown;
  return dx < 0 ? fwLeft : fwRight;
}

void TFourWaySpinner::Click(TFourWayState state) {
  if (state == fwNone) return;
  // The count goes on from the last press, since a press is what resets it; a Click made by the
  // program continues that count.
  ++steps_;
  if (OnClick) OnClick(state, Delta, steps_);
}

void TFourWaySpinner::Repeat() {
  if (pressed_ == fwNone) {
    repeat_->stop();
    return;
  }
  // Each repeat a little faster, until Acceleration times the first rate.
  const int fastest = std::max(1, kRepeatIntervalMs / std::max(1, Acceleration));
  // The 400 ms pause is cut to 100 at the first repeat, then the interval shrinks by a tenth each
  // time: 100, 90, 81, 72 and so on. With Acceleration 10 it settles at 10 ms; with 1 or less it
  // stays at 100.
  repeat_->setInterval(std::max(fastest, std::min(kRepeatIntervalMs, repeat_->interval() * 9 / 10)));
  Click(pressed_);
}

void TFourWaySpinner::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  const QPoint p = event->position().toPoint();
  pressed_ = StateAt(width(), height(), p.x(), p.y());
  steps_ = 0;
  update();
  if (pressed_ == fwNone) return;
  Click(pressed_);
  repeat_->start(kRepeatPauseMs);
}

void TFourWaySpinner::mouseReleaseEvent(QMouseEvent* event) {
  repeat_->stop();
  // Cleared before OnMouseUp runs, so a handler that asks Pressed() gets fwNone.
  pressed_ = fwNone;
  update();
  const QPoint p = event->position().toPoint();
  if (OnMouseUp && rect().contains(p)) OnMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TFourWaySpinner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!ForceSquare || width() == height()) return;
  const int side = std::min(width(), height());
  // This resize brings a further resize event, which ends at the check above because both sides
  // are then equal: 30 x 24 becomes 24 x 24.
  resize(side, side);
}

void TFourWaySpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), palette().button());
  p.setPen(palette().mid().color());
  p.drawRect(0, 0, w - 1, h - 1);
  p.drawLine(0, 0, w - 1, h - 1);
  p.drawLine(w - 1, 0, 0, h - 1);
  for (TFourWayState s : {fwUp, fwDown, fwLeft, fwRight}) {
    const QColor c = !isEnabled()    ? palette().mid().color()
                     : s == pressed_ ? palette().highlight().color()
                                     : palette().buttonText().color();
    p.setPen(c);
    p.setBrush(c);
    p.drawPolygon(ArrowOf(s, w, h));
  }
}

}  // namespace brm
