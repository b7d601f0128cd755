// The installer-script compiler: the entry sections ([Dirs], [Icons], [INI], [Registry], [Files], ...).
#include "publish/installer/setup_compiler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/file_version.h"
#include "publish/installer/setup_compiler_internal.h"
#include "publish/installer/setup_files.h"
#include "publish/installer/setup_program_data.h"
#include "publish/installer/setup_script.h"

namespace brm {

using namespace setup_detail;

// ---- Entry parameters ----

namespace {

// Applies each parameter in the order written: `apply` gets the table row and the value.
void ForEachParameter(const std::string& line, const TParamInfo* table, size_t count,
                      const std::function<void(size_t, const std::string&)>& apply) {
  // One mark for each table row. A parameter that is absent from the line is not noticed here; the
  // callers track the ones they require with their own flags.
  std::vector<bool> seen(count, false);
  for (const TBreakStringRec& p : BreakParameters(line)) {
    size_t row = count;
    for (size_t i = 0; i < count; ++i)
      if (SetupSameText(p.ParamName, table[i].Name)) {
        row = i;
        break;
      }
    // row still equals count when no name matched; names are compared ignoring case.
    if (row == count) throw TSetupLineError("Unrecognized parameter name " + Quoted(p.ParamName));
    if (seen[row]) throw TSetupLineError("Cannot have multiple " + Quoted(table[row].Name) + " parameters");
    seen[row] = true;
    // The row's flags are checked before apply runs, so the handlers get only values that have
    // passed them. Both tests concern the value after BreakParameters has split the line.
    if ((table[row].Flags & pfNoEmpty) && p.ParamData.empty())
      throw TSetupLineError("Parameter " + Quoted(table[row].Name) + " is empty");
    if ((table[row].Flags & pfNoQuotes) && p.ParamData.find('"') != std::string::npos)
      throw TSetupLineError("Parameter " + Quoted(table[row].Name) + " cannot include quotes (\")");
    apply(row, p.ParamData);
  }
}

// Adds the values of the blank-separated flag words; raises for a word not in the table.
template <size_t N>
uint32_t ExtractFlags(const std::string& value, const TFlagWord (&words)[N], const char* paramName) {
  // Only the blank character separates words, so a tab becomes part of a word and makes it
  // unknown. Values are combined with OR: in [Dirs], "deleteafterinstall uninsalwaysuninstall"
  // gives 2 | 4 = 6, a repeated word changes nothing, and an empty value gives 0.
  uint32_t flags = 0;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && value[i] == ' ') ++i;
    size_t j = i;
    while (j < value.size() && value[j] != ' ') ++j;
    if (j > i) {
      const std::string word = value.substr(i, j - i);
      bool found = false;
      for (const TFlagWord& w : words)
        if (SetupSameText(word, w.Name)) {
          flags |= w.Value;
          found = true;
          break;
        }
      if (!found) throw TSetupLineError("Parameter " + Quoted(paramName) + " includes an unknown flag");
    }
    i = j;
  }
  return flags;
}

// The pair passed in usually holds a default, such as the header's MinVersion, which a given value
// replaces.
void VersionParam(const std::string& value, const char* name, TSetupVersionPair& out) {
  if (!ParseVersionPair(value, out)) throw TSetupLineError(InvalidValue(name));
}

// Called once all parameters are read, for one that never appeared.
[[noreturn]] void Required(const char* name) {
  throw TSetupLineError(std::string("Required parameter \"") + name + "\" not specified");
}

[[noreturn]] void BothFlags(const char* a, const char* b) {
  throw TSetupLineError(std::string("Parameter \"Flags\" cannot have both the \"") + a + "\" and \"" + b + "\" flags");
}

const std::string kPre4Text =
    "unless support for Windows NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. "
    "\"MinVersion=4,4\"";

}  // namespace

void TSetupCompiler::DirsEntry(const std::string& line, int) {
  // The case numbers in the switch below are positions in this table, and the count passed to
  // ForEachParameter is its length. Adding or moving a row means changing all three; the other
  // entry handlers work the same way.
  static const TParamInfo kParams[] = {{"Flags", 0}, {"Name", 3}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {
      {"uninsneveruninstall", 1}, {"deleteafterinstall", 2}, {"uninsalwaysuninstall", 4}};
  TInstallDirItem item;
  // The entry starts with the [Setup] minimum, which its own MinVersion parameter may replace.
  item.MinVersion = s_->header.MinVersion;
  bool hasName = false;
  ForEachParameter(line, kParams, 4, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: item.Options = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1:
        item.DirName = v;
        hasName = true;
        break;
      case 2: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 3: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasName) Required("Name");
  // 1 and 4 ask for opposite things at uninstall, so the pair is refused.
  if ((item.Options & 1) && (item.Options & 4)) BothFlags("uninsneveruninstall", "uninsalwaysuninstall");
  // Constants are checked after the loop and not as the name is read, because MinVersion may be
  // written after Name and the check depends on it.
  CheckConstants(item.DirName, item.MinVersion, 0);
  // An entry joins the list only after all its checks, and the list keeps the order of the script.
  s_->dirs.push_back(std::move(item));
}

void TSetupCompiler::IconsEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {
      {"Flags", 0},        {"Name", 3},      {"Filename", 3},   {"Parameters", 0},       {"WorkingDir", 2},
      {"IconFilename", 2}, {"IconIndex", 0}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}, {"Comment", 0}};
  static const TFlagWord kFlags[] = {
      {"uninsneveruninstall", 1}, {"runminimized", 2}, {"createonlyiffileexists", 4}, {"useapppaths", 8}};
  TInstallIconItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasName = false, hasFilename = false;
  ForEachParameter(line, kParams, 10, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: item.Options = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1:
        item.IconName = v;
        hasName = true;
        break;
      case 2:
        item.Filename = v;
        hasFilename = true;
        break;
      case 3: item.Parameters = v; break;
      case 4: item.WorkingDir = v; break;
      case 5: item.IconFilename = v; break;
      // The number is parsed straight into the item; text that is no integer raises and ends the
      // compile.
      case 6:
        if (!SetupTryStrToInt(v, item.IconIndex))
          throw TSetupLineError("Parameter \"IconIndex\" is not a valid integer");
        break;
      case 7: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 8: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
      case 9: item.Comment = v; break;
    }
  });
  if (!hasName) Required("Name");
  if (!hasFilename) Required("Filename");
  // Taken from the entry's final minimum, not from the header, so an icon with its own MinVersion
  // is judged by that.
  const bool pre4 = AllowsPre4Windows(item.MinVersion);
  const std::string groupPrefix = "{group}\\";
  if (pre4) {
    // The prefix is compared with case, and the search for further characters starts after its 8
    // characters. "{group}\My App" passes, while "{group}\Sub\My App" is refused for its second
    // backslash.
    const bool prefixed = item.IconName.compare(0, groupPrefix.size(), groupPrefix) == 0;
    if (!prefixed || item.IconName.find_first_of("\\{}", groupPrefix.size()) != std::string::npos)
      throw TSetupLineError(
          "Parameter \"IconName\" must begin with \"{group}\\\" and cannot include any further occurances of "
          "these characters:\r\n\r\n\\ { }\r\n\r\n" +
          kPre4Text);
  }
  if (item.IconName.find('"') != std::string::npos)
    throw TSetupLineError("Parameter \"Name\" cannot include quotes (\")");
  // With older Windows allowed, the prefix test above already ensures a backslash. For other
  // entries this is the test that refuses a bare "My Icon".
  if (item.IconName.find('\\') == std::string::npos)
    throw TSetupLineError("Parameter \"IconName\" must include a path for the icon, for example, \"{group}\\My Icon\"");
  if (pre4 && item.Parameters.find_first_of(",()[]") != std::string::npos)
    throw TSetupLineError("Parameter \"Parameters\" cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\n" +
                          kPre4Text);
  // The group prefix is cut from a copy used only for the check: for "{group}\My App" the
  // constants are looked for in "My App", while the item keeps the full name.
  std::string name = item.IconName;
  if (name.compare(0, groupPrefix.size(), groupPrefix) == 0) name.erase(0, groupPrefix.size());
  // Optional parameters that were not given are checked as empty strings, so no separate case is
  // needed for them.
  for (const std::string* s :
       {&name, &item.Filename, &item.Parameters, &item.WorkingDir, &item.IconFilename, &item.Comment})
    CheckConstants(*s, item.MinVersion, 0);
  s_->icons.push_back(std::move(item));
}

void TSetupCompiler::IniEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0},  {"Filename", 2},   {"Section", 1},         {"Key", 1},
                                       {"String", 0}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {{"createkeyifdoesntexist", 1},
                                     {"uninsdeleteentry", 2},
                                     {"uninsdeletesection", 4},
                                     {"uninsdeletesectionifempty", 8}};
  TInstallIniItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasFilename = false, hasSection = false;
  // Flags and the mark for a given String are kept apart until the loop ends. Setting one field
  // directly would lose the mark if Flags came after String, since reading Flags assigns the whole
  // value.
  uint8_t flags = 0, stringGiven = 0;
  ForEachParameter(line, kParams, 7, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: flags = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1:
        item.Filename = v;
        hasFilename = true;
        break;
      case 2:
        item.Section = v;
        hasSection = true;
        break;
      case 3: item.Key = v; break;
      case 4:
        item.Value = v;
        // 16 is the first bit above the four flag words. It tells an empty String from a missing
        // one.
        stringGiven = 16;
        break;
      case 5: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 6: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  // For example, createkeyifdoesntexist with a String gives 1 | 16 = 17.
  item.Options = flags | stringGiven;
  if (!hasFilename) Required("Filename");
  if (!hasSection) Required("Section");
  // Removing the entry or the section is one choice, removing the section outright or only when
  // empty is another; 2 together with 8 stays allowed.
  if ((flags & 2) && (flags & 4)) BothFlags("uninsdeleteentry", "uninsdeletesection");
  if ((flags & 4) && (flags & 8)) BothFlags("uninsdeletesection", "uninsdeletesectionifempty");
  for (const std::string* s : {&item.Filename, &item.Section, &item.Key, &item.Value})
    CheckConstants(*s, item.MinVersion, 0);
  s_->inis.push_back(std::move(item));
}

void TSetupCompiler::RegistryEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0},     {"Root", 0},      {"Subkey", 0},     {"ValueType", 0},
                                       {"ValueName", 0}, {"ValueData", 0}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {{"createvalueifdoesntexist", 1}, {"uninsdeletevalue", 2},
                                     {"uninsclearvalue", 4},          {"uninsdeletekey", 8},
                                     {"uninsdeletekeyifempty", 16},   {"preservestringtype", 32}};
  // The numbers are those Windows gives its predefined root keys, so they must not be renumbered.
  static const TFlagWord kRoots[] = {
      {"HKCR", 0x80000000u}, {"HKCU", 0x80000001u}, {"HKLM", 0x80000002u}, {"HKU", 0x80000003u}, {"HKCC", 0x80000005u}};
  // These are the installer's own type numbers, not the REG_ values of Windows, where binary is 3
  // and DWORD is 4. The switch further down depends on them.
  static const TFlagWord kTypes[] = {{"NONE", 0},  {"STRING", 1}, {"EXPANDSZ", 2},
                                     {"DWORD", 3}, {"BINARY", 4}, {"MULTISZ", 5}};
  TInstallRegistryItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasRoot = false, hasSubkey = false;
  // Held as text until the loop is over, because ValueType may follow ValueData on the line and
  // decides how the text is read.
  std::string valueData;
  // The value is trimmed and put in upper case before an exact comparison, so " hklm " finds HKLM.
  // For that reason the names in the tables passed here must be in upper case.
  auto word = [](const std::string& v, const auto& table, const char* name) {
    const std::string key = SetupUpperCase(SetupTrim(v));
    for (const TFlagWord& w : table)
      if (key == w.Name) return w.Value;
    throw TSetupLineError(InvalidValue(name));
  };
  ForEachParameter(line, kParams, 8, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: item.Options = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1:
        item.RootKey = word(v, kRoots, "Root");
        hasRoot = true;
        break;
      case 2:
        // The check is on the first character only. An empty Subkey passes it and still counts as
        // given.
        if (!v.empty() && v[0] == '\\')
          throw TSetupLineError("Parameter \"Subkey\" cannot begin with a backslash (\\)");
        item.Subkey = v;
        hasSubkey = true;
        break;
      case 3: item.ValueType = static_cast<uint8_t>(word(v, kTypes, "ValueType")); break;
      case 4: item.ValueName = v; break;
      case 5: valueData = v; break;
      case 6: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 7: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasRoot) Required("Root");
  if (!hasSubkey) Required("Subkey");
  // Four pairs of removal flags exclude each other. uninsdeletekeyifempty (16) conflicts only with
  // uninsdeletekey (8), so it can go with deleting or clearing the value.
  const uint8_t f = item.Options;
  if ((f & 8) && (f & 16)) BothFlags("uninsdeletekey", "uninsdeletekeyifempty");
  if ((f & 4) && (f & 8)) BothFlags("uninsclearvalue", "uninsdeletekey");
  if ((f & 2) && (f & 8)) BothFlags("uninsdeletevalue", "uninsdeletekey");
  if ((f & 2) && (f & 4)) BothFlags("uninsdeletevalue", "uninsclearvalue");
  // Gives ValueData its stored form by type. With NONE the default case applies and any text given
  // is dropped without an error.
  switch (item.ValueType) {
    case 1:
    case 2:
    case 5: item.ValueData = valueData; break;
    case 3: {
      int32_t v;
      // A DWORD needs a number: missing or unreadable data raises here. From here on the item
      // holds the bytes of the number and no longer its text.
      if (!SetupTryStrToInt(valueData, v)) throw TSetupLineError(InvalidValue("ValueData"));
      TSetupEntryBuffer b;
      b.I32(v);
      item.ValueData = b.Bytes();
      break;
    }
    case 4: {
      // Bytes of exactly two hexadecimal digits, separated by one or more blanks.
      std::string bytes;
      // "0A ff" gives the two bytes 10 and 255. "0AFF" is refused because a third digit stands
      // where a blank must be, and a lone "A" because its second digit is missing. Empty data
      // gives no bytes.
      size_t i = 0;
      while (i < valueData.size()) {
        if (valueData[i] == ' ') {
          ++i;
          continue;
        }
        auto hex = [](char c) {
          if (c >= '0' && c <= '9') return c - '0';
          if (c >= 'a' && c <= 'f') return c - 'a' + 10;
          if (c >= 'A' && c <= 'F') return c - 'A' + 10;
          return -1;
        };
        // The length test comes first, so that the second digit is read only if it exists. A pair
        // may end the text or be followed by a blank, nothing else.
        if (i + 1 >= valueData.size() || hex(valueData[i]) < 0 || hex(valueData[i + 1]) < 0 ||
            (i + 2 < valueData.size() && valueData[i + 2] != ' '))
          throw TSetupLineError(InvalidValue("ValueData"));
        // The first digit is the high half: "ff" is 15 * 16 + 15 = 255.
        bytes.push_back(static_cast<char>(hex(valueData[i]) * 16 + hex(valueData[i + 1])));
        i += 2;
      }
      item.ValueData = bytes;
      break;
    }
    default: break;
  }
  CheckConstants(item.Subkey, item.MinVersion, 0);
  CheckConstants(item.ValueName, item.MinVersion, 0);
  // Only the text types are checked for constants. DWORD and BINARY data are raw bytes by now, in
  // which a brace would mean nothing.
  if (item.ValueType == 1 || item.ValueType == 2) CheckConstants(item.ValueData, item.MinVersion, kConstOldData);
  // The multi-string type is checked with one more option than the single strings.
  if (item.ValueType == 5) CheckConstants(item.ValueData, item.MinVersion, kConstOldData | kConstBreak);
  s_->registry.push_back(std::move(item));
}

// Serves [InstallDelete] and [UninstallDelete]: the lines are parsed alike, and `uninstall` only
// picks the list the entry joins.
void TSetupCompiler::DeleteEntry(const std::string& line, int, bool uninstall) {
  static const TParamInfo kParams[] = {{"Type", 0}, {"Name", 1}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kTypes[] = {{"files", 0}, {"filesandordirs", 1}, {"dirifempty", 2}};
  TInstallDeleteItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasType = false, hasName = false;
  ForEachParameter(line, kParams, 4, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: {
        const std::string t = SetupTrim(v);
        bool found = false;
        for (const TFlagWord& w : kTypes)
          if (SetupSameText(t, w.Name)) {
            item.DeleteType = static_cast<uint8_t>(w.Value);
            found = true;
          }
        if (!found) throw TSetupLineError(InvalidValue("Type"));
        // Tracked apart from the value, because 0 is a real type ("files") and could not be told
        // from a missing parameter.
        hasType = true;
        break;
      }
      case 1:
        item.Name = v;
        hasName = true;
        break;
      case 2: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 3: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasType) Required("Type");
  if (!hasName) Required("Name");
  // As in the other handlers, this waits for the entry's final MinVersion.
  CheckConstants(item.Name, item.MinVersion, 0);
  (uninstall ? s_->uninstallDeletes : s_->installDeletes).push_back(std::move(item));
}

// Serves [Run] and [UninstallRun]; `uninstall` only picks the list. The flags are read by hand
// here and not by ExtractFlags, because two of the words set a single value and cannot be combined
// with OR.
void TSetupCompiler::RunEntry(const std::string& line, int, bool uninstall) {
  static const TParamInfo kParams[] = {{"Flags", 0},      {"Filename", 3},   {"Parameters", 0},
                                       {"WorkingDir", 0}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  TInstallRunItem item;
  item.MinVersion = s_->header.MinVersion;
  ForEachParameter(line, kParams, 6, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: {
        // Word by word, so that the later of nowait and waituntilidle wins.
        size_t i = 0;
        while (i < v.size()) {
          while (i < v.size() && v[i] == ' ') ++i;
          size_t j = i;
          while (j < v.size() && v[j] != ' ') ++j;
          // "nowait waituntilidle" leaves Wait at 2 and the reverse order leaves 1. shellexec is a
          // bit in Options and combines with either.
          if (j > i) {
            const std::string w = v.substr(i, j - i);
            if (SetupSameText(w, "nowait"))
              item.Wait = 1;
            else if (SetupSameText(w, "waituntilidle"))
              item.Wait = 2;
            else if (SetupSameText(w, "shellexec"))
              item.Options |= 1;
            else
              throw TSetupLineError("Parameter \"Flags\" includes an unknown flag");
          }
          i = j;
        }
        break;
      }
      case 1: item.Filename = v; break;
      case 2: item.Parameters = v; break;
      case 3: item.WorkingDir = v; break;
      case 4: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 5: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  // The three texts may hold constants, and those left out are checked as empty strings.
  for (const std::string* s : {&item.Filename, &item.Parameters, &item.WorkingDir})
    CheckConstants(*s, item.MinVersion, 0);
  (uninstall ? s_->uninstallRuns : s_->runs).push_back(std::move(item));
}

// ---- [Files] ----

void TSetupCompiler::AddFileEntry(TInstallFileItem& item, const std::string& sourcePath, bool external) {
  // An external file has no data in the installer, so it gets neither a location nor a source
  // name, and -1 marks that. It must return before the steps below, which would open the source.
  if (external) {
    item.LocationIndex = -1;
    s_->files.push_back(item);
    return;
  }
  // Several file entries may share one location: a source sent to two folders gives two entries in
  // files but one in locations. The search finds an earlier location for the same source, unless
  // the script turned merging off.
  int index = -1;
  if (!s_->dontMergeDuplicateFiles) {
    // One compressed copy per source file: the names are compared ignoring case, and they must
    // also name the same file, so that two files differing only in case both stay in.
    for (size_t i = 0; i < s_->sourceNames.size(); ++i)
      if (SetupSameText(s_->sourceNames[i], sourcePath) && SameFile(s_->sourceNames[i], sourcePath)) {
        index = static_cast<int>(i);
        break;
      }
  }
  // locations and sourceNames grow together, so one index serves both. Adding to just one of them
  // would make later merges pick the wrong data.
  if (index < 0) {
    s_->locations.emplace_back();
    s_->sourceNames.push_back(sourcePath);
    index = static_cast<int>(s_->locations.size() - 1);
  }
  // Written into the caller's item, which is then copied into the list below; FilesEntry passes a
  // fresh copy for each match of a pattern.
  item.LocationIndex = index;
  TInstallFileLocation& loc = s_->locations[static_cast<size_t>(index)];
  // The version is read at most once for each location. The second flag records that a look found
  // none, so merged entries do not try again. Entries with alwaysoverwrite (2) skip the look, and
  // a later entry with another mode that shares the location makes up for it.
  if (item.CopyMode != 2 && !(loc.Flags & (kLocationVersionValid | kLocationNoVersion))) {
    Status("   Reading version info: " + sourcePath);
    uint32_t ms = 0, ls = 0;
    if (GetFileFixedVersion(sourcePath, ms, ls)) {
      loc.FileVersionMS = ms;
      loc.FileVersionLS = ls;
      loc.Flags |= kLocationVersionValid;
    } else {
      loc.Flags |= kLocationNoVersion;
    }
  }
  s_->files.push_back(item);
}

// Turns one line into one or more file entries by one of three ways: an external file is recorded
// by name only, a plain source must exist and gives one entry, and a pattern gives an entry for
// each file it matches.
void TSetupCompiler::FilesEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0},       {"Source", 3},     {"DestDir", 3},
                                       {"DestName", 3},    {"CopyMode", 0},   {"Attribs", 0},
                                       {"FontInstall", 1}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {{"confirmoverwrite", foConfirmOverwrite},
                                     {"uninsneveruninstall", foUninsNeverUninstall},
                                     {"restartreplace", foRestartReplace},
                                     {"deleteafterinstall", foDeleteAfterInstall},
                                     {"regserver", foRegisterServer},
                                     {"regtypelib", foRegisterTypeLib},
                                     {"sharedfile", foSharedFile},
                                     {"isreadme", foIsReadme},
                                     {"comparetimestampalso", foCompareTimeStampAlso},
                                     {"fontisnttruetype", foFontIsntTrueType},
                                     {"skipifsourcedoesntexist", foSkipIfSourceDoesntExist},
                                     {"overwritereadonly", foOverwriteReadOnly},
                                     {"external", kFileExternal}};
  static const TFlagWord kCopyModes[] = {
      {"normal", 0}, {"onlyifdoesntexist", 1}, {"alwaysoverwrite", 2}, {"alwaysskipifsameorolder", 3}};
  static const TFlagWord kAttribs[] = {{"readonly", 1}, {"hidden", 2}, {"system", 4}};

  // [Files] lines can be slow, as sources may be searched for and examined, so the caller gets a
  // turn before each.
  Idle();
  TInstallFileItem item;
  item.MinVersion = s_->header.MinVersion;
  std::string source, destDir, destName, fontInstall;
  bool hasSource = false, hasDestDir = false, hasDestName = false, hasFont = false;
  // Kept at full width until after the loop, since the external flag is read from here and only
  // the low 16 bits go into the item.
  uint32_t flags = 0;
  ForEachParameter(line, kParams, 9, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: flags = ExtractFlags(v, kFlags, "Flags"); break;
      case 1:
        source = v;
        hasSource = true;
        break;
      case 2:
        destDir = v;
        hasDestDir = true;
        break;
      case 3:
        // DestName is a bare file name; the folder comes from DestDir and is joined below.
        if (v.find('\\') != std::string::npos)
          throw TSetupLineError("Parameter \"DestName\" cannot include backslashes (\\)");
        destName = v;
        hasDestName = true;
        break;
      case 4: {
        const std::string m = SetupTrim(v);
        bool found = false;
        for (const TFlagWord& w : kCopyModes)
          if (SetupSameText(m, w.Name)) {
            item.CopyMode = static_cast<uint8_t>(w.Value);
            found = true;
          }
        if (!found) throw TSetupLineError(InvalidValue("CopyMode"));
        break;
      }
      // The words carry the usual DOS attribute bits, so "readonly hidden" gives 1 | 2 = 3.
      case 5: item.Attribs = ExtractFlags(v, kAttribs, "Attribs"); break;
      case 6:
        fontInstall = v;
        hasFont = true;
        break;
      case 7: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 8: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasSource) Required("Source");
  if (!hasDestDir) Required("DestDir");
  const bool external = (flags & kFileExternal) != 0;
  uint16_t options = static_cast<uint16_t>(flags & 0xFFFF);
  // Files sent to {tmp} are treated as if deleteafterinstall had been written. The name must be
  // exactly "{tmp}" or go on with a backslash, so "{tmp}\sub" counts and "{tmp}x" does not.
  if (destDir == "{tmp}" || destDir.compare(0, 6, "{tmp}\\") == 0) options |= foDeleteAfterInstall;
  if (options & foDeleteAfterInstall) {
    // These flags need the file to stay after the install, or deal with its uninstall, so they are
    // refused for a file that is deleted at the end.
    static const TFlagWord kForbidden[] = {{"isreadme", foIsReadme},
                                           {"restartreplace", foRestartReplace},
                                           {"uninsneveruninstall", foUninsNeverUninstall},
                                           {"regserver", foRegisterServer},
                                           {"regtypelib", foRegisterTypeLib},
                                           {"sharedfile", foSharedFile}};
    for (const TFlagWord& w : kForbidden)
      if (options & w.Value)
        throw TSetupLineError(std::string("Parameter \"Flags\" cannot have the \"") + w.Name +
                              "\" flag on a file copied to the {tmp} directory, or when the "
                              "\"deleteafterinstall\" flag is used");
    // Must come after the check above, which refuses this very flag when the script gives it; set
    // earlier, it would make every temporary file fail.
    options |= foUninsNeverUninstall;
  }
  if ((options & foRestartReplace) && (options & foRegisterServer) && AllowsPre4Windows(item.MinVersion))
    throw TSetupLineError("Parameter \"Flags\" has both the \"restartreplace\" and \"registerserver\" flags.\r\n\r\n" +
                          VersionRequirementText("4.0", "4.0"));
  // Once set, this stays set for the compile, and Compile then adds the registration program after
  // the last [Files] line. It applies to files to be registered when a restart is forced for the
  // whole install or asked for by the file.
  if (((s_->header.Options & ioAlwaysRestart) || (options & foRestartReplace)) &&
      (options & (foRegisterServer | foRegisterTypeLib)))
    s_->needRegSvr = true;
  // "My Font" becomes "My Font (TrueType)" unless fontisnttruetype is given. Done after the loop,
  // since Flags may follow FontInstall.
  if (hasFont) item.FontInstall = (options & foFontIsntTrueType) ? fontInstall : fontInstall + " (TrueType)";
  // Set before the branches below, so that each copy made for a pattern carries the options.
  item.Options = options;

  const bool wildcards = source.find_first_of("*?") != std::string::npos;
  if (external) {
    // An external source is not looked for here, only recorded. The backslash demanded here also
    // lets the default name be cut from the path below.
    if (source.find('\\') == std::string::npos)
      throw TSetupLineError(
          "Parameter \"Source\" must include a path for the filename when the flag \"external\" is used");
    if (wildcards)
      throw TSetupLineError("Parameter \"Source\" can't include wildcards when the flag \"external\" is used");
    CheckConstants(source, item.MinVersion, 0);
  }
  // One target name for several matches would send them all to the same file, so it is refused
  // even if the pattern would match just one.
  if (hasDestName && wildcards)
    throw TSetupLineError("Parameter \"DestName\" cannot be specified if the \"Source\" parameter contains wildcards");
  CheckConstants(destDir, item.MinVersion, 0);
  CheckConstants(destName, item.MinVersion, 0);

  // A backslash is added only where needed: "{app}" and "{app}\" both give "{app}\", and an empty
  // folder stays empty.
  const std::string dir = destDir.empty() || destDir.back() == '\\' ? destDir : destDir + "\\";
  if (external) {
    item.SourceFilename = source;
    // Without a DestName the part after the last backslash is used: "{src}\data\a.txt" gives
    // "a.txt".
    item.DestName = dir + (hasDestName ? destName : source.substr(source.rfind('\\') + 1));
    AddFileEntry(item, source, true);
    return;
  }
  const std::string resolved = ResolveSourcePath(source);
  if (!wildcards) {
    // Checked now so that a missing source is reported with its script line.
    if (!SetupFileExists(resolved)) throw TSetupLineError("Source file " + Quoted(resolved) + " does not exist");
    item.DestName = dir + (hasDestName ? destName : SetupExtractFileName(resolved));
    AddFileEntry(item, resolved, false);
    return;
  }
  // Ordinary files of the pattern's folder: no folders, no hidden files; sorted by name.
  const std::string folder = SetupExtractFileDir(resolved);
  const std::string pattern = SetupExtractFileName(resolved);
  std::vector<std::string> matches;
  // A folder that cannot be opened raises nothing by itself; it leaves the list empty and ends in
  // the message about no matching files.
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      // Only the names are matched, so the pattern's wildcards work in its last part and not in
      // the folder.
      if (!WildcardMatch(pattern.c_str(), name.c_str())) continue;
      if (!SetupFileExists(SetupAddSeparator(folder) + name)) continue;
      matches.push_back(name);
    }
    ::closedir(d);
  }
  if (matches.empty()) throw TSetupLineError("No files found matching " + Quoted(resolved));
  // readdir returns names in no set order; sorting keeps the order of entries and locations the
  // same from one compile to the next.
  std::sort(matches.begin(), matches.end());
  for (const std::string& name : matches) {
    // Each match gets its own copy, because the target name differs and AddFileEntry writes the
    // location index into the item it is given.
    TInstallFileItem copy = item;
    copy.DestName = dir + name;
    AddFileEntry(copy, (folder.empty() ? std::string() : SetupAddSeparator(folder)) + name, false);
  }
}

}  // namespace brm
