// The file choosers of the publishing dialogs: one question, answered by the program's own
// selector when the main window's UseMVStyle is on, else by the skinned file or picture dialog
// with the main window's background picture.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace brm {

// A file chooser's question and its answer: the chosen full paths, in order. Each chooser has
// two forms: the program's own selector (Caption, InitialDir, Filter in the selector's form,
// ProposedName) and the skinned file or picture dialog (the Dialog... fields, the filter in the
// standard form).
struct TFileRequest {
  std::string Caption, InitialDir, Filter;
  bool Save = false;
  std::string ProposedName;
  std::string DialogTitle, DialogInitialDir, DialogFilter;
  bool PictureDialog = false;  // the skinned picture dialog instead of the file dialog
  bool DialogMultiSelection = false;
  std::vector<std::string> Files;
  bool FromDialog = false;  // answered by a skinned dialog (which returns only existing files)
};

// Asks with the chooser the main window's UseMVStyle names; false on Cancel or no file chosen.
bool RunFileRequest(QWidget* owner, TFileRequest& request);

}  // namespace brm
