// The user's own folders (XDG base directories) and the program's folder. Whatever the program
// writes goes below these, never beside the program.
#pragma once

#include <string>

namespace brm {

// $XDG_CONFIG_HOME/brightmere (default ~/.config/brightmere); not created.
std::string UserConfigDir();
// $XDG_DATA_HOME/brightmere (default ~/.local/share/brightmere); not created.
std::string UserDataDir();
// $XDG_CACHE_HOME/brightmere (default ~/.cache/brightmere); not created.
std::string UserCacheDir();

// The folder of the running program (from /proc/self/exe), without a trailing "/".
std::string ProgramDir();

// The private work folder of numbered work files: $BRM_WORK_DIR when set, else
// $XDG_CACHE_HOME/brightmere/work. It is made with mode 0700 when missing; an existing one must
// be a real directory (not a link) owned by the user, and is narrowed to mode 0700. Returns the
// empty text when no such folder can be had.
std::string PrivateWorkDir();

// Read-only program data (language files, default palettes): the user's data folder first, then
// the program's folder. Returns the full path of the first that exists, else the path beside the
// program. `name` must be a plain file name (no "/").
std::string FindProgramDataFile(const std::string& name);
// The same lookup for a folder of program data (the help pages): the user's data folder first
// when it holds a folder of that name, else the path beside the program.
std::string FindProgramDataDir(const std::string& name);

}  // namespace brm
