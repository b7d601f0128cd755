// The file-level rules of the album builder: where an album goes, which player program it is
// made from, and which paths its lists can hold. No widgets here.
#pragma once

#include <string>

namespace brm {

// The folder that albums named without a folder go into:
// $XDG_DATA_HOME/Morrowvane/Brightmere/Viewers (default ~/.local/share/...).
std::string DefaultViewersDir();

// The album file a target text names: an absolute path stays as it is; anything else is its
// file-name part inside viewersDir.
std::string ResolveAlbumTarget(const std::string& target, const std::string& viewersDir);

// The player program an album is copied from: "BRMSaver" for a screen saver, else "BRMViewer",
// taken from skinsDir/<skin> when a skin other than "Default" is chosen and holds it, else from
// programDir (the players are programs of the build beside the editor). Empty when neither file
// exists.
std::string FindPlayerProgram(const std::string& programDir, const std::string& skinsDir, const std::string& skin,
                              bool screenSaver);

// True when a path can stand in a slide line and a layout file: no "|", CR or LF in it.
bool IsListablePath(const std::string& path);

// The viewer window size box rule: below 300 becomes 300, above 2000 becomes 2000.
int ClampViewerSize(int value);

}  // namespace brm
