// Tools > Create Album or Slide Show: the album builder run from the main window, and the
// installer script written from its settings and compiled.
#pragma once

#include <string>
#include <vector>

namespace brm {

class TSlideForm;

// The lines of the installer script for the builder's settings and file list; programDir is the
// program's folder (no closing separator).
std::vector<std::string> InstallerScriptLines(const TSlideForm& form, const std::string& programDir);

}  // namespace brm
