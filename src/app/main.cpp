// The editor's entry: the application object, then the program's start and its message loop.
#include <unistd.h>

#include <QApplication>
#include <climits>
#include <string>
#include <vector>

#include "mainwindow/program_start.h"
#include "mainwindow/toolbox_host.h"
#include "shared/application.h"

int main(int argc, char** argv) {
  // Built first because the argument list below needs a live application object; it is also
  // destroyed last, after the program.
  brm::TApplication app(argc, argv);
  std::vector<std::string> args;
  for (const QString& a : QCoreApplication::arguments()) args.push_back(a.toStdString());
  char folder[PATH_MAX] = {};
  // Empty when getcwd fails, for instance on a path longer than the buffer.
  const std::string current = getcwd(folder, sizeof folder) ? folder : "";

  brm::TMainFormParts parts;
  parts.CreateToolBox = brm::CreateMainToolBox;
  brm::TEditorProgram program(parts);
  const int code = program.Start(args, current);
  // Zero or above is the exit code and skips the message loop; only a negative result goes on to
  // Run.
  if (code >= 0) return code;
  return program.Run();
}
