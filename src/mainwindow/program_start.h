// The editor's start: the single-instance check and hand-over, the start-up switches of the
// first argument ("/t" trace, "/r" erase the settings, "/h" and "/b" help), the long-lived
// windows in their order, and the message loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/main_form.h"

namespace brm {

class TInstanceServer;

// The local HTML page of a help context: "help/<context>.html" in the first folder of the
// program data's search path that holds it (the user's data folder, the installed data, the
// program's folder), else beside the program.
std::string HelpTopicPath(int32_t context);

class TEditorProgram {
 public:
  explicit TEditorProgram(TMainFormParts parts);
  ~TEditorProgram();  // frees the long-lived windows (the main window's destruction)
  TEditorProgram(const TEditorProgram&) = delete;
  TEditorProgram& operator=(const TEditorProgram&) = delete;

  // Runs the steps up to the message loop. Returns the exit code when the process ends here
  // (after a hand-over or a switch), or -1 when the editor runs: the windows then exist and
  // the main window is shown.
  int Start(const std::vector<std::string>& args, const std::string& currentFolder);
  // The message loop; returns when the main window has closed.
  int Run();

  TMainForm* Form() const { return form_.get(); }
  TInstanceServer* Server() const { return server_.get(); }

 private:
  TMainFormParts parts_;
  std::unique_ptr<TInstanceServer> server_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace brm
