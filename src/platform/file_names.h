// File-name pieces as the program compares them: extensions with their dot, upper-cased, and lists
// of extensions searched by substring.
#pragma once

#include <string>

namespace brm {

// The file-name part of a path (after the last "/").
std::string FileNamePart(const std::string& path);
// The extension of the file-name part, dot included ("pic." gives "."); empty without a dot.
std::string FileExtension(const std::string& path);
// The extension in upper case.
std::string UpperExtension(const std::string& path);
// The name with its extension replaced by `ext` (which carries its dot, or is empty to remove it).
std::string ReplaceExtension(const std::string& path, const std::string& ext);
std::string UpperText(std::string s);
std::string LowerText(std::string s);
// True when `upperExt` is a part of `list` (".BMP.PCX.JPG"); an empty extension is in no list.
bool ExtensionInList(const std::string& upperExt, const std::string& list);

}  // namespace brm
