// The document window's key-up handler: the function keys that step the shape tools' settings and
// the clone crosshair toggle.
#include <QKeyEvent>
#include <algorithm>

#include "document/child_form.h"
#include "document/document_host.h"
#include "document/painting_host.h"
#include "raster/bitmap_layer.h"

namespace brm {

void TChildForm::FormKeyUp(int key) {
  TDocumentSettings& s = Host_->Settings();
  switch (key) {
    case Qt::Key_F5: s.Shadevalue = std::min(200, s.Shadevalue + 5); break;
    case Qt::Key_F6: s.Shadevalue = std::max(5, s.Shadevalue - 5); break;
    case Qt::Key_F7:
      if (CloneMarker) {
        const bool shown = CloneMarker->GetVisible();
        CloneMarker->SetLayerOptions(shown ? (LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS)
                                           : (LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS));
        if (Painting) Painting->SetStatusText(2, shown ? "F7 - Show Crosshairs" : "F7 - Hide Crosshairs");
      }
      s.Polycount = std::min(40, s.Polycount + 1);
      s.RoundRect = std::min(200, s.RoundRect + 5);
      break;
    case Qt::Key_F8:
      s.Polycount = std::max(3, s.Polycount - 1);
      s.RoundRect = std::max(5, s.RoundRect - 5);
      break;
    case Qt::Key_F9:
      if (Painting) Painting->Options().ShadowPercent = std::min(250, Painting->Options().ShadowPercent + 5);
      break;
    case Qt::Key_F10:
      if (Painting) Painting->Options().ShadowPercent = std::max(10, Painting->Options().ShadowPercent - 5);
      break;
    default: break;
  }
}

void TChildForm::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) FormKeyUp(event->key());
  QMdiSubWindow::keyReleaseEvent(event);
}

}  // namespace brm
