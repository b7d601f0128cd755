// TCustomRangeBar: the scroll bar of the image views. Unlike the windowing library's scroll bar
// it keeps a floating-point position over an integer range of which a window (the part shown)
// is visible, steps by a 16-bit increment and tells its owner through OnChange.
//
// The position runs from 0 to Range - Window. When the range is smaller than the window the
// position is held at 0, or, with Centered set, at (Range - Window) / 2, the place that centres
// the content in the window.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QTimer;

namespace brm {

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
enum TRBBackgnd : uint8_t { bgPattern, bgSolid };
enum TRBStyle : uint8_t { rbsDefault, rbsMac };

class TCustomRangeBar : public QWidget {
 public:
  explicit TCustomRangeBar(QWidget* parent = nullptr, TScrollBarKind kind = sbHorizontal);
  ~TCustomRangeBar() override;

  TScrollBarKind Kind() const { return Kind_; }
  void SetKind(TScrollBarKind value);

  float Position() const { return Position_; }
  // Stores the value pulled into the allowed span; repaints and fires OnChange when it changed.
  void SetPosition(float value);
  int32_t Range() const { return Range_; }
  void SetRange(int32_t value);
  int32_t Window() const { return Window_; }
  void SetWindow(int32_t value);
  uint16_t Increment() const { return Increment_; }
  void SetIncrement(uint16_t value) { Increment_ = value; }
  bool Centered() const { return Centered_; }
  void SetCentered(bool value);

  // The allowed span of Position.
  float MinPosition() const;
  float MaxPosition() const;

  // Looks.
  QColor Color() const { return Color_; }
  void SetColor(const QColor& value);
  TRBBackgnd Backgnd() const { return Backgnd_; }
  void SetBackgnd(TRBBackgnd value);
  int32_t ButtonSize() const { return ButtonSize_; }  // 0: as thick as the bar
  void SetButtonSize(int32_t value);
  QColor HandleColor() const { return HandleColor_; }
  void SetHandleColor(const QColor& value);
  bool ShowArrows() const { return ShowArrows_; }
  void SetShowArrows(bool value);
  bool ShowHandleGrip() const { return ShowHandleGrip_; }
  void SetShowHandleGrip(bool value);
  TRBStyle Style() const { return Style_; }
  void SetStyle(TRBStyle value);

  std::function<void(TCustomRangeBar* Sender)> OnChange;

  // Geometry of the parts in the bar's own coordinates (for painting and hit tests).
  QRect ButtonRect(bool first) const;
  QRect TrackRect() const;
  QRect HandleRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  enum TDragZone { zNone, zButton1, zButton2, zTrack1, zTrack2, zHandle };
  void Reclamp();
  int32_t Along(const QPoint& p) const;  // coordinate along the bar
  int32_t Thickness() const;
  int32_t Length() const;
  void Step();

  TScrollBarKind Kind_;
  float Position_ = 0;
  int32_t Range_ = 0;
  int32_t Window_ = 0;
  uint16_t Increment_ = 8;
  bool Centered_ = false;
  QColor Color_;
  TRBBackgnd Backgnd_ = bgPattern;
  int32_t ButtonSize_ = 0;
  QColor HandleColor_;
  bool ShowArrows_ = true;
  bool ShowHandleGrip_ = false;
  TRBStyle Style_ = rbsDefault;

  TDragZone zone_ = zNone;
  int32_t dragStart_ = 0;
  float dragPosition_ = 0;
  QTimer* repeat_ = nullptr;
};

}  // namespace brm
