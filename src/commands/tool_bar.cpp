// The main tool bar's buttons. Save is enabled while the active document has unsaved changes; the
// picture buttons (Export to Effects) exactly while a document window is open.
#include "commands/command_table.h"
#include "commands/edit_menu.h"
#include "commands/file_menu.h"
#include "commands/picture_menu.h"
#include "commands/rotate_flip_commands.h"
#include "commands/text_panel.h"
#include "document/document_host.h"
#include "document/edit_target.h"

namespace brm {

namespace {

// The text panel's "Edit Text" works while the option bar shows it (the text tool or a text).
bool EditTextShown(const TCommandState& state) {
  return state.Active && state.Active->Host() && state.Active->Host()->OptionBar().Visible(osSpeedButton4);
}

// "Save" is enabled exactly while the active document has unsaved changes.
bool ActiveDocumentModified(const TCommandState& state) { return state.Active && state.Active->Modified; }

}  // namespace

std::vector<TCommand> ToolBarCommands() {
  constexpr auto bar = TCommandPlace::ToolBar;
  return {
      {"ToolButton1", bar, "New", nullptr, "Create a new image", [](TCommandHost& h) { h.ToolButton1Click(); }, nullptr,
       nullptr, false, false, nullptr, false, "document-new"},
      {"ToolButton2", bar, "Open", nullptr, "Open an existing image", [](TCommandHost& h) { h.ToolButton2Click(); },
       nullptr, nullptr, false, false, nullptr, false, "document-open"},
      {"ToolButton3", bar, "Save", nullptr, "Save existing image",
       [](TCommandHost& h) { SaveActiveDocument(h, smSave); }, ActiveDocumentModified, nullptr, false, false, nullptr,
       false, "document-save"},
      {"ToolButton4", bar, "Export", nullptr, "Save existing image as another file",
       [](TCommandHost& h) { SaveActiveDocument(h, smSaveAs); }, AnyDocumentOpen, nullptr, false, false, nullptr, false,
       "document-save-as"},
      // Enabled by the active document's history; the right button drops the list of states down.
      {"ToolButton5", bar, "Undo", nullptr, "Undo last operation", ToolButton5Click, nullptr, nullptr, true, false,
       nullptr, false, "edit-undo"},
      {"ToolButton6", bar, "Redo", nullptr, "Redo last undo", ToolButton6Click, nullptr, nullptr, false, false, nullptr,
       false, "edit-redo"},
      {"ToolButton7", bar, "Rotate", nullptr, "Rotate image 90 degrees", ToolButton7Click, AnyDocumentOpen, nullptr,
       false, false, nullptr, false, "object-rotate-right"},
      {"ToolButton8", bar, "Invert", nullptr, "Invert image", ToolButton8Click, AnyDocumentOpen, nullptr, false, false,
       nullptr, false, "color-mode-invert-image"},
      {"ToolButton9", bar, "Clear", nullptr, "Clear image using transparent color", ToolButton9Click, AnyDocumentOpen,
       nullptr, false, false, nullptr, false, "edit-clear"},
      {"ToolButton10", bar, "Flip Horz", nullptr, "Flip image horizontally", ToolButton10Click, AnyDocumentOpen,
       nullptr, false, false, nullptr, false, "object-flip-horizontal"},
      {"ToolButton11", bar, "Flip Vert", nullptr, "Flip image vertically", ToolButton11Click, AnyDocumentOpen, nullptr,
       false, false, nullptr, false, "object-flip-vertical"},
      {"ToolButton12", bar, "Effects", nullptr, nullptr, [](TCommandHost& h) { h.DoEffect(0); }, AnyDocumentOpen,
       nullptr, false, false, nullptr, false, "tools-wizard"},
      {"SpeedButton4", bar, "Edit Text", nullptr, "Edit Text", SpeedButton4Click, EditTextShown, nullptr, false, false,
       nullptr, false, "draw-text"},
  };
}

}  // namespace brm
