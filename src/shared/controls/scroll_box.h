// A scroll box with a canvas and an OnPaint event: it paints in the program palette, does not
// erase its background, and scrolls its children by the positions of its two scroll bars.
#pragma once

#include <QWidget>
#include <cstdint>

#include "platform/canvas.h"
#include "shared/controls/control_events.h"
#include "shared/controls/control_support.h"
#include "views/range_bar.h"

class QScrollBar;

namespace brm {

class TMVScrollingWinControl;

enum TScrollCode : uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};

class TControlScrollBar {
 public:
  TControlScrollBar(TMVScrollingWinControl* control, TScrollBarKind kind);
  void Assign(const TControlScrollBar& source);

  TScrollBarKind Kind() const { return kind_; }
  int32_t Increment = 8;  // 1..32767
  uint16_t Margin = 0;
  int32_t Position() const { return position_; }
  void SetPosition(int32_t value);
  int32_t Range() const { return range_; }
  // The published setter: turns the owner's automatic range off first.
  void SetRange(int32_t value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  int32_t CalcRange() const { return calcRange_; }

  int32_t ControlSize(bool controlSB, bool assumeSB) const;
  bool NeedsScrollBarVisible() const { return ControlSize(false, false) < range_; }
  void CalcAutoRange();
  void Update(bool controlSB, bool assumeSB);
  void ScrollMessage(TScrollCode code, int32_t pos);
  // Range setting without touching the owner's AutoScroll.
  void DoSetRange(int32_t value);

 private:
  TMVScrollingWinControl* control_;
  TScrollBarKind kind_;
  int32_t position_ = 0, range_ = 0, calcRange_ = 0;
  bool visible_ = true;
};

class TMVScrollingWinControl : public QWidget {
  Q_OBJECT
 public:
  explicit TMVScrollingWinControl(QWidget* parent = nullptr);
  ~TMVScrollingWinControl() override;

  TControlScrollBar& HorzScrollBar() { return *horz_; }
  TControlScrollBar& VertScrollBar() { return *vert_; }
  void SetHorzScrollBar(const TControlScrollBar& value) { horz_->Assign(value); }
  void SetVertScrollBar(const TControlScrollBar& value) { vert_->Assign(value); }
  TCanvasColor Color() const { return color_; }
  void SetColor(TCanvasColor value);
  bool AutoScrollOn() const { return autoScroll_; }

  void UpdateScrollBars();
  void CalcAutoRange();
  // Client extent without the bars, and whether a bar is shown.
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  bool BarShowing(TScrollBarKind kind) const;
  bool HasBorder() const { return border_; }
  // Moves every child by (dx, dy).
  void ScrollContents(int32_t dx, int32_t dy);
  // Scale change: positions to 0, manual ranges scaled by m / d.
  void ChangeScale(int32_t m, int32_t d);

  // The scroll bars' own widgets (for tests and for the scroll messages).
  QScrollBar* ScrollBarWidget(TScrollBarKind kind) const { return kind == sbHorizontal ? hBar_ : vBar_; }

 protected:
  friend class TControlScrollBar;
  void resizeEvent(QResizeEvent* event) override;
  void LayOutBars();
  bool autoScroll_ = true;
  bool border_ = true;
  bool resizing_ = false;
  bool updatingBars_ = false;
  TCanvasColor color_ = 0xFFFFFF;

 private:
  TControlScrollBar* horz_;
  TControlScrollBar* vert_;
  QScrollBar* hBar_;
  QScrollBar* vBar_;
};

enum TBorderStyle : uint8_t { bsNone, bsSingle };

class TMVScrollBox : public TMVScrollingWinControl, public TMouseEvents {
  Q_OBJECT
 public:
  explicit TMVScrollBox(QWidget* parent = nullptr);

  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value);
  TBorderStyle BorderStyle() const { return border_ ? bsSingle : bsNone; }
  void SetBorderStyle(TBorderStyle value);

  // The canvas: the box's own picture, kept between paints; OnPaint draws on it.
  TCanvas* Canvas() { return surface_.Canvas(); }
  const TControlSurface& Surface() const { return surface_; }
  // Paints the box into its canvas (what the paint event shows).
  void PaintCanvas();

  TNotifyEvent OnPaint;
  TNotifyEvent OnResize;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  TControlSurface surface_;
};

}  // namespace brm
