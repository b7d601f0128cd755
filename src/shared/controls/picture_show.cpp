/*
 * Plays a transition from what the control shows to a new picture. Execute has Prepare capture
 * both images, then steps the progress by timer, by a local loop, or leaves it to the caller in
 * manual mode. Each change of progress goes through SetProgress to BuildFrame, which composes the
 * frame in screen_; paintEvent then combines background and screen_ in paintBuffer_. Callbacks may
 * stop the run or delete the control, so the code checks a QPointer and the run's state after
 * them. Completion frees the working bitmaps.
 */
#include "shared/controls/picture_show.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "raster/gradient.h"
#include "shared/controls/transition_styles.h"

namespace brm {

namespace {

constexpr TColor kShowFace = TColor(0x8000000F);

}  // namespace

// The stepping of a threaded run: a timer on the user-interface thread. Gen tells a queued end
// notification of an earlier stepping from the current one.
struct TMvPicShow::TWorker {
  QTimer* Timer = nullptr;
  // Stays true until the queued end notification has run, so Stepping() still reports true while
  // Ending is set.
  bool Active = false;
  // Makes the next tick end the stepping instead of drawing another frame.
  bool Terminated = false;
  bool Ending = false;
  uint32_t Gen = 0;
  QElapsedTimer StepStart;
};

TMvPicShow::TMvPicShow(QWidget* parent)
    : QWidget(parent),
      picture_(std::make_unique<TBitmap32>()),
      bgPicture_(std::make_unique<TBitmap32>()),
      screen_(std::make_unique<TBitmap32>()),
      color_(kShowFace),
      worker_(std::make_unique<TWorker>()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 100);
  paintBuffer_.SetSize(100, 100);
  paintBuffer_.Clear(Color32(color_));
  picture_->OnChange = [this](TThreadPersistent*) { PictureChanged(); };
  bgPicture_->OnChange = [this](TThreadPersistent*) {
    if (bgMode_ != bmNone && !drawing_) update();
  };
  worker_->Timer = new QTimer(this);
  // Each tick starts the timer again itself, so a slow frame cannot pile up further ticks.
  worker_->Timer->setSingleShot(true);
  connect(worker_->Timer, &QTimer::timeout, this, [this] { WorkerTick(); });
}

TMvPicShow::~TMvPicShow() {
  destroying_ = true;
  // Ends the stepping; a queued end notification dies with the control (its context object).
  worker_->Timer->stop();
  worker_->Active = false;
  // The bitmaps are destroyed after this body; without their handlers they cannot call back into a
  // half-destroyed control.
  picture_->OnChange = nullptr;
  bgPicture_->OnChange = nullptr;
}

// ---- pictures -----------------------------------------------------------------------------

// Assigning notifies through the picture's OnChange, which runs PictureChanged.
void TMvPicShow::SetPicture(const TBitmap32* value) { picture_->Assign(value); }

void TMvPicShow::SetBgPicture(const TBitmap32* value) { bgPicture_->Assign(value); }

void TMvPicShow::PictureChanged() {
  if (destroying_) return;
  // Resized before OnChange, so the handler sees the final size.
  if (autoSize_ && HasPicture()) SizeToPicture();
  if (OnChange) OnChange(this);
}

void TMvPicShow::SizeToPicture() {
  if (HasPicture()) resize(picture_->Width(), picture_->Height());
}

// ---- properties ---------------------------------------------------------------------------

void TMvPicShow::SetBgMode(TBackgroundMode value) {
  if (value == bgMode_) return;
  bgMode_ = value;
  if (!bgPicture_->Empty() && !drawing_) update();
}

void TMvPicShow::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  if (value) SizeToPicture();
}

void TMvPicShow::SetCenter(bool value) {
  if (value == center_) return;
  center_ = value;
  if (HasPicture()) {
    ComputePictureRect();
    if (!drawing_) update();
  }
}

void TMvPicShow::SetStretch(bool value) {
  if (value == stretch_) return;
  stretch_ = value;
  if (!screen_->Empty() && !drawing_) update();
}

void TMvPicShow::SetStretchFine(bool value) {
  if (value == stretchFine_) return;
  stretchFine_ = value;
  if (!screen_->Empty() && !drawing_) update();
}

void TMvPicShow::SetStyle(int32_t value) { style_ = TShowStyle(std::clamp(value, 0, 140)); }

// At least 1, since a step of 0 would never reach the end.
void TMvPicShow::SetStep(int32_t value) { step_ = uint16_t(std::clamp(value, 1, 100)); }

void TMvPicShow::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  if (!drawing_) update();
}

// When idle, the progress returns to its starting end. During a run, switching manual off lets the
// automatic stepping carry on from the current progress.
void TMvPicShow::SetManual(bool value) {
  if (value == manual_) return;
  manual_ = value;
  if (!busy_)
    progress_ = reverse_ ? 100 : 0;
  else if (!manual_)
    StartStepping();
}

void TMvPicShow::SetBusy(bool value) {
  busy_ = value;
  // A run whose Busy is cleared by its caller steps no further: its stepping ends here, without
  // completion, so that a later Execute never runs beside it.
  if (!value && worker_->Active) {
    worker_->Timer->stop();
    worker_->Active = false;
    // The new number makes an end notification that is already queued drop itself.
    ++worker_->Gen;
  }
}

void TMvPicShow::SetProgress(int32_t value) {
  // Clamped before narrowing, so 200 becomes 100 and does not wrap in the 8-bit value.
  const uint8_t v = uint8_t(std::clamp(value, 0, 100));
  // Setting the value already held builds no frame, so a forward run that starts with progress at
  // 0 draws its first frame on the first step.
  if (!busy_ || v == progress_) return;
  if (v < progress_ && !drawing_ && !screen_->Empty()) InvalidateFrameRect(screen_->BoundsRect());
  progress_ = v;
  // BuildFrame runs handlers that may delete the control; the pointer is tested before any member
  // is touched again.
  QPointer<TMvPicShow> alive(this);
  BuildFrame();
  if (alive && !destroying_ && OnProgress) OnProgress(this);
}

// ---- the run ------------------------------------------------------------------------------

void TMvPicShow::Execute() {
  if (busy_ || !HasPicture()) return;
  busy_ = true;
  QPointer<TMvPicShow> alive(this);
  try {
    Prepare();
    if (!manual_) StartStepping();
  } catch (...) {
    // A failed start leaves the control idle and able to Execute again, unless a handler has
    // deleted it.
    if (alive) {
      ReleaseWork();
      busy_ = false;
    }
    throw;
  }
}

void TMvPicShow::Prepare() {
  // What the control shows now is the old image; build it before the screen bitmap changes.
  RenderPaintBuffer();
  // The screen bitmap takes the picture's size, and ComputePictureRect below depends on it.
  screen_->SetSize(picture_->Width(), picture_->Height());
  if (!bgPicture_->Empty())
    screen_->Assign(bgPicture_.get());
  else
    screen_->Clear(Color32(color_));
  ComputePictureRect();

  auto oldImage = std::make_unique<TBitmap32>();
  oldImage->SetSize(screen_->Width(), screen_->Height());
  oldImage->Clear(Color32(color_));
  // The part of the paint buffer where the picture will appear: its own rectangle, the fitted one
  // or the whole client area. Copied to the picture's size, it becomes the image the transition
  // starts from.
  TRect source = picRect_;
  if (stretch_)
    source = stretchFine_ ? FittedRect(picRect_.Width(), picRect_.Height(), ClientBounds()) : ClientBounds();
  CopyPiece(*oldImage, oldImage->BoundsRect(), paintBuffer_, source);

  auto newPicture = std::make_unique<TBitmap32>();
  newPicture->SetSize(screen_->Width(), screen_->Height());
  newPicture->Clear(Color32(color_));
  CopyPiece(*newPicture, picture_->BoundsRect(), *picture_, picture_->BoundsRect());

  // Handed over only when both are complete, and before SetProgress, since BuildFrame does nothing
  // without the pair.
  oldImage_ = std::move(oldImage);
  newPicture_ = std::move(newPicture);
  SetProgress(reverse_ ? 100 : 0);
}

bool TMvPicShow::Stepping() const { return worker_->Active; }

bool TMvPicShow::AtEnd() const { return (reverse_ && progress_ == 0) || (!reverse_ && progress_ == 100); }

// Both directions stop exactly at their end: with a step of 10, 95 gives 105, which SetProgress
// cuts to 100, and in reverse 5 gives 0.
void TMvPicShow::DoStep() {
  int32_t next;
  if (reverse_)
    next = step_ > progress_ ? 0 : progress_ - step_;
  else
    next = std::min(progress_ + step_, 200);
  SetProgress(next);
}

void TMvPicShow::StartStepping() {
  if (threaded_) {
    // One stepping at a time: a stepping still going on (or whose end is queued) is taken over.
    ++worker_->Gen;
    worker_->Active = true;
    worker_->Terminated = false;
    worker_->Ending = false;
    // Even the first step waits for the event loop, so Execute returns before it is drawn.
    worker_->Timer->start(0);
  } else {
    RunLoop();
  }
}

// Stepping without a timer: each pass runs one step and pumps the event queue until Delay has
// passed since the step began. Only a run that reached its end completes here.
void TMvPicShow::RunLoop() {
  static uint32_t loopCounter = 0;
  const uint32_t gen = ++loopCounter;
  QPointer<TMvPicShow> alive(this);
  // Pumped events may start another loop inside this one. That loop puts this number back when it
  // leaves, so the outer loop finds its own again and then goes by busy_.
  const uint32_t outerGen = loopGen_;
  loopGen_ = gen;
  // alive comes first, so no member is read after the control is gone.
  auto running = [&] { return alive && busy_ && !manual_ && !stopping_ && loopGen_ == gen; };
  bool atEnd = false;
  do {
    QElapsedTimer clock;
    clock.start();
    DoStep();
    if (!alive) return;
    atEnd = AtEnd();
    if (!atEnd) {
      while (running() && clock.elapsed() <= delay_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!alive) return;
        // The short sleep keeps the wait from using a full processor core.
        if (running() && clock.elapsed() <= delay_) QThread::msleep(1);
      }
    }
  } while (!atEnd && running());
  const bool mine = loopGen_ == gen;
  loopGen_ = outerGen;
  // A Stop during the loop has already completed the run and cleared busy_, so it is not completed
  // twice.
  if (atEnd && mine && busy_) Completion();
}

void TMvPicShow::WorkerTick() {
  TWorker& w = *worker_;
  if (!w.Active || w.Ending) return;
  // Covers a run that was stopped or switched to manual between two ticks.
  if (w.Terminated || manual_ || stopping_ || !busy_) {
    WorkerEnded();
    return;
  }
  w.StepStart.start();
  const uint32_t gen = w.Gen;
  QPointer<TMvPicShow> alive(this);
  DoStep();
  // w belongs to the control, so alive is tested before it. A changed Gen means a handler started
  // a new stepping, which has its own timer start.
  if (!alive || !w.Active || w.Gen != gen || w.Ending) return;
  if (AtEnd()) {
    w.Terminated = true;
    WorkerEnded();
    return;
  }
  // Delay counts from the start of the step: with 40 ms and 15 spent drawing, 25 remain; after 60
  // the next tick comes at once.
  const qint64 rest = qint64(delay_) - w.StepStart.elapsed();
  w.Timer->start(int(std::max<qint64>(rest, 0)));
}

// The stepping has ended; the completion follows as a queued notification, after whatever
// ended it (a Stop, the last step) has returned.
void TMvPicShow::WorkerEnded() {
  TWorker& w = *worker_;
  w.Timer->stop();
  // From here until the notification runs, further ticks do nothing and Stop does not queue a
  // second end.
  w.Ending = true;
  const uint32_t gen = w.Gen;
  QMetaObject::invokeMethod(
      this,
      [this, gen] {
        if (!worker_->Active || worker_->Gen != gen) return;
        worker_->Active = false;
        worker_->Ending = false;
        Completion();
      },
      Qt::QueuedConnection);
}

void TMvPicShow::Completion() {
  // A run switched to manual is not over: it stays busy and keeps its bitmaps so that SetProgress
  // can drive it on.
  if (!stopping_ && manual_) return;
  busy_ = false;
  // Released before OnComplete, so the handler may start the next run.
  ReleaseWork();
  if (!destroying_ && !stopping_ && OnComplete) OnComplete(this);
}

void TMvPicShow::ReleaseWork() {
  oldImage_.reset();
  newPicture_.reset();
}

void TMvPicShow::Stop() {
  if (!busy_ || stopping_) return;
  stopping_ = true;
  try {
    // With an active timer the completion is queued and runs once stopping_ is false again, so
    // OnComplete can be called. Otherwise Completion runs here with stopping_ set, and OnComplete
    // is not.
    if (worker_->Active) {
      worker_->Terminated = true;
      if (!worker_->Ending) WorkerEnded();
    } else {
      Completion();
    }
  } catch (...) {
    stopping_ = false;
    throw;
  }
  stopping_ = false;
}

void TMvPicShow::Clear() {
  // Refused during a run or while the bitmap is locked, because the object itself is replaced.
  if (busy_ || screen_->Empty() || screen_->LockCount() != 0) return;
  screen_ = std::make_unique<TBitmap32>();
  update();
}

// ---- frames -------------------------------------------------------------------------------

void TMvPicShow::BuildFrame() {
  if (!oldImage_ || !newPicture_ || screen_->Empty()) return;
  QPointer<TMvPicShow> alive(this);
  // Every frame starts afresh from the old image, so transitions do not build on the previous
  // frame. Equal sizes allow a straight copy at 4 bytes a pixel.
  if (oldImage_->Width() == screen_->Width() && oldImage_->Height() == screen_->Height())
    std::memcpy(screen_->Bits(), oldImage_->Bits(), size_t(screen_->Width()) * screen_->Height() * 4);
  else
    CopyPiece(*screen_, oldImage_->BoundsRect(), *oldImage_, oldImage_->BoundsRect());
  // Handlers may end the run; the frame keeps its own hold on the bitmaps it draws from.
  TBitmap32* picture = newPicture_.get();
  if (OnBeforeNewFrame) OnBeforeNewFrame(this, picture, screen_.get());
  // Ending the run in the handler releases newPicture_, and there is then nothing left to draw
  // from.
  if (!alive || !newPicture_) return;

  TTransitionFrame q = TransitionQuantities(newPicture_->Width(), newPicture_->Height(), progress_, step_);
  const TTransitionKind kind = TransitionKind(style_);
  if (kind == TTransitionKind::None) return;

  TTransitionResult result;
  if (kind == TTransitionKind::Custom) {
    result.Kind = kind;
    result.D = result.S = newPicture_->BoundsRect();
    if (OnCustomDraw) {
      OnCustomDraw(this, newPicture_.get(), screen_.get());
      if (!alive || !newPicture_) return;
    } else {
      // Without a handler the frame jumps to the end of the run: the whole picture forward; the
      // old image in a reverse run (which then ends too instead of never reaching 0).
      progress_ = (reverse_ && progress_ < 100) ? 0 : 100;
      q.p = progress_;
    }
  } else {
    result =
        ApplyTransitionStyle(style_, q, *newPicture_, *screen_, [this](const TRect& r) { InvalidateFrameRect(r); });
    // Only a plain copy reports its own changed rectangle; the other kinds count as touching the
    // whole picture.
    if (kind != TTransitionKind::Copy) result.D = newPicture_->BoundsRect();
  }
  FinishTransitionFrame(result, q, *newPicture_, *screen_);
  InvalidateFrameRect(result.D);
  if (OnAfterNewFrame) OnAfterNewFrame(this, newPicture_.get(), screen_.get());
  if (!alive) return;
  // Painted at once, because a caller stepping in its own loop may not return to the event loop
  // between frames.
  if (!drawing_ && isVisible()) repaint();
}

TRect TMvPicShow::ClientBounds() const { return {0, 0, width(), height()}; }

TRect TMvPicShow::FittedRect(int32_t w, int32_t h, const TRect& bounds) const {
  const int32_t bw = bounds.Width(), bh = bounds.Height();
  if (w <= 0 || h <= 0) return bounds;
  int32_t nw, nh;
  // The tighter direction sets the scale: 200 by 100 in a 100 by 100 box compares 1 with 0.5, so
  // the width becomes 100, the height 50, and the result {0, 25, 100, 75}.
  if (double(bh) / h > double(bw) / w) {
    nw = bw;
    nh = MulDiv(h, bw, w);
  } else {
    nw = MulDiv(w, bh, h);
    nh = bh;
  }
  const int32_t l = bounds.Left + (bw - nw) / 2, t = bounds.Top + (bh - nh) / 2;
  return {l, t, l + nw, t + nh};
}

void TMvPicShow::ComputePictureRect() {
  picRect_ = {0, 0, screen_->Width(), screen_->Height()};
  // A picture larger than the control gets negative offsets, so it is cropped about evenly on both
  // sides.
  if (center_) OffsetRect(picRect_, (width() - screen_->Width()) / 2, (height() - screen_->Height()) / 2);
}

void TMvPicShow::InvalidateFrameRect(TRect r) {
  if (destroying_) return;
  if (stretch_) {
    const TRect t = stretchFine_ ? FittedRect(picRect_.Width(), picRect_.Height(), ClientBounds()) : ClientBounds();
    // At least 1, as these are the divisors of the scaling. With a picture 200 wide shown 100
    // wide, an edge at 50 lands at 25.
    const int32_t pw = std::max(picRect_.Width(), 1), ph = std::max(picRect_.Height(), 1);
    r = {t.Left + MulDiv(r.Left, t.Width(), pw), t.Top + MulDiv(r.Top, t.Height(), ph),
         t.Left + MulDiv(r.Right, t.Width(), pw), t.Top + MulDiv(r.Bottom, t.Height(), ph)};
  } else {
    if (center_) OffsetRect(r, picRect_.Left, picRect_.Top);
    if (!IntersectRect(r, r, picRect_)) return;
  }
  if (r.Right > r.Left && r.Bottom > r.Top) update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

// ---- painting -----------------------------------------------------------------------------

void TMvPicShow::RenderPaintBuffer() {
  const int32_t cw = std::max(width(), 1), ch = std::max(height(), 1);
  paintBuffer_.SetSize(cw, ch);
  paintBuffer_.Clear(Color32(color_));
  const TRect client{0, 0, cw, ch};
  if (bgMode_ != bmNone && !bgPicture_->Empty()) {
    const int32_t bw = bgPicture_->Width(), bh = bgPicture_->Height();
    const TRect src = bgPicture_->BoundsRect();
    if (bgMode_ == bmTiled) {
      // One tile more than fits whole: a width of 100 with tiles of 30 takes columns 0 to 3,
      // reaching 120.
      for (int32_t i = 0; i <= cw / bw; ++i)
        for (int32_t j = 0; j <= ch / bh; ++j)
          CopyPiece(paintBuffer_, {i * bw, j * bh, i * bw + bw, j * bh + bh}, *bgPicture_, src);
    } else if (bgMode_ == bmStretched) {
      CopyPiece(paintBuffer_, client, *bgPicture_, src);
    } else {
      const int32_t l = (cw - bw) / 2, t = (ch - bh) / 2;
      CopyPiece(paintBuffer_, {l, t, l + bw, t + bh}, *bgPicture_, src);
    }
  }
  if (!screen_->Empty()) {
    const TRect src = screen_->BoundsRect();
    TRect dst;
    if (!stretch_)
      dst = {picRect_.Left, picRect_.Top, picRect_.Left + src.Right, picRect_.Top + src.Bottom};
    else if (stretchFine_)
      dst = FittedRect(picRect_.Width(), picRect_.Height(), client);
    else
      dst = client;
    CopyPiece(paintBuffer_, dst, *screen_, src);
  }
}

void TMvPicShow::paintEvent(QPaintEvent*) {
  // drawing_ blocks re-entry and, elsewhere, update requests made while painting; a disabled
  // control draws nothing.
  if (drawing_ || QThread::currentThread() != thread() || !isEnabled()) return;
  drawing_ = true;
  RenderPaintBuffer();
  // The image wraps the buffer's memory without copying it, so the buffer must stay unchanged
  // until drawImage has finished.
  const QImage image(reinterpret_cast<const uchar*>(paintBuffer_.Bits()), paintBuffer_.Width(), paintBuffer_.Height(),
                     QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
  drawing_ = false;
}

void TMvPicShow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (HasPicture()) {
    // The centred position depends on the control's size, so it is worked out again before the
    // repaint.
    ComputePictureRect();
    if (!screen_->Empty() && !drawing_) update();
  }
}

void TMvPicShow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TMvPicShow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace brm
