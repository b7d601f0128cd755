// The document window's keys: every typed character of the window and its controls reaches
// FormKeyPress; the window's own keys go on as before.
#include <QKeyEvent>

#include "document/child_form.h"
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

}  // namespace brm
