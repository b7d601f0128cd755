/*
 * Holds a floating-point scroll position inside limits worked out from the range and the window,
 * and draws it as a handle on a track between two arrow buttons. Painting and hit tests share the
 * same rectangle methods, so a click lands on what is drawn. A press picks a zone: on the handle
 * it starts a drag, elsewhere it makes one step and starts a repeat timer. Dragging, stepping and
 * the wheel move the bar through SetPosition, which clamps, repaints and notifies.
 */
#include "views/range_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace brm {

namespace {
// Least handle length in pixels, so that a huge range still leaves something to grab.
constexpr int kMinHandle = 8;
constexpr int kFirstDelay = 400;  // ms before a held button repeats
constexpr int kRepeatDelay = 60;
}  // namespace

TCustomRangeBar::TCustomRangeBar(QWidget* parent, TScrollBarKind kind) : QWidget(parent), Kind_(kind) {
  Color_ = palette().color(QPalette::Button);
  HandleColor_ = palette().color(QPalette::Button).darker(115);
  repeat_ = new QTimer(this);
  // The first timeout comes after the long delay of the press. It then shortens the interval, so
  // later steps follow at the faster rate.
  QObject::connect(repeat_, &QTimer::timeout, this, [this] {
    repeat_->setInterval(kRepeatDelay);
    Step();
  });
  // Tells Qt not to erase the background first, so paintEvent has to fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(Kind_ == sbHorizontal ? QSize(120, 16) : QSize(16, 120));
}

TCustomRangeBar::~TCustomRangeBar() = default;

// Only the axis changes. The widget keeps its size, so a caller turning the bar has to resize it
// too.
void TCustomRangeBar::SetKind(TScrollBarKind value) {
  if (Kind_ == value) return;
  Kind_ = value;
  update();
}

// Negative when centred content is smaller than the window: range 100 in window 300 gives -100.
float TCustomRangeBar::MinPosition() const {
  if (Range_ < Window_ && Centered_) return (Range_ - Window_) / 2.0f;
  return 0.0f;
}

// Falls back to the minimum when all content fits, so the span is zero and the limits given to
// std::clamp are never reversed.
float TCustomRangeBar::MaxPosition() const {
  if (Range_ <= Window_) return MinPosition();
  return float(Range_ - Window_);
}

void TCustomRangeBar::SetPosition(float value) {
  // A NaN would pass through std::clamp and compare unequal to any stored position, so it is
  // replaced before both.
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, MinPosition(), MaxPosition());
  if (value == Position_) return;
  // Stored before OnChange runs, so a handler reads the new position, and setting the same value
  // again from there ends at the test above.
  Position_ = value;
  update();
  if (OnChange) OnChange(this);
}

void TCustomRangeBar::Reclamp() {
  // Repaints even if the position stays, because the handle's length depends on range and window.
  // OnChange fires only if the new limits move the position.
  update();
  SetPosition(Position_);
}

void TCustomRangeBar::SetRange(int32_t value) {
  value = std::max(value, 0);
  if (value == Range_) return;
  Range_ = value;
  Reclamp();
}

void TCustomRangeBar::SetWindow(int32_t value) {
  value = std::max(value, 0);
  if (value == Window_) return;
  Window_ = value;
  Reclamp();
}

void TCustomRangeBar::SetCentered(bool value) {
  if (value == Centered_) return;
  Centered_ = value;
  Reclamp();
}

void TCustomRangeBar::SetColor(const QColor& value) {
  if (Color_ != value) {
    Color_ = value;
    update();
  }
}
void TCustomRangeBar::SetBackgnd(TRBBackgnd value) {
  if (Backgnd_ != value) {
    Backgnd_ = value;
    update();
  }
}
void TCustomRangeBar::SetButtonSize(int32_t value) {
  value = std::max(value, 0);
  if (ButtonSize_ != value) {
    ButtonSize_ = value;
    update();
  }
}
void TCustomRangeBar::SetHandleColor(const QColor& value) {
  if (HandleColor_ != value) {
    HandleColor_ = value;
    update();
  }
}
void TCustomRangeBar::SetShowArrows(bool value) {
  if (ShowArrows_ != value) {
    ShowArrows_ = value;
    update();
  }
}
void TCustomRangeBar::SetShowHandleGrip(bool value) {
  if (ShowHandleGrip_ != value) {
    ShowHandleGrip_ = value;
    update();
  }
}
void TCustomRangeBar::SetStyle(TRBStyle value) {
  if (Style_ != value) {
    Style_ = value;
    update();
  }
}

// ---- geometry

int32_t TCustomRangeBar::Thickness() const { return Kind_ == sbHorizontal ? height() : width(); }
int32_t TCustomRangeBar::Length() const { return Kind_ == sbHorizontal ? width() : height(); }
int32_t TCustomRangeBar::Along(const QPoint& p) const { return Kind_ == sbHorizontal ? p.x() : p.y(); }

QRect TCustomRangeBar::ButtonRect(bool first) const {
  if (!ShowArrows_) return {};
  int32_t size = ButtonSize_ > 0 ? ButtonSize_ : Thickness();
  // At most half the bar each, so the two buttons cannot overlap on a short bar.
  size = std::min(size, Length() / 2);
  if (size <= 0) return {};
  int32_t start = first ? 0 : Length() - size;
  return Kind_ == sbHorizontal ? QRect(start, 0, size, height()) : QRect(0, start, width(), size);
}

QRect TCustomRangeBar::TrackRect() const {
  QRect b1 = ButtonRect(true), b2 = ButtonRect(false);
  // QRect::right() and bottom() name the last pixel inside, hence the added one. A 120 by 16 bar
  // with default buttons has its track from 16 to 103, 88 pixels long.
  int32_t start = b1.isNull() ? 0 : (Kind_ == sbHorizontal ? b1.right() + 1 : b1.bottom() + 1);
  int32_t end = b2.isNull() ? Length() : (Kind_ == sbHorizontal ? b2.left() : b2.top());
  int32_t len = std::max(end - start, 0);
  return Kind_ == sbHorizontal ? QRect(start, 0, len, height()) : QRect(0, start, width(), len);
}

QRect TCustomRangeBar::HandleRect() const {
  QRect track = TrackRect();
  const int32_t len = Kind_ == sbHorizontal ? track.width() : track.height();
  const float span = MaxPosition() - MinPosition();
  // No handle when nothing can scroll. This also guards the division by span below.
  if (len <= 0 || span <= 0 || Range_ <= 0) return {};
  // The handle takes the share of the track that the window takes of the range, multiplied in 64
  // bits to avoid overflow. A track of 88 with window 250 and range 1000 gives 22.
  int32_t size = int32_t(int64_t(len) * Window_ / std::max(Range_, 1));
  // The lower bound shrinks with a track under 8 pixels, which keeps the clamp limits in order.
  size = std::clamp(size, std::min(kMinHandle, len), len);
  // The handle travels over the track left free by its own length: 66 free pixels at position 375
  // of a span of 750 give offset 33.
  const int32_t offset = int32_t(std::lround((len - size) * (Position_ - MinPosition()) / span));
  const int32_t start = (Kind_ == sbHorizontal ? track.left() : track.top()) + offset;
  return Kind_ == sbHorizontal ? QRect(start, 0, size, height()) : QRect(0, start, width(), size);
}

// ---- painting

void TCustomRangeBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect all = rect();
  if (Backgnd_ == bgSolid) {
    p.fillRect(all, Color_);
  } else {
    p.fillRect(all, Color_.lighter(110));
    p.fillRect(all, QBrush(Color_.darker(110), Qt::Dense4Pattern));
  }
  const QColor arrow = isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid);
  for (bool first : {true, false}) {
    QRect b = ButtonRect(first);
    if (b.isNull()) continue;
    p.fillRect(b, Color_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(b.adjusted(0, 0, -1, -1));
    const QPoint c = b.center();
    const int s = std::max(2, std::min(b.width(), b.height()) / 4);
    QPolygon tri;
    if (Kind_ == sbHorizontal) {
      // The tip lies on the side of d and the base opposite, so -1 points to the start of the bar
      // and 1 to its end.
      int d = first ? -1 : 1;
      tri << QPoint(c.x() + d * s, c.y()) << QPoint(c.x() - d * s, c.y() - s) << QPoint(c.x() - d * s, c.y() + s);
    } else {
      int d = first ? -1 : 1;
      tri << QPoint(c.x(), c.y() + d * s) << QPoint(c.x() - s, c.y() - d * s) << QPoint(c.x() + s, c.y() - d * s);
    }
    p.setBrush(arrow);
    p.setPen(Qt::NoPen);
    p.drawPolygon(tri);
  }
  QRect h = HandleRect();
  if (!h.isNull()) {
    p.setBrush(HandleColor_);
    p.setPen(palette().color(QPalette::Dark));
    if (Style_ == rbsMac) {
      p.setRenderHint(QPainter::Antialiasing);
      p.drawRoundedRect(QRectF(h).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    } else {
      p.drawRect(h.adjusted(0, 0, -1, -1));
    }
    if (ShowHandleGrip_) {
      p.setPen(palette().color(QPalette::Shadow));
      const QPoint c = h.center();
      for (int i = -2; i <= 2; i += 2) {
        if (Kind_ == sbHorizontal)
          p.drawLine(c.x() + i, h.top() + 3, c.x() + i, h.bottom() - 3);
        else
          p.drawLine(h.left() + 3, c.y() + i, h.right() - 3, c.y() + i);
      }
    }
  }
}

// ---- mouse

void TCustomRangeBar::Step() {
  // A click on the track moves by one window, and by at least 1 so that an empty window still
  // scrolls.
  const float page = float(std::max(Window_, 1));
  switch (zone_) {
    case zButton1: SetPosition(Position_ - Increment_); break;
    case zButton2: SetPosition(Position_ + Increment_); break;
    case zTrack1: SetPosition(Position_ - page); break;
    case zTrack2: SetPosition(Position_ + page); break;
    default: break;
  }
}

void TCustomRangeBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->position().toPoint();
  if (ButtonRect(true).contains(pt)) {
    zone_ = zButton1;
  } else if (ButtonRect(false).contains(pt)) {
    zone_ = zButton2;
  } else {
    QRect h = HandleRect();
    if (h.isNull()) return;
    if (h.contains(pt)) {
      zone_ = zHandle;
      // The drag is measured from this point and position, and needs no timer.
      dragStart_ = Along(pt);
      dragPosition_ = Position_;
      return;
    }
    zone_ = Along(pt) < Along(h.topLeft()) ? zTrack1 : zTrack2;
  }
  // The first step happens at once. Starting the timer with the long delay also resets the short
  // interval left by an earlier press.
  Step();
  repeat_->start(kFirstDelay);
}

void TCustomRangeBar::mouseMoveEvent(QMouseEvent* event) {
  if (zone_ != zHandle) return;
  const QRect track = TrackRect(), h = HandleRect();
  const int32_t free = (Kind_ == sbHorizontal ? track.width() - h.width() : track.height() - h.height());
  if (free <= 0) return;
  const float span = MaxPosition() - MinPosition();
  // Working from the press values keeps rounding from building up and lets the handle rejoin the
  // pointer after an overshoot. With 66 free pixels and a span of 750, 10 pixels move about 114
  // units.
  SetPosition(dragPosition_ + (Along(event->position().toPoint()) - dragStart_) * span / free);
}

void TCustomRangeBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  zone_ = zNone;
  repeat_->stop();
}

void TCustomRangeBar::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units and moves three increments; turning up lowers the position. Two
  // notches up at increment 8 give -48.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) SetPosition(Position_ - float(steps) * Increment_ * 3);
  // Accepted even at an end of the span, so the parent does not scroll instead.
  event->accept();
}

}  // namespace brm
