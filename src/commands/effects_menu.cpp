// The Effects menu: so far its last item, the web effects dialog.
#include "commands/command_table.h"
#include "commands/web_command.h"

namespace brm {

std::vector<TCommand> EffectsMenuCommands() {
  return {
      {"WebEffects1", TCommandPlace::Effects, "Web Effects", nullptr, nullptr, WebEffects, nullptr, nullptr, false,
       false},
  };
}

}  // namespace brm
