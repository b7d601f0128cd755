/*
 * Draws a picture unscaled at the top left of a widget, and turns a button's glyph value into the
 * current style's standard icon.
 */
#include "shared/dialogs/dialog_parts.h"

#include <QPainter>
#include <QStyle>

namespace brm {

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TPictureBox::SetPicture(const QImage& picture) {
  picture_ = picture;
  // An empty picture measures 0 x 0 and would collapse the box.
  if (AutoSize && !picture_.isNull()) resize(picture_.size());
  update();
}

void TPictureBox::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

TGlyphButton::TGlyphButton(QWidget* parent) : QPushButton(parent) {}

void TGlyphButton::SetGlyph(TButtonGlyph glyph) {
  glyph_ = glyph;
  QStyle::StandardPixmap icon;
  switch (glyph) {
    case bgOk: icon = QStyle::SP_DialogOkButton; break;
    case bgYes: icon = QStyle::SP_DialogYesButton; break;
    case bgNo: icon = QStyle::SP_DialogNoButton; break;
    case bgCancel: icon = QStyle::SP_DialogCancelButton; break;
    // With no glyph the icon is cleared and the method returns here, since the local icon has no
    // value to look up.
    default: setIcon(QIcon()); return;
  }
  setIcon(style()->standardIcon(icon));
}

}  // namespace brm
