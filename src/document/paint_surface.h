// PaintBox1: the transparent mouse surface over the document's edit view. It hands its mouse
// events, in window coordinates with the class library's button and shift values, to the
// document's three handlers, and draws the slices of the Internet tab and the freehand stroke
// being collected on the Objects and Internet tabs.
#pragma once

#include <QWidget>

#include "document/slice_tree.h"
#include "raster/layers.h"

class QMouseEvent;
class QPainter;

namespace brm {

class TChildForm;

// The button and the shift state of a Qt mouse event (Shift, Alt, Ctrl and the held buttons).
TMouseButton MouseButtonOf(const QMouseEvent& e);
TShiftState ShiftStateOf(const QMouseEvent& e);

// Draws the slices of a subtree on the surface, children first: each a white rectangle with a
// black dotted one over it, both halves of the picked cut hatched in black. Image pixel (x, y)
// shows at ((x - trunc(scroll.X / zoom)) x zoom, (y - trunc(scroll.Y / zoom)) x zoom), truncated.
void DrawSlices(QPainter& painter, const TSliceNode* node, const TSliceNode* current, float zoom, const TPoint& scroll);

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
