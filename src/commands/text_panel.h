// The main window's text panel: "Edit Text" (the text entry dialog over the floating text or the
// selected text objects), the "Radius:" and "Angle:" boxes of rounded text, the extrusion
// direction spinner and the font chosen for the text.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace brm {

class TCommandHost;
class TEditTarget;
class TLabelForm;

// The arrows of the extrusion direction spinner.
enum class TExtrudeArrow : uint8_t { Up, Down, Left, Right };

// "Edit Text": with nothing to edit a notice; else the text dialog, whose values go, on OK,
// into the selected objects or into the floating text (made first over a selection outline).
void SpeedButton4Click(TCommandHost& host);
// The dialog's values applied to the document as OK applies them (the dialog was answered OK).
void ApplyLabelForm(TEditTarget& doc, const TLabelForm& form);
// "Radius:" or "Angle:" changed: the floating text and the selected rounded texts drawn again.
void SpinEdit9Change(TEditTarget& doc, int32_t radius, int32_t angle);
// An arrow of the extrusion direction spinner: the selected objects take the direction; the
// floating text (normal variant) or the selected text objects are drawn again.
void OvcFourWaySpinner5Click(TEditTarget& doc, TExtrudeArrow arrow);
// A font chosen for the text: the drawing style, every selected text object and the floating
// text take it and are drawn again.
void ApplyTextFont(TEditTarget& doc, const TCanvasFont& font);

}  // namespace brm
