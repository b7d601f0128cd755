// Registering a file extension so that opening a file of that type starts a given program.
//
// The classes branch of the registry store receives the extension, class, icon and verb keys (with
// the DDE keys when asked for; they are kept for whoever reads them, no DDE conversation exists
// here). The desktop learns of the type through the user's XDG folders: a shared-MIME package
// with the extension's glob (for an extension the MIME database does not know yet), a desktop
// entry that runs the program on the file, and the user's default for the type in mimeapps.list.
// The MIME and desktop databases are then brought up to date; where their tools are missing
// that is no error (the desktop reads the files itself).
#pragma once

#include <string>

namespace brm {

class TFileType {
 public:
  std::string FileExtension;  // with its leading "."
  std::string Description;
  std::string OpenWith;  // full path of the program
  bool UseDDE = false;
  std::string DDECommand, DDEIfExec, DDEApplication, DDETopic;
  std::string MenuCaption, Verb;
  // The MIME type the desktop already gives the extension, when the caller knows it; empty: the
  // one the MIME database gives, else a type of our own with its package.
  std::string KnownType;

  // Stores `text` as the extension, with a "." in front when it has none. Raises Exception
  // "TFileType.FileExtension has not been set" for an empty text.
  void SetFileExtension(const std::string& text);
  // Fills in the defaults; raises Exception "TFileType.FileExtension has not been set" or
  // "TFileType.OpenWith has not been set" (then nothing is changed or written).
  bool CheckSettings();
  // Writes the registry keys and the desktop's files; registry and file errors raise Exception
  // (what was written before stays).
  bool Register();

  // The names Register writes to the desktop's folders, from the extension: the MIME type it
  // uses and the file name of its desktop entry. Valid after CheckSettings.
  std::string MimeType() const;
  std::string DesktopEntryName() const;
};

// Makes the desktop entry `entry` the user's default application for the MIME type `type` in
// the user's mimeapps.list (XDG config); every other line of the list stays as it was. Raises
// EInOutError when the list cannot be written.
void SetUserDefaultApplication(const std::string& type, const std::string& entry);
// Writes a whole file atomically, its folders made as needed (mode 0644); raises EInOutError.
void WriteDesktopFile(const std::string& path, const std::string& text);

// Escaping of values as the desktop entry and XML formats ask.
std::string DesktopEntryString(const std::string& value);
// One argument of an Exec line, quoted.
std::string DesktopExecArgument(const std::string& argument);
// Text for XML and HTML alike: &, <, >, the quotes as character references.
std::string XmlText(const std::string& text);

}  // namespace brm
