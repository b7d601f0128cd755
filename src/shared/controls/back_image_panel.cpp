/*
 * Tiles a shared pixmap over panels so that the texture lines up across one form, and draws a
 * plain bevelled panel when there is no usable picture. Painting runs from paintEvent to Paint,
 * which takes the panel's place in its form from ReferenceArea; TileBackImage then has TileStart
 * turn that into the first tile's position. Panel and image point at each other: SetBackImage
 * keeps both sides in step, and both destructors break the link. A new picture schedules a repaint
 * of the panels in the image's list.
 */
#include "shared/controls/back_image_panel.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace brm {

TEPanel::TEPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

TEPanel::~TEPanel() {
  // Without this the image's list would keep a pointer to a destroyed panel.
  if (backImage_) backImage_->RemovePanel(this);
}

void TEPanel::SetTileAlignment(TTileAlignMent value) {
  if (value == tileAlignment_) return;
  tileAlignment_ = value;
  update();
}

void TEPanel::SetBackImage(TEBackImage* image) {
  // Unlinks first, while backImage_ still names the image that lists this panel. A null image just
  // clears the link.
  if (backImage_) backImage_->RemovePanel(this);
  backImage_ = image;
  if (backImage_) backImage_->AddPanel(this);
  update();
}

void TEPanel::SetAbsoluteShow(bool value) {
  if (value == absoluteShow_) return;
  absoluteShow_ = value;
  update();
}

void TEPanel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void TEPanel::ReferenceArea(QPoint& offset, QSize& size) const {
  offset = QPoint(0, 0);
  size = QSize(width(), height());
  QWidget* owner = Owner ? Owner : window();
  // The form counts only if it is a window that contains this panel; otherwise the panel is its
  // own reference, with offset 0. The size runs from the panel's top left corner to the form's
  // bottom right one.
  if (owner && owner != this && owner->isWindow() && owner->isAncestorOf(this)) {
    offset = mapTo(owner, QPoint(0, 0));
    size = QSize(owner->width() - offset.x(), owner->height() - offset.y());
  }
}

// Right and bottom alignments move the start so that a tile ends exactly on the area's far edge.
// With offset 20, area height 100 and picture height 32, t is 120 and y0 is 100 - 32 * 4 = -28, so
// tiles end at 4, 36, 68 and 100. When t is a multiple of ph the plain start already fits. pw and
// ph must not be 0, which Paint checks before tiling.
QPoint TEPanel::TileStart(TTileAlignMent alignment, QPoint o, QSize s, int pw, int ph) {
  int y0 = -(o.y() % ph);
  if (alignment == taBottomLeft || alignment == taBottomRight) {
    int t = s.height() + (o.y() % ph);
    if (t % ph != 0) y0 = s.height() - ph * (t / ph + 1);
  }
  int x0 = -(o.x() % pw);
  if (alignment == taTopRight || alignment == taBottomRight) {
    int u = s.width() + (o.x() % pw);
    if (u % pw != 0) x0 = s.width() - pw * (u / pw + 1);
  }
  return QPoint(x0, y0);
}

void TEPanel::TileBackImage(QPainter& painter, QPoint offset, QSize area) {
  const QPixmap& picture = backImage_->Picture();
  int pw = picture.width(), ph = picture.height();
  QPoint start = TileStart(tileAlignment_, offset, area, pw, ph);
  for (int y = start.y(); y < height(); y += ph)
    for (int x = start.x(); x < width(); x += pw) painter.drawPixmap(x, y, picture);
}

void TEPanel::Paint(QPainter& painter) {
  QPoint offset;
  QSize area;
  ReferenceArea(offset, area);
  if (backImage_ && backImage_->Picture().width() > 0 && backImage_->Picture().height() > 0) {
    // Drops only the offset; the area keeps the size measured against the form.
    if (absoluteShow_) offset = QPoint(0, 0);
    TileBackImage(painter, offset, area);
    if (!caption_.empty()) {
      painter.setFont(font());
      painter.setPen(palette().color(QPalette::WindowText));
      QString text = QString::fromStdString(caption_);
      QFontMetrics metrics(font());
      int x = (width() - metrics.horizontalAdvance(text)) / 2;
      int y = (height() - metrics.height()) / 2;
      // drawText places the baseline, so the ascent is added to the top of the centred line.
      painter.drawText(x, y + metrics.ascent(), text);
    }
    return;
  }
  // The plain panel: face colour, raised bevel, centred caption.
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!caption_.empty()) {
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(caption_));
  }
}

void TEPanel::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before QFrame::paintEvent opens its own, as a widget takes
    // one active painter at a time.
    QPainter painter(this);
    Paint(painter);
  }
  bool tiled = backImage_ && backImage_->Picture().width() > 0 && backImage_->Picture().height() > 0;
  if (!tiled) QFrame::paintEvent(event);  // the bevel
}

void TEPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (onMouseenter) onMouseenter(this);
}

void TEPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (onMouseleave) onMouseleave(this);
}

bool TEPanel::event(QEvent* event) {
  if ((event->type() == QEvent::GrabMouse || event->type() == QEvent::UngrabMouse) && onNCMouseMove)
    onNCMouseMove(this);
  return QFrame::event(event);
}

TEBackImage::TEBackImage(QWidget* parent) : QWidget(parent) {}

// The loop ends because SetBackImage(nullptr) takes the panel off this list through RemovePanel.
// That relies on listed panels having this image as their backImage_.
TEBackImage::~TEBackImage() {
  // Every panel forgets the image, from the last to the first.
  while (!EPanels.empty()) EPanels.back()->SetBackImage(nullptr);
}

void TEBackImage::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  MyOnchange(this);
}

void TEBackImage::MyOnchange(QObject*) {
  for (TEPanel* panel : EPanels) panel->update();
  update();
}

void TEBackImage::AddPanel(TEPanel* panel) {
  if (panel && std::find(EPanels.begin(), EPanels.end(), panel) == EPanels.end()) EPanels.push_back(panel);
}

void TEBackImage::RemovePanel(TEPanel* panel) {
  auto it = std::find(EPanels.begin(), EPanels.end(), panel);
  if (it != EPanels.end()) EPanels.erase(it);
}

void TEBackImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

}  // namespace brm
