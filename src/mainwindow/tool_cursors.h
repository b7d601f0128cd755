// The program's own tool cursors, drawn here, registered under their screen cursor numbers.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/cursor_library.h"

namespace brm {

struct TToolCursorInfo {
  int16_t Number;
  const char* Name;  // the resource name the tools know it by
};

// The fifteen cursors, in the order they are loaded.
extern const TToolCursorInfo ToolCursors[15];

// The 32 x 32 picture of a tool cursor by its name (an empty picture for an unknown name).
QImage ToolCursorPicture(const std::string& name);

// The pictures of the program's cursor library with their names: first the ten interface
// cursors in slot order (drawing, colour extractor, circle, line, rectangle, scissors,
// retouching, text, eraser, fill), then other pictures a slot may take instead. Every picture is
// 32 x 32 with its hot spot at the centre.
std::vector<TCursorLibraryPicture> CursorLibraryPictures();

// Registers the fifteen cursors; cursor 772 is taken from `drawCursorFile` instead when that
// names a readable cursor or icon picture.
void LoadToolCursors(const std::string& drawCursorFile);

}  // namespace brm
