// A label drawn as a cartoon speech balloon: a rounded body with a triangular stem on one side
// and the text word-wrapped inside. The outline and text colour and the fill colour are user-wide
// settings read when the balloon is made ("BalloonPen" and "BalloonBknd" under
// Software\Morrowvane).
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <string>

#include "raster/color32.h"
#include "shared/controls/control_events.h"

class QShortcut;

namespace brm {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TStemPos { spLeft, spTop, spRight, spBottom };

class TBalloon : public QWidget {
  Q_OBJECT
 public:
  explicit TBalloon(QWidget* parent = nullptr);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* control);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool value);
  void SetFont(const QFont& font);
  int32_t CornerSize() const { return cornerSize_; }
  void SetCornerSize(int32_t value);
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor value);
  int32_t XOffset() const { return xOffset_; }
  void SetXOffset(int32_t value);
  int32_t YOffset() const { return yOffset_; }
  void SetYOffset(int32_t value);
  TStemPos StemPos() const { return stemPos_; }
  void SetStemPos(TStemPos value);
  int32_t StemSize() const { return stemSize_; }
  void SetStemSize(int32_t value);
  int32_t StemWidth() const { return stemWidth_; }
  void SetStemWidth(int32_t value);
  int32_t StemOffset() const { return stemOffset_; }
  void SetStemOffset(int32_t value);

  TColor PenColor() const { return penColor_; }
  int32_t LastTextHeight() const { return textHeight_; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // The body rectangle (right and bottom exclusive) and the stem's tip and base corners.
  QRect BodyRect() const;
  void StemPoints(QPoint& tip, QPoint& base1, QPoint& base2) const;
  // Measures (DT_CALCRECT in flags: rect receives the extent) or draws the caption in rect with
  // the DT_ flags; returns and keeps the text's height.
  int32_t DoDrawText(QRect& rect, uint32_t flags, QPainter* painter = nullptr);
  // Paints the balloon onto a painter over the control's client area.
  void PaintBalloon(QPainter& painter);
  // The dialog-character handler: true when the key was the caption's accelerator and the focus
  // control took the focus.
  bool DialogChar(QChar key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void TextChanged();
  void UpdateShortcut();
  QString DrawnText(bool measuring) const;

  TAlignment alignment_ = taLeftJustify;
  QPointer<QWidget> focusControl_;
  bool showAccelChar_ = false;
  std::string caption_;
  int32_t cornerSize_ = 16;
  TColor backgroundColor_ = 0xFFFFFF;
  int32_t xOffset_ = 5;
  int32_t yOffset_ = 3;
  TStemPos stemPos_ = spLeft;
  int32_t stemSize_ = 12;
  int32_t stemWidth_ = 4;
  int32_t stemOffset_ = 0;
  TColor penColor_ = 0;
  int32_t textHeight_ = 0;
  QShortcut* shortcut_ = nullptr;
};

// The text as Qt shows it: the CR LF and CR line breaks of the program's texts become line feeds.
QString DisplayText(const std::string& text);
QColor QColorFromTColor(TColor color);

}  // namespace brm
