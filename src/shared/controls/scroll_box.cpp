/*
 * Scrolls a widget by physically moving its child widgets, with one TControlScrollBar per axis
 * holding the state and a QScrollBar as its display and input. Changes of range, visibility,
 * border or size go through UpdateScrollBars, which recomputes both axes together because a bar on
 * one axis takes room from the other. The shared figure is calcRange_, the largest allowed
 * position: above 0 it also means that the bar is shown. User actions and code both end in
 * SetPosition, which clamps, moves the children by the difference and then brings the widget into
 * line. TMVScrollBox adds the switch for automatic ranges and paints through a kept surface.
 */
#include "shared/controls/scroll_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "raster/gradient.h"
#include "raster/palette.h"

namespace brm {

namespace {

int32_t BarExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

// Alignment of a child, from its "align" property: 0 none, 1 top, 2 bottom, 3 left, 4 right,
// 5 client (the class library's order).
int ChildAlign(const QWidget* child) { return child->property("align").toInt(); }

}  // namespace

// ---------------------------------------------------------------- TControlScrollBar

TControlScrollBar::TControlScrollBar(TMVScrollingWinControl* control, TScrollBarKind kind)
    : control_(control), kind_(kind) {}

// The position comes after visibility and range because it is clamped to calcRange_, which those
// two determine; set earlier, it would be cut to the old limit. SetRange also turns the owner's
// automatic range off.
void TControlScrollBar::Assign(const TControlScrollBar& source) {
  SetVisible(source.visible_);
  SetRange(source.range_);
  SetPosition(source.position_);
  Increment = source.Increment;
}

// Gives the client size along this bar's axis. With controlSB it is the size as it stands;
// otherwise it is corrected for the other bar: assumeSB takes off the room of a bar not yet shown,
// and without assumeSB the room of a shown bar is given back. With an extent of 17 and a border
// the correction is 16.
int32_t TControlScrollBar::ControlSize(bool controlSB, bool assumeSB) const {
  int32_t size = kind_ == sbVertical ? control_->ClientHeight() : control_->ClientWidth();
  if (controlSB) return size;
  const int32_t b = control_->HasBorder() ? 1 : 0;
  const int32_t m = BarExtent(control_);
  const bool otherShown = control_->BarShowing(kind_ == sbVertical ? sbHorizontal : sbVertical);
  if (assumeSB && !otherShown) return size - (m - b);
  if (!assumeSB && otherShown) return size + (m - b);
  return size;
}

// Automatic ranges use DoSetRange, since SetRange would clear autoScroll_ and stop the next
// recalculation. A free child ending at 300, a right-aligned one 50 wide and a Margin of 10 give a
// horizontal range of 360.
void TControlScrollBar::CalcAutoRange() {
  if (!control_->autoScroll_) return;
  int32_t range = 0, aligned = 0;
  for (QObject* o : control_->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    // The two bar widgets are children too and must not count as contents. isVisibleTo asks
    // whether the child would show if the box did, so the range can be computed while the box is
    // still hidden.
    if (!child || child == control_->hBar_ || child == control_->vBar_ || !child->isVisibleTo(control_)) continue;
    int align = ChildAlign(child);
    // Scrolling has already shifted the child by -position_, so adding position_ restores its
    // unscrolled place: a child at 300, 50 wide, scrolled by 40, gives 40 + 260 + 50 = 350.
    if (align == 0)
      range = std::max(
          range, position_ + (kind_ == sbHorizontal ? child->x() + child->width() : child->y() + child->height()));
    else if (kind_ == sbHorizontal && align == 4)
      aligned += child->width();
    else if (kind_ == sbVertical && align == 2)
      aligned += child->height();
  }
  DoSetRange(range + aligned + Margin);
}

void TControlScrollBar::DoSetRange(int32_t value) {
  range_ = std::max(0, value);
  control_->UpdateScrollBars();
}

void TControlScrollBar::SetRange(int32_t value) {
  // Without this the next CalcAutoRange, for example on a resize, would overwrite the range just
  // set.
  control_->autoScroll_ = false;
  DoSetRange(value);
}

void TControlScrollBar::SetVisible(bool value) {
  visible_ = value;
  control_->UpdateScrollBars();
}

// Computes how far the contents can move: a range of 500 in a client width of 183 gives 317. An
// invisible bar, or contents that fit, gives 0, which hides the widget and sends the position back
// to 0.
void TControlScrollBar::Update(bool controlSB, bool assumeSB) {
  calcRange_ = 0;
  if (visible_) calcRange_ = std::max(0, range_ - ControlSize(controlSB, assumeSB));
  QScrollBar* bar = control_->ScrollBarWidget(kind_);
  bar->setRange(0, calcRange_);
  bar->setPageStep(std::max(1, ControlSize(true, false)));
  bar->setSingleStep(Increment);
  bar->setVisible(calcRange_ > 0);
  // The limit may have shrunk, so the old position is clamped again: at 100 with a new limit of 60
  // the children move back by 40.
  SetPosition(position_);
}

void TControlScrollBar::SetPosition(int32_t value) {
  value = std::clamp(value, 0, calcRange_);
  if (value != position_) {
    // Children move against the position: going from 0 to 24 shifts them by -24. position_ is
    // stored before they move, so code reached from a child's move event already reads the new
    // value.
    int32_t old = position_;
    position_ = value;
    if (kind_ == sbHorizontal)
      control_->ScrollContents(old - value, 0);
    else
      control_->ScrollContents(0, old - value);
  }
  QScrollBar* bar = control_->ScrollBarWidget(kind_);
  // With tracking off, the slider can stand elsewhere than the value, so both are compared and
  // set.
  if (bar->value() != position_ || bar->sliderPosition() != position_) {
    bar->setValue(position_);
    bar->setSliderPosition(position_);
  }
}

// Steps may run past either end, as SetPosition clamps them: 312 plus an Increment of 8 with a
// limit of 317 stops at 317. The pos argument counts for scPosition alone.
void TControlScrollBar::ScrollMessage(TScrollCode code, int32_t pos) {
  switch (code) {
    case scLineUp: SetPosition(position_ - Increment); break;
    case scLineDown: SetPosition(position_ + Increment); break;
    case scPageUp: SetPosition(position_ - ControlSize(true, false)); break;
    case scPageDown: SetPosition(position_ + ControlSize(true, false)); break;
    case scPosition: SetPosition(pos); break;
    case scTop: SetPosition(0); break;
    case scBottom: SetPosition(calcRange_); break;
    default: break;  // no live tracking while the thumb is dragged
  }
}

// ---------------------------------------------------------------- TMVScrollingWinControl

TMVScrollingWinControl::TMVScrollingWinControl(QWidget* parent) : QWidget(parent) {
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  horz_ = new TControlScrollBar(this, sbHorizontal);
  vert_ = new TControlScrollBar(this, sbVertical);
  for (QScrollBar* bar : {hBar_, vBar_}) {
    bar->hide();
    // With tracking off, dragging the thumb leaves the bar's value unchanged until release.
    bar->setTracking(false);
    TControlScrollBar* owner = bar == hBar_ ? horz_ : vert_;
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, owner](int action) {
      TScrollCode code = scEndScroll;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
        case QAbstractSlider::SliderToMinimum: code = scTop; break;
        case QAbstractSlider::SliderToMaximum: code = scBottom; break;
        default: return;  // dragging: the contents move on release
      }
      owner->ScrollMessage(code, 0);
      // Qt emits actionTriggered after adjusting the slider position but before copying it into
      // the value. Overwriting it here makes the bar take the position computed by ScrollMessage
      // instead of Qt's own step.
      bar->setSliderPosition(owner->Position());
    });
    // Reads sliderPosition, not value, because with tracking off the value is still the one from
    // before the drag.
    connect(bar, &QAbstractSlider::sliderReleased, this,
            [bar, owner] { owner->ScrollMessage(scPosition, bar->sliderPosition()); });
  }
  setAttribute(Qt::WA_OpaquePaintEvent);  // the background is never erased
}

// The two state objects have no Qt parent and are deleted here; the QScrollBar widgets are
// children of this widget and are deleted by Qt.
TMVScrollingWinControl::~TMVScrollingWinControl() {
  delete horz_;
  delete vert_;
}

void TMVScrollingWinControl::SetColor(TCanvasColor value) {
  if (color_ == value) return;
  color_ = value;
  update();
}

bool TMVScrollingWinControl::BarShowing(TScrollBarKind kind) const {
  return (kind == sbHorizontal ? horz_ : vert_)->CalcRange() > 0;
}

int32_t TMVScrollingWinControl::ClientWidth() const {
  return std::max(0, width() - (border_ ? 2 : 0) - (BarShowing(sbVertical) ? BarExtent(this) : 0));
}

int32_t TMVScrollingWinControl::ClientHeight() const {
  return std::max(0, height() - (border_ ? 2 : 0) - (BarShowing(sbHorizontal) ? BarExtent(this) : 0));
}

// Order matters: the axis updated first must guess whether the other bar will appear, passed as
// assumeSB, while the second can use the real client size, since the first calcRange_ is then
// final. updatingBars_ drops nested calls, which would otherwise recompute from a half-updated
// pair.
void TMVScrollingWinControl::UpdateScrollBars() {
  if (updatingBars_) return;
  updatingBars_ = true;
  if (vert_->NeedsScrollBarVisible()) {
    horz_->Update(false, true);
    vert_->Update(true, false);
  } else {
    vert_->Update(false, horz_->NeedsScrollBarVisible());
    horz_->Update(true, false);
  }
  updatingBars_ = false;
  LayOutBars();
}

// Places the bars just inside the border and shortens each by the other's extent when that one is
// visible, leaving the corner free. Raising them keeps them above children added later.
void TMVScrollingWinControl::LayOutBars() {
  const int32_t m = BarExtent(this), b = border_ ? 1 : 0;
  hBar_->setGeometry(b, height() - b - m, std::max(0, width() - 2 * b - (vBar_->isVisible() ? m : 0)), m);
  vBar_->setGeometry(width() - b - m, b, m, std::max(0, height() - 2 * b - (hBar_->isVisible() ? m : 0)));
  hBar_->raise();
  vBar_->raise();
}

void TMVScrollingWinControl::CalcAutoRange() {
  if (resizing_) return;
  horz_->CalcAutoRange();
  vert_->CalcAutoRange();
}

// Hidden and aligned children move as well; skipping one would leave it out of step with
// position_.
void TMVScrollingWinControl::ScrollContents(int32_t dx, int32_t dy) {
  for (QObject* o : children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && child != hBar_ && child != vBar_) child->move(child->x() + dx, child->y() + dy);
  }
  update();
}

void TMVScrollingWinControl::ChangeScale(int32_t m, int32_t d) {
  // Going to 0 first puts the children back at their unscrolled coordinates. Manual ranges are
  // then scaled, so 400 with m / d = 120 / 96 becomes 500.
  horz_->SetPosition(0);
  vert_->SetPosition(0);
  if (!autoScroll_) {
    horz_->DoSetRange(MulDiv(horz_->Range(), m, d));
    vert_->DoSetRange(MulDiv(vert_->Range(), m, d));
  }
}

void TMVScrollingWinControl::resizeEvent(QResizeEvent* event) {
  resizing_ = true;
  QWidget::resizeEvent(event);
  resizing_ = false;
  UpdateScrollBars();
}

// ---------------------------------------------------------------- TMVScrollBox

TMVScrollBox::TMVScrollBox(QWidget* parent) : TMVScrollingWinControl(parent) { resize(185, 41); }

// Turning it off sets both ranges to 0, which hides the bars and returns the contents to their
// unscrolled place.
void TMVScrollBox::SetAutoScroll(bool value) {
  if (autoScroll_ == value) return;
  autoScroll_ = value;
  if (value) {
    CalcAutoRange();
  } else {
    HorzScrollBar().DoSetRange(0);
    VertScrollBar().DoSetRange(0);
  }
}

void TMVScrollBox::SetBorderStyle(TBorderStyle value) {
  if ((value == bsSingle) == border_) return;
  border_ = value == bsSingle;
  UpdateScrollBars();
  update();
}

void TMVScrollBox::PaintCanvas() {
  surface_.Begin(width(), height(), color_);
  if (!surface_.Canvas()) return;
  RealizeProgramPalette();
  TCanvas& c = *surface_.Canvas();
  c.Brush = TCanvasBrush{};
  c.Brush.Color = color_;
  // A handler replaces the plain fill entirely. It finds the brush reset and set to the unmodified
  // color_.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  // Bit 23 set: an RGB colour's blue is at least 128; system colours keep their value.
  TCanvasColor fill = (uint32_t(color_) & 0xFF000000u) ? color_ : TCanvasColor(color_ | 0x800000);
  c.Brush.Color = fill;
  c.FillRect({0, 0, width(), height()});
}

void TMVScrollBox::paintEvent(QPaintEvent*) {
  PaintCanvas();
  QPainter painter(this);
  painter.drawImage(0, 0, surface_.ScreenImage());
  // The border is drawn on the widget over the picture, so it is not part of surface_. The size is
  // reduced by 1 because a 1-pixel pen in QPainter covers one more pixel than the rectangle's
  // width and height.
  if (border_) {
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(0, 0, width() - 1, height() - 1);
  }
}

void TMVScrollBox::resizeEvent(QResizeEvent* event) {
  TMVScrollingWinControl::resizeEvent(event);
  if (OnResize) OnResize(this);
  // Runs after OnResize, so the ranges take in children that the handler has moved or resized.
  CalcAutoRange();
}

void TMVScrollBox::mousePressEvent(QMouseEvent* e) { FirePress(this, e); }
void TMVScrollBox::mouseReleaseEvent(QMouseEvent* e) { FireRelease(this, e); }
void TMVScrollBox::mouseDoubleClickEvent(QMouseEvent* e) { FireDoubleClick(this, e); }
void TMVScrollBox::mouseMoveEvent(QMouseEvent* e) { FireMove(this, e); }

}  // namespace brm
