/*
 * Joins the rows of the separate menu files into one table, built on first use and kept for the
 * whole run, and looks rows up by name.
 */
#include "commands/command_table.h"

#include "commands/color_depth_commands.h"
#include "document/edit_target.h"

namespace brm {

bool AnyDocumentOpen(const TCommandState& state) { return state.Documents > 0; }
bool ActiveDocumentOpen(const TCommandState& state) { return state.Active != nullptr; }

const std::vector<TCommand>& CommandTable() {
  static const std::vector<TCommand> table = [] {
    std::vector<TCommand> all;
    for (auto rows : {FileMenuCommands, EditMenuCommands, PictureMenuCommands, ColorMenuCommands, LayerMenuCommands,
                      EffectsMenuCommands, ToolsMenuCommands, HelpMenuCommands, ToolBarCommands, HiddenKeyCommands}) {
      const std::vector<TCommand> part = rows();
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }();
  return table;
}

// If two rows share a name, the first in table order wins. The pointer stays valid because the
// table does not change once built.
const TCommand* FindCommand(const std::string& name) {
  for (const TCommand& c : CommandTable())
    if (name == c.Name) return &c;
  return nullptr;
}

}  // namespace brm
