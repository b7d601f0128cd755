/*
 * Answers, from freedesktop files, which MIME type an extension has, which desktop entry opens
 * that type and what command the entry runs. Data moves in that order: a glob gives the type, the
 * type gives an id whose entry file exists, and the entry's Exec line becomes a command with "%1"
 * for the file. ExecFromCommand goes the opposite way for writing. The lookups keep no cache, so
 * changed files show at the next call, and a missing file yields an empty result or the next
 * folder's.
 */
#include "preferences/file_association.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/user_paths.h"

namespace brm {

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The folders of a colon-separated environment list, `fallback` when it is unset or empty.
std::vector<std::string> PathList(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  std::string text = value && *value ? value : fallback;
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ':');) {
    while (part.size() > 1 && part.back() == '/') part.pop_back();
    // The XDG rules accept absolute paths only, so a relative part is dropped. "/usr/share/" has
    // already lost its last slash; a lone "/" stays.
    if (!part.empty() && part[0] == '/') out.push_back(part);
  }
  return out;
}

std::vector<std::string> DataFolders() {
  // The user's folder leads, so its globs and entries win in the searches that stop at the first
  // hit.
  std::vector<std::string> out{XdgDataHome()};
  for (const std::string& d : PathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) out.push_back(d);
  return out;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entries of `type` in the [Default Applications] group of one mimeapps.list, in order.
std::vector<std::string> DefaultsInList(const std::string& path, const std::string& type) {
  std::ifstream in(path);
  std::vector<std::string> out;
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    // Files with CRLF line ends are accepted; a left-over "\r" would make the group header
    // comparison fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inGroup = line == "[Default Applications]";
      continue;
    }
    if (!inGroup) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name != type) continue;
    std::stringstream values(line.substr(eq + 1));
    for (std::string id; std::getline(values, id, ';');) {
      while (!id.empty() && id.front() == ' ') id.erase(id.begin());
      while (!id.empty() && id.back() == ' ') id.pop_back();
      if (!id.empty()) out.push_back(id);
    }
    // The first line for the type decides; later lines for it in the same list are not read.
    return out;
  }
  return out;
}

// A desktop-entry string value with its escapes resolved.
std::string UnescapeDesktopString(const std::string& value) {
  std::string r;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      r += value[i];
      continue;
    }
    const char n = value[++i];
    switch (n) {
      case 's': r += ' '; break;
      case 'n': r += '\n'; break;
      case 't': r += '\t'; break;
      case 'r': r += '\r'; break;
      // An unknown escape loses its backslash, so "\\" gives one backslash.
      default: r += n;
    }
  }
  return r;
}

}  // namespace

std::string AssociationItemText(const TAssociationItem& item) {
  // The doubled bar reads as one separator when the text is split again, so the command still
  // lands in the third field.
  return item.Ext + "|" + item.Class + "||" + item.Command;
}

TAssociationItem SplitAssociationItemText(const std::string& text) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < text.size() && fields.size() < 3) {
    while (i < text.size() && text[i] == '|') ++i;
    if (i >= text.size()) break;
    // The third field is the rest of the text: a command may hold a "|" of its own.
    size_t end = fields.size() == 2 ? text.size() : text.find('|', i);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(i, end - i));
    i = end;
  }
  // A text with fewer fields, such as ".PNG" alone, leaves the missing ones empty.
  fields.resize(3);
  return {fields[0], fields[1], fields[2]};
}

std::vector<TMimeGlob> MimeGlobExtensions(size_t limit) {
  std::vector<TMimeGlob> out;
  std::set<std::string> seen;
  size_t looked = 0;
  for (const std::string& dir : DataFolders()) {
    // globs2: "weight:type:pattern[:flags]"; the older globs: "type:pattern".
    bool weighted = true;
    std::ifstream in(dir + "/mime/globs2");
    if (!in) {
      in.clear();
      in.open(dir + "/mime/globs");
      weighted = false;
      if (!in) continue;
    }
    for (std::string line; std::getline(in, line) && looked < limit;) {
      if (line.empty() || line[0] == '#') continue;
      // The count runs across all folders and includes lines rejected below, so early folders can
      // use up the limit.
      ++looked;
      std::vector<std::string> parts;
      std::stringstream fields(line);
      for (std::string f; std::getline(fields, f, ':');) parts.push_back(f);
      // "50:image/png:*.png" has its type at index 1, "image/png:*.png" at index 0.
      const size_t typeAt = weighted ? 1 : 0;
      if (parts.size() < typeAt + 2) continue;
      const std::string& type = parts[typeAt];
      const std::string& pattern = parts[typeAt + 1];
      if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) continue;
      if (pattern.find_first_of("*?[", 1) != std::string::npos) continue;
      // Dropping the star keeps the dot: "*.png" becomes ".PNG". The next test refuses "*.tar.gz"
      // for its second dot.
      const std::string ext = UpperAscii(pattern.substr(1));
      if (ext.find('.', 1) != std::string::npos || !seen.insert(ext).second) continue;
      out.push_back({ext, type});
    }
  }
  return out;
}

std::string DefaultApplicationOf(const std::string& type) {
  std::vector<std::string> lists{XdgConfigHome() + "/mimeapps.list"};
  for (const std::string& d : PathList("XDG_CONFIG_DIRS", "/etc/xdg")) lists.push_back(d + "/mimeapps.list");
  for (const std::string& d : DataFolders()) lists.push_back(d + "/applications/mimeapps.list");
  // An id whose entry file is not installed is passed over, so a stale default gives way to the
  // next candidate.
  for (const std::string& list : lists)
    for (const std::string& id : DefaultsInList(list, type))
      if (!FindDesktopEntry(id).empty()) return id;
  return {};
}

std::string FindDesktopEntry(const std::string& id) {
  // The id is appended to a folder path, so one with a "/" is refused before any lookup.
  if (!IsDesktopEntryId(id)) return {};
  for (const std::string& dir : DataFolders()) {
    const std::string path = dir + "/applications/" + id;
    if (IsRegularFile(path)) return path;
  }
  return {};
}

std::string DesktopEntryCommand(const std::string& path) {
  std::ifstream in(path);
  bool inGroup = false;
  std::string exec;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    if (inGroup && line.compare(0, 5, "Exec=") == 0) {
      // Two layers of escaping apply: four backslashes in the file become two here, and inside
      // quotes the loop below turns those into one.
      exec = UnescapeDesktopString(line.substr(5));
      break;
    }
  }
  std::string command;
  bool quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '"') {
      quoted = !quoted;
      command += c;
    } else if (quoted && c == '\\' && i + 1 < exec.size()) {
      command += exec[++i];
    } else if (c == '%' && i + 1 < exec.size()) {
      const char code = exec[++i];
      if (code == '%') {
        command += '%';
      } else if (!quoted && (code == 'f' || code == 'F' || code == 'u' || code == 'U')) {
        // "viewer %U" becomes viewer "%1", the form in which commands are shown and stored.
        command += "\"%1\"";
      }
      // The other field codes (icon, name, location) stand for nothing here.
    } else {
      command += c;
    }
  }
  while (!command.empty() && command.back() == ' ') command.pop_back();
  return command;
}

std::string ExecFromCommand(const std::string& command) {
  std::string exec;
  bool quoted = false;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (command.compare(i, 4, "\"%1\"") == 0 && !quoted) {
      exec += "%f";
      // The loop's own step takes the fourth character of "%1" with its quotes.
      i += 3;
    } else if (command.compare(i, 2, "%1") == 0) {
      exec += "%f";
      ++i;
    } else if (c == '%') {
      exec += "%%";
    } else if (c == '"') {
      quoted = !quoted;
      exec += c;
    } else {
      // Inside quotes the Exec format wants these characters escaped: "$x" is written as "\$x".
      if (quoted && (c == '`' || c == '$' || c == '\\')) exec += '\\';
      exec += c;
    }
  }
  return exec;
}

bool IsDesktopEntryId(const std::string& text) {
  static const std::string suffix = ".desktop";
  // The length test refuses ".desktop" alone, which has no name before the suffix.
  if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  return text.find_first_of("/\\\" \t\n%") == std::string::npos && text[0] != '.';
}

}  // namespace brm
