// The program's own tool cursors, drawn here, registered under their screen cursor numbers.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace brm {

struct TToolCursorInfo {
  int16_t Number;
  const char* Name;  // the resource name the tools know it by
};

// The fifteen cursors, in the order they are loaded.
extern const TToolCursorInfo ToolCursors[15];

// The 32 x 32 picture of a tool cursor by its name (an empty picture for an unknown name).
QImage ToolCursorPicture(const std::string& name);

// Registers the fifteen cursors; cursor 772 is taken from `drawCursorFile` instead when that
// names a readable cursor or icon picture.
void LoadToolCursors(const std::string& drawCursorFile);

}  // namespace brm
