// A square spinner with four arrow buttons (up, down, left and right) in the four triangles the
// two diagonals cut it into. Pressing an arrow fires OnClick at once; held down it fires again
// after a pause and then ever faster, up to Acceleration times the first repeat rate.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QTimer;

namespace brm {

// Which arrow a click reports.
enum TFourWayState : int32_t { fwNone = 0, fwUp = 2, fwDown = 3, fwLeft = 4, fwRight = 5 };

class TFourWaySpinner : public QWidget {
  Q_OBJECT
 public:
  explicit TFourWaySpinner(QWidget* parent = nullptr);

  // Repeat speed-up while held (1: none) and the step reported with each click.
  int32_t Acceleration = 10;
  double Delta = 1.0;
  // The spinner keeps itself square (the smaller side of what it is given).
  bool ForceSquare = true;
  // Fired for each step: the arrow, the step and the count of steps of this press (from 1).
  std::function<void(TFourWayState state, double delta, int32_t increment)> OnClick;
  // Fired when the mouse button goes up over the spinner.
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y)> OnMouseUp;

  // The arrow under (x, y) for a spinner of w x h pixels; fwNone in the centre's dead spot.
  static TFourWayState StateAt(int32_t w, int32_t h, int32_t x, int32_t y);
  // The arrow held down now (fwNone when none).
  TFourWayState Pressed() const { return pressed_; }
  // Fires one click of an arrow, as a press on it does.
  void Click(TFourWayState state);

  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Repeat();
  QTimer* repeat_;
  TFourWayState pressed_ = fwNone;
  int32_t steps_ = 0;
};

}  // namespace brm
