// An owner-drawn three-state check box with five looks (check box, diamond, push button, radio
// button, traffic light). A press on an unchecked box checks it at once; the release of a press
// that did not check it steps the state on (checked to grayed when AllowGrayed, else unchecked;
// grayed to unchecked). It fires its own click, change and mouse events.
#pragma once

#include <QFont>
#include <QWidget>
#include <string>

#include "raster/color32.h"
#include "shared/controls/control_events.h"
#include "shared/controls/control_support.h"
#include "shared/dialogs/balloon.h"  // TAlignment, QColorFromTColor

class QPainter;

namespace brm {

// taLeftJustify or taRightJustify of the label alignment.
using TLeftRight = TAlignment;
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TCheckStyle { csCheckBox, csDiamond, csPushButton, csRadioButton, csTrafficLight };

class TSRCheckBox : public QWidget {
  Q_OBJECT
 public:
  explicit TSRCheckBox(QWidget* parent = nullptr);

  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  int32_t CheckSize() const { return checkSize_; }
  void SetCheckSize(int32_t value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  const QFont& Font() const { return font_; }
  void SetFont(const QFont& value);
  int32_t Spacing() const { return spacing_; }
  void SetSpacing(int32_t value);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState value);
  TCheckStyle Style() const { return style_; }
  void SetStyle(TCheckStyle value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool value);

  TNotifyEvent OnChange;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // The control's own mouse handling (also reached from Qt's mouse events).
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void DblClick();
  // The dialog-character message: true (handled) when `key` is the caption's accelerator.
  bool DialogChar(QChar key);
  // The box's rectangle in the client area.
  QRect BoxRect() const;
  // Paints the control as it shows.
  void Paint(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void AdvanceState();
  void AdjustBounds();
  void UpdateShortcut();
  void DrawDiamond(QPainter& painter, const QRect& box);
  void DrawTrafficLight(QPainter& painter, const QRect& box);

  TLeftRight alignment_ = taLeftJustify;
  bool allowGrayed_ = false;
  bool autoSize_ = false;
  std::string caption_;
  bool checked_ = false;
  int32_t checkSize_ = 13;
  TColor color_ = clBtnFace;
  QFont font_;
  int32_t spacing_ = 4;
  TCheckBoxState state_ = cbUnchecked;
  TCheckStyle style_ = csCheckBox;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool pressing_ = false;
  bool justChecked_ = false;
  class QShortcut* shortcut_ = nullptr;
};

// The letter after the caption's first "&", or a null character when that "&" is the last one
// (or there is none).
QChar CaptionAccelerator(const std::string& caption);

}  // namespace brm
