// The hidden keys: Shift+F1 to Shift+F12 choose a tool of the tool box from the keyboard, with the
// variant last chosen from its menu. They live in an invisible menu, for their shortcuts only.
#include "commands/command_table.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/tool_state.h"

namespace brm {

namespace {

// The tool box's click on the tool's button, then every open document takes the tool and its
// button's variant.
void ChooseTool(TCommandHost& host, int32_t toolId) {
  host.DrawingToolClick(toolId);
  for (TEditTarget* doc : host.Targets()) {
    TDocumentHost* windows = doc->Host();
    windows->PressToolButton(toolId);
    doc->InPopup = false;
    doc->CurrentTool = toolId;
    doc->ToolVariant = windows->ToolButtonTag(toolId);
  }
}

template <int32_t ToolId>
void ChooseToolKey(TCommandHost& host) {
  ChooseTool(host, ToolId);
}

}  // namespace

std::vector<TCommand> HiddenKeyCommands() {
  constexpr auto keys = TCommandPlace::HiddenKeys;
  return {
      {"f12", keys, "f1", "Shift+F1", nullptr, ChooseToolKey<tiDrawing>, nullptr, nullptr, false, false},
      {"f22", keys, "f2", "Shift+F2", nullptr, ChooseToolKey<tiRectangle>, nullptr, nullptr, false, false},
      {"f11", keys, "f3", "Shift+F3", nullptr, ChooseToolKey<tiCircle>, nullptr, nullptr, false, false},
      {"f21", keys, "f4", "Shift+F4", nullptr, ChooseToolKey<tiLine>, nullptr, nullptr, false, false},
      {"f51", keys, "f5", "Shift+F5", nullptr, ChooseToolKey<tiFill>, nullptr, nullptr, false, false},
      {"f61", keys, "f6", "Shift+F6", nullptr, ChooseToolKey<tiSelector>, nullptr, nullptr, false, false},
      {"f7", keys, "f7", "Shift+F7", nullptr, ChooseToolKey<tiText>, nullptr, nullptr, false, false},
      {"f81", keys, "f8", "Shift+F8", nullptr, ChooseToolKey<tiErase>, nullptr, nullptr, false, false},
      {"f91", keys, "f9", "Shift+F9", nullptr, ChooseToolKey<tiSpecial>, nullptr, nullptr, false, false},
      {"f101", keys, "f10", "Shift+F10", nullptr, ChooseToolKey<tiEffect>, nullptr, nullptr, false, false},
      {"f111", keys, "f11", "Shift+F11", nullptr, ChooseToolKey<tiStamp>, nullptr, nullptr, false, false},
      {"f121", keys, "f12", "Shift+F12", nullptr, ChooseToolKey<tiPutty>, nullptr, nullptr, false, false},
  };
}

}  // namespace brm
