// TPaletteSlideout: the quick colour picker that slides out of the tool box's colour bar. A
// 165 x 165 square shows the full-spectrum picture with a strip from the left to the right
// drawing colour along its bottom; a click picks the colour under the mouse for the left colour
// (left button) or the right colour (any other button) and ends it with OK, leaving the square
// ends it with Cancel.
#pragma once

#include <QWidget>

#include "palettes/popup_form.h"
#include "raster/bitmap32.h"

namespace brm {

class TPaletteSlideout;

// The paint box filling the pop-up: the frame and the picture at (3, 3).
class TSlideoutPaintBox : public QWidget {
 public:
  TSlideoutPaintBox(TPaletteSlideout& form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TPaletteSlideout& form_;
};

class TPaletteSlideout : public TPopupForm {
 public:
  explicit TPaletteSlideout(QWidget* owner = nullptr);

  // ---- handlers ----
  // Draws the frame and the picture (with its strip) on the paint box's surface.
  void MVPaintBox1Paint(QPainter& painter);
  // A release at (X, Y) of the paint box picks the picture's pixel there. A release outside the
  // picture (on the frame) ends the pop-up with Cancel and picks nothing.
  void MVPaintBox1MouseUp(Qt::MouseButton button, int32_t X, int32_t Y);
  void MVPaintBox1MouseExit() { ModalResult = 2; }
  // Paints the strip from LeftColor to RightColor into the picture.
  void DrawStrip();

  // ---- fields ----
  TColor LeftColor = 0;
  TColor PickedColor = 0;
  TColor RightColor = 0xFFFFFF;

  TSlideoutPaintBox* MVPaintBox1 = nullptr;
  TBitmap32 QelImage1;  // the full-spectrum picture, 160 x 160
};

}  // namespace brm
