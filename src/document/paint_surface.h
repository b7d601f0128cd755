// PaintBox1: the transparent mouse surface over the document's edit view. It hands its mouse
// events, in window coordinates with the class library's button and shift values, to the
// document's three handlers, and draws the freehand stroke being collected on the Objects and
// Internet tabs.
#pragma once

#include <QWidget>

#include "raster/layers.h"

class QMouseEvent;

namespace brm {

class TChildForm;

// The button and the shift state of a Qt mouse event (Shift, Alt, Ctrl and the held buttons).
TMouseButton MouseButtonOf(const QMouseEvent& e);
TShiftState ShiftStateOf(const QMouseEvent& e);

class TPaintSurface : public QWidget {
 public:
  TPaintSurface(TChildForm* form, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TChildForm* Form_;
};

}  // namespace brm
