// The quarter turn ("Rotate"), the two flips and "Rotate by Degree" of the active document. Rotate
// and the flips act on what the user works on: the clip-art stamp, a floating cut-out, the
// selected picture objects, the mask, or the picture; Rotate by Degree on a floating cut-out or
// on every layer. Turns and flips keep alpha; a change of every layer is one undo step.
#pragma once

#include <cstdint>

namespace brm {

class TCommandHost;

// Rotate: a quarter turn counter-clockwise.
void ToolButton7Click(TCommandHost& host);
// Flip Horizontal: the order of the rows reversed (top and bottom exchanged).
void ToolButton10Click(TCommandHost& host);
// Flip Vertical: each row reversed (left and right exchanged).
void ToolButton11Click(TCommandHost& host);
// Rotate by Degree: the angle from the dialog, 45 to start with.
void RotatebyDegree1Click(TCommandHost& host);

}  // namespace brm
