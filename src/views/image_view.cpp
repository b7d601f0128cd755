// The image view: the image control with range bars, centring and scrolling.
#include "views/image32.h"
#include "views/views_internal.h"

namespace brm {

using namespace views_detail;

// ---------------------------------------------------------------- TIVScrollProperties

void TIVScrollProperties::Assign(const TIVScrollProperties& source) {
  if (&source == this) return;
  // Each getter reads the source's stored looks and each setter applies them to both bars of this
  // view. The scroll positions are not copied.
  SetIncrement(source.Increment());
  SetColor(source.Color());
  SetBackgnd(source.Backgnd());
  SetButtonSize(source.ButtonSize());
  SetHandleColor(source.HandleColor());
  SetShowArrows(source.ShowArrows());
  SetShowHandleGrip(source.ShowHandleGrip());
  SetStyle(source.Style());
  SetSize(source.Size());
}

int32_t TIVScrollProperties::GetHorzPosition() const { return Trunc(View_->HorzScroll_->Position()); }
int32_t TIVScrollProperties::GetVertPosition() const { return Trunc(View_->VertScroll_->Position()); }

void TIVScrollProperties::SetHorzPosition(int32_t value) {
  // Moving the bar alone does not place the bitmap; UpdateImage turns the bar's position into the
  // offset.
  View_->HorzScroll_->SetPosition(float(value));
  View_->UpdateImage();
}

void TIVScrollProperties::SetVertPosition(int32_t value) {
  View_->VertScroll_->SetPosition(float(value));
  View_->UpdateImage();
}

bool TIVScrollProperties::HorzAtEnd() const {
  const TCustomRangeBar* b = View_->HorzScroll_;
  // Content smaller than the window counts as at the end: range 100 and window 300 give -200,
  // which is not above position 0. With range 500 and window 300, the end is reached at position
  // 200.
  return !(float(b->Range() - b->Window()) > b->Position());
}

bool TIVScrollProperties::VertAtEnd() const {
  const TCustomRangeBar* b = View_->VertScroll_;
  return !(float(b->Range() - b->Window()) > b->Position());
}

// The shared settings are written to both bars, so reading the horizontal one answers for the
// pair. A value set directly on the vertical bar would not show here.
uint16_t TIVScrollProperties::Increment() const { return View_->HorzScroll_->Increment(); }
void TIVScrollProperties::SetIncrement(uint16_t value) {
  View_->HorzScroll_->SetIncrement(value);
  View_->VertScroll_->SetIncrement(value);
}

int32_t TIVScrollProperties::Size() const { return View_->ScrollBarSize_; }
// Thickness belongs to the view and not to a bar, because a change moves the bars, the grip and
// the viewport.
void TIVScrollProperties::SetSize(int32_t value) { View_->SetScrollBarSize(value); }

QColor TIVScrollProperties::Color() const { return View_->HorzScroll_->Color(); }
void TIVScrollProperties::SetColor(const QColor& value) {
  View_->HorzScroll_->SetColor(value);
  View_->VertScroll_->SetColor(value);
}
TRBBackgnd TIVScrollProperties::Backgnd() const { return View_->HorzScroll_->Backgnd(); }
void TIVScrollProperties::SetBackgnd(TRBBackgnd value) {
  View_->HorzScroll_->SetBackgnd(value);
  View_->VertScroll_->SetBackgnd(value);
}
int32_t TIVScrollProperties::ButtonSize() const { return View_->HorzScroll_->ButtonSize(); }
void TIVScrollProperties::SetButtonSize(int32_t value) {
  View_->HorzScroll_->SetButtonSize(value);
  View_->VertScroll_->SetButtonSize(value);
}
QColor TIVScrollProperties::HandleColor() const { return View_->HorzScroll_->HandleColor(); }
void TIVScrollProperties::SetHandleColor(const QColor& value) {
  View_->HorzScroll_->SetHandleColor(value);
  View_->VertScroll_->SetHandleColor(value);
}
bool TIVScrollProperties::ShowArrows() const { return View_->HorzScroll_->ShowArrows(); }
void TIVScrollProperties::SetShowArrows(bool value) {
  View_->HorzScroll_->SetShowArrows(value);
  View_->VertScroll_->SetShowArrows(value);
}
bool TIVScrollProperties::ShowHandleGrip() const { return View_->HorzScroll_->ShowHandleGrip(); }
void TIVScrollProperties::SetShowHandleGrip(bool value) {
  View_->HorzScroll_->SetShowHandleGrip(value);
  View_->VertScroll_->SetShowHandleGrip(value);
}
TRBStyle TIVScrollProperties::Style() const { return View_->HorzScroll_->Style(); }
void TIVScrollProperties::SetStyle(TRBStyle value) {
  View_->HorzScroll_->SetStyle(value);
  View_->VertScroll_->SetStyle(value);
}

// ---------------------------------------------------------------- TCustomImgView32

TCustomImgView32::TCustomImgView32(QWidget* parent) : TCustomImage32(parent) {
  // The bars and the grip are child widgets, so Qt deletes them with the view; the members are
  // plain pointers without ownership.
  HorzScroll_ = new TCustomRangeBar(this, sbHorizontal);
  VertScroll_ = new TCustomRangeBar(this, sbVertical);
  for (TCustomRangeBar* bar : {HorzScroll_, VertScroll_}) {
    bar->SetCentered(Centered_);
    bar->SetIncrement(8);
    bar->OnChange = [this](TCustomRangeBar* sender) { ScrollHandler(sender); };
  }
  Grip_ = new QSizeGrip(this);
  Grip_->hide();
  // Scrolling relies on this pair: smScale makes the shown size follow Scale, and baCustom makes
  // the placement follow the offsets that UpdateImage computes.
  SetScaleMode(smScale);
  SetBitmapAlign(baCustom);
  AlignAll();
}

TCustomImgView32::~TCustomImgView32() {
  // The bars are deleted later, by the QWidget destructor, when this class's part is already gone.
  // Clearing the handlers keeps a late change from calling into it.
  HorzScroll_->OnChange = nullptr;
  VertScroll_->OnChange = nullptr;
}

int32_t TCustomImgView32::EffectiveScrollBarSize() const {
  if (ScrollBarSize_ > 0) return ScrollBarSize_;
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TCustomImgView32::SetScrollBarSize(int32_t value) {
  // A negative thickness becomes 0, which selects the style's own scroll-bar thickness.
  value = std::max(value, 0);
  if (value == ScrollBarSize_) return;
  ScrollBarSize_ = value;
  // The order matters: the bars take their new geometry, the ranges follow, and the offsets are
  // worked out from both.
  AlignAll();
  UpdateScrollBars();
  UpdateImage();
}

TRect TCustomImgView32::GetViewportRect() const {
  const int32_t sb = EffectiveScrollBarSize();
  // The strips on the right and at the bottom are set aside whether or not there is anything to
  // scroll. A 300 x 200 view with bars of 16 has a 284 x 184 viewport; a view smaller than its
  // bars gets 0, not a negative size.
  return {0, 0, std::max(width() - sb, 0), std::max(height() - sb, 0)};
}

bool TCustomImgView32::GripVisible() const {
  switch (SizeGrip_) {
    case sgAlways: return true;
    case sgNone: return false;
    case sgAuto: break;
  }
  // Only a view that reaches the bottom-right corner of its window sizes the window.
  const QWidget* w = window();
  if (w == this) return true;
  // The view's far corner is expressed in window coordinates: a 300 x 200 view at (10, 10) matches
  // a window of 310 x 210.
  return mapTo(w, QPoint(width(), height())) == QPoint(w->width(), w->height());
}

void TCustomImgView32::SetSizeGrip(TSizeGripStyle value) {
  if (value == SizeGrip_) return;
  SizeGrip_ = value;
  UpdateGrip();
  update();
}

void TCustomImgView32::UpdateGrip() {
  const TRect vp = GetViewportRect();
  const int32_t sb = EffectiveScrollBarSize();
  // The grip fills the square where the two bar strips meet.
  Grip_->setGeometry(vp.Right, vp.Bottom, sb, sb);
  Grip_->setVisible(GripVisible());
}

void TCustomImgView32::AlignAll() {
  // The bar pointers are null until the constructor creates them, and a call before that has
  // nothing to align.
  if (!HorzScroll_) return;
  const TRect vp = GetViewportRect();
  const int32_t sb = EffectiveScrollBarSize();
  HorzScroll_->setGeometry(0, vp.Bottom, vp.Width(), sb);
  VertScroll_->setGeometry(vp.Right, 0, sb, vp.Height());
  HorzScroll_->SetWindow(vp.Width());
  VertScroll_->SetWindow(vp.Height());
  UpdateGrip();
}

void TCustomImgView32::UpdateScrollBars() {
  const TSize size = GetBitmapSize();
  const TRect vp = GetViewportRect();
  HorzScroll_->SetWindow(vp.Width());
  VertScroll_->SetWindow(vp.Height());
  // The range is the bitmap's size as shown, in control pixels: a width of 400 at scale 0.5 gives
  // 200. Scale and bitmap must be up to date before this runs.
  HorzScroll_->SetRange(size.cx);
  VertScroll_->SetRange(size.cy);
}

void TCustomImgView32::UpdateImage() {
  // Each offset setter ends in Changed(), which is silent during an update, so the scope makes one
  // change out of the two.
  TUpdateScope<TCustomImgView32> update(*this, TUpdateScope<TCustomImgView32>::ThenChanged);
  const TRect vp = GetViewportRect();
  const TSize size = GetBitmapSize();
  if (Centered_) {
    // Each axis is decided by itself: a 200-wide bitmap in a 300-wide viewport is centred at
    // offset 50, while a 500-wide one at bar position 120 gets offset -120.
    SetOffsetHorz(vp.Width() > size.cx ? float(vp.Width() - size.cx) / 2.0f : -HorzScroll_->Position());
    SetOffsetVert(vp.Height() > size.cy ? float(vp.Height() - size.cy) / 2.0f : -VertScroll_->Position());
  } else {
    SetOffsetHorz(-HorzScroll_->Position());
    SetOffsetVert(-VertScroll_->Position());
  }
  // The setters return early when an offset stays the same, yet the shown size may have changed,
  // so the cache is dropped in any case.
  DropCache();
}

void TCustomImgView32::ScrollToCenter(int32_t X, int32_t Y) {
  // The lock makes ScrollHandler ignore the bars' change events. Otherwise the image would be
  // placed with one axis moved and the other still old, and OnScroll would fire for a move made by
  // the program.
  ScrollLock_ = true;
  try {
    AlignAll();
    const TRect vp = GetViewportRect();
    // The point is scaled to control pixels and moved back by half a viewport: X = 400 at scale
    // 0.5 in a 300-wide viewport gives 200 - 150 = 50.
    HorzScroll_->SetPosition(float(X) * Scale() - float(vp.Width()) / 2.0f);
    VertScroll_->SetPosition(float(Y) * Scale() - float(vp.Height()) / 2.0f);
  } catch (...) {
    // A lock left set would make the view ignore its bars from then on.
    ScrollLock_ = false;
    throw;
  }
  ScrollLock_ = false;
  UpdateImage();
}

void TCustomImgView32::ScrollHandler(TCustomRangeBar* Sender) {
  if (ScrollLock_) return;
  Sender->update();
  // The offsets are updated before DoScroll, so an OnScroll handler already sees the new
  // placement.
  UpdateImage();
  DoScroll();
  update();
}

void TCustomImgView32::DoScroll() {
  if (OnScroll) OnScroll(this);
}

void TCustomImgView32::SetCentered(bool value) {
  // Setting the present value again is not skipped: it scrolls back to the middle of the bitmap,
  // or to its top-left corner when centring is off.
  Centered_ = value;
  HorzScroll_->SetCentered(value);
  VertScroll_->SetCentered(value);
  if (value)
    ScrollToCenter(Bitmap()->Width() / 2, Bitmap()->Height() / 2);
  else
    ScrollToCenter(0, 0);
}

void TCustomImgView32::BitmapResized() {
  // The base goes first because AutoSize may resize the control; ranges and positions then start
  // from the final size.
  TCustomImage32::BitmapResized();
  UpdateScrollBars();
  if (Centered_) {
    ScrollToCenter(Bitmap()->Width() / 2, Bitmap()->Height() / 2);
  } else {
    // Both bars return to the start under the lock, so the image is placed once, by the
    // UpdateImage call below.
    ScrollLock_ = true;
    HorzScroll_->SetPosition(0);
    VertScroll_->SetPosition(0);
    ScrollLock_ = false;
    UpdateImage();
  }
}

void TCustomImgView32::Loaded() {
  // OnInitStages fires here, before the ranges and the starting position are set from the bitmap.
  TCustomImage32::Loaded();
  UpdateScrollBars();
  if (Centered_) {
    ScrollToCenter(Bitmap()->Width() / 2, Bitmap()->Height() / 2);
  } else {
    ScrollToCenter(0, 0);
  }
}

void TCustomImgView32::DoScaleChange() {
  DropCache();
  // Ranges come before offsets: UpdateImage reads the bar positions, which belong to the new
  // scaled size once the ranges are set.
  UpdateScrollBars();
  UpdateImage();
  Invalidate();
}

void TCustomImgView32::resizeEvent(QResizeEvent* event) {
  TCustomImage32::resizeEvent(event);
  // The bars are child widgets placed by hand, so a resize has to move them before ranges and
  // offsets are fitted to the new viewport.
  AlignAll();
  UpdateScrollBars();
  UpdateImage();
  update();  // the corner too
}

void TCustomImgView32::paintEvent(QPaintEvent* event) {
  // The picture is painted first; the corner square lies outside the viewport and is filled
  // afterwards when no grip covers it.
  TCustomImage32::paintEvent(event);
  if (GripVisible()) return;  // the grip paints the corner
  const TRect vp = GetViewportRect();
  const int32_t sb = EffectiveScrollBarSize();
  QPainter painter(this);
  painter.fillRect(QRect(vp.Right, vp.Bottom, sb, sb), palette().color(QPalette::Button));
}

void TCustomImgView32::MouseEnter() {
  // The view's own handling: the cursor layers (Tag 1) show again.
  if (Layers()->Count() == 0) return;
  for (int32_t i = 0; i < Layers()->Count(); ++i) {
    TCustomLayer* layer = Layers()->Items(i);
    // Tag 1 is how a layer is marked as a cursor layer; layers with another tag keep their
    // visibility when the mouse enters or leaves.
    if (layer->Tag != 1) continue;
    layer->SetVisible(true);
    Invalidate();
  }
}

void TCustomImgView32::MouseLeave() {
  // The cursor layers (Tag 1) hide and move out of sight while the mouse is elsewhere.
  if (Layers()->Count() == 0) return;
  for (int32_t i = 0; i < Layers()->Count(); ++i) {
    TCustomLayer* layer = Layers()->Items(i);
    if (layer->Tag != 1) continue;
    layer->SetVisible(false);
    // Layers of other types have no location to set and are just hidden. MouseEnter makes a layer
    // visible without moving it back, so its location stays here until other code sets it.
    if (auto* positioned = dynamic_cast<TPositionedLayer*>(layer)) positioned->SetLocation(FloatRect(-500, -500, 0, 0));
    Invalidate();
  }
}

}  // namespace brm
