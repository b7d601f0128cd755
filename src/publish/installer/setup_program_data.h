// Where the editor's read-only program data lies (the installer stubs, the default messages and
// wizard picture, and whatever "compiler:" names). Looked up in this order: a folder set by
// SetProgramDataOverride or the environment variable BRM_DATA_DIR; the user's data folder
// ($XDG_DATA_HOME/brightmere, by default ~/.local/share/brightmere); the installed data
// ../share/brightmere beside the program's folder (the build tree has the same layout); the
// program's own folder and its "data" subfolder.
#pragma once

#include <string>
#include <vector>

namespace brm {

// Sets (or, with an empty text, clears) a folder searched before all others.
void SetProgramDataOverride(const std::string& folder);

// The folders searched, in order, each with a trailing "/".
std::vector<std::string> ProgramDataFolders();

// The path of `name` in the first folder that holds it; when none does, the name in the first
// folder beside the program, so that the error names a sensible place.
std::string ProgramDataFile(const std::string& name);

}  // namespace brm
