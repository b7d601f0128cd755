// Writes the program's cursor library ("interface.cul") to the file named on the command line:
// the pictures the preferences offer for the ten interface cursors, the tools' own first.
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <fstream>

#include "mainwindow/tool_cursors.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  // The pictures are drawn off screen: no display is needed at build time.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    const std::vector<uint8_t> bytes = brm::BuildCursorLibrary(brm::CursorLibraryPictures());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
