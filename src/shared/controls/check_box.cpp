/*
 * Keeps a three-state value and draws it with its caption, stepping it by mouse or by an Alt
 * shortcut taken from the caption. Input ends in SetState, which keeps checked_ in step and fires
 * OnChange before the repaint; OnClick comes from the input handlers, so setting the state from
 * code raises no click. Setters that affect the size pass through AdjustBounds, which acts only
 * with auto size on. Paint and AdjustBounds both measure from checkSize_, spacing_ and font_, so a
 * change to the layout in one has to be matched in the other.
 */
#include "shared/controls/check_box.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>

namespace brm {

// "Sa&ve" gives 'v'. Only the first "&" is looked at, so "A&&B" gives '&', which UpdateShortcut
// turns down because it is neither letter nor digit.
QChar CaptionAccelerator(const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  const int amp = text.indexOf(QLatin1Char('&'));
  if (amp < 0 || amp + 1 >= text.size()) return QChar();
  return text[amp + 1];
}

TSRCheckBox::TSRCheckBox(QWidget* parent) : QWidget(parent) {
  resize(90, 15);
  // A copy taken once: measuring and painting use font_, so a later change of the widget's own
  // font does not reach them.
  font_ = font();
}

void TSRCheckBox::SetAlignment(TLeftRight value) {
  if (value == alignment_) return;
  alignment_ = value;
  update();
}

void TSRCheckBox::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  AdjustBounds();
  update();
}

void TSRCheckBox::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  UpdateShortcut();
  AdjustBounds();
  update();
}

void TSRCheckBox::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // checked_ is already set here, so SetState only brings state_ into line and fires OnChange if
  // the state really changes.
  SetState(value ? cbChecked : cbUnchecked);
  update();
}

void TSRCheckBox::SetCheckSize(int32_t value) {
  if (value == checkSize_) return;
  checkSize_ = value;
  AdjustBounds();
  update();
}

void TSRCheckBox::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  update();
}

void TSRCheckBox::SetFont(const QFont& value) {
  if (&value == &font_) return;
  font_ = value;
  AdjustBounds();
  update();
}

void TSRCheckBox::SetSpacing(int32_t value) {
  if (value == spacing_) return;
  spacing_ = value;
  AdjustBounds();
  update();
}

// Graying leaves checked_ as it was: a box that goes from checked to grayed still reports
// Checked() as true. Both fields are updated before OnChange, so a handler reads matching values.
// Setting the current state again fires nothing.
void TSRCheckBox::SetState(TCheckBoxState value) {
  if (value == state_) return;
  state_ = value;
  if (value == cbChecked) checked_ = true;
  if (value == cbUnchecked) checked_ = false;
  if (OnChange) OnChange(this);
  update();
}

void TSRCheckBox::SetStyle(TCheckStyle value) {
  if (value == style_) return;
  style_ = value;
  update();
}

void TSRCheckBox::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  // Keeps Qt from filling the background before paintEvent, since Paint leaves it alone when
  // transparent.
  setAttribute(Qt::WA_NoSystemBackground, value);
  update();
}

void TSRCheckBox::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  AdjustBounds();
  update();
}

void TSRCheckBox::SetEnabled(bool value) {
  setEnabled(value);
  update();
}

// One keyboard step does what a whole click does, without the split between press and release.
void TSRCheckBox::AdvanceState() {
  switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
  }
}

void TSRCheckBox::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (!isEnabled()) return;
  pressing_ = true;
  if (state_ == cbUnchecked) {
    SetState(cbChecked);
    // Tells the coming release that this press has already changed the state. Without it one click
    // would check the box and step it on again at once.
    justChecked_ = true;
    if (OnClick) OnClick(this);
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TSRCheckBox::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // pressing_ makes a release count only after a press that MouseDown accepted. Starting from
  // checked without AllowGrayed, the press changes nothing and the release unchecks; starting from
  // unchecked, the press checks and the release only clears justChecked_.
  if (isEnabled() && pressing_) {
    if (!justChecked_) {
      if (state_ == cbChecked) {
        SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
        if (OnClick) OnClick(this);
      } else if (state_ == cbGrayed) {
        SetState(cbUnchecked);
        if (OnClick) OnClick(this);
      }
    }
    justChecked_ = false;
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  }
  pressing_ = false;
}

void TSRCheckBox::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TSRCheckBox::DblClick() {
  if (isEnabled() && OnDblClick) OnDblClick(this);
}

// Compares without regard to case, so 'v' and 'V' both match "Sa&ve". Returns false and changes
// nothing for any other key.
bool TSRCheckBox::DialogChar(QChar key) {
  const QChar accel = CaptionAccelerator(caption_);
  if (accel.isNull() || accel.toUpper() != key.toUpper()) return false;
  AdvanceState();
  if (isEnabled() && OnClick) OnClick(this);
  return true;
}

void TSRCheckBox::UpdateShortcut() {
  // The old shortcut goes first, so a caption without a usable letter leaves none behind.
  delete shortcut_;
  shortcut_ = nullptr;
  const QChar key = CaptionAccelerator(caption_);
  if (key.isNull() || !key.isLetterOrNumber()) return;
  // The one-letter QKeySequence turns the character into a Qt key code, which is then combined
  // with Alt.
  shortcut_ = new QShortcut(QKeySequence(Qt::ALT | QKeySequence(QString(key))[0].key()), this);
  connect(shortcut_, &QShortcut::activated, this, [this, key] { DialogChar(key); });
}

void TSRCheckBox::AdjustBounds() {
  if (!autoSize_) return;
  QString text = QString::fromStdString(caption_);
  // A blank stands in for an empty caption so that the height is still that of a text line.
  if (text.isEmpty() || text == QLatin1String("&")) text = QStringLiteral(" ");
  text.remove(QLatin1Char('&'));
  const QFontMetrics metrics(font_);
  const int flags = Qt::TextExpandTabs | (wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine);
  // With word wrap the current width is the limit to wrap at; otherwise 100000 serves as no limit.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, wordWrap_ ? width() : 100000, 100000), flags, text);
  // QRect's right() is left + width - 1, hence the first + 1. A text 60 wide and 15 high, starting
  // at 0, with the default box and spacing gives 59 + 1 + 13 + 4 + 1 = 78 by 14 + 1 + 1 = 16.
  resize(bounds.right() + 1 + checkSize_ + spacing_ + 1, bounds.bottom() + 1 + 1);
}

QRect TSRCheckBox::BoxRect() const {
  const int top = (height() - checkSize_) / 2;
  // taRightJustify puts the box at the right edge and the text to its left. In a 90 x 15 control
  // with a 13 pixel box, left is 77 and top is 1.
  const int left = alignment_ == taRightJustify ? width() - checkSize_ : 0;
  return QRect(left, top, checkSize_, checkSize_);
}

// The left edges take the first colour and the right edges the second; swapping them makes the
// diamond look raised when unchecked and sunken otherwise. The inner figure lies one pixel inside
// the rim and is outlined in the background colour, which sets the fill apart from the rim.
void TSRCheckBox::DrawDiamond(QPainter& painter, const QRect& box) {
  const int s = checkSize_, h = s / 2;
  const int l = box.left(), t = box.top(), r = l + s, b = t + s;
  const bool on = state_ != cbUnchecked;
  const QColor first = QColorFromTColor(on ? clBtnShadowColor : clBtnHighlightColor);
  const QColor second = QColorFromTColor(on ? clBtnHighlightColor : clBtnShadowColor);
  painter.setPen(first);
  painter.drawLine(l + h, t, l, t + h);
  painter.drawLine(l, t + h, l + h, b - 1);
  painter.setPen(second);
  painter.drawLine(l + h, b - 1, r - 1, t + h);
  painter.drawLine(r - 1, t + h, l + h, t);
  if (on) {
    // The caller's brush carries the background colour, or none when transparent, in which case
    // color_ is used. It is put back at the end.
    const QBrush kept = painter.brush();
    const QPoint inner[4] = {{l + h, t + 1}, {r - 2, t + h}, {l + h, b - 2}, {l + 1, t + h}};
    painter.setPen(kept.style() == Qt::NoBrush ? QColorFromTColor(color_) : kept.color());
    painter.setBrush(QColorFromTColor(state_ == cbChecked ? clBlack : clGrayColor));
    painter.drawPolygon(inner, 4);
    painter.setBrush(kept);
  }
}

void TSRCheckBox::DrawTrafficLight(QPainter& painter, const QRect& box) {
  const QBrush kept = painter.brush();
  const TColor fill = state_ == cbUnchecked ? clLimeColor : state_ == cbChecked ? clRedColor : clYellowColor;
  painter.setPen(QColorFromTColor(clBlack));
  painter.setBrush(QColorFromTColor(fill));
  painter.drawEllipse(box.adjusted(1, 1, -2, -2));
  // A sunken rim: shadow on the upper left half, highlight on the lower right.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QColorFromTColor(clBtnShadowColor));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this one
  // runs from 45 to 225 degrees, the next over the other half.
  painter.drawArc(box.adjusted(0, 0, -1, -1), 45 * 16, 180 * 16);
  painter.setPen(QColorFromTColor(clBtnHighlightColor));
  painter.drawArc(box.adjusted(0, 0, -1, -1), 225 * 16, 180 * 16);
  painter.setBrush(kept);
}

void TSRCheckBox::Paint(QPainter& painter) {
  if (transparent_)
    painter.setBrush(Qt::NoBrush);
  else {
    painter.setBrush(QColorFromTColor(color_));
    painter.fillRect(rect(), QColorFromTColor(color_));
  }
  const QRect box = BoxRect();
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = box;
  switch (style_) {
    case csCheckBox:
    case csRadioButton:
      option.state |= state_ == cbUnchecked ? QStyle::State_Off : QStyle::State_On;
      // Grayed is drawn as a checked indicator with the enabled flag removed, so the style gives
      // it its disabled look.
      if (state_ == cbGrayed) option.state &= ~QStyle::State_Enabled;
      style()->drawPrimitive(style_ == csCheckBox ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton,
                             &option, &painter, this);
      break;
    case csPushButton:
      if (state_ == cbChecked) option.state |= QStyle::State_Sunken | QStyle::State_On;
      if (state_ == cbGrayed)
        option.features |= QStyleOptionButton::Flat;
      else
        option.state |= QStyle::State_Raised;
      style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
      break;
    case csDiamond: DrawDiamond(painter, box); break;
    case csTrafficLight: DrawTrafficLight(painter, box); break;
  }

  QRect textRect = rect();
  if (alignment_ == taRightJustify)
    textRect.setRight(textRect.right() - checkSize_ - spacing_);
  else
    textRect.setLeft(textRect.left() + checkSize_ + spacing_);
  // TextShowMnemonic underlines the accelerator and hides its "&", which is why AdjustBounds
  // measures the text without it.
  int flags = Qt::TextExpandTabs | Qt::AlignVCenter | Qt::TextShowMnemonic;
  flags |= wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine;
  flags |= alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  painter.setFont(font_);
  const QString text = QString::fromStdString(caption_);
  // A disabled caption is drawn twice, a highlight copy one pixel down and right under the
  // inactive colour, for an engraved look.
  if (!isEnabled()) {
    painter.setPen(QColorFromTColor(clBtnHighlightColor));
    painter.drawText(textRect.translated(1, 1), flags, text);
    painter.setPen(QColorFromTColor(clInactiveCaptionColor));
  } else {
    painter.setPen(palette().color(QPalette::WindowText));
  }
  painter.drawText(textRect, flags, text);
}

void TSRCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void TSRCheckBox::mousePressEvent(QMouseEvent* e) {
  MouseDown(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TSRCheckBox::mouseReleaseEvent(QMouseEvent* e) {
  MouseUp(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}
void TSRCheckBox::mouseMoveEvent(QMouseEvent* e) {
  MouseMove(e->modifiers(), int(e->position().x()), int(e->position().y()));
}
// Qt sends this in place of the second press, so pressing_ stays false and the release that
// follows does not step the state.
void TSRCheckBox::mouseDoubleClickEvent(QMouseEvent*) { DblClick(); }

}  // namespace brm
