// The Picture menu's "Separate Color Channels" and "Combine Color Channels" commands: the active
// document's picture split into one new document per channel, and a new document built from
// channel documents chosen in the combine dialog.
#pragma once

#include "commands/command_table.h"

namespace brm {

// "RGB (color)", "RGB (gray)", "CMYK" and "HSV" of the split (nothing without a document).
void RGB1Click(TCommandHost& host);
void RGBblackwhite1Click(TCommandHost& host);
void CMYK1Click(TCommandHost& host);
void CMYKblackwhite1Click(TCommandHost& host);
// "RGB", "CMYK" and "HSV" of the combination. Documents of differing sizes are refused with an
// alert and nothing is made.
void RGB2Click(TCommandHost& host);
void CMYK2Click(TCommandHost& host);
void HSV1Click(TCommandHost& host);

}  // namespace brm
