// The main window's side of the tool box: the documents of its multiple-document area, its
// settings and its status bar.
#pragma once

#include <QWidget>

namespace brm {

class TMainForm;

// Makes the tool box with the main window as its host; the main window docks it by its
// AlignBarLeft setting when it is shown.
QWidget* CreateMainToolBox(TMainForm& form);

}  // namespace brm
