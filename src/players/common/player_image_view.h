// The picture side of the viewers' windows: a picture at its own size with scroll bars, or
// fitted into the view keeping its proportions, on the viewer's backdrop colour.
#pragma once

#include <QImage>
#include <QWidget>

#include "raster/color32.h"

class QLabel;
class QScrollArea;

namespace brm {

// The picture side of the window: a picture at its own size with scroll bars, or fitted into
// the view keeping its proportions.
class TAlbumImageView : public QWidget {
  Q_OBJECT
 public:
  explicit TAlbumImageView(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  bool Fit() const { return fit_; }
  void SetFit(bool value);
  void SetBackground(TColor32 color);
  TColor32 Background() const { return background_; }
  // The picture's size as shown (zoom 100 % unless fitted).
  QSize ShownSize() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout();
  QScrollArea* area_;
  QLabel* label_;
  QImage picture_;
  bool fit_ = false;
  TColor32 background_ = 0xFFFFFFFFu;
};

}  // namespace brm
