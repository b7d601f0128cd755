// The user's own folders (XDG base directories) and the program's folder. Whatever the program
// writes goes below these, never beside the program.
#pragma once

#include <string>
#include <vector>

namespace brm {

// $XDG_CONFIG_HOME/brightmere (default ~/.config/brightmere); not created.
std::string UserConfigDir();
// $XDG_DATA_HOME/brightmere (default ~/.local/share/brightmere); not created.
std::string UserDataDir();
// $XDG_CACHE_HOME/brightmere (default ~/.cache/brightmere); not created.
std::string UserCacheDir();

// The XDG base folders themselves: $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME
// (default ~/.config), where entries shared with the desktop (applications, MIME types, default
// programs) belong.
std::string XdgDataHome();
std::string XdgConfigHome();

// The desktop's opener: given a file, it starts the program the user chose for that kind of file.
// Without a file it has nothing to do.
inline constexpr const char* kDesktopOpener = "xdg-open";

// The folder of the running program (from /proc/self/exe), without a trailing "/".
std::string ProgramDir();

// The private work folder of numbered work files: $BRM_WORK_DIR when set, else
// $XDG_CACHE_HOME/brightmere/work. It is made with mode 0700 when missing; an existing one must
// be a real directory (not a link) owned by the user, and is narrowed to mode 0700. Returns the
// empty text when no such folder can be had.
std::string PrivateWorkDir();

// The folders read-only program data (help pages, palettes, clip art, language files) is looked up
// in, in order: the user's data folder, the installed data ../share/brightmere beside the
// program's folder (the build tree has the same layout), and the program's own folder. No
// trailing "/".
std::vector<std::string> ProgramDataSearchPath();
// Read-only program data: the full path of `name` in the first folder of the search path that
// holds a file of that name, else the path beside the program. `name` must be a plain file name
// (no "/").
std::string FindProgramDataFile(const std::string& name);
// The same lookup for a folder of program data (the help pages, the clip art).
std::string FindProgramDataDir(const std::string& name);

}  // namespace brm
