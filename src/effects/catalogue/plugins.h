// The filter plug-ins of the "Plugins" page. Plug-ins are native modules of the original
// platform's image programs; nothing on this system can host them, so the host reports hosting
// unavailable and lists none.
#pragma once

#include <string>
#include <vector>

namespace brm {

// The host of the plug-ins of one folder at a time.
class TPluginHost {
 public:
  // Whether plug-ins can be hosted here (they cannot).
  static bool IsAvailable() { return false; }
  // The entries ("name|file", the file relative to the folder) of the plug-ins of a folder that
  // exists; the previous folder's plug-ins are dropped first. Empty when hosting is unavailable.
  static std::vector<std::string> Enumerate(const std::string& folder);
};

}  // namespace brm
