// The Picture menu: the commands that change the picture of the active document.
#include "commands/command_table.h"

namespace brm {

namespace {

// The palette editor for the active document; the main window runs it and reduces the picture.
void SetPalette(TCommandHost& host) { host.SetPalette1Click(); }

}  // namespace

std::vector<TCommand> PictureMenuCommands() {
  return {
      {"SetPalette1", TCommandPlace::Image, "Set Palette...", nullptr, nullptr, SetPalette, ActiveDocumentOpen, nullptr,
       false, false},
  };
}

}  // namespace brm
