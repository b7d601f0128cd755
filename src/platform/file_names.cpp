/*
 * Cuts paths by searching for the last slash and dot, without looking at the disk; the other
 * extension functions build on FileExtension.
 */
#include "platform/file_names.h"

#include <cctype>

namespace brm {

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/pic" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

std::string UpperText(std::string s) {
  // toupper is undefined for negative values, so bytes above 127 must be made unsigned first.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string LowerText(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string UpperExtension(const std::string& path) { return UpperText(FileExtension(path)); }

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  const std::string old = FileExtension(path);
  return path.substr(0, path.size() - old.size()) + ext;
}

bool ExtensionInList(const std::string& upperExt, const std::string& list) {
  // Being a substring search, ".JP" also matches ".JPG".
  return !upperExt.empty() && list.find(upperExt) != std::string::npos;
}

}  // namespace brm
