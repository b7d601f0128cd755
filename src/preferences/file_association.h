// The file types of the user's desktop and the program that opens each, as the preferences'
// association page reads and writes them. The desktop keeps them in freedesktop form: the
// extensions are the globs of the shared MIME database (the user's data folder first, then the
// system's data folders), an extension's class is its MIME type, and the program that opens a
// type is the user's default application for it (mimeapps.list), whose desktop entry's Exec line
// gives the open command. Commands are shown with "%1" where the file goes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brm {

// One list item: "EXT|class||command".
struct TAssociationItem {
  std::string Ext;  // upper case with its "."
  std::string Class;
  std::string Command;
};
std::string AssociationItemText(const TAssociationItem& item);
// The three fields of an item; runs of "|" separate them, so an empty field is never produced.
TAssociationItem SplitAssociationItemText(const std::string& text);

// An extension of the MIME database and its type.
struct TMimeGlob {
  std::string Ext;  // upper case with its "."
  std::string Type;
};
// The simple "*.ext" globs of the MIME databases, in the search order, the first of every
// extension (compared without regard to case); at most `limit` glob lines are looked at.
std::vector<TMimeGlob> MimeGlobExtensions(size_t limit = 2000);
// The desktop-entry id of the user's default application for a type; empty when none is set.
std::string DefaultApplicationOf(const std::string& type);
// The full path of a desktop entry by its id in the applications folders; empty when missing.
std::string FindDesktopEntry(const std::string& id);
// The open command of a desktop entry file: its Exec line with the file's field code shown as
// "%1" in double quotes; empty when the file or the line is missing.
std::string DesktopEntryCommand(const std::string& path);
// The Exec value for an open command: "%1" (quoted or not) becomes the file field code, any
// other "%" is doubled and quoted characters are escaped as the format asks.
std::string ExecFromCommand(const std::string& command);
// Whether a text names a desktop entry (an id ending in ".desktop") rather than a command.
bool IsDesktopEntryId(const std::string& text);

}  // namespace brm
