// The image control: a bitmap and its layers shown with scaling, alignment and paint stages.
#include "views/image32.h"
#include "views/views_internal.h"

namespace brm {

using namespace views_detail;

// ---------------------------------------------------------------- TCustomImage32

TCustomImage32::TCustomImage32(QWidget* parent)
    : TCustomPaintBox32(parent),
      Bitmap_(std::make_unique<TBitmap32>()),
      Layers_(std::make_unique<TLayerCollection>(this)) {
  // Edits to the bitmap arrive through these two handlers. They call virtual methods, so once
  // construction is over a derived view's override is the one that runs.
  Bitmap_->OnChange = [this](TThreadPersistent*) { Changed(); };
  Bitmap_->OnResize = [this](TThreadPersistent*) { BitmapResized(); };
  // The layers get the address of the cached transform, not a copy. UpdateCache rewrites that
  // object in place, so it must run before layers paint or hit-test.
  Layers_->CoordXForm = &CachedXForm_;
  Layers_->OnChange = [this](TLayerCollection*) { Changed(); };
  // Invisible overlay layers changed: the overlay is redrawn over the current picture.
  Layers_->OnGDIUpdate = [this](TLayerCollection*) {
    // repaint() paints at once and must not be entered again from inside a paint event; in that
    // case update() queues the redraw for later.
    if (isVisible() && !testAttribute(Qt::WA_WState_InPaintEvent))
      repaint();
    else
      update();
  };
  // A virtual call made during construction reaches this class's version, so an override in a
  // derived class does not run here.
  InitDefaultStages();
  setMouseTracking(true);
}

TCustomImage32::~TCustomImage32() {
  // The handlers capture this. They are cleared first so that taking the layers down cannot call
  // back into a control that is being destroyed.
  Bitmap_->OnChange = nullptr;
  Bitmap_->OnResize = nullptr;
  Layers_->OnChange = nullptr;
  Layers_->OnGDIUpdate = nullptr;
  Layers_->OnChanging = nullptr;
  // The layers go here, while the transform they point to still exists. Left to member
  // destruction, they would outlive CachedXForm_, which is declared after them.
  Layers_.reset();
}

void TCustomImage32::SetBitmap(const TBitmap32* value) {
  // There is no Changed() call here: redraw and notification are left to the bitmap's own OnChange
  // and OnResize handlers.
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
  // Changed() returns early while an update is open, so the cache is dropped separately. Without
  // this, UpdateCache could go on using the old placement inside an update block.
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
  // The hook needs the new Scale_ already stored: the image view measures the bitmap with it to
  // refit its bar ranges and offsets.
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
  // Switching on fits the control to the bitmap at once; switching off leaves the control at its
  // present size.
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
  // A screen cursor other than crDefault wins over the control's own one. If both are crDefault,
  // unsetCursor() lets Qt show the parent's cursor.
  const TCursor shown = ScreenCursor_ != crDefault ? ScreenCursor_ : Cursor_;
  if (shown == crDefault)
    unsetCursor();
  else
    setCursor(ToQCursor(shown));
}

void TCustomImage32::SetonStampEvent(TStampEvent value) {
  Bitmap_->OnStampEvent = std::move(value);
  Changed();
}

void TCustomImage32::EndUpdate() {
  // The test comes before the decrement, so an unpaired call raises and leaves the count at zero.
  if (UpdateCount_ <= 0) throw EAssertionFailed("Unpaired EndUpdate call");
  // Closing the last update reports nothing by itself. Changes made silently in between need a
  // Changed() call afterwards to be drawn and announced.
  --UpdateCount_;
}

void TCustomImage32::Changed() {
  // An open update block holds back both the repaint and OnChange.
  if (UpdateCount_ != 0) return;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomImage32::Invalidate() {
  // The base class marks the buffer out of date; the placement cache is separate and has to be
  // marked here as well.
  CacheValid_ = false;
  TCustomPaintBox32::Invalidate();
}

TSize TCustomImage32::GetBitmapSize() const {
  const TRect vp = GetViewportRect();
  const int32_t cw = vp.Width(), ch = vp.Height();
  // An empty bitmap or a viewport without area gives 0 x 0, which also keeps the ratios below from
  // dividing by zero.
  if (Bitmap_->Empty() || cw <= 0 || ch <= 0) return {0, 0};
  const int32_t bw = Bitmap_->Width(), bh = Bitmap_->Height();
  TSize size;
  switch (ScaleMode_) {
    case smNormal: size = {bw, bh}; break;
    case smStretch: size = {cw, ch}; break;
    case smResize: {
      // The ratios are 32-bit floats; their product with the other side is taken exactly.
      const float sx = float(cw) / float(bw), sy = float(ch) / float(bh);
      // The smaller ratio decides, so the whole bitmap fits, and the limiting side takes the
      // viewport's length exactly. A 400 x 100 bitmap in a 200 x 200 viewport has ratios 0.5 and
      // 2, so it is shown at 200 x 50.
      if (sx >= sy)
        size = {Round(double(bw) * double(sy)), ch};
      else
        size = {cw, Round(double(bh) * double(sx))};
      break;
    }
    // Rounding can give zero: a side of 100 at scale 0.001 is 0.1 and becomes 0. UpdateCache
    // raises for such an empty rectangle.
    case smScale: size = {ScaledLength(bw), ScaledLength(bh)}; break;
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
    // A bitmap larger than the viewport gets a negative offset, cut toward zero: viewport 100 and
    // size 151 give -51 / 2 = -25. Top-left and tiled bitmaps stay at the origin.
    case baCenter: OffsetRect(r, (vp.Width() - size.cx) / 2, (vp.Height() - size.cy) / 2); break;
    case baCustom: OffsetRect(r, Round(OffsetHorz_), Round(OffsetVert_)); break;
    default: break;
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
    // The reverse scales below divide by the rectangle's sides, so an empty rectangle has to stop
    // here.
    if (IsRectEmpty(r)) throw EAssertionFailed("Assertion failure");
    const int32_t bw = Bitmap_->Width(), bh = Bitmap_->Height();
    CachedXForm_.ShiftX = r.Left;
    CachedXForm_.ShiftY = r.Top;
    // Scales are 16.16 fixed point, where 65536 means 1. A bitmap 200 wide shown 100 wide gets
    // ScaleX 32768 (one half) and RevScaleX 131072 (two).
    CachedXForm_.ScaleX = MulDivNearest(r.Width(), 65536, bw);
    CachedXForm_.ScaleY = MulDivNearest(r.Height(), 65536, bh);
    CachedXForm_.RevScaleX = MulDivNearest(bw, 65536, r.Width());
    CachedXForm_.RevScaleY = MulDivNearest(bh, 65536, r.Height());
  }
  CacheValid_ = true;
}

TPoint TCustomImage32::ControlToBitmap(const TPoint& p) {
  UpdateCache();
  // The product is taken in 64 bits so that it cannot overflow before the shift. With ShiftX 10
  // and RevScaleX 131072, X = 60 gives 50 * 2 = 100; X = 9, left of the bitmap, gives -2.
  return {int32_t((int64_t(p.X - CachedXForm_.ShiftX) * CachedXForm_.RevScaleX) >> 16),
          int32_t((int64_t(p.Y - CachedXForm_.ShiftY) * CachedXForm_.RevScaleY) >> 16)};
}

TPoint TCustomImage32::BitmapToControl(const TPoint& p) {
  UpdateCache();
  // The reverse order of ControlToBitmap: scale first, then shift. With ScaleX 32768 and ShiftX
  // 10, bitmap X = 100 gives 50 + 10 = 60.
  return {int32_t((int64_t(p.X) * CachedXForm_.ScaleX) >> 16) + CachedXForm_.ShiftX,
          int32_t((int64_t(p.Y) * CachedXForm_.ScaleY) >> 16) + CachedXForm_.ShiftY};
}

void TCustomImage32::Loaded() { DoInitStages(); }

void TCustomImage32::DoInitStages() {
  if (OnInitStages) OnInitStages(this);
}

void TCustomImage32::InitDefaultStages() {
  struct S {
    bool dsgn, run;
    uint32_t stage, param;
  };
  // Table order is paint order, so the background comes before the bitmap and the layers on top.
  // DoPaintBuffer tests RunVisible, hence the two frame stages stay undrawn until a caller
  // switches it on.
  static constexpr S kDefault[] = {{true, true, PST_CLEAR_BACKGND, 0},
                                   {true, false, PST_CONTROL_FRAME, 0},
                                   {true, true, PST_DRAW_BITMAP, 0},
                                   {true, false, PST_BITMAP_FRAME, 0},
                                   {true, true, PST_DRAW_LAYERS, LOB_VISIBLE}};
  for (const S& s : kDefault) {
    // The reference is filled in before the next Add, which may move the array.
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
    // An empty bitmap, or one scaled down to nothing, leaves the control's size alone.
    if (w > 0 && h > 0) resize(w, h);
  }
  if (UpdateCount_ != 0 && OnBitmapResize) OnBitmapResize(this);
  DropCache();
  Invalidate();
}

QSize TCustomImage32::sizeHint() const {
  if (AutoSize_ && !Bitmap_->Empty()) {
    if (ScaleMode_ == smScale) return {ScaledLength(Bitmap_->Width()), ScaledLength(Bitmap_->Height())};
    return {Bitmap_->Width(), Bitmap_->Height()};
  }
  return QWidget::sizeHint();
}

// ---- paint stages

void TCustomImage32::DoPaintBuffer() {
  // The stages read CachedBitmapRect_ and the layers read the transform, so both are refreshed
  // before the first stage runs.
  UpdateCache();
  TBitmap32* buffer = Buffer();
  for (int32_t i = 0; i < PaintStages_.Count(); ++i) {
    // The stage is copied and the count is read again on each round, because an OnPaintStage
    // handler can change the list while it is being walked.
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
  // The base method marks the buffer valid, so it comes last; an exception in a stage skips that
  // mark.
  TCustomPaintBox32::DoPaintBuffer();
}

void TCustomImage32::ExecCustom(TBitmap32* Dest, int32_t StageNum) {
  // The handler receives the position in the stage list, not a PST_ code, so it can tell several
  // custom stages apart.
  if (OnPaintStage) OnPaintStage(this, Dest, uint32_t(StageNum));
}

void TCustomImage32::ExecClearBuffer(TBitmap32* Dest, int32_t) { Dest->Clear(Color32(Color())); }

void TCustomImage32::ExecClearBackgnd(TBitmap32* Dest, int32_t) {
  const TColor32 c = Color32(Color());
  // Anything but an opaque bitmap may let the background show through, so the whole buffer is
  // cleared. An opaque tiled bitmap takes neither branch, because its tiles cover the buffer.
  if (Bitmap_->Empty() || Bitmap_->DrawMode() != dmOpaque) {
    Dest->Clear(c);
  } else if (BitmapAlign_ != baTile) {
    // An opaque bitmap covers its rectangle: only the margins around it are cleared.
    const TRect& r = CachedBitmapRect_;
    const int32_t w = Dest->Width(), h = Dest->Height();
    // Top and bottom strips run the full width and the side strips fill the height between them,
    // so none overlap. For a 100 x 80 buffer and a rectangle from (20, 10) to (80, 70), the side
    // strips cover rows 10 to 70.
    Dest->FillRectS(0, 0, w, r.Top, c);
    Dest->FillRectS(0, r.Bottom, w, h, c);
    Dest->FillRectS(0, r.Top, r.Left, r.Bottom, c);
    Dest->FillRectS(r.Right, r.Top, w, r.Bottom, c);
  }
}

void TCustomImage32::ExecDrawBitmap(TBitmap32* Dest, int32_t) {
  const TRect& r = CachedBitmapRect_;
  if (Bitmap_->Empty() || IsRectEmpty(r)) return;
  // Every Lock needs its Unlock, so the catch block releases the bitmap before passing an
  // exception on.
  Bitmap_->Lock();
  try {
    if (BitmapAlign_ == baTile) {
      // The extra column and row cover the part left over by the division: a buffer 250 wide with
      // tiles of 100 needs 2 + 1 = 3 columns.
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
    // One shared bit is enough to be drawn, and a mask of 0 draws no layer. Layers paint in index
    // order, so later ones lie over earlier ones.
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
    // Overlay layers paint straight onto the widget's canvas and not into the buffer, so they can
    // change without the buffer being rebuilt.
    if (layer->LayerOptions() & LOB_GDI_OVERLAY) layer->PaintGDI(canvas);
  }
  TCustomPaintBox32::DoPaintGDIOverlay(canvas);
}

// ---- mouse

void TCustomImage32::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if ((Options() & pboAutoFocus) && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  // UpdateCache raises when a non-empty bitmap has an empty rectangle. That is swallowed so that
  // the press still reaches the layers and OnMouseDown.
  try {
    UpdateCache();  // layers hit-test against the current transform
  } catch (const EAssertionFailed&) {
  }
  TCustomLayer* layer = Layers_->MouseEvents() ? Layers_->MouseDown(Button, Shift, X, Y) : nullptr;
  // The listener is read after the layers have handled the press, since a layer may have taken the
  // mouse just now.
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
  // Capture ends with the left button's release, and not while a layer still holds the mouse.
  if (Button == mbLeft && !Layers_->MouseListener()) MouseCaptured_ = false;
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y, layer);
}

void TCustomImage32::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomImage32::MouseLeave() {
  // A layer that holds the mouse keeps its cursor even when the pointer leaves the control.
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
  // Qt sends this event in place of the second press, so it is passed on as a press carrying the
  // ssDouble flag.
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

}  // namespace brm
