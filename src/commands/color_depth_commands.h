// The Picture menu's "Change Color Depth" and "Dithering Options" submenus: every image layer of
// the active document reduced to 2, 16 or 256 colours (an optimized palette, the 16 standard
// colours or a palette of the user's) with the chosen dithering, or the document marked as true
// colour. The reduced palette becomes the document's and the program's palette.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/command_table.h"
#include "raster/palette.h"

namespace brm {

class TEditTarget;

// The reduction flags of a dither choice: 0 None 32, 1 Burkes 34, 2 Bayer 65, 3 Floyd 68,
// 4 Median 64; any other value (no item checked) 32.
int DitherFlags(int32_t method);

// The first `count` entries of a palette as opaque TColor32 values.
std::vector<uint32_t> PaletteColors(const TPaletteEntries& entries, int32_t count);

// The six reductions.
enum class TDepthReduction : int32_t {
  TwoColors,        // "2 Colors": each layer its own two colours
  WindowsColors16,  // "16 Windows Colors": the 16 standard colours
  Optimized16,      // "16 Optimized Colors": the background's 16 colours for every layer
  UserDefined16,    // "16 User Defined Colors": the first 16 entries of the user's palette
  Optimized256,     // "256 Optimized Colors": the background's 256 colours for every layer
  UserDefined256    // "256 User Defined Colors": the user's 256 entries
};

// Reduces every image layer of the document, keeping each pixel's alpha, with one undo state a
// layer under one id (one Undo restores all layers); sets the colour-depth code and label, the
// document's and the program's palette, marks the document modified and shows the background
// again. `userPalette` is read by the two user-defined reductions only. Raises what the
// quantiser raises.
void ReduceDocumentColors(TEditTarget& doc, TDepthReduction kind, int flags, const TPaletteEntries& userPalette);

// The menu handlers (nothing without an active document).
void N2Colors2Click(TCommandHost& host);
void N16WindowColors1Click(TCommandHost& host);
void N16Colors2Click(TCommandHost& host);
void N16UserDefinedColors1Click(TCommandHost& host);
void N256Colors2Click(TCommandHost& host);
void N256UserDefinedColors1Click(TCommandHost& host);
// "16 Million Colors": no pixel changes; code 4, "16M Colors", one undo state.
void N16MillionColors1Click(TCommandHost& host);

// The rows of the two submenus (with "Separate Color Channels" and "Combine Color Channels").
std::vector<TCommand> ColorMenuCommands();

}  // namespace brm
