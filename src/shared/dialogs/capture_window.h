// The capture window: a full-screen window of our own over a picture of the desktop, in which the
// user clicks a point (the window to capture) or drags a rectangle (the area to capture); Esc
// cancels.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace brm {

class TBitmap32;

class TCaptureWindow : public QWidget {
 public:
  // `desktop` is the picture shown, its top left corner at `origin` on the desktop.
  TCaptureWindow(const TBitmap32& desktop, const QPoint& origin, bool pickPoint, QWidget* parent = nullptr);

  // Shows the window over the whole desktop and waits for the user; true with the chosen
  // rectangle (a point: a rectangle of 1 x 1) in desktop coordinates.
  bool Choose(QRect& chosen);

  bool Finished = false;
  bool Accepted = false;
  QRect Chosen;  // desktop coordinates

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Finish(bool accepted);
  QImage picture_;
  QPoint origin_;
  bool pickPoint_;
  bool dragging_ = false;
  QPoint start_, end_;  // window coordinates
};

}  // namespace brm
