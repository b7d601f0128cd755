// The main window's side of the object file: its four commands, the file chooser they ask and the
// renderer that draws a 3D object read from a file.
#include "commands/object_file_commands.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_settings.h"
#include "platform/file_write.h"

namespace brm {

void TMainForm::SaveObject1Click() { RunCommand("SaveObject1"); }
void TMainForm::LoadObject1Click() { RunCommand("LoadObject1"); }
void TMainForm::SaveImageandObjects1Click() { RunCommand("SaveImageandObjects1"); }

std::string TMainForm::ObjectFolder() const {
  // A first run has no objects folder yet: without it the dialogs would open elsewhere.
  if (ObjectDir == DefaultObjectDir()) MakeDirectories(ObjectDir, 0700);
  return ObjectDir;
}

void TMainForm::button1Click() {
  if (TChildForm* doc = ActiveDocument()) ShapeFromObjectFile(*this, *doc);
}

bool TMainForm::ChooseOpenFiles(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                                const std::string& dialogFilter, bool multiSelect, std::vector<std::string>& names) {
  TOpenRequest request;
  request.Title = title;
  request.InitialDir = folder;
  request.MultiSelect = multiSelect;
  return ChooseFiles(request, selectorFilter, dialogFilter, false, names);
}

void TMainForm::RenderObjectMesh(TEditTarget& doc, TBitmapLayer& layer) {
  if (Object3dCommands) Object3dCommands->RenderObjectLayer(doc, layer);
}

}  // namespace brm
