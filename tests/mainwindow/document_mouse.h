// The left mouse button on a document window's surface, in image points, as a person presses,
// drags and releases it.
#pragma once

#include <QApplication>
#include <QMouseEvent>

#include "document/child_form.h"
#include "views/image32.h"

namespace brm::test {

// One press, move or release of the left button at the image point p.
inline void SurfaceMouse(TChildForm& doc, QEvent::Type type, TPoint p) {
  const TPoint c = doc.ImgView321->BitmapToControl(p);
  const QPoint at = doc.PaintBox1->mapFrom(doc.ImgView321, QPoint(c.X, c.Y));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(doc.PaintBox1, &e);
}

// A drag from one image point to another through their middle.
inline void SurfaceDrag(TChildForm& doc, TPoint from, TPoint to) {
  SurfaceMouse(doc, QEvent::MouseButtonPress, from);
  SurfaceMouse(doc, QEvent::MouseMove, {(from.X + to.X) / 2, (from.Y + to.Y) / 2});
  SurfaceMouse(doc, QEvent::MouseMove, to);
  SurfaceMouse(doc, QEvent::MouseButtonRelease, to);
}

}  // namespace brm::test
