/*
 * A raised panel that lets QFrame handle enter and leave first and then calls the matching
 * callback, if set.
 */
#include "shared/controls/mouse_panel.h"

namespace brm {

TMVPanel::TMVPanel(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Panel | QFrame::Raised); }

void TMVPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TMVPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (OnMouseExit) OnMouseExit(this);
}

}  // namespace brm
