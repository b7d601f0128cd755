// Tools > E-Mail Images: the e-mail dialog over the main window.
#pragma once

#include "commands/command_table.h"

namespace brm {

void EMailImages(TCommandHost& host);

}  // namespace brm
