/*
 * Settles album paths and limits from strings and the environment; the disk is touched only to
 * test whether a player program exists, and no folder is created here.
 */
#include "publish/album/album_builder.h"

#include <cstdlib>
#include <filesystem>

namespace brm {

namespace fs = std::filesystem;

std::string DefaultViewersDir() {
  std::string base;
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME is tried next.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    base = data;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    base = std::string(home) + "/.local/share";
  else
    base = "/tmp";
  return base + "/Morrowvane/Brightmere/Viewers";
}

std::string ResolveAlbumTarget(const std::string& target, const std::string& viewersDir) {
  if (!target.empty() && target[0] == '/') return target;
  // Folders in a relative target are dropped: "trips/rome" becomes viewersDir/rome. An empty
  // target gives viewersDir with a trailing slash.
  return (fs::path(viewersDir) / fs::path(target).filename()).string();
}

std::string FindPlayerProgram(const std::string& programDir, const std::string& skinsDir, const std::string& skin,
                              bool screenSaver) {
  const std::string name = screenSaver ? "BRMSaver" : "BRMViewer";
  std::error_code ec;
  if (!skin.empty() && skin != "Default" && !skinsDir.empty()) {
    fs::path skinned = fs::path(skinsDir) / skin / name;
    // With ec passed, a failed lookup counts as not found instead of throwing, so the search falls
    // through to programDir.
    if (fs::is_regular_file(skinned, ec)) return skinned.string();
  }
  fs::path plain = fs::path(programDir) / name;
  if (fs::is_regular_file(plain, ec)) return plain.string();
  return "";
}

bool IsListablePath(const std::string& path) { return path.find_first_of("|\r\n") == std::string::npos; }

int ClampViewerSize(int value) { return value < 300 ? 300 : value > 2000 ? 2000 : value; }

}  // namespace brm
