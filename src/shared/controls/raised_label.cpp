/*
 * Draws a caption three times, a light and a black copy shifted to opposite sides and the
 * font-coloured one on top, and can act as a push button. The style is carried by the sign of
 * offset_: a style change negates it, which swaps the two shifted copies. Setters that affect the
 * text's size also refit the widget through AdjustBounds. Qt's mouse events are unpacked into
 * MouseDown, MouseMove and MouseUp, which call the matching callbacks or, in button mode, switch
 * the style instead; OnClick works in both modes.
 */
#include "shared/controls/raised_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace brm {

TLabel3D::TLabel3D(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

void TLabel3D::SetOffset(int32_t value) {
  if (value == offset_) return;
  offset_ = value;
  update();
}

void TLabel3D::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  update();
}

void TLabel3D::SetAsButton(bool value) {
  if (value == asButton_) return;
  // Runs before asButton_ is stored because SetLabelStyle can clear that flag while Designing,
  // which would undo the assignment.
  if (value) SetLabelStyle(lsRaised);
  asButton_ = value;
}

void TLabel3D::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustBounds();
}

void TLabel3D::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  AdjustBounds();
  update();
}

void TLabel3D::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  update();
}

void TLabel3D::SetFontColor(TColor value) {
  if (value == fontColor_) return;
  fontColor_ = value;
  update();
}

void TLabel3D::SetLabelStyle(TLabelStyle value) {
  if (value == labelStyle_) return;
  if (Designing && asButton_) asButton_ = false;
  // Two style changes restore the offset, as in -1, 1, -1. An offset of 0 stays 0, so both styles
  // then look the same and no repaint is asked for.
  SetOffset(-offset_);
  labelStyle_ = value;
}

void TLabel3D::SetShowAccelChar(bool value) {
  showAccelChar_ = value;
  AdjustBounds();
  update();
}

void TLabel3D::SetWordWrap(bool value) {
  wordWrap_ = value;
  AdjustBounds();
  update();
}

void TLabel3D::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) AdjustBounds();
  QWidget::changeEvent(e);
}

namespace {
int TextFlags(TAlignment alignment, bool accel) {
  // Word wrap is part of the common set; DrawCaption takes it out again when wrapping is off.
  int flags = Qt::TextExpandTabs | Qt::TextWordWrap | Qt::AlignTop;
  flags |= alignment == taRightJustify ? Qt::AlignRight : alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  if (accel) flags |= Qt::TextShowMnemonic;
  return flags;
}
}  // namespace

void TLabel3D::AdjustBounds() {
  // With word wrap on, the width decides where lines break, so the present size is kept.
  if (!autoSize_ || wordWrap_) return;
  QString text = QString::fromStdString(caption_);
  // A space stands in for an empty caption so that the label keeps the height of a line.
  if (text.isEmpty()) text = QStringLiteral(" ");
  const QRect r =
      fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), TextFlags(taLeftJustify, showAccelChar_), text);
  resize(r.width(), r.height());
}

void TLabel3D::DrawCaption(QPainter& painter, const QRect& rect, const QColor& colour) {
  painter.setPen(colour);
  const QString text = QString::fromStdString(caption_).left(255);
  int flags = TextFlags(alignment_, showAccelChar_);
  if (!wordWrap_) flags &= ~Qt::TextWordWrap;
  painter.drawText(rect, flags, text);
}

void TLabel3D::Paint(QPainter& painter) {
  painter.setBrush(Qt::NoBrush);
  painter.setFont(font());
  // The lowered look comes from the offset alone, which the style negates; swapping the colours
  // as well would cancel it and draw both styles alike.
  DrawCaption(painter, rect().translated(-offset_, -offset_), QColorFromTColor(color_));
  DrawCaption(painter, rect().translated(offset_, offset_), QColorFromTColor(clBlack));
  // Drawn last so that it covers the shifted copies where they overlap. Disabling the label
  // changes the colour of this copy alone.
  DrawCaption(painter, rect(),
              isEnabled() ? QColorFromTColor(fontColor_) : palette().color(QPalette::Disabled, QPalette::WindowText));
}

void TLabel3D::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void TLabel3D::MouseDown(Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y) {
  // Set before the mode is checked, since MouseUp needs it for the click in both modes.
  if (button == Qt::LeftButton) pressed_ = true;
  if (!asButton_) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    return;
  }
  if (button == Qt::LeftButton && isEnabled() && labelStyle_ != lsLowered) SetLabelStyle(lsLowered);
}

void TLabel3D::MouseMove(Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y) {
  if (!asButton_) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    return;
  }
  // Compares the whole set of held buttons, so dragging with left and right together leaves the
  // style alone.
  if (held == Qt::LeftButton) {
    const bool inside = x >= 0 && y >= 0 && x <= width() && y <= height();
    SetLabelStyle(inside ? lsLowered : lsRaised);
  }
}

void TLabel3D::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  const bool inside = x >= 0 && y >= 0 && x <= width() && y <= height();
  // Worked out before pressed_ is cleared below: a click needs a left press that began here and a
  // left release inside.
  const bool click = pressed_ && button == Qt::LeftButton && inside;
  if (button == Qt::LeftButton) pressed_ = false;
  if (!asButton_) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  } else if (inside) {
    SetLabelStyle(lsRaised);
  }
  // Comes after the style change, so the handler of a button finds it raised again.
  if (click && isEnabled() && OnClick) OnClick(this);
}

void TLabel3D::mousePressEvent(QMouseEvent* e) {
  MouseDown(e->button(), e->buttons(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TLabel3D::mouseMoveEvent(QMouseEvent* e) {
  MouseMove(e->buttons(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TLabel3D::mouseReleaseEvent(QMouseEvent* e) {
  MouseUp(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TLabel3D::mouseDoubleClickEvent(QMouseEvent*) {
  // Qt sends this in place of the second press, so pressed_ stays false and the release that
  // follows gives no second OnClick.
  if (isEnabled() && OnDblClick) OnDblClick(this);
}

}  // namespace brm
