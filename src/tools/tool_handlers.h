// The handlers of each tool of the tool box, one file per tool, and the registration that fills
// the document's tool table with them at start-up.
#pragma once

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

// Fills the table with every tool's handlers (the same for every call).
void RegisterTools(TToolTable& table);

}  // namespace brm
