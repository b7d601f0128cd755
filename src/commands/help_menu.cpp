// The Help menu.
#include "commands/command_table.h"

namespace brm {

std::vector<TCommand> HelpMenuCommands() {
  return {
      {"Restore1", TCommandPlace::Help, "Repair Brightmere", nullptr, nullptr,
       [](TCommandHost& h) { h.Restore1Click(); }, nullptr, nullptr, false, false},
  };
}

}  // namespace brm
