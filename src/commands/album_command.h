// Tools > Create Album or Slide Show: the album builder run over the main window, and the
// installer script written from its settings and compiled.
#pragma once

#include <string>
#include <vector>

#include "commands/command_table.h"

namespace brm {

class TSlideForm;

// The builder; with the installer asked for, the script is written beside the album and compiled.
void CreateAlbumOrSlideShow(TCommandHost& host);
// Compiles the installer script in fileName (its folder is the source folder) and reports the
// installer written; the compiler's errors pass on to the caller. The main window is disabled
// meanwhile.
void CompileInstallerScript(TCommandHost& host, const std::string& fileName);

// The lines of the installer script for the builder's settings and file list; programDir is the
// program's folder (no closing separator), outputDir where the installer is written. Values
// inside double quotes have their quotes doubled.
std::vector<std::string> InstallerScriptLines(const TSlideForm& form, const std::string& programDir,
                                              const std::string& outputDir);

}  // namespace brm
