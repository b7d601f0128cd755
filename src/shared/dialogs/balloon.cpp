/*
 * Paints a caption inside a rounded balloon with a stem on one side, and can pass the focus to
 * another control through the caption's Alt key. The setters store a value and ask for a repaint;
 * a new caption or font also measures the text again. Measuring and drawing share DoDrawText,
 * which leaves the text's height in textHeight_, and PaintBalloon uses that to centre the text
 * vertically. It paints body, stem and text in this order, since each covers part of what came
 * before. Mouse events go to callbacks that may be unset.
 */
#include "shared/dialogs/balloon.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <climits>

#include "platform/canvas.h"
#include "shared/registry.h"

namespace brm {

QString DisplayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // The pair must be replaced before the single CR: "a\r\nb" becomes "a\nb", whereas the other
  // order would give two line breaks.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QColor QColorFromTColor(TColor color) {
  TColor rgb = ColorToRGB(color);
  // A TColor keeps red in its lowest byte and blue in the third, so 255 is pure red.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

namespace {

// The caption's accelerator character ("&" before it, "&&" being a literal ampersand).
QChar AccelChar(const QString& caption) {
  // The loop ends one short of the last character, so a trailing "&" names no key. In "A&&B&C" the
  // pair is skipped as a whole and C is returned.
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1];
  }
  return QChar();
}

}  // namespace

TBalloon::TBalloon(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  // A stored colour that is not text makes the registry read fail; the defaults then hold.
  try {
    TRegIniFile settings("Software\\");
    penColor_ = settings.ReadIntegerSetting("Morrowvane", "BalloonPen", 0);
    backgroundColor_ = settings.ReadIntegerSetting("Morrowvane", "BalloonBknd", 16777215);
  } catch (const ERegistryException&) {
    // Both are set again because the first read may have succeeded before the second failed, which
    // would mix a stored colour with a default.
    penColor_ = 0;
    backgroundColor_ = 16777215;
  }
}

void TBalloon::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TBalloon::SetFocusControl(QWidget* control) {
  focusControl_ = control;
  UpdateShortcut();
}

void TBalloon::SetShowAccelChar(bool value) {
  showAccelChar_ = value;
  UpdateShortcut();
  update();
}

void TBalloon::SetCaption(const std::string& text) {
  // An unchanged caption keeps its shortcut and its measured height, and causes no repaint.
  if (text == caption_) return;
  caption_ = text;
  UpdateShortcut();
  TextChanged();
  update();
}

void TBalloon::SetEnabled(bool value) {
  setEnabled(value);
  update();
}

void TBalloon::SetFont(const QFont& value) {
  setFont(value);  // changeEvent measures again
}

void TBalloon::SetCornerSize(int32_t value) {
  cornerSize_ = value;
  update();
}
void TBalloon::SetBackgroundColor(TColor value) {
  backgroundColor_ = value;
  update();
}
void TBalloon::SetXOffset(int32_t value) {
  xOffset_ = value;
  update();
}
void TBalloon::SetYOffset(int32_t value) {
  yOffset_ = value;
  update();
}
void TBalloon::SetStemPos(TStemPos value) {
  stemPos_ = value;
  update();
}
void TBalloon::SetStemSize(int32_t value) {
  stemSize_ = value;
  update();
}
void TBalloon::SetStemWidth(int32_t value) {
  stemWidth_ = value;
  update();
}
void TBalloon::SetStemOffset(int32_t value) {
  stemOffset_ = value;
  update();
}

void TBalloon::TextChanged() {
  // Measuring works on a copy of the widget's rectangle, so the balloon keeps its size and only
  // textHeight_ changes.
  if (!parentWidget()) return;
  QRect area = rect();
  DoDrawText(area, DT_WORDBREAK | DT_EXPANDTABS | DT_CALCRECT);
}

void TBalloon::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt also sends this event when the font is inherited from a parent, so such a change is
  // measured too.
  if (event->type() == QEvent::FontChange) {
    TextChanged();
    update();
  }
}

void TBalloon::UpdateShortcut() {
  // The old shortcut goes first: two on the same key would be ambiguous to Qt, and neither would
  // be activated. The early returns below then leave none in place.
  delete shortcut_;
  shortcut_ = nullptr;
  if (!showAccelChar_ || !focusControl_) return;
  QChar key = AccelChar(QString::fromStdString(caption_));
  if (key.isNull()) return;
  // The letter after the "&" is combined with Alt, so "&Name" answers to Alt+N.
  shortcut_ = new QShortcut(QKeySequence(Qt::ALT | QKeySequence(QString(key))[0].key()), this);
  connect(shortcut_, &QShortcut::activated, this, [this, key] { DialogChar(key); });
}

// Letter case does not matter. True means the key belonged to this caption, even when the focus
// control is disabled or takes no focus.
bool TBalloon::DialogChar(QChar key) {
  if (!focusControl_ || !isEnabled() || !showAccelChar_) return false;
  QChar accel = AccelChar(QString::fromStdString(caption_));
  if (accel.isNull() || accel.toUpper() != key.toUpper()) return false;
  if (focusControl_->isEnabled() && focusControl_->focusPolicy() != Qt::NoFocus) focusControl_->setFocus();
  return true;
}

QString TBalloon::DrawnText(bool measuring) const {
  // The first 256 characters of the caption as given (a CR LF counts as two), then its line breaks.
  QString text = QString::fromStdString(caption_).left(256);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Empty text would measure as nothing; a blank gives it the height of one line. A lone "&" shows
  // no character either when it marks an accelerator.
  if (measuring && (text.isEmpty() || (showAccelChar_ && text == QLatin1String("&")))) text = QStringLiteral(" ");
  return text;
}

// With DT_CALCRECT nothing is drawn and rect is replaced by the size the text needs, its top left
// corner kept. Otherwise rect is only read, and the text is drawn if a painter is given.
int32_t TBalloon::DoDrawText(QRect& rect, uint32_t flags, QPainter* painter) {
  bool measuring = (flags & DT_CALCRECT) != 0;
  QString text = DrawnText(measuring);
  int qtFlags = Qt::AlignTop;
  if (flags & DT_CENTER)
    qtFlags |= Qt::AlignHCenter;
  else if (flags & DT_RIGHT)
    qtFlags |= Qt::AlignRight;
  else
    qtFlags |= Qt::AlignLeft;
  if (flags & DT_WORDBREAK) qtFlags |= Qt::TextWordWrap;
  if (flags & DT_EXPANDTABS) qtFlags |= Qt::TextExpandTabs;
  if (showAccelChar_) qtFlags |= Qt::TextShowMnemonic;
  QFontMetrics metrics(font());
  // The width is the one limit for wrapping, and at least 1. The height is practically unlimited,
  // yet small enough that adding the top does not overflow.
  QRect bounds =
      metrics.boundingRect(QRect(rect.left(), rect.top(), std::max(rect.width(), 1), INT_MAX / 4), qtFlags, text);
  int32_t height = bounds.height();
  if (measuring) {
    rect = QRect(rect.left(), rect.top(), bounds.width(), height);
  } else if (painter) {
    painter->setFont(font());
    QColor color = isEnabled() ? QColorFromTColor(penColor_) : palette().color(QPalette::Disabled, QPalette::Text);
    painter->setPen(color);
    painter->drawText(rect, qtFlags, text);
  }
  textHeight_ = height;
  return height;
}

// The stem's side gives up stemSize_. A balloon of 100 by 50 with a stem of 12 on the left has its
// body from 12 to 99 across; QRect counts the second corner as inside, hence the - 1.
QRect TBalloon::BodyRect() const {
  int left = 0, top = 0, right = width(), bottom = height();
  switch (stemPos_) {
    case spLeft: left += stemSize_; break;
    case spTop: top += stemSize_; break;
    case spRight: right -= stemSize_; break;
    case spBottom: bottom -= stemSize_; break;
  }
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The tip touches the widget's edge and the base lies on the body's outline. At a height of 82
// with offset 8, width 4 and size 12 on the left, the tip is at (0, 49) and the base runs from
// (12, 45) to (12, 53).
void TBalloon::StemPoints(QPoint& tip, QPoint& base1, QPoint& base2) const {
  int left = 0, top = 0, right = width(), bottom = height();
  int midY = top + (bottom - top) / 2 + stemOffset_;
  int midX = left + (right - left) / 2 + stemOffset_;
  switch (stemPos_) {
    case spLeft:
      tip = {left, midY};
      base1 = {left + stemSize_, midY - stemWidth_};
      base2 = {left + stemSize_, midY + stemWidth_};
      break;
    case spTop:
      tip = {midX, top};
      base1 = {midX - stemWidth_, top + stemSize_};
      base2 = {midX + stemWidth_, top + stemSize_};
      break;
    case spRight:
      tip = {right, midY};
      // The extra 1 puts the base on the last column the body's outline occupies; otherwise the
      // line that opens the stem would miss the outline.
      base1 = {right - stemSize_ - 1, midY - stemWidth_};
      base2 = {right - stemSize_ - 1, midY + stemWidth_};
      break;
    case spBottom:
      tip = {midX, bottom - 1};
      base1 = {midX - stemWidth_, bottom - stemSize_ - 1};
      base2 = {midX + stemWidth_, bottom - stemSize_ - 1};
      break;
  }
}

void TBalloon::PaintBalloon(QPainter& painter) {
  // Without smoothing, lines cover whole pixels, so the fill-coloured line further down can wipe
  // out the base completely.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QColor fill = QColorFromTColor(backgroundColor_);
  QColor pen = QColorFromTColor(penColor_);
  painter.setBrush(fill);
  painter.setPen(QPen(pen, 1));
  // The body, its right column and bottom row excluded as a device context draws it.
  QRect body = BodyRect();
  // QPainter's outline reaches one pixel beyond the given width and height, which is why 1 is
  // taken off. cornerSize_ is a diameter: 14 gives a radius of 7.
  painter.drawRoundedRect(QRect(body.left(), body.top(), body.width() - 1, body.height() - 1), cornerSize_ / 2.0,
                          cornerSize_ / 2.0);
  QPoint tip, base1, base2;
  StemPoints(tip, base1, base2);
  const QPoint stem[3] = {tip, base1, base2};
  painter.drawPolygon(stem, 3);
  // Open the stem into the body: the base line in the fill colour, its end point excluded.
  painter.setPen(QPen(fill, 1));
  // QPainter draws both end points, so the end is pulled back by one pixel towards base1: a base
  // from 45 to 53 is cleared from 45 to 52, and the outline at 53 stays.
  QPoint end = base2;
  if (base1.x() == base2.x())
    end.ry() += base2.y() > base1.y() ? -1 : 1;
  else
    end.rx() += base2.x() > base1.x() ? -1 : 1;
  painter.drawLine(base1, end);

  painter.setBrush(Qt::NoBrush);
  QRect textArea(QPoint(body.left() + xOffset_, body.top() + yOffset_),
                 QPoint(body.right() - xOffset_, body.bottom() - yOffset_));
  // Left or right aligned text is drawn in the rectangle its measuring gave (as wide as its
  // widest line, as high as all its lines, so that text taller than the text area runs on until
  // the control clips it); centred text in the text area.
  QRect r = textArea;
  if (alignment_ != taCenter) DoDrawText(r, DT_WORDBREAK | DT_EXPANDTABS | DT_CALCRECT);
  // For left or right alignment this is the height just measured; for centred text it is what the
  // last measuring or drawing left.
  int h = textHeight_;
  int areaHeight = textArea.height();
  // Text lower than the area is centred: 20 in an area of 66 starts 33 - 10 = 23 below its top.
  // Higher text keeps the area's top, so its beginning stays readable.
  if (h < areaHeight) {
    int top = textArea.top() + areaHeight / 2 - h / 2;
    r = QRect(r.left(), top, r.width(), h);
  }
  uint32_t align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  DoDrawText(r, align | DT_WORDBREAK | DT_EXPANDTABS, &painter);
}

void TBalloon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBalloon(painter);
}

// The base handler is not called, so the event stays accepted and does not travel on to the
// parent, even with no callback set.
void TBalloon::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown)
    OnMouseDown(this, event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TBalloon::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(this, event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TBalloon::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp)
    OnMouseUp(this, event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
  // The click follows OnMouseUp and needs the release to happen inside the balloon, so dragging
  // out before letting go cancels it.
  if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClick(this);
}

// Qt sends this in place of the second press, so OnMouseDown is not called again, while the
// release after it still brings a second OnClick.
void TBalloon::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDblClick) OnDblClick(this);
}

}  // namespace brm
