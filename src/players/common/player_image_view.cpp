/*
 * Shows one picture in a scroll area, at its own size or scaled to the room there is. The unscaled
 * picture is kept, and a new picture, mode or widget size runs Relayout, which makes the label's
 * pixmap from it afresh, so repeated resizing costs no sharpness.
 */
#include "players/common/player_image_view.h"

#include <QLabel>
#include <QScrollArea>

namespace brm {

TAlbumImageView::TAlbumImageView(QWidget* parent) : QWidget(parent) {
  area_ = new QScrollArea(this);
  area_->setAlignment(Qt::AlignCenter);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  label_ = new QLabel;
  label_->setAlignment(Qt::AlignCenter);
  area_->setWidget(label_);
  SetBackground(background_);
}

void TAlbumImageView::SetPicture(const QImage& picture) {
  picture_ = picture;
  Relayout();
}

void TAlbumImageView::SetFit(bool value) {
  fit_ = value;
  Relayout();
}

void TAlbumImageView::SetBackground(TColor32 color) {
  background_ = color;
  // The mask drops alpha, and padding to six digits keeps leading zeros: 0xFF00800A gives #00800a.
  area_->setStyleSheet(QString("background-color: #%1;").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')));
}

QSize TAlbumImageView::ShownSize() const { return label_->pixmap().size(); }

void TAlbumImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  area_->setGeometry(rect());
  Relayout();
}

void TAlbumImageView::Relayout() {
  if (picture_.isNull()) {
    label_->setPixmap(QPixmap());
    label_->resize(0, 0);
    return;
  }
  if (fit_) {
    // At least 1 x 1, because scaling to an empty size gives a null image.
    const QSize room = area_->viewport()->size().expandedTo(QSize(1, 1));
    const QImage scaled = picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label_->setPixmap(QPixmap::fromImage(scaled));
    area_->setWidgetResizable(true);
  } else {
    area_->setWidgetResizable(false);
    label_->setPixmap(QPixmap::fromImage(picture_));
    label_->resize(picture_.size());
  }
}

}  // namespace brm
