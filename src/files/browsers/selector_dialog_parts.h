// What the selector dialog's files share: the file list's special items and the current folder.
#pragma once

#include <unistd.h>

#include <string>

namespace brm::selector_parts {

inline constexpr const char* kRootItem = "\\";
inline constexpr const char* kUpItem = "..";
inline constexpr const char* kMyDocuments = "My Documents";
inline constexpr const char* kMyPictures = "My Pictures";

inline void MakeCurrent(const std::string& folder) {
  if (!folder.empty()) (void)chdir(folder.c_str());
}

}  // namespace brm::selector_parts
