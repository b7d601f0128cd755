// The handlers of each tool of the tool box, one file per tool, and the registration that fills
// the document's tool table with them at start-up.
#pragma once

#include <string>

#include "document/edit_target.h"
#include "document/tool_table.h"

namespace brm {

const TToolHandlers& DrawingToolHandlers();
const TToolHandlers& NeedleToolHandlers();
const TToolHandlers& RectangleToolHandlers();
const TToolHandlers& CircleToolHandlers();
const TToolHandlers& LineToolHandlers();
const TToolHandlers& SpecialToolHandlers();
const TToolHandlers& PointerToolHandlers();
const TToolHandlers& SelectorToolHandlers();
const TToolHandlers& MagnifyToolHandlers();
const TToolHandlers& FillToolHandlers();
const TToolHandlers& EraseToolHandlers();
const TToolHandlers& TextToolHandlers();
const TToolHandlers& CloneToolHandlers();
const TToolHandlers& StampToolHandlers();
const TToolHandlers& EffectToolHandlers();
const TToolHandlers& Rect3dToolHandlers();
const TToolHandlers& LightToolHandlers();
const TToolHandlers& PuttyToolHandlers();

// The eyedropper's read-out of a colour: "R:.. G:.. B:.." in decimal, or in upper-case
// hexadecimal of at least two digits.
std::string ColorReadout(TColor32 c, bool hex);
// One tick of the main window's timer for the stamp tool (see the stamp tool); false when the
// stamp job does not apply (another tool, no button held, neither idle stamping nor a flow rate).
bool StampTimerStep(TEditTarget& target);

// Fills the table with every tool's handlers (the same for every call).
void RegisterTools(TToolTable& table);

}  // namespace brm
