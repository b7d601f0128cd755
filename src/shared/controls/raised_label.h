// A label whose caption is drawn with a light and a dark copy offset diagonally, so that it looks
// raised or lowered; as a button it looks pressed while the left button is held over it.
#pragma once

#include <QFont>
#include <QWidget>
#include <string>

#include "raster/color32.h"
#include "shared/controls/control_events.h"
#include "shared/dialogs/balloon.h"  // TAlignment

class QPainter;

namespace brm {

enum TLabelStyle { lsRaised, lsLowered };

class TLabel3D : public QWidget {
  Q_OBJECT
 public:
  explicit TLabel3D(QWidget* parent = nullptr);

  int32_t Offset() const { return offset_; }
  void SetOffset(int32_t value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AsButton() const { return asButton_; }
  void SetAsButton(bool value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  // The colour of the light copy (not a background: the label is always transparent).
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor value);
  TLabelStyle LabelStyle() const { return labelStyle_; }
  void SetLabelStyle(TLabelStyle value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  // True while the label is edited in a form designer (never at run time here).
  bool Designing = false;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  void MouseDown(Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Paint(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AdjustBounds();
  void DrawCaption(QPainter& painter, const QRect& rect, const QColor& colour);

  int32_t offset_ = -1;
  TAlignment alignment_ = taLeftJustify;
  bool asButton_ = false;
  bool autoSize_ = true;
  std::string caption_;
  TColor color_ = clWhite;
  TColor fontColor_ = clBlack;
  TLabelStyle labelStyle_ = lsRaised;
  bool showAccelChar_ = true;
  bool wordWrap_ = false;
  bool pressed_ = false;  // a left press began on the label (for the click)
};

}  // namespace brm
