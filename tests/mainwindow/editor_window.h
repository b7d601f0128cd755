// The main window as the program makes it, with its tool box, and one made for painting on the
// pictures it opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/image_opener.h"
#include "mainwindow/main_form.h"
#include "mainwindow/toolbox_host.h"

namespace brm::test {

inline std::unique_ptr<TMainForm> MainWindowWithToolBox() {
  TMainFormParts parts;
  parts.CreateToolBox = CreateMainToolBox;
  return std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
}

// Pictures open at magnification 1, so that image points are window points, and the opener
// shows no progress windows.
inline std::unique_ptr<TMainForm> PaintingMainWindow() {
  std::unique_ptr<TMainForm> form = MainWindowWithToolBox();
  form->TMainSettings::StartMagnify = 1;
  form->AdjustOpener = [](TOpenerEnvironment& e) { e.ShowProgressWindows = false; };
  return form;
}

}  // namespace brm::test
