// A question for files asked the way the publishing dialogs ask it: the program's own selector
// when the main window's UseMVStyle is on, else the skinned file or picture dialog with the main
// window's background picture behind its buttons.
#pragma once

#include <cstdint>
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
  bool MultiSelect = true;  // the selector lets several files be chosen
  std::string ProposedName;
  std::string DialogTitle, DialogInitialDir, DialogFilter;
  bool PictureDialog = false;  // the skinned picture dialog instead of the file dialog
  bool DialogMultiSelection = false;
  std::vector<std::string> Files;
  uint32_t SaveOptions = 0;  // the save selector's options word
  bool FromDialog = false;   // answered by a skinned dialog (which returns only existing files)
};

// The program's own selector; its result is a list of paths, each followed by "|". False on
// Cancel or when nothing was chosen.
bool RunSelector(QWidget* owner, TFileRequest& request);
// The skinned file or picture dialog. False on Cancel or when nothing was chosen.
bool RunSkinnedDialog(QWidget* owner, TFileRequest& request);
// Either, as the main window's UseMVStyle says.
bool RunFileRequest(QWidget* owner, TFileRequest& request);

}  // namespace brm
