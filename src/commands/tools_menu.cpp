// The Tools menu. The user's own programs (the "Tools" registry section) join it at start, after
// its first command.
#include "commands/album_command.h"
#include "commands/command_table.h"
#include "commands/convert_command.h"
#include "commands/email_command.h"
#include "commands/help_commands.h"

namespace brm {

std::vector<TCommand> ToolsMenuCommands() {
  return {
      {"HtmlEditor1", TCommandPlace::Tools, "Html Editor", nullptr, nullptr, HtmlEditor1Click, nullptr, nullptr, false,
       false},
      {"ConvertaGroupofImage1", TCommandPlace::Tools, "Convert a Group of Images", nullptr, nullptr,
       ConvertaGroupofImage, nullptr, nullptr, false, false},
      {"EMailImages1", TCommandPlace::Tools, "E-Mail Images", nullptr, nullptr, EMailImages, nullptr, nullptr, false,
       false},
      {"CreateExecutableLibrary1", TCommandPlace::Tools, "Create Album or Slide Show", nullptr, nullptr,
       CreateAlbumOrSlideShow, nullptr, nullptr, false, false},
  };
}

}  // namespace brm
