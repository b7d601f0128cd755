// The document window's keys: every typed character of the window and its controls reaches
// FormKeyPress; released function keys step the shape tools' settings and F7 toggles the clone
// crosshair; the window's own keys go on as before.
#include <QKeyEvent>
#include <algorithm>

#include "document/child_form.h"
#include "document/document_host.h"
#include "document/painting_host.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

namespace brm {

namespace {

// The character a key event types: Backspace 8, Enter 13, Esc 27, else the event's text when it
// is one printable character; 0 for none.
uint32_t TypedCharacter(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  const QList<uint> codes = e.text().toUcs4();
  if (codes.size() != 1 || codes[0] < 32 || codes[0] == 127) return 0;
  return codes[0];
}

}  // namespace

void TChildForm::keyPressEvent(QKeyEvent* event) {
  if (const uint32_t key = TypedCharacter(*event)) {
    FormKeyPress(key);
    event->accept();
    return;
  }
  QMdiSubWindow::keyPressEvent(event);
}

void TChildForm::SetSurfaceCursor(TCursor cursor) {
  PaintBox1Cursor = cursor;
  switch (cursor) {
    case crSizeNS: PaintBox1->setCursor(Qt::SizeVerCursor); break;
    case crSizeWE: PaintBox1->setCursor(Qt::SizeHorCursor); break;
    default:
      if (const QCursor* qc = cursor == crDefault ? nullptr : RegisteredCursor(cursor))
        PaintBox1->setCursor(*qc);
      else
        PaintBox1->unsetCursor();
      break;
  }
}

void TChildForm::SetSurfaceVisible(bool visible) { PaintBox1->setVisible(visible); }

void TChildForm::FormKeyUp(int key) {
  TDocumentSettings& s = Host_->Settings();
  switch (key) {
    case Qt::Key_Up: Host_->NudgeObject(2); break;
    case Qt::Key_Down: Host_->NudgeObject(3); break;
    case Qt::Key_Left: Host_->NudgeObject(4); break;
    case Qt::Key_Right: Host_->NudgeObject(5); break;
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
