/*
 * Fills the tool table by walking one static list that pairs each tool id with the function
 * returning its handlers.
 */
#include "tools/tool_handlers.h"

namespace brm {

void RegisterTools(TToolTable& table) {
  // One row per tool of the tool box.
  static const struct {
    TToolId Id;
    const TToolHandlers& (*Handlers)();
  } kTools[] = {
      {tiDrawing, DrawingToolHandlers}, {tiNeedle, NeedleToolHandlers},     {tiRectangle, RectangleToolHandlers},
      {tiCircle, CircleToolHandlers},   {tiLine, LineToolHandlers},         {tiSpecial, SpecialToolHandlers},
      {tiPointer, PointerToolHandlers}, {tiSelector, SelectorToolHandlers}, {tiMagnify, MagnifyToolHandlers},
      {tiFill, FillToolHandlers},       {tiErase, EraseToolHandlers},       {tiText, TextToolHandlers},
      {tiClone, CloneToolHandlers},     {tiStamp, StampToolHandlers},       {tiEffect, EffectToolHandlers},
      {tiRect3d, Rect3dToolHandlers},   {tiLight, LightToolHandlers},       {tiPutty, PuttyToolHandlers},
  };
  // The rows hold function pointers, so a tool's handler table is first asked for here, not while
  // the list is set up. A new tool needs a row above.
  for (const auto& row : kTools) table.Register(row.Id, row.Handlers());
}

}  // namespace brm
