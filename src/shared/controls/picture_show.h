// TMvPicShow: a control that replaces what it shows by a new picture through an animated
// transition (one of the styles of transition_styles.h, or one drawn by the caller), and
// TMyPicShow, the class forms place.
//
// A run advances Progress from 0 to 100 (or back with Reverse) in steps of Step percent, one
// frame a step, Delay milliseconds from the start of one step to the start of the next. With
// Threaded the steps are driven by a timer and Execute returns at once; the completion (and
// OnComplete) follows once the stepping has ended, also after Stop. Without Threaded, Execute
// pumps the event queue between steps and returns when the run has ended; Stop then completes at
// once without OnComplete. Everything runs on the user-interface thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "raster/bitmap32.h"
#include "raster/color32.h"
#include "shared/controls/control_events.h"

class QTimer;

namespace brm {

enum TBackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };
enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TShowStyle = uint8_t;  // 0..140
// (Sender, Picture: the new picture, Screen: the frame being built)
using TCustomDrawEvent = std::function<void(QObject* sender, TBitmap32* picture, TBitmap32* screen)>;

class TMvPicShow : public QWidget {
  Q_OBJECT
 public:
  explicit TMvPicShow(QWidget* parent = nullptr);
  ~TMvPicShow() override;

  // ---- pictures ----
  // The picture to change to; changes made through the pointer run PictureChanged.
  TBitmap32* Picture() const { return picture_.get(); }
  void SetPicture(const TBitmap32* value);  // copies; nullptr empties
  TBitmap32* BgPicture() const { return bgPicture_.get(); }
  void SetBgPicture(const TBitmap32* value);
  // The frame as last built (what the control shows).
  TBitmap32* Screen() const { return screen_.get(); }

  // ---- properties ----
  TBackgroundMode BgMode() const { return bgMode_; }
  void SetBgMode(TBackgroundMode value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool StretchFine() const { return stretchFine_; }
  void SetStretchFine(bool value);
  bool Threaded() const { return threaded_; }
  void SetThreaded(bool value) { threaded_ = value; }
  TThreadPriority ThreadPriority() const { return threadPriority_; }
  void SetThreadPriority(TThreadPriority value) { threadPriority_ = value; }
  bool Manual() const { return manual_; }
  void SetManual(bool value);
  TShowStyle Style() const { return style_; }
  void SetStyle(int32_t value);  // kept in 0..140
  uint16_t Step() const { return step_; }
  void SetStep(int32_t value);  // 0 becomes 1, above 100 becomes 100
  uint16_t Delay() const { return delay_; }
  void SetDelay(uint16_t value) { delay_ = value; }
  uint8_t Progress() const { return progress_; }
  void SetProgress(int32_t value);
  bool Reverse() const { return reverse_; }
  void SetReverse(bool value) { reverse_ = value; }
  // A run is prepared or under way. Callers may clear it; that also ends the stepping of a run.
  bool Busy() const { return busy_; }
  void SetBusy(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);

  // Where the screen bitmap stands in the client area.
  TRect PictureRect() const { return picRect_; }
  // Whether timed stepping is going on (the worker of the run).
  bool Stepping() const;

  // ---- operations ----
  void Execute();
  void Stop();
  void Clear();

  // ---- events ----
  TNotifyEvent OnChange, OnProgress, OnComplete, OnMouseEnter, OnMouseLeave;
  TCustomDrawEvent OnCustomDraw, OnBeforeNewFrame, OnAfterNewFrame;

  // The whole client area as last painted (built by paintEvent, or by Execute before a run).
  const TBitmap32& PaintBuffer() const { return paintBuffer_; }
  // Builds the paint buffer from the current state, as painting does.
  void RenderPaintBuffer();

 protected:
  virtual void PictureChanged();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct TWorker;

  void Prepare();
  void StartStepping();
  void RunLoop();
  void DoStep();
  bool AtEnd() const;
  void WorkerTick();
  void WorkerEnded();
  void Completion();
  void ReleaseWork();
  void BuildFrame();
  void InvalidateFrameRect(TRect r);
  void ComputePictureRect();
  void SizeToPicture();
  TRect ClientBounds() const;
  TRect FittedRect(int32_t w, int32_t h, const TRect& bounds) const;
  bool HasPicture() const { return picture_ && !picture_->Empty(); }

  std::unique_ptr<TBitmap32> picture_, bgPicture_, screen_;
  std::unique_ptr<TBitmap32> oldImage_, newPicture_;
  TBitmap32 paintBuffer_;
  TBackgroundMode bgMode_ = bmTiled;
  bool autoSize_ = true, center_ = false, stretch_ = false, stretchFine_ = false;
  bool threaded_ = true, manual_ = false, reverse_ = false, busy_ = false;
  TThreadPriority threadPriority_ = tpNormal;
  TShowStyle style_ = 51;
  uint16_t step_ = 4, delay_ = 40;
  uint8_t progress_ = 0;
  TColor color_;
  TRect picRect_;
  bool drawing_ = false, stopping_ = false, destroying_ = false;
  uint32_t loopGen_ = 0;  // the stepping loop now running (without Threaded), 0 for none
  std::unique_ptr<TWorker> worker_;
};

// The class forms place: the same control with its properties published.
class TMyPicShow : public TMvPicShow {
  Q_OBJECT
 public:
  using TMvPicShow::TMvPicShow;
};

}  // namespace brm
