/*
 * Registers a file extension in two places: class keys in the registry store, then files in the
 * user's XDG folders. Register first lets CheckSettings fill the empty fields, because the key
 * paths and file names are built from them. It then flushes the store and writes a MIME package
 * when the type is unknown, a desktop entry and a line in mimeapps.list. Text passes through the
 * escaping helpers on its way into those files. A failed write throws and ends the sequence,
 * whereas the database tools may fail silently.
 */
#include "files/file_type.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"

namespace brm {

namespace {

// Letters, digits, "-" and "_" of the extension, lower case: safe in file and type names.
std::string NamePart(const std::string& extension) {
  // Characters outside the set are dropped, not replaced: ".Foo" gives "foo". An extension with
  // nothing left becomes "unnamed", so the names built from it keep a non-empty part.
  std::string r;
  for (const char c : extension) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      r += c;
    else if (c >= 'A' && c <= 'Z')
      r += static_cast<char>(c - 'A' + 'a');
  }
  return r.empty() ? std::string("unnamed") : r;
}

// The type the MIME database already gives files of the extension, or empty.
std::string KnownMimeType(const std::string& extension) {
  // The lookup goes by name alone, on a made-up file such as "file.txt". The database answers an
  // unknown extension with its default type, which is skipped here so that it counts as not known.
  const QMimeDatabase db;
  const QList<QMimeType> types = db.mimeTypesForFileName(QString::fromStdString("file" + extension));
  for (const QMimeType& t : types)
    if (!t.isDefault()) return t.name().toStdString();
  return {};
}

void SetDefault(const std::string& key, const std::string& value) {
  TRegistryStore& store = TRegistryStore::Instance();
  HKEY handle = 0;
  int32_t code = store.CreateKey(HKEY_CLASSES_ROOT, key, handle);
  if (code != ERROR_SUCCESS) throw Exception("Failed to create key " + key);
  // The handle is closed before the result is checked, so a failed write does not leave the key
  // open.
  code = store.SetString(handle, "", value);
  store.CloseKey(handle);
  if (code != ERROR_SUCCESS) throw Exception("Failed to set data for '" + key + "'");
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened reads as empty text, so a user without a mimeapps.list starts
  // from an empty list.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mimeapps.list with `type` defaulting to `entry`; every other line stays as it was.
std::string WithDefault(const std::string& list, const std::string& type, const std::string& entry) {
  std::vector<std::string> lines;
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const std::string setting = type + "=" + entry + ";";
  bool inSection = false, done = false;
  size_t sectionEnd = lines.size();
  bool sectionFound = false;
  // The scan ends at the first matching line, which is replaced in place, or at the header after
  // the section. The same type under another header, such as added associations, is therefore not
  // touched.
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    const std::string& l = lines[i];
    if (!l.empty() && l[0] == '[') {
      if (inSection) {
        sectionEnd = i;
        break;
      }
      inSection = l == "[Default Applications]";
      if (inSection) sectionFound = true;
      continue;
    }
    if (inSection) {
      const size_t eq = l.find('=');
      // Spaces before the "=" are not part of the name, so "text/plain =x.desktop" still matches
      // "text/plain".
      std::string name = eq == std::string::npos ? std::string() : l.substr(0, eq);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name == type) {
        lines[i] = setting;
        done = true;
      }
    }
  }
  if (!done) {
    // With the header at 0, one setting at 1, a blank line at 2 and the next header at 3,
    // sectionEnd is 3 and steps back to 2. The setting goes in before the blank line, which still
    // separates the sections.
    if (sectionFound) {
      // After the section's last non-empty line.
      size_t at = sectionEnd;
      while (at > 0 && lines[at - 1].empty()) --at;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), setting);
    } else {
      if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
      lines.emplace_back("[Default Applications]");
      lines.push_back(setting);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Runs a desktop database tool on a folder; a missing tool or a failing run changes nothing.
void RunTool(const char* program, const std::string& folder) {
  const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
  if (path.isEmpty()) return;
  // Output and exit code are ignored. A tool still running after the minute is killed when the
  // QProcess is destroyed, so registration cannot wait on it forever.
  QProcess tool;
  tool.start(path, {QString::fromStdString(folder)});
  if (tool.waitForStarted(5000)) tool.waitForFinished(60000);
}

}  // namespace

// The path must contain a slash, since everything before the last one is taken as the folder to
// make.
void WriteDesktopFile(const std::string& path, const std::string& text) {
  const size_t slash = path.find_last_of('/');
  int error = 0;
  if (!MakeDirectories(path.substr(0, slash), 0755) ||
      !ReplaceFileContents(path, text.data(), text.size(), 0644, &error))
    throw EInOutError("Cannot write " + path, error);
}

void SetUserDefaultApplication(const std::string& type, const std::string& entry) {
  const std::string list = XdgConfigHome() + "/mimeapps.list";
  WriteDesktopFile(list, WithDefault(ReadWholeFile(list), type, entry));
}

std::string DesktopEntryString(const std::string& value) {
  std::string r;
  for (const char c : value) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      case '\r': r += "\\r"; break;
      default: r += c;
    }
  }
  return r;
}

// For a$b the result is "a\$b" with its quotes; DesktopEntryString then doubles the backslash, and
// a reader undoes the two layers in reverse order. Callers must apply both, this one first.
std::string DesktopExecArgument(const std::string& argument) {
  // Inside double quotes, '"', '`', '$' and '\' take a backslash; '%' is doubled as a field code
  // escape. The whole line is then escaped as any other string value.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Each character is replaced once in a single pass, so the "&" of a reference just written is not
// escaped again.
std::string XmlText(const std::string& text) {
  std::string r;
  for (const char c : text) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  }
  return r;
}

void TFileType::SetFileExtension(const std::string& text) {
  if (text.empty()) throw Exception("TFileType.FileExtension has not been set");
  FileExtension = text[0] == '.' ? text : "." + text;
}

// Both required fields are checked before any default is set. Verb is filled before MenuCaption,
// which is derived from it: "Open" gives "&Open". Values already present are kept, so a repeated
// call changes nothing more.
bool TFileType::CheckSettings() {
  if (FileExtension.empty()) throw Exception("TFileType.FileExtension has not been set");
  if (OpenWith.empty()) throw Exception("TFileType.OpenWith has not been set");
  if (Description.empty()) Description = FileExtension.substr(1) + " File";
  if (Verb.empty()) Verb = "Open";
  if (MenuCaption.empty()) MenuCaption = "&" + Verb;
  if (UseDDE) {
    if (DDECommand.empty()) DDECommand = "[Open(%1)]";
    if (DDEApplication.empty()) {
      const size_t slash = OpenWith.find_last_of("/\\");
      std::string name = slash == std::string::npos ? OpenWith : OpenWith.substr(slash + 1);
      // "/opt/view.bin" gives "view"; a dot in first place is kept, since cutting there would
      // leave no name.
      if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
      DDEApplication = name;
    }
    if (DDETopic.empty()) DDETopic = "Server";
  }
  return true;
}

std::string TFileType::MimeType() const {
  if (!KnownType.empty()) return KnownType;
  const std::string known = KnownMimeType(FileExtension);
  return known.empty() ? "application/x-" + NamePart(FileExtension) : known;
}

std::string TFileType::DesktopEntryName() const { return "brightmere-" + NamePart(FileExtension) + ".desktop"; }

bool TFileType::Register() {
  CheckSettings();
  const std::string shellVerb = Description + "\\Shell\\" + Verb;
  SetDefault(FileExtension, Description);
  SetDefault(Description, Description);
  SetDefault(Description + "\\DefaultIcon", OpenWith + ",0");
  SetDefault(shellVerb, MenuCaption);
  // The quotes around %1 keep a file path with spaces as one argument.
  SetDefault(shellVerb + "\\Command", "\"" + OpenWith + "\" \"%1\"");
  if (UseDDE) {
    SetDefault(shellVerb + "\\ddeexec", DDECommand);
    SetDefault(shellVerb + "\\ddeexec\\Application", DDEApplication);
    SetDefault(shellVerb + "\\ddeexec\\IfExec", DDEIfExec);
    SetDefault(shellVerb + "\\ddeexec\\Topic", DDETopic);
  }
  TRegistryStore::Instance().Flush();

  const std::string data = XdgDataHome();
  // Both names are settled before the package is written, so the package, the desktop entry and
  // the default all use the same type.
  const std::string type = MimeType(), entry = DesktopEntryName();
  if (KnownType.empty() && KnownMimeType(FileExtension).empty()) {
    WriteDesktopFile(data + "/mime/packages/brightmere-" + NamePart(FileExtension) + ".xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                     "  <mime-type type=\"" +
                         XmlText(type) + "\">\n    <comment>" + XmlText(Description) +
                         "</comment>\n    <glob pattern=\"*" + XmlText(FileExtension) +
                         "\"/>\n  </mime-type>\n</mime-info>\n");
    RunTool("update-mime-database", data + "/mime");
  }
  // The " %f" is added after quoting, because DesktopExecArgument would double its percent sign
  // and the file would not be passed.
  WriteDesktopFile(data + "/applications/" + entry,
                   "[Desktop Entry]\nType=Application\nName=" + DesktopEntryString(Description) +
                       "\nExec=" + DesktopEntryString(DesktopExecArgument(OpenWith)) + " %f\nMimeType=" + type +
                       ";\nNoDisplay=true\nTerminal=false\n");
  RunTool("update-desktop-database", data + "/applications");
  // Done last, so the default names a desktop entry that already exists.
  SetUserDefaultApplication(type, entry);
  return true;
}

}  // namespace brm
