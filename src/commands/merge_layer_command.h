// Layers > "Merge  Selected  Layer": the active image layer of the active document merged into
// another image layer chosen in the "Merge Layer" dialog, deleted afterwards when asked.
#pragma once

#include "commands/command_table.h"

namespace brm {

void MergeSelectedLayer1Click(TCommandHost& host);

}  // namespace brm
