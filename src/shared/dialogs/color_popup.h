// The colour pop-up that dialogs open to pick one colour. The document window's palette pop-up
// is installed here when it exists; until then a plain colour dialog answers.
#pragma once

#include <QPoint>
#include <cstdint>

#include "platform/canvas.h"

class QWidget;

namespace brm {

class TColorPopup {
 public:
  virtual ~TColorPopup() = default;
  // Shows the pop-up with its top-left corner at `at` (screen coordinates), laid out for
  // `colorCount` colours and without its left/right target buttons, starting from `color`;
  // returns the picked colour (the starting one when nothing is picked).
  virtual TCanvasColor Popup(QWidget* owner, QPoint at, int32_t colorCount, TCanvasColor color) = 0;
};

// The installed pop-up (a plain colour dialog when none is installed).
TColorPopup& ColorPopup();
// Installs a pop-up; nullptr restores the plain one. Not owned.
void SetColorPopup(TColorPopup* popup);

}  // namespace brm
