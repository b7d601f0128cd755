// Tools > Convert a Group of Images: the batch conversion dialog over the main window.
#pragma once

#include "commands/command_table.h"

namespace brm {

void ConvertaGroupofImage(TCommandHost& host);

}  // namespace brm
