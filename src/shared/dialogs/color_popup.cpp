/*
 * Hands out the installed colour pop-up or, without one, a plain QColorDialog kept in a
 * function-local static.
 */
#include "shared/dialogs/color_popup.h"

#include <QColorDialog>

#include "platform/sys_colors.h"

namespace brm {

namespace {

class TPlainColorPopup : public TColorPopup {
 public:
  TCanvasColor Popup(QWidget* owner, QPoint, int32_t, TCanvasColor color) override {
    const int32_t rgb = ColorToRGB(color);
    // Red is in the low byte, so 0x0000FF is pure red.
    QColor picked = QColorDialog::getColor(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), owner);
    // A cancelled dialog gives an invalid colour; the starting colour goes back unchanged, before
    // ColorToRGB.
    if (!picked.isValid()) return color;
    return TCanvasColor(picked.red() | (picked.green() << 8) | (picked.blue() << 16));
  }
};

TColorPopup* installed = nullptr;

}  // namespace

TColorPopup& ColorPopup() {
  static TPlainColorPopup plain;
  return installed ? *installed : plain;
}

void SetColorPopup(TColorPopup* popup) { installed = popup; }

}  // namespace brm
