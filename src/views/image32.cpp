#include "views/image32.h"

#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/exceptions.h"
#include "raster/update_scope.h"

namespace brm {

namespace {

[[noreturn]] void ListIndexError(int32_t index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

std::map<TCursor, QCursor>& CursorTable() {
  static std::map<TCursor, QCursor> table;
  return table;
}

QCursor ToQCursor(TCursor id) {
  switch (id) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
  }
  if (id > 0) {
    auto it = CursorTable().find(id);
    if (it != CursorTable().end()) return it->second;
  }
  return QCursor(Qt::ArrowCursor);
}

// a * b / c to the nearest integer, with a 64-bit intermediate.
int32_t MulDivNearest(int64_t a, int64_t b, int64_t c) { return Round(double(a * b) / double(c)); }

// The dotted focus frame: every other pixel of the rectangle's outline inverted.
void DrawFocusRect(TBitmap32* dest, const TRect& r) {
  if (IsRectEmpty(r)) return;
  auto invert = [dest](int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < dest->Width() && y < dest->Height())
      dest->SetPixel(x, y, dest->GetPixel(x, y) ^ 0x00FFFFFFu);
  };
  for (int32_t x = r.Left; x < r.Right; x += 2) {
    invert(x, r.Top);
    if (r.Bottom - 1 > r.Top) invert(x, r.Bottom - 1);
  }
  for (int32_t y = r.Top + 2; y < r.Bottom - 1; y += 2) {
    invert(r.Left, y);
    if (r.Right - 1 > r.Left) invert(r.Right - 1, y);
  }
}

TShiftState ShiftOf(const QMouseEvent* e) {
  TShiftState s = 0;
  const Qt::KeyboardModifiers m = e->modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  const Qt::MouseButtons b = e->buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool ButtonOf(const QMouseEvent* e, TMouseButton& button) {
  switch (e->button()) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
  }
}

int32_t Coord(double v) { return int32_t(std::floor(v)); }

}  // namespace

void RegisterCursor(TCursor id, const QCursor& cursor) { CursorTable()[id] = cursor; }
void UnregisterCursor(TCursor id) { CursorTable().erase(id); }
const QCursor* RegisteredCursor(TCursor id) {
  auto it = CursorTable().find(id);
  return it != CursorTable().end() ? &it->second : nullptr;
}

// ---------------------------------------------------------------- TPaintStages

TPaintStage& TPaintStages::Add() {
  Items_.emplace_back();
  return Items_.back();
}

TPaintStage& TPaintStages::GetItem(int32_t index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return Items_[size_t(index)];
}

TPaintStage& TPaintStages::Insert(int32_t index) {
  index = std::clamp(index, 0, Count());
  return *Items_.emplace(Items_.begin() + index);
}

void TPaintStages::Delete(int32_t index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  Items_.erase(Items_.begin() + index);
}

// ---------------------------------------------------------------- TCustomPaintBox32

TCustomPaintBox32::TCustomPaintBox32(QWidget* parent) : QWidget(parent), Buffer_(std::make_unique<TBitmap32>()) {
  Buffer_->BeginUpdate();  // the buffer never fires change events
  // The whole widget is painted from the buffer: no background erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  resize(192, 192);
}

TCustomPaintBox32::~TCustomPaintBox32() = default;

void TCustomPaintBox32::SetOptions(TPaintBoxOptions value) { Options_ = value; }

void TCustomPaintBox32::SetColor(TColor value) {
  if (Color_ == value) return;
  Color_ = value;
  Invalidate();
}

TRect TCustomPaintBox32::GetViewportRect() const { return {0, 0, width(), height()}; }

void TCustomPaintBox32::Invalidate() {
  BufferValid_ = false;
  update();
}

void TCustomPaintBox32::ResizeBuffer() {
  const TRect vp = GetViewportRect();
  const int32_t vw = std::max(vp.Width(), 0), vh = std::max(vp.Height(), 0);
  const int32_t bw = Buffer_->Width(), bh = Buffer_->Height();
  // The buffer follows a growing viewport at once and a shrinking one only past the oversize.
  int32_t w = (vw >= bw - BufferOversize_ && vw <= bw) ? bw : vw;
  int32_t h = (vh >= bh - BufferOversize_ && vh <= bh) ? bh : vh;
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w != bw || h != bh) {
    Buffer_->Lock();
    try {
      Buffer_->SetSize(std::max(vw, 1), std::max(vh, 1));
    } catch (...) {
      Buffer_->Unlock();
      throw;
    }
    Buffer_->Unlock();
    BufferValid_ = false;
  }
}

void TCustomPaintBox32::PaintBuffer() {
  ResizeBuffer();
  if (BufferValid_) return;
  try {
    DoPaintBuffer();
  } catch (const EAssertionFailed&) {
    // The picture cannot be laid out (a zoom too small to show a pixel): the paint is abandoned
    // and the control shows its colour.
    Buffer_->Clear(Color32(Color_));
  }
}

void TCustomPaintBox32::DoPaintGDIOverlay(QPainter&) {
  if (OnGDIOverlay) OnGDIOverlay(this);
}

void TCustomPaintBox32::paintEvent(QPaintEvent*) {
  try {
    PaintBuffer();
  } catch (const std::exception&) {
    return;  // no buffer (out of memory): nothing to show
  }
  const TRect vp = GetViewportRect();
  const int32_t w = std::min(vp.Width(), Buffer_->Width()), h = std::min(vp.Height(), Buffer_->Height());
  QPainter painter(this);
  if (w > 0 && h > 0 && !Buffer_->Empty()) {
    Buffer_->Lock();
    // A block copy of the colour bytes, as onto a window (the alpha byte is not shown).
    QImage image(reinterpret_cast<const uchar*>(Buffer_->Bits()), Buffer_->Width(), Buffer_->Height(),
                 Buffer_->Width() * 4, QImage::Format_RGB32);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(vp.Left, vp.Top, w, h), image, QRect(0, 0, w, h));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Buffer_->Unlock();
  }
  DoPaintGDIOverlay(painter);
}

bool TCustomPaintBox32::event(QEvent* e) {
  // With the want-arrow-keys option the arrow keys reach the control instead of moving focus.
  if (e->type() == QEvent::ShortcutOverride && (Options_ & pboWantArrowKeys)) {
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        e->accept();
        return true;
      default: break;
    }
  }
  return QWidget::event(e);
}

// ---------------------------------------------------------------- TCustomImage32

TCustomImage32::TCustomImage32(QWidget* parent)
    : TCustomPaintBox32(parent), Bitmap_(std::make_unique<TBitmap32>()), Layers_(std::make_unique<TLayerCollection>(this)) {
  Bitmap_->OnChange = [this](TThreadPersistent*) { Changed(); };
  Bitmap_->OnResize = [this](TThreadPersistent*) { BitmapResized(); };
  Layers_->CoordXForm = &CachedXForm_;
  Layers_->OnChange = [this](TLayerCollection*) { Changed(); };
  // Invisible overlay layers changed: the overlay is redrawn over the current picture.
  Layers_->OnGDIUpdate = [this](TLayerCollection*) {
    if (isVisible() && !testAttribute(Qt::WA_WState_InPaintEvent)) repaint();
    else update();
  };
  InitDefaultStages();
  setMouseTracking(true);
}

TCustomImage32::~TCustomImage32() {
  Bitmap_->OnChange = nullptr;
  Bitmap_->OnResize = nullptr;
  Layers_->OnChange = nullptr;
  Layers_->OnGDIUpdate = nullptr;
  Layers_->OnChanging = nullptr;
  Layers_.reset();
}

void TCustomImage32::SetBitmap(const TBitmap32* value) {
  DropCache();
  Bitmap_->Assign(value);
}

void TCustomImage32::SetBitmapAlign(TBitmapAlign value) {
  DropCache();
  BitmapAlign_ = value;
  Changed();
}

void TCustomImage32::SetOffsetHorz(float value) {
  if (value == OffsetHorz_) return;
  DropCache();
  OffsetHorz_ = value;
  Changed();
}

void TCustomImage32::SetOffsetVert(float value) {
  if (value == OffsetVert_) return;
  DropCache();
  OffsetVert_ = value;
  Changed();
}

void TCustomImage32::SetScale(float value) {
  if (!(value >= 0.001f)) value = 0.001f;  // also catches NaN
  if (value == Scale_) return;
  DropCache();
  Scale_ = value;
  DoScaleChange();
  Changed();
}

void TCustomImage32::SetScaleMode(TScaleMode value) {
  if (value == ScaleMode_) return;
  DropCache();
  ScaleMode_ = value;
  Changed();
}

void TCustomImage32::SetAutoSize(bool value) {
  if (AutoSize_ == value) return;
  AutoSize_ = value;
  if (AutoSize_) BitmapResized();
}

void TCustomImage32::SetCursor(TCursor value) {
  Cursor_ = value;
  ApplyCursor();
}

void TCustomImage32::SetScreenCursor(TCursor value) {
  ScreenCursor_ = value;
  ApplyCursor();
}

void TCustomImage32::ApplyCursor() {
  const TCursor shown = ScreenCursor_ != crDefault ? ScreenCursor_ : Cursor_;
  if (shown == crDefault) unsetCursor();
  else setCursor(ToQCursor(shown));
}

void TCustomImage32::SetonStampEvent(TStampEvent value) {
  Bitmap_->OnStampEvent = std::move(value);
  Changed();
}

void TCustomImage32::EndUpdate() {
  if (UpdateCount_ <= 0) throw EAssertionFailed("Unpaired EndUpdate call");
  --UpdateCount_;
}

void TCustomImage32::Changed() {
  if (UpdateCount_ != 0) return;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomImage32::Invalidate() {
  CacheValid_ = false;
  TCustomPaintBox32::Invalidate();
}

TSize TCustomImage32::GetBitmapSize() const {
  const TRect vp = GetViewportRect();
  const int32_t cw = vp.Width(), ch = vp.Height();
  if (Bitmap_->Empty() || cw <= 0 || ch <= 0) return {0, 0};
  const int32_t bw = Bitmap_->Width(), bh = Bitmap_->Height();
  TSize size;
  switch (ScaleMode_) {
    case smNormal:
      size = {bw, bh};
      break;
    case smStretch:
      size = {cw, ch};
      break;
    case smResize: {
      const float sx = float(cw) / float(bw), sy = float(ch) / float(bh);
      if (sx >= sy) size = {Round(float(bw) * sy), ch};
      else size = {cw, Round(float(bh) * sx)};
      break;
    }
    case smScale:
      size = {ScaledLength(bw), ScaledLength(bh)};
      break;
  }
  size.cx = std::max(size.cx, 0);
  size.cy = std::max(size.cy, 0);
  return size;
}

TRect TCustomImage32::GetBitmapRect() const {
  if (Bitmap_->Empty()) return {};
  const TSize size = GetBitmapSize();
  TRect r{0, 0, size.cx, size.cy};
  const TRect vp = GetViewportRect();
  switch (BitmapAlign_) {
    case baCenter:
      OffsetRect(r, (vp.Width() - size.cx) / 2, (vp.Height() - size.cy) / 2);
      break;
    case baCustom:
      OffsetRect(r, Round(OffsetHorz_), Round(OffsetVert_));
      break;
    default:
      break;
  }
  return r;
}

void TCustomImage32::UpdateCache() {
  // A control resized while hidden hears of it only when shown: the viewport is checked too.
  const TRect vp = GetViewportRect();
  if (CacheValid_ && vp == CachedViewport_) return;
  CachedViewport_ = vp;
  CachedBitmapRect_ = GetBitmapRect();
  if (Bitmap_->Empty()) {
    CachedXForm_ = TCoordXForm{};
  } else {
    const TRect& r = CachedBitmapRect_;
    if (IsRectEmpty(r)) throw EAssertionFailed("Assertion failure");
    const int32_t bw = Bitmap_->Width(), bh = Bitmap_->Height();
    CachedXForm_.ShiftX = r.Left;
    CachedXForm_.ShiftY = r.Top;
    CachedXForm_.ScaleX = MulDivNearest(r.Width(), 65536, bw);
    CachedXForm_.ScaleY = MulDivNearest(r.Height(), 65536, bh);
    CachedXForm_.RevScaleX = MulDivNearest(bw, 65536, r.Width());
    CachedXForm_.RevScaleY = MulDivNearest(bh, 65536, r.Height());
  }
  CacheValid_ = true;
}

TPoint TCustomImage32::ControlToBitmap(const TPoint& p) {
  UpdateCache();
  return {int32_t((int64_t(p.X - CachedXForm_.ShiftX) * CachedXForm_.RevScaleX) >> 16),
          int32_t((int64_t(p.Y - CachedXForm_.ShiftY) * CachedXForm_.RevScaleY) >> 16)};
}

TPoint TCustomImage32::BitmapToControl(const TPoint& p) {
  UpdateCache();
  return {int32_t((int64_t(p.X) * CachedXForm_.ScaleX) >> 16) + CachedXForm_.ShiftX,
          int32_t((int64_t(p.Y) * CachedXForm_.ScaleY) >> 16) + CachedXForm_.ShiftY};
}

void TCustomImage32::Loaded() { DoInitStages(); }

void TCustomImage32::DoInitStages() {
  if (OnInitStages) OnInitStages(this);
}

void TCustomImage32::InitDefaultStages() {
  struct S { bool dsgn, run; uint32_t stage, param; };
  static constexpr S kDefault[] = {{true, true, PST_CLEAR_BACKGND, 0},
                                   {true, false, PST_CONTROL_FRAME, 0},
                                   {true, true, PST_DRAW_BITMAP, 0},
                                   {true, false, PST_BITMAP_FRAME, 0},
                                   {true, true, PST_DRAW_LAYERS, LOB_VISIBLE}};
  for (const S& s : kDefault) {
    TPaintStage& st = PaintStages_.Add();
    st.DsgnVisible = s.dsgn;
    st.RunVisible = s.run;
    st.Stage = s.stage;
    st.Parameter = s.param;
  }
}

void TCustomImage32::BitmapResized() {
  if (AutoSize_) {
    int32_t w = Bitmap_->Width(), h = Bitmap_->Height();
    if (ScaleMode_ == smScale) {
      w = ScaledLength(w);
      h = ScaledLength(h);
    }
    if (w > 0 && h > 0) resize(w, h);
  }
  if (UpdateCount_ != 0 && OnBitmapResize) OnBitmapResize(this);
  DropCache();
  Invalidate();
}

QSize TCustomImage32::sizeHint() const {
  if (AutoSize_ && !Bitmap_->Empty()) {
    if (ScaleMode_ == smScale)
      return {ScaledLength(Bitmap_->Width()), ScaledLength(Bitmap_->Height())};
    return {Bitmap_->Width(), Bitmap_->Height()};
  }
  return QWidget::sizeHint();
}

// ---- paint stages

void TCustomImage32::DoPaintBuffer() {
  UpdateCache();
  TBitmap32* buffer = Buffer();
  for (int32_t i = 0; i < PaintStages_.Count(); ++i) {
    const TPaintStage stage = PaintStages_.GetItem(i);
    if (!stage.RunVisible) continue;
    switch (stage.Stage) {
      case PST_CUSTOM: ExecCustom(buffer, i); break;
      case PST_CLEAR_BUFFER: ExecClearBuffer(buffer, i); break;
      case PST_CLEAR_BACKGND: ExecClearBackgnd(buffer, i); break;
      case PST_DRAW_BITMAP: ExecDrawBitmap(buffer, i); break;
      case PST_DRAW_LAYERS: ExecDrawLayers(buffer, i); break;
      case PST_CONTROL_FRAME: ExecControlFrame(buffer, i); break;
      case PST_BITMAP_FRAME: ExecBitmapFrame(buffer, i); break;
      default: break;
    }
  }
  TCustomPaintBox32::DoPaintBuffer();
}

void TCustomImage32::ExecCustom(TBitmap32* Dest, int32_t StageNum) {
  if (OnPaintStage) OnPaintStage(this, Dest, uint32_t(StageNum));
}

void TCustomImage32::ExecClearBuffer(TBitmap32* Dest, int32_t) { Dest->Clear(Color32(Color())); }

void TCustomImage32::ExecClearBackgnd(TBitmap32* Dest, int32_t) {
  const TColor32 c = Color32(Color());
  if (Bitmap_->Empty() || Bitmap_->DrawMode() != dmOpaque) {
    Dest->Clear(c);
  } else if (BitmapAlign_ != baTile) {
    // An opaque bitmap covers its rectangle: only the margins around it are cleared.
    const TRect& r = CachedBitmapRect_;
    const int32_t w = Dest->Width(), h = Dest->Height();
    Dest->FillRectS(0, 0, w, r.Top, c);
    Dest->FillRectS(0, r.Bottom, w, h, c);
    Dest->FillRectS(0, r.Top, r.Left, r.Bottom, c);
    Dest->FillRectS(r.Right, r.Top, w, r.Bottom, c);
  }
}

void TCustomImage32::ExecDrawBitmap(TBitmap32* Dest, int32_t) {
  const TRect& r = CachedBitmapRect_;
  if (Bitmap_->Empty() || IsRectEmpty(r)) return;
  Bitmap_->Lock();
  try {
    if (BitmapAlign_ == baTile) {
      const int32_t cols = Dest->Width() / r.Width() + 1, rows = Dest->Height() / r.Height() + 1;
      for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < cols; ++i) {
          TRect t = r;
          OffsetRect(t, i * r.Width(), j * r.Height());
          Bitmap_->DrawToRect(Dest, t);
        }
    } else {
      Bitmap_->DrawToRect(Dest, r);
    }
  } catch (...) {
    Bitmap_->Unlock();
    throw;
  }
  Bitmap_->Unlock();
}

void TCustomImage32::ExecDrawLayers(TBitmap32* Dest, int32_t StageNum) {
  const uint32_t mask = PaintStages_.GetItem(StageNum).Parameter;
  for (int32_t i = 0; i < Layers_->Count(); ++i) {
    TCustomLayer* layer = Layers_->Items(i);
    if (layer->LayerOptions() & mask) layer->DoPaint(Dest);
  }
}

void TCustomImage32::ExecControlFrame(TBitmap32* Dest, int32_t) {
  const TRect vp = GetViewportRect();
  DrawFocusRect(Dest, {0, 0, vp.Width(), vp.Height()});
}

void TCustomImage32::ExecBitmapFrame(TBitmap32* Dest, int32_t) { DrawFocusRect(Dest, CachedBitmapRect_); }

void TCustomImage32::DoPaintGDIOverlay(QPainter& canvas) {
  for (int32_t i = 0; i < Layers_->Count(); ++i) {
    TCustomLayer* layer = Layers_->Items(i);
    if (layer->LayerOptions() & LOB_GDI_OVERLAY) layer->PaintGDI(canvas);
  }
  TCustomPaintBox32::DoPaintGDIOverlay(canvas);
}

// ---- mouse

void TCustomImage32::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if ((Options() & pboAutoFocus) && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  try {
    UpdateCache();  // layers hit-test against the current transform
  } catch (const EAssertionFailed&) {
  }
  TCustomLayer* layer = Layers_->MouseEvents() ? Layers_->MouseDown(Button, Shift, X, Y) : nullptr;
  if (Button == mbLeft || Layers_->MouseListener()) MouseCaptured_ = true;
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y, layer);
}

void TCustomImage32::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  try {
    UpdateCache();
  } catch (const EAssertionFailed&) {
  }
  TCustomLayer* layer = Layers_->MouseEvents() ? Layers_->MouseMove(Shift, X, Y) : nullptr;
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y, layer);
}

void TCustomImage32::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  try {
    UpdateCache();
  } catch (const EAssertionFailed&) {
  }
  TCustomLayer* layer = Layers_->MouseEvents() ? Layers_->MouseUp(Button, Shift, X, Y) : nullptr;
  if (Button == mbLeft && !Layers_->MouseListener()) MouseCaptured_ = false;
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y, layer);
}

void TCustomImage32::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomImage32::MouseLeave() {
  if (Layers_->MouseEvents() && !Layers_->MouseListener()) SetScreenCursor(crDefault);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TCustomImage32::mousePressEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!ButtonOf(event, button)) return;
  const QPointF p = event->position();
  MouseDown(button, ShiftOf(event), Coord(p.x()), Coord(p.y()));
}

void TCustomImage32::mouseDoubleClickEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!ButtonOf(event, button)) return;
  const QPointF p = event->position();
  MouseDown(button, ShiftOf(event) | ssDouble, Coord(p.x()), Coord(p.y()));
}

void TCustomImage32::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  MouseMove(ShiftOf(event), Coord(p.x()), Coord(p.y()));
}

void TCustomImage32::mouseReleaseEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!ButtonOf(event, button)) return;
  const QPointF p = event->position();
  MouseUp(button, ShiftOf(event), Coord(p.x()), Coord(p.y()));
}

void TCustomImage32::enterEvent(QEnterEvent*) { MouseEnter(); }

void TCustomImage32::resizeEvent(QResizeEvent*) {
  DropCache();
  Invalidate();
}
void TCustomImage32::leaveEvent(QEvent*) { MouseLeave(); }

// ---------------------------------------------------------------- TIVScrollProperties

void TIVScrollProperties::Assign(const TIVScrollProperties& source) {
  if (&source == this) return;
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
  View_->HorzScroll_->SetPosition(float(value));
  View_->UpdateImage();
}

void TIVScrollProperties::SetVertPosition(int32_t value) {
  View_->VertScroll_->SetPosition(float(value));
  View_->UpdateImage();
}

bool TIVScrollProperties::HorzAtEnd() const {
  const TCustomRangeBar* b = View_->HorzScroll_;
  return !(float(b->Range() - b->Window()) > b->Position());
}

bool TIVScrollProperties::VertAtEnd() const {
  const TCustomRangeBar* b = View_->VertScroll_;
  return !(float(b->Range() - b->Window()) > b->Position());
}

uint16_t TIVScrollProperties::Increment() const { return View_->HorzScroll_->Increment(); }
void TIVScrollProperties::SetIncrement(uint16_t value) {
  View_->HorzScroll_->SetIncrement(value);
  View_->VertScroll_->SetIncrement(value);
}

int32_t TIVScrollProperties::Size() const { return View_->ScrollBarSize_; }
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
  HorzScroll_ = new TCustomRangeBar(this, sbHorizontal);
  VertScroll_ = new TCustomRangeBar(this, sbVertical);
  for (TCustomRangeBar* bar : {HorzScroll_, VertScroll_}) {
    bar->SetCentered(Centered_);
    bar->SetIncrement(8);
    bar->OnChange = [this](TCustomRangeBar* sender) { ScrollHandler(sender); };
  }
  Grip_ = new QSizeGrip(this);
  Grip_->hide();
  SetScaleMode(smScale);
  SetBitmapAlign(baCustom);
  AlignAll();
}

TCustomImgView32::~TCustomImgView32() {
  HorzScroll_->OnChange = nullptr;
  VertScroll_->OnChange = nullptr;
}

int32_t TCustomImgView32::EffectiveScrollBarSize() const {
  if (ScrollBarSize_ > 0) return ScrollBarSize_;
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TCustomImgView32::SetScrollBarSize(int32_t value) {
  value = std::max(value, 0);
  if (value == ScrollBarSize_) return;
  ScrollBarSize_ = value;
  AlignAll();
  UpdateScrollBars();
  UpdateImage();
}

TRect TCustomImgView32::GetViewportRect() const {
  const int32_t sb = EffectiveScrollBarSize();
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
  Grip_->setGeometry(vp.Right, vp.Bottom, sb, sb);
  Grip_->setVisible(GripVisible());
}

void TCustomImgView32::AlignAll() {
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
  HorzScroll_->SetRange(size.cx);
  VertScroll_->SetRange(size.cy);
}

void TCustomImgView32::UpdateImage() {
  TUpdateScope<TCustomImgView32> update(*this, TUpdateScope<TCustomImgView32>::ThenChanged);
  const TRect vp = GetViewportRect();
  const TSize size = GetBitmapSize();
  if (Centered_) {
    SetOffsetHorz(vp.Width() > size.cx ? float(vp.Width() - size.cx) / 2.0f : -HorzScroll_->Position());
    SetOffsetVert(vp.Height() > size.cy ? float(vp.Height() - size.cy) / 2.0f : -VertScroll_->Position());
  } else {
    SetOffsetHorz(-HorzScroll_->Position());
    SetOffsetVert(-VertScroll_->Position());
  }
  DropCache();
}

void TCustomImgView32::ScrollToCenter(int32_t X, int32_t Y) {
  ScrollLock_ = true;
  try {
    AlignAll();
    const TRect vp = GetViewportRect();
    HorzScroll_->SetPosition(float(X) * Scale() - float(vp.Width()) / 2.0f);
    VertScroll_->SetPosition(float(Y) * Scale() - float(vp.Height()) / 2.0f);
  } catch (...) {
    ScrollLock_ = false;
    throw;
  }
  ScrollLock_ = false;
  UpdateImage();
}

void TCustomImgView32::ScrollHandler(TCustomRangeBar* Sender) {
  if (ScrollLock_) return;
  Sender->update();
  UpdateImage();
  DoScroll();
  update();
}

void TCustomImgView32::DoScroll() {
  if (OnScroll) OnScroll(this);
}

void TCustomImgView32::SetCentered(bool value) {
  Centered_ = value;
  HorzScroll_->SetCentered(value);
  VertScroll_->SetCentered(value);
  if (value) ScrollToCenter(Bitmap()->Width() / 2, Bitmap()->Height() / 2);
  else ScrollToCenter(0, 0);
}

void TCustomImgView32::BitmapResized() {
  TCustomImage32::BitmapResized();
  UpdateScrollBars();
  if (Centered_) {
    ScrollToCenter(Bitmap()->Width() / 2, Bitmap()->Height() / 2);
  } else {
    ScrollLock_ = true;
    HorzScroll_->SetPosition(0);
    VertScroll_->SetPosition(0);
    ScrollLock_ = false;
    UpdateImage();
  }
}

void TCustomImgView32::Loaded() {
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
  UpdateScrollBars();
  UpdateImage();
  Invalidate();
}

void TCustomImgView32::resizeEvent(QResizeEvent* event) {
  TCustomImage32::resizeEvent(event);
  AlignAll();
  UpdateScrollBars();
  UpdateImage();
  update();  // the corner too
}

void TCustomImgView32::paintEvent(QPaintEvent* event) {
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
    if (auto* positioned = dynamic_cast<TPositionedLayer*>(layer))
      positioned->SetLocation(FloatRect(-500, -500, 0, 0));
    Invalidate();
  }
}

// ---------------------------------------------------------------- TBitmap32List

int32_t TBitmap32Item::Index() const {
  if (!Collection_) return -1;
  for (int32_t i = 0; i < Collection_->Count(); ++i)
    if (Collection_->Items_[size_t(i)].get() == this) return i;
  return -1;
}

TBitmap32Item* TBitmap32Collection::Add() {
  Items_.push_back(std::make_unique<TBitmap32Item>(this));
  return Items_.back().get();
}

TBitmap32Item* TBitmap32Collection::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return Items_[size_t(index)].get();
}

void TBitmap32Collection::Delete(int32_t index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  Items_.erase(Items_.begin() + index);
}

void TBitmap32Collection::Assign(const TBitmap32Collection& source) {
  if (&source == this) return;
  std::vector<std::unique_ptr<TBitmap32Item>> items;
  for (const auto& src : source.Items_) {
    auto item = std::make_unique<TBitmap32Item>(this);
    item->SetBitmap(src->Bitmap());
    item->Tag = src->Tag;
    items.push_back(std::move(item));
  }
  Items_.swap(items);
}

}  // namespace brm
