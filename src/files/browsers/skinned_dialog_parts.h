// What the skinned dialogs' files share.
#pragma once

#include <filesystem>
#include <string>

namespace brm::skinned_parts {

// True for an existing plain file (not a folder); false for an empty name.
inline bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace brm::skinned_parts
