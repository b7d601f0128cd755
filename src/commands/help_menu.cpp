// The Help menu.
#include "commands/command_table.h"
#include "commands/help_commands.h"

namespace brm {

// The functions from help_commands.h take the command host and so stand in the table directly;
// "Repair Brightmere" needs a small lambda because its work is a method of the host.
std::vector<TCommand> HelpMenuCommands() {
  constexpr auto help = TCommandPlace::Help;
  // No row gives a condition, so none of these commands depends on an open document.
  return {
      {"Contents1", help, "&Help Topics", "F1", nullptr, Contents1Click, nullptr, nullptr, false, false},
      {"HowTo1", help, "How To...", nullptr, nullptr, HowTo1Click, nullptr, nullptr, false, false},
      {"Assistants1", help, "Assistants...", nullptr, nullptr, Assistants1Click, nullptr, nullptr, false, false},
      {"TechTips1", help, "Tech Tips...", nullptr, nullptr, TechTips1Click, nullptr, nullptr, false, false},
      {"Restore1", TCommandPlace::Help, "Repair Brightmere", nullptr, nullptr,
       [](TCommandHost& h) { h.Restore1Click(); }, nullptr, nullptr, true, false},
      {"VisitMorrowvane1", help, "&Visit Morrowvane on the Internet...", nullptr, nullptr, VisitWebPage, nullptr,
       nullptr, true, false},
      {"About1", help, "&About...", "F2", nullptr, About1Click, nullptr, nullptr, true, false},
  };
}

}  // namespace brm
