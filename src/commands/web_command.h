// Effects > Web Effects: the Web Effects dialog over the main window.
#pragma once

#include "commands/command_table.h"

namespace brm {

void WebEffects(TCommandHost& host);

}  // namespace brm
