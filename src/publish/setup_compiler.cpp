#include "publish/setup_compiler.h"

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
#include "publish/setup_files.h"
#include "publish/setup_program_data.h"
#include "publish/setup_script.h"

namespace brm {

// ---- Line readers ----

TSetupLineReader MakeSetupLinesReader(std::vector<std::string> lines) {
  auto data = std::make_shared<std::vector<std::string>>(std::move(lines));
  auto next = std::make_shared<size_t>(0);
  return [data, next](bool first, std::string& line) {
    if (first) *next = 0;
    if (*next >= data->size()) return static_cast<int>(lrEnd);
    line = (*data)[(*next)++];
    return static_cast<int>(line.size() >= 4096 ? lrTooLong : lrLine);
  };
}

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    i = j + 1;
  }
  return lines;
}

}  // namespace

TSetupLineReader MakeSetupFileReader(const std::string& path) {
  return MakeSetupLinesReader(SplitLines(ReadWholeSetupFile(path)));
}

// ---- Compiler state ----

namespace {

// Parameter check flags.
constexpr unsigned pfNoEmpty = 1;
constexpr unsigned pfNoQuotes = 2;

struct TParamInfo {
  const char* Name;
  unsigned Flags;
};

struct TFlagWord {
  const char* Name;
  uint32_t Value;
};

// [Files] option bits.
constexpr uint16_t foConfirmOverwrite = 1, foUninsNeverUninstall = 2, foRestartReplace = 4,
                   foDeleteAfterInstall = 8, foRegisterServer = 16, foRegisterTypeLib = 32, foSharedFile = 64,
                   foIsReadme = 128, foCompareTimeStampAlso = 256, foFontIsntTrueType = 512,
                   foSkipIfSourceDoesntExist = 1024, foOverwriteReadOnly = 2048;
constexpr uint32_t kFileExternal = 0x10000;  // not stored: marks an external entry

std::string TimeStamp() {
  time_t now = time(nullptr);
  struct tm local;
  char buf[32] = "";
  if (localtime_r(&now, &local)) strftime(buf, sizeof(buf), "%H:%M:%S", &local);
  return std::string("  [") + buf + "]";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string InvalidValue(const std::string& name) {
  return "Parameter " + Quoted(name) + " is not a valid value";
}

bool IsDecimal(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Case-insensitive wildcard match of "*" and "?"; a pattern ending in ".*" also matches names
// without a dot, as the usual file searches do.
bool WildcardMatch(const char* p, const char* s) {
  for (;;) {
    if (*p == '\0') return *s == '\0';
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      for (const char* t = s;; ++t) {
        if (WildcardMatch(p, t)) return true;
        if (*t == '\0') return false;
      }
    }
    if (p[0] == '.' && p[1] == '*' && p[2] == '\0' && *s == '\0') return true;
    if (*s == '\0') return false;
    char a = *p, b = *s;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (*p != '?' && a != b) return false;
    ++p;
    ++s;
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

struct TSetupCompiler::TState {
  TSetupLineReader lineReader;
  TSetupIdleProc idle;
  TSetupStatusProc status;

  std::vector<TInstallDirItem> dirs;
  std::vector<TInstallFileItem> files;
  std::vector<TInstallFileLocation> locations;
  std::vector<std::string> sourceNames;  // parallel to locations
  std::vector<TInstallIconItem> icons;
  std::vector<TInstallIniItem> inis;
  std::vector<TInstallRegistryItem> registry;
  std::vector<TInstallDeleteItem> installDeletes, uninstallDeletes;
  std::vector<TInstallRunItem> runs, uninstallRuns;
  std::vector<std::string> messages;
  std::vector<bool> messageSet;

  TInstallHeader header;
  std::string licenseText, infoBeforeText, infoAfterText, wizardImage;

  std::string sourceDir = ".", outputDir, outputBaseFilename = "setup", installerName;
  std::string messagesFile = "compiler:DEFAULT.ISL", licenseFile, infoBeforeFile, infoAfterFile,
              wizardImageFile = "compiler:WIZIMAGE.BMP";
  int bits = 0, compressLevel = 7;
  bool dontMergeDuplicateFiles = false, useSetupLdr = true, diskSpanning = false, needRegSvr = false;
  uint64_t diskSize = 1457664, diskClusterSize = 512, reserveBytes = 0;
  bool seen[ssDirectiveCount] = {};
  std::string dataFileName;
  uint64_t dataStart = 0;
  uint64_t stubSize = 0;
  bool installerCreated = false;
  int lineNumber = 0;

  // Disk splitting.
  int diskNumber = 0;
  int64_t diskFree = 0;
  TSetupOutFile disk;
};

TSetupCompiler::TSetupCompiler(TSetupLineReader lineReader, TSetupIdleProc idle, TSetupStatusProc status)
    : s_(std::make_unique<TState>()) {
  s_->lineReader = std::move(lineReader);
  s_->idle = std::move(idle);
  s_->status = std::move(status);
}

TSetupCompiler::~TSetupCompiler() = default;

void TSetupCompiler::Status(const std::string& s) {
  if (s_->status) s_->status(s);
}

void TSetupCompiler::Idle() {
  if (s_->idle) s_->idle();
}

void TSetupCompiler::AbortCompile(const std::string& text) {
  Status("*** Compile aborted." + TimeStamp());
  throw ESetupCompilerError("ERROR: " + text, 0);
}

void TSetupCompiler::AbortCompileOnLine(const std::string& text, int lineNumber) {
  s_->lineNumber = lineNumber;
  Status("*** Compile aborted." + TimeStamp());
  throw ESetupCompilerError("ERROR: Line " + std::to_string(lineNumber) + ":\r\n\r\n" + text, lineNumber);
}

uint64_t TSetupCompiler::ClusterAlign(uint64_t n) const {
  const uint64_t c = s_->diskClusterSize;
  return (n + c - 1) / c * c;
}

std::string TSetupCompiler::ResolveSourcePath(const std::string& name) const {
  if (name.size() >= 9 && SetupSameText(name.substr(0, 9), "compiler:")) return ProgramDataFile(name.substr(9));
  if (name.empty() || name.find(':') != std::string::npos || name[0] == '/') return name;
  return s_->sourceDir + name;
}

// ---- Section reader ----

void TSetupCompiler::EnumSection(const std::string& section, bool progress,
                                 const std::function<void(const std::string&, int)>& handler) {
  bool first = true, inSection = false;
  int lineNumber = 0;
  std::string line;
  for (;;) {
    line.clear();
    const int r = s_->lineReader(first, line);
    first = false;
    if (r == lrEnd) break;
    ++lineNumber;
    if (r == lrTooLong || line.size() >= 4096) AbortCompileOnLine("Line too long", lineNumber);
    const std::string trimmed = SetupTrim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      if (inSection) break;
      const size_t close = trimmed.find(']');
      if (close != std::string::npos && SetupSameText(trimmed.substr(1, close - 1), section)) inSection = true;
      continue;
    }
    if (!inSection) continue;
    if (progress) Status("Reading [" + section + "] section, line " + std::to_string(lineNumber));
    // A line ending in "==" loses those two characters ("AppName=Test==" gives "Test").
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "==") == 0) line.resize(line.size() - 2);
    try {
      handler(line, lineNumber);
    } catch (const TSetupLineError& e) {
      AbortCompileOnLine(e.what(), lineNumber);
    } catch (const TSetupPlainError& e) {
      AbortCompile(e.what());
    }
  }
  Idle();
}

// ---- [Setup] ----

void TSetupCompiler::SetupDirective(const std::string& line, int lineNumber) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < 33) ++i;
  const size_t eq = line.find('=', i);
  std::string name = SetupTrim(line.substr(i, eq == std::string::npos ? std::string::npos : eq - i));
  std::string value = eq == std::string::npos ? std::string() : SetupTrim(line.substr(eq + 1));
  if (name.empty()) return;
  const int d = FindSetupDirective(name);
  if (d < 0) throw TSetupLineError("Unrecognized [Setup] section directive " + Quoted(name));
  if (s_->seen[d]) throw TSetupLineError("[Setup] section directive " + Quoted(name) + " already specified");
  s_->seen[d] = true;

  const std::string invalid = name + " is invalid";
  TInstallHeader& h = s_->header;
  auto boolValue = [&]() {
    int32_t v;
    if (!SetupTryStrToInt(value, v) || (v != 0 && v != 1)) throw TSetupLineError(invalid);
    return v == 1;
  };
  auto intValue = [&]() {
    int32_t v;
    if (!SetupTryStrToInt(value, v)) throw TSetupLineError(invalid);
    return v;
  };
  auto option = [&](uint32_t bit) {
    if (boolValue())
      h.Options |= bit;
    else
      h.Options &= ~bit;
  };
  auto notEmpty = [&](const std::string& v) {
    if (v.empty()) throw TSetupLineError(invalid);
    return v;
  };
  auto colour = [&]() {
    uint32_t c;
    if (!SetupTryStringToColor(value, c)) throw TSetupLineError(invalid);
    return c;
  };
  auto versions = [&]() {
    TSetupVersionPair v;
    if (!ParseVersionPair(value, v)) throw TSetupLineError(invalid);
    return v;
  };

  switch (d) {
    case ssAdminPrivilegesRequired: option(ioAdminPrivilegesRequired); break;
    case ssAllowNoIcons: option(ioAllowNoIcons); break;
    case ssAllowRootDirectory: option(ioAllowRootDirectory); break;
    case ssAlwaysCreateUninstallIcon: option(ioAlwaysCreateUninstallIcon); break;
    case ssAlwaysRestart: option(ioAlwaysRestart); break;
    case ssAlwaysUsePersonalGroup: option(ioAlwaysUsePersonalGroup); break;
    case ssAppCopyright: h.AppCopyright = value; break;
    case ssAppName: h.AppName = notEmpty(value); break;
    case ssAppVerName: h.AppVerName = notEmpty(value); break;
    case ssBackColor: h.BackColor = colour(); break;
    case ssBackSolid: option(ioBackSolid); break;
    case ssBits: {
      int32_t v;
      if (!SetupTryStrToInt(value, v) || (v != 16 && v != 32))
        throw TSetupLineError("[Setup] section directive \"Bits\" must be either 16 or 32");
      if (v == 16) throw TSetupLineError("You need to use the 16-bit compiler to compile a 16-bit installation");
      s_->bits = v;
      break;
    }
    case ssChangesAssociations: option(ioChangesAssociations); break;
    case ssCompressLevel: {
      const int32_t v = intValue();
      if (v < 0 || v > 9) throw TSetupLineError(invalid);
      s_->compressLevel = v;
      break;
    }
    case ssCreateAppDir: option(ioCreateAppDir); break;
    case ssDefaultDirName: h.DefaultDirName = value; break;
    case ssDefaultGroupName: h.DefaultGroupName = value; break;
    case ssDisableAppendDir: option(ioDisableAppendDir); break;
    case ssDisableDirExistsWarning: option(ioDisableDirExistsWarning); break;
    case ssDisableDirPage: option(ioDisableDirPage); break;
    case ssDisableProgramGroupPage: option(ioDisableProgramGroupPage); break;
    case ssDisableStartupPrompt: option(ioDisableStartupPrompt); break;
    case ssDiskClusterSize: {
      const int32_t v = intValue();
      if (v < 1 || v > 32768) throw TSetupLineError("DiskClusterSize must be between 1 and 32768");
      s_->diskClusterSize = static_cast<uint64_t>(v);
      break;
    }
    case ssDiskSize: {
      const int32_t v = intValue();
      if (v < 262144) throw TSetupPlainError("DiskSize must be at least 262144");
      s_->diskSize = static_cast<uint64_t>(v);
      break;
    }
    case ssDiskSpanning: s_->diskSpanning = boolValue(); break;
    case ssDontMergeDuplicateFiles: s_->dontMergeDuplicateFiles = boolValue(); break;
    case ssEnableDirDoesntExistWarning: option(ioEnableDirDoesntExistWarning); break;
    case ssExtraDiskSpaceRequired: {
      const int32_t v = intValue();
      if (v < 0) throw TSetupLineError(invalid);
      h.ExtraDiskSpaceRequired = v;
      break;
    }
    case ssInfoAfterFile: s_->infoAfterFile = RemoveQuotes(value); break;
    case ssInfoBeforeFile: s_->infoBeforeFile = RemoveQuotes(value); break;
    case ssLicenseFile: s_->licenseFile = RemoveQuotes(value); break;
    case ssMessagesFile: s_->messagesFile = notEmpty(RemoveQuotes(value)); break;
    case ssMinVersion: h.MinVersion = versions(); break;
    case ssOnlyBelowVersion: h.OnlyBelowVersion = versions(); break;
    case ssOutputBaseFilename: {
      // A base name, not a path: the compiler deletes and writes files of this name.
      const std::string base = notEmpty(RemoveQuotes(value));
      if (base.find('/') != std::string::npos) throw TSetupLineError(invalid);
      s_->outputBaseFilename = base;
      break;
    }
    case ssOutputDir: s_->outputDir = notEmpty(RemoveQuotes(value)); break;
    case ssOverwriteUninstRegEntries: option(ioOverwriteUninstRegEntries); break;
    case ssPassword:
      // Stored as a CRC-32 because the format asks for it; it keeps no one out.
      if (!value.empty()) {
        h.PasswordCrc = SetupCrc32(value.data(), value.size());
        h.Options |= ioPassword;
      }
      break;
    case ssReserveBytes: {
      const int32_t v = intValue();
      if (v < 0) throw TSetupLineError(invalid);
      s_->reserveBytes = static_cast<uint64_t>(v);
      break;
    }
    case ssSourceDir: s_->sourceDir = notEmpty(value); break;
    case ssUninstallable: option(ioUninstallable); break;
    case ssUninstallIconName: h.UninstallIconName = RemoveQuotes(value); break;
    case ssUseSetupLdr: s_->useSetupLdr = boolValue(); break;
    case ssWindowResizable: option(ioWindowResizable); break;
    case ssWindowShowCaption: option(ioWindowShowCaption); break;
    case ssWindowStartMaximized: option(ioWindowStartMaximized); break;
    case ssWindowVisible: option(ioWindowVisible); break;
    case ssWizardImageBackColor: h.WizardImageBackColor = colour(); break;
    case ssWizardImageFile: s_->wizardImageFile = notEmpty(RemoveQuotes(value)); break;
    default: break;
  }
}

void TSetupCompiler::CheckSetupDirectives() {
  TInstallHeader& h = s_->header;
  auto required = [&](const char* name) {
    AbortCompile(std::string("Required [Setup] section directive \"") + name + "\" not specified");
  };
  if (!s_->seen[ssBits]) required("Bits");
  h.BaseFilename = s_->outputBaseFilename;
  if (h.MinVersion.WinVersion != 0 && h.MinVersion.WinVersion < 0x0400)
    AbortCompile("Minimum Windows version specified by MinVersion must be at least 4.0");
  if (h.MinVersion.NTVersion != 0 && h.MinVersion.NTVersion < 0x0333)
    AbortCompile("Minimum NT version specified by MinVersion must be at least 3.51");
  if (!s_->seen[ssAppName]) required("AppName");
  if (!s_->seen[ssAppVerName]) required("AppVerName");
  if (h.DefaultDirName.empty()) {
    if (h.Options & ioCreateAppDir) required("DefaultDirName");
    h.DefaultDirName = "?ERROR?";
  }
  if (AllowsPre4Windows(h.MinVersion) && h.DefaultDirName.find_first_of(",()[]") != std::string::npos)
    AbortCompile(
        "DefaultDirName cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\nunless support for "
        "Windows NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. \"MinVersion=4,4\"");
  if (h.DefaultGroupName.empty()) h.DefaultGroupName = "(Default)";
}

// ---- [Messages] ----

void TSetupCompiler::MessagesEntry(const std::string& line, int lineNumber) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) throw TSetupLineError("Missing \"=\" separator between message name and text");
  const std::string name = line.substr(0, eq);
  const int id = FindSetupMessage(name);
  if (id < 0)
    throw TSetupLineError("Message name " + Quoted(name) + " not recognized by this version of Brightmere Setup");
  std::string text;
  const std::string raw = line.substr(eq + 1);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      text += "\r\n";
      ++i;
    } else {
      text += raw[i];
    }
  }
  s_->messages[id] = text;
  s_->messageSet[id] = true;
}

void TSetupCompiler::ReadMessages() {
  const std::string path = ResolveSourcePath(s_->messagesFile);
  const std::string full = SetupExpandPath(path, s_->sourceDir);
  Status("   File: " + full);
  // The messages file's lines: faults show the file's line in the text but are no script line.
  const std::vector<std::string> lines = SplitLines(ReadWholeSetupFile(full));
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    std::string line = lines[i];
    const std::string prefix = "Line " + std::to_string(number) + ":\r\n\r\n";
    if (line.size() >= 4096) AbortCompile(prefix + "Line too long");
    const std::string trimmed = SetupTrim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      if (inSection) break;
      const size_t close = trimmed.find(']');
      if (close != std::string::npos && SetupSameText(trimmed.substr(1, close - 1), "Messages")) inSection = true;
      continue;
    }
    if (!inSection) continue;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "==") == 0) line.resize(line.size() - 2);
    try {
      MessagesEntry(line, number);
    } catch (const TSetupLineError& e) {
      AbortCompile(prefix + e.what());
    }
  }
  Status("   Messages in script file");
  EnumSection("Messages", false, [this](const std::string& l, int n) { MessagesEntry(l, n); });
  for (int i = 0; i < kSetupMessageCount; ++i)
    if (!s_->messageSet[i])
      AbortCompile(std::string("A message named \"") + kSetupMessageNames[i] +
                   "\" has not been defined. It is required by this version of Brightmere Setup");
}

// ---- Entry parameters ----

namespace {

// Applies each parameter in the order written: `apply` gets the table row and the value.
void ForEachParameter(const std::string& line, const TParamInfo* table, size_t count,
                      const std::function<void(size_t, const std::string&)>& apply) {
  std::vector<bool> seen(count, false);
  for (const TBreakStringRec& p : BreakParameters(line)) {
    size_t row = count;
    for (size_t i = 0; i < count; ++i)
      if (SetupSameText(p.ParamName, table[i].Name)) {
        row = i;
        break;
      }
    if (row == count) throw TSetupLineError("Unrecognized parameter name " + Quoted(p.ParamName));
    if (seen[row]) throw TSetupLineError("Cannot have multiple " + Quoted(table[row].Name) + " parameters");
    seen[row] = true;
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

void VersionParam(const std::string& value, const char* name, TSetupVersionPair& out) {
  if (!ParseVersionPair(value, out)) throw TSetupLineError(InvalidValue(name));
}

[[noreturn]] void Required(const char* name) {
  throw TSetupLineError(std::string("Required parameter \"") + name + "\" not specified");
}

[[noreturn]] void BothFlags(const char* a, const char* b) {
  throw TSetupLineError(std::string("Parameter \"Flags\" cannot have both the \"") + a + "\" and \"" + b +
                        "\" flags");
}

const std::string kPre4Text =
    "unless support for Windows NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. "
    "\"MinVersion=4,4\"";

}  // namespace

void TSetupCompiler::DirsEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0}, {"Name", 3}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {
      {"uninsneveruninstall", 1}, {"deleteafterinstall", 2}, {"uninsalwaysuninstall", 4}};
  TInstallDirItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasName = false;
  ForEachParameter(line, kParams, 4, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: item.Options = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1: item.DirName = v; hasName = true; break;
      case 2: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 3: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasName) Required("Name");
  if ((item.Options & 1) && (item.Options & 4)) BothFlags("uninsneveruninstall", "uninsalwaysuninstall");
  CheckConstants(item.DirName, item.MinVersion, 0);
  s_->dirs.push_back(std::move(item));
}

void TSetupCompiler::IconsEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0},        {"Name", 3},         {"Filename", 3},
                                       {"Parameters", 0},   {"WorkingDir", 2},   {"IconFilename", 2},
                                       {"IconIndex", 0},    {"MinVersion", 0},   {"OnlyBelowVersion", 0},
                                       {"Comment", 0}};
  static const TFlagWord kFlags[] = {
      {"uninsneveruninstall", 1}, {"runminimized", 2}, {"createonlyiffileexists", 4}, {"useapppaths", 8}};
  TInstallIconItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasName = false, hasFilename = false;
  ForEachParameter(line, kParams, 10, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: item.Options = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1: item.IconName = v; hasName = true; break;
      case 2: item.Filename = v; hasFilename = true; break;
      case 3: item.Parameters = v; break;
      case 4: item.WorkingDir = v; break;
      case 5: item.IconFilename = v; break;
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
  const bool pre4 = AllowsPre4Windows(item.MinVersion);
  const std::string groupPrefix = "{group}\\";
  if (pre4) {
    const bool prefixed = item.IconName.compare(0, groupPrefix.size(), groupPrefix) == 0;
    if (!prefixed || item.IconName.find_first_of("\\{}", groupPrefix.size()) != std::string::npos)
      throw TSetupLineError(
          "Parameter \"IconName\" must begin with \"{group}\\\" and cannot include any further occurances of "
          "these characters:\r\n\r\n\\ { }\r\n\r\n" + kPre4Text);
  }
  if (item.IconName.find('"') != std::string::npos)
    throw TSetupLineError("Parameter \"Name\" cannot include quotes (\")");
  if (item.IconName.find('\\') == std::string::npos)
    throw TSetupLineError(
        "Parameter \"IconName\" must include a path for the icon, for example, \"{group}\\My Icon\"");
  if (pre4 && item.Parameters.find_first_of(",()[]") != std::string::npos)
    throw TSetupLineError("Parameter \"Parameters\" cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\n" +
                          kPre4Text);
  std::string name = item.IconName;
  if (name.compare(0, groupPrefix.size(), groupPrefix) == 0) name.erase(0, groupPrefix.size());
  for (const std::string* s : {&name, &item.Filename, &item.Parameters, &item.WorkingDir, &item.IconFilename,
                               &item.Comment})
    CheckConstants(*s, item.MinVersion, 0);
  s_->icons.push_back(std::move(item));
}

void TSetupCompiler::IniEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0}, {"Filename", 2}, {"Section", 1}, {"Key", 1},
                                       {"String", 0}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {{"createkeyifdoesntexist", 1},
                                     {"uninsdeleteentry", 2},
                                     {"uninsdeletesection", 4},
                                     {"uninsdeletesectionifempty", 8}};
  TInstallIniItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasFilename = false, hasSection = false;
  uint8_t flags = 0, stringGiven = 0;
  ForEachParameter(line, kParams, 7, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: flags = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1: item.Filename = v; hasFilename = true; break;
      case 2: item.Section = v; hasSection = true; break;
      case 3: item.Key = v; break;
      case 4: item.Value = v; stringGiven = 16; break;
      case 5: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 6: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  item.Options = flags | stringGiven;
  if (!hasFilename) Required("Filename");
  if (!hasSection) Required("Section");
  if ((flags & 2) && (flags & 4)) BothFlags("uninsdeleteentry", "uninsdeletesection");
  if ((flags & 4) && (flags & 8)) BothFlags("uninsdeletesection", "uninsdeletesectionifempty");
  for (const std::string* s : {&item.Filename, &item.Section, &item.Key, &item.Value})
    CheckConstants(*s, item.MinVersion, 0);
  s_->inis.push_back(std::move(item));
}

void TSetupCompiler::RegistryEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0},     {"Root", 0},      {"Subkey", 0},
                                       {"ValueType", 0}, {"ValueName", 0}, {"ValueData", 0},
                                       {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {{"createvalueifdoesntexist", 1}, {"uninsdeletevalue", 2},
                                     {"uninsclearvalue", 4},          {"uninsdeletekey", 8},
                                     {"uninsdeletekeyifempty", 16},   {"preservestringtype", 32}};
  static const TFlagWord kRoots[] = {{"HKCR", 0x80000000u}, {"HKCU", 0x80000001u}, {"HKLM", 0x80000002u},
                                     {"HKU", 0x80000003u},  {"HKCC", 0x80000005u}};
  static const TFlagWord kTypes[] = {{"NONE", 0},  {"STRING", 1}, {"EXPANDSZ", 2},
                                     {"DWORD", 3}, {"BINARY", 4}, {"MULTISZ", 5}};
  TInstallRegistryItem item;
  item.MinVersion = s_->header.MinVersion;
  bool hasRoot = false, hasSubkey = false;
  std::string valueData;
  auto word = [](const std::string& v, const auto& table, const char* name) {
    const std::string key = SetupUpperCase(SetupTrim(v));
    for (const TFlagWord& w : table)
      if (key == w.Name) return w.Value;
    throw TSetupLineError(InvalidValue(name));
  };
  ForEachParameter(line, kParams, 8, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: item.Options = static_cast<uint8_t>(ExtractFlags(v, kFlags, "Flags")); break;
      case 1: item.RootKey = word(v, kRoots, "Root"); hasRoot = true; break;
      case 2:
        if (!v.empty() && v[0] == '\\') throw TSetupLineError("Parameter \"Subkey\" cannot begin with a backslash (\\)");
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
  const uint8_t f = item.Options;
  if ((f & 8) && (f & 16)) BothFlags("uninsdeletekey", "uninsdeletekeyifempty");
  if ((f & 4) && (f & 8)) BothFlags("uninsclearvalue", "uninsdeletekey");
  if ((f & 2) && (f & 8)) BothFlags("uninsdeletevalue", "uninsdeletekey");
  if ((f & 2) && (f & 4)) BothFlags("uninsdeletevalue", "uninsclearvalue");
  switch (item.ValueType) {
    case 1: case 2: case 5: item.ValueData = valueData; break;
    case 3: {
      int32_t v;
      if (!SetupTryStrToInt(valueData, v)) throw TSetupLineError(InvalidValue("ValueData"));
      TSetupEntryBuffer b;
      b.I32(v);
      item.ValueData = b.Bytes();
      break;
    }
    case 4: {
      // Bytes of exactly two hexadecimal digits, separated by one or more blanks.
      std::string bytes;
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
        if (i + 1 >= valueData.size() || hex(valueData[i]) < 0 || hex(valueData[i + 1]) < 0 ||
            (i + 2 < valueData.size() && valueData[i + 2] != ' '))
          throw TSetupLineError(InvalidValue("ValueData"));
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
  if (item.ValueType == 1 || item.ValueType == 2) CheckConstants(item.ValueData, item.MinVersion, kConstOldData);
  if (item.ValueType == 5) CheckConstants(item.ValueData, item.MinVersion, kConstOldData | kConstBreak);
  s_->registry.push_back(std::move(item));
}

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
        hasType = true;
        break;
      }
      case 1: item.Name = v; hasName = true; break;
      case 2: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 3: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasType) Required("Type");
  if (!hasName) Required("Name");
  CheckConstants(item.Name, item.MinVersion, 0);
  (uninstall ? s_->uninstallDeletes : s_->installDeletes).push_back(std::move(item));
}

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
  for (const std::string* s : {&item.Filename, &item.Parameters, &item.WorkingDir})
    CheckConstants(*s, item.MinVersion, 0);
  (uninstall ? s_->uninstallRuns : s_->runs).push_back(std::move(item));
}

// ---- [Files] ----

void TSetupCompiler::AddFileEntry(TInstallFileItem& item, const std::string& sourcePath, bool external) {
  if (external) {
    item.LocationIndex = -1;
    s_->files.push_back(item);
    return;
  }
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
  if (index < 0) {
    s_->locations.emplace_back();
    s_->sourceNames.push_back(sourcePath);
    index = static_cast<int>(s_->locations.size() - 1);
  }
  item.LocationIndex = index;
  TInstallFileLocation& loc = s_->locations[static_cast<size_t>(index)];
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

void TSetupCompiler::FilesEntry(const std::string& line, int) {
  static const TParamInfo kParams[] = {{"Flags", 0},    {"Source", 3},      {"DestDir", 3},
                                       {"DestName", 3}, {"CopyMode", 0},    {"Attribs", 0},
                                       {"FontInstall", 1}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  static const TFlagWord kFlags[] = {
      {"confirmoverwrite", foConfirmOverwrite},   {"uninsneveruninstall", foUninsNeverUninstall},
      {"restartreplace", foRestartReplace},       {"deleteafterinstall", foDeleteAfterInstall},
      {"regserver", foRegisterServer},            {"regtypelib", foRegisterTypeLib},
      {"sharedfile", foSharedFile},               {"isreadme", foIsReadme},
      {"comparetimestampalso", foCompareTimeStampAlso}, {"fontisnttruetype", foFontIsntTrueType},
      {"skipifsourcedoesntexist", foSkipIfSourceDoesntExist}, {"overwritereadonly", foOverwriteReadOnly},
      {"external", kFileExternal}};
  static const TFlagWord kCopyModes[] = {
      {"normal", 0}, {"onlyifdoesntexist", 1}, {"alwaysoverwrite", 2}, {"alwaysskipifsameorolder", 3}};
  static const TFlagWord kAttribs[] = {{"readonly", 1}, {"hidden", 2}, {"system", 4}};

  Idle();
  TInstallFileItem item;
  item.MinVersion = s_->header.MinVersion;
  std::string source, destDir, destName, fontInstall;
  bool hasSource = false, hasDestDir = false, hasDestName = false, hasFont = false;
  uint32_t flags = 0;
  ForEachParameter(line, kParams, 9, [&](size_t row, const std::string& v) {
    switch (row) {
      case 0: flags = ExtractFlags(v, kFlags, "Flags"); break;
      case 1: source = v; hasSource = true; break;
      case 2: destDir = v; hasDestDir = true; break;
      case 3:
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
      case 5: item.Attribs = ExtractFlags(v, kAttribs, "Attribs"); break;
      case 6: fontInstall = v; hasFont = true; break;
      case 7: VersionParam(v, "MinVersion", item.MinVersion); break;
      case 8: VersionParam(v, "OnlyBelowVersion", item.OnlyBelowVersion); break;
    }
  });
  if (!hasSource) Required("Source");
  if (!hasDestDir) Required("DestDir");
  const bool external = (flags & kFileExternal) != 0;
  uint16_t options = static_cast<uint16_t>(flags & 0xFFFF);
  if (destDir == "{tmp}" || destDir.compare(0, 6, "{tmp}\\") == 0) options |= foDeleteAfterInstall;
  if (options & foDeleteAfterInstall) {
    static const TFlagWord kForbidden[] = {{"isreadme", foIsReadme},           {"restartreplace", foRestartReplace},
                                           {"uninsneveruninstall", foUninsNeverUninstall},
                                           {"regserver", foRegisterServer},    {"regtypelib", foRegisterTypeLib},
                                           {"sharedfile", foSharedFile}};
    for (const TFlagWord& w : kForbidden)
      if (options & w.Value)
        throw TSetupLineError(std::string("Parameter \"Flags\" cannot have the \"") + w.Name +
                              "\" flag on a file copied to the {tmp} directory, or when the "
                              "\"deleteafterinstall\" flag is used");
    options |= foUninsNeverUninstall;
  }
  if ((options & foRestartReplace) && (options & foRegisterServer) && AllowsPre4Windows(item.MinVersion))
    throw TSetupLineError("Parameter \"Flags\" has both the \"restartreplace\" and \"registerserver\" flags.\r\n\r\n" +
                          VersionRequirementText("4.0", "4.0"));
  if (((s_->header.Options & ioAlwaysRestart) || (options & foRestartReplace)) &&
      (options & (foRegisterServer | foRegisterTypeLib)))
    s_->needRegSvr = true;
  if (hasFont) item.FontInstall = (options & foFontIsntTrueType) ? fontInstall : fontInstall + " (TrueType)";
  item.Options = options;

  const bool wildcards = source.find_first_of("*?") != std::string::npos;
  if (external) {
    if (source.find('\\') == std::string::npos)
      throw TSetupLineError("Parameter \"Source\" must include a path for the filename when the flag \"external\" is used");
    if (wildcards)
      throw TSetupLineError("Parameter \"Source\" can't include wildcards when the flag \"external\" is used");
    CheckConstants(source, item.MinVersion, 0);
  }
  if (hasDestName && wildcards)
    throw TSetupLineError("Parameter \"DestName\" cannot be specified if the \"Source\" parameter contains wildcards");
  CheckConstants(destDir, item.MinVersion, 0);
  CheckConstants(destName, item.MinVersion, 0);

  const std::string dir = destDir.empty() || destDir.back() == '\\' ? destDir : destDir + "\\";
  if (external) {
    item.SourceFilename = source;
    item.DestName = dir + (hasDestName ? destName : source.substr(source.rfind('\\') + 1));
    AddFileEntry(item, source, true);
    return;
  }
  const std::string resolved = ResolveSourcePath(source);
  if (!wildcards) {
    if (!SetupFileExists(resolved)) throw TSetupLineError("Source file " + Quoted(resolved) + " does not exist");
    item.DestName = dir + (hasDestName ? destName : SetupExtractFileName(resolved));
    AddFileEntry(item, resolved, false);
    return;
  }
  // Ordinary files of the pattern's folder: no folders, no hidden files; sorted by name.
  const std::string folder = SetupExtractFileDir(resolved);
  const std::string pattern = SetupExtractFileName(resolved);
  std::vector<std::string> matches;
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      if (!WildcardMatch(pattern.c_str(), name.c_str())) continue;
      if (!SetupFileExists(SetupAddSeparator(folder) + name)) continue;
      matches.push_back(name);
    }
    ::closedir(d);
  }
  if (matches.empty()) throw TSetupLineError("No files found matching " + Quoted(resolved));
  std::sort(matches.begin(), matches.end());
  for (const std::string& name : matches) {
    TInstallFileItem copy = item;
    copy.DestName = dir + name;
    AddFileEntry(copy, (folder.empty() ? std::string() : SetupAddSeparator(folder)) + name, false);
  }
}

// ---- Output ----

void TSetupCompiler::ClearOutputDir() {
  const std::string& base = s_->outputBaseFilename;
  DIR* d = ::opendir(s_->outputDir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    bool match = SetupSameText(name, base + ".exe") || SetupSameText(name, "SETUP.TMP") ||
                 SetupSameText(name, "SETUP.MSG");
    if (!match && name.size() > base.size() + 1 && name[base.size()] == '.' &&
        SetupSameText(name.substr(0, base.size()), base) && IsDecimal(name.substr(base.size() + 1)))
      match = true;
    if (match) names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Only regular files: a folder or a link of such a name is left alone.
    const std::string path = s_->outputDir + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Status("Deleting " + name + " from output directory");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) RaiseSetupFileError("Cannot delete file", path, errno);
  }
}

std::string TSetupCompiler::ReadTextFile(const std::string& directive, const std::string& name) {
  Status("Reading file (" + directive + ")");
  const std::string path = ResolveSourcePath(name);
  TSetupInFile f(path);
  if (f.Size() > 32000) AbortCompile("Text file cannot be larger than 32000 bytes");
  std::string s(static_cast<size_t>(f.Size()), '\0');
  s.resize(f.Read(s.data(), s.size()));
  return s;
}

void TSetupCompiler::CompressFiles(TSetupOutFile& out) {
  for (size_t i = 0; i < s_->locations.size(); ++i) {
    TInstallFileLocation& loc = s_->locations[i];
    const std::string& path = s_->sourceNames[i];
    Status("   Compressing: " + path);
    TSetupInFile in(path);
    if (in.Size() > SetupMaxSize())
      AbortCompile("Source file " + Quoted(path) + " is 2 GB or larger; the setup files cannot hold it");
    loc.FirstDisk = loc.LastDisk = 1;
    loc.StartOffset = static_cast<int32_t>(out.Position() - s_->dataStart);
    out.Write(kSetupZlibId, 4);
    loc.UncompressedSize = static_cast<int32_t>(in.Size());
    uint64_t read = 0;
    TCompressReader reader = [&](uint8_t* buffer, size_t size) {
      // A file that grows while it is read keeps the size taken above.
      const uint64_t left = in.Size() - read;
      const size_t n = in.Read(buffer, static_cast<size_t>(std::min<uint64_t>(size, left)));
      read += n;
      return n;
    };
    TCompressWriter writer = [&](const uint8_t* data, size_t size) -> size_t {
      if (out.Position() + size > SetupMaxSize()) return 0;
      out.Write(data, size);
      return size;
    };
    uint32_t adler = 0;
    uint64_t compressed = 0;
    if (!CompressWithCallbacks(reader, writer, adler, compressed, s_->compressLevel))
      AbortCompile("The setup files would be 2 GB or larger, which their format cannot hold");
    if (read != in.Size()) RaiseSetupFileError("Cannot read file", path, EIO);
    loc.CompressedSize = static_cast<int32_t>(compressed);
    loc.Adler32 = adler;
    loc.FileTime = in.LocalFileTime();
  }
}

void TSetupCompiler::SplitIntoDisks(uint64_t reserve) {
  const std::string tmpName = s_->outputDir + "SETUP.TMP";
  auto closeDisk = [this]() {
    if (!s_->disk.IsOpen()) return;
    const uint64_t size = s_->disk.Size();
    s_->disk.Seek(8);
    s_->disk.WriteU32(static_cast<uint32_t>(size));
    s_->disk.Close();
  };
  auto newDisk = [&]() {
    closeDisk();
    ++s_->diskNumber;
    Status("   Creating disk " + std::to_string(s_->diskNumber));
    Idle();
    s_->disk.Create(s_->outputDir + s_->outputBaseFilename + "." + std::to_string(s_->diskNumber));
    s_->disk.Write(kSetupDiskId, 8);
    s_->disk.WriteU32(0);
    s_->diskFree = static_cast<int64_t>(s_->diskSize) - 12;
    if (s_->diskNumber == 1) s_->diskFree -= static_cast<int64_t>(reserve);
  };
  s_->diskNumber = 0;
  try {
    TSetupInFile tmp(tmpName);
    uint8_t head[12];
    if (tmp.Read(head, 12) != 12) RaiseSetupFileError("Cannot read file", tmpName, EIO);
    std::vector<uint8_t> buffer(32768);
    newDisk();
    if (s_->diskFree < 0) AbortCompile("There is not enough space on the first disk to copy all of the required files");
    for (TInstallFileLocation& loc : s_->locations) {
      if (s_->diskFree < 5) newDisk();
      loc.FirstDisk = s_->diskNumber;
      loc.StartOffset = static_cast<int32_t>(s_->disk.Position());
      uint64_t left = static_cast<uint64_t>(loc.CompressedSize) + 4;
      while (left > 0) {
        const size_t n = static_cast<size_t>(
            std::min<uint64_t>({left, buffer.size(), static_cast<uint64_t>(s_->diskFree)}));
        if (tmp.Read(buffer.data(), n) != n) RaiseSetupFileError("Cannot read file", tmpName, EIO);
        s_->disk.Write(buffer.data(), n);
        s_->diskFree -= static_cast<int64_t>(n);
        left -= n;
        if (s_->diskFree == 0 && left > 0) newDisk();
      }
      loc.LastDisk = s_->diskNumber;
    }
    closeDisk();
  } catch (...) {
    try {
      closeDisk();
    } catch (...) {
    }
    ::unlink(tmpName.c_str());
    throw;
  }
  ::unlink(tmpName.c_str());
}

void TSetupCompiler::WriteSetupMessages(TSetupOutFile& out) {
  TCompressedBlockWriter block(out, s_->compressLevel);
  const std::string content = BuildSetupMessagesContent(s_->messages);
  block.Write(content.data(), content.size());
  block.End();
}

uint64_t TSetupCompiler::WriteSetupHeader(TSetupOutFile& out) {
  const uint64_t start = out.Position();
  TInstallHeader& h = s_->header;
  h.DirCount = static_cast<uint32_t>(s_->dirs.size());
  h.FileCount = static_cast<uint32_t>(s_->files.size());
  h.FileLocationCount = static_cast<uint32_t>(s_->locations.size());
  h.IconCount = static_cast<uint32_t>(s_->icons.size());
  h.IniCount = static_cast<uint32_t>(s_->inis.size());
  h.RegistryCount = static_cast<uint32_t>(s_->registry.size());
  h.InstallDeleteCount = static_cast<uint32_t>(s_->installDeletes.size());
  h.UninstallDeleteCount = static_cast<uint32_t>(s_->uninstallDeletes.size());
  h.RunCount = static_cast<uint32_t>(s_->runs.size());
  h.UninstallRunCount = static_cast<uint32_t>(s_->uninstallRuns.size());
  h.LicenseSize = static_cast<uint32_t>(s_->licenseText.size());
  h.InfoBeforeSize = static_cast<uint32_t>(s_->infoBeforeText.size());
  h.InfoAfterSize = static_cast<uint32_t>(s_->infoAfterText.size());

  out.Write(kSetupHeaderId, 12);
  {
    TCompressedBlockWriter block(out, s_->compressLevel);
    auto put = [&block](const std::string& s) { block.Write(s.data(), s.size()); };
    put(h.Serialize());
    put(s_->licenseText);
    put(s_->infoBeforeText);
    put(s_->infoAfterText);
    TSetupEntryBuffer size;
    size.U32(static_cast<uint32_t>(s_->wizardImage.size()));
    put(size.Bytes());
    for (size_t i = 0; i < s_->wizardImage.size(); i += 8192)
      block.Write(s_->wizardImage.data() + i, std::min<size_t>(8192, s_->wizardImage.size() - i));
    for (const auto& e : s_->dirs) put(e.Serialize());
    for (const auto& e : s_->files) put(e.Serialize());
    for (const auto& e : s_->icons) put(e.Serialize());
    for (const auto& e : s_->inis) put(e.Serialize());
    for (const auto& e : s_->registry) put(e.Serialize());
    for (const auto& e : s_->installDeletes) put(e.Serialize());
    for (const auto& e : s_->uninstallDeletes) put(e.Serialize());
    for (const auto& e : s_->runs) put(e.Serialize());
    for (const auto& e : s_->uninstallRuns) put(e.Serialize());
    block.End();
  }
  {
    TCompressedBlockWriter block(out, s_->diskSpanning ? 0 : s_->compressLevel);
    for (const auto& l : s_->locations) {
      const std::string b = l.Serialize();
      block.Write(b.data(), b.size());
    }
    block.End();
  }
  return out.Position() - start;
}

void TSetupCompiler::CreateSetupFiles() {
  Status("Creating setup files");
  const std::string installer = s_->installerName;
  const std::string stub = ProgramDataFile(s_->useSetupLdr ? "SETUPLDR.$$$" : "SETUP.$$$");
  const std::string tmpName = s_->outputDir + "SETUP.TMP";
  const auto tooLarge = [this](uint64_t size) {
    if (size > SetupMaxSize()) AbortCompile("The setup files would be 2 GB or larger, which their format cannot hold");
  };
  TSetupOutFile out;
  try {
    // Step: the stub program.
    std::string stubBytes;
    try {
      stubBytes = ReadWholeSetupFile(stub);
      out.Create(installer);
      s_->installerCreated = true;
      out.Write(stubBytes.data(), stubBytes.size());
      out.Flush();
    } catch (const EInOutError&) {
      AbortCompile("Could not copy " + Quoted(stub) + " to " + Quoted(installer));
    }
    // The loader's bytes 48 to 59 receive the table's place: it must be a program at least that long.
    if (s_->useSetupLdr && (stubBytes.size() < 64 || stubBytes.compare(0, 2, "MZ") != 0))
      AbortCompile("The loader " + Quoted(stub) + " is not a program file of at least 64 bytes");
    s_->stubSize = stubBytes.size();
    Idle();

    // Step: the data stream.
    TSetupOutFile dataFile;
    TSetupOutFile* data = &out;
    if (!s_->useSetupLdr || s_->diskSpanning) {
      out.Close();
      s_->dataFileName = s_->diskSpanning ? tmpName : s_->outputDir + s_->outputBaseFilename + ".1";
      dataFile.Create(s_->dataFileName);
      data = &dataFile;
      s_->dataStart = 0;
    } else {
      s_->dataStart = s_->stubSize;
    }
    data->Write(kSetupDiskId, 8);
    data->WriteU32(0);
    CompressFiles(*data);
    const uint64_t end = data->Position();
    tooLarge(end);
    data->Seek(s_->dataStart + 8);
    data->WriteU32(static_cast<uint32_t>(end - s_->dataStart));
    data->Seek(end);
    if (data == &dataFile) dataFile.Close();
    Idle();

    if (s_->useSetupLdr) {
      if (!out.IsOpen()) out.OpenAppend(installer);
      TSetupLoaderTable table;
      table.EngineOffset = static_cast<uint32_t>(out.Position());
      uint32_t adler = 0;
      uint64_t compressed = 0;
      const uint64_t engineSize =
          CompressFileOrMemory(ProgramDataFile("SETUP.$$$"), nullptr, 0, out, s_->compressLevel, adler, compressed);
      tooLarge(out.Position());
      table.EngineSize = static_cast<uint32_t>(engineSize);
      table.EngineCompressedSize = static_cast<uint32_t>(compressed);
      table.EngineAdler = adler;
      table.MessagesOffset = static_cast<uint32_t>(out.Position());
      WriteSetupMessages(out);
      tooLarge(out.Position());
      table.HeaderOffset = static_cast<uint32_t>(out.Position());
      const uint64_t headerLength = WriteSetupHeader(out);
      tooLarge(out.Position() + 44);
      table.TotalSize = static_cast<uint32_t>(out.Position() + 44);
      if (s_->diskSpanning) {
        table.DataOffset = 0;
        SplitIntoDisks(ClusterAlign(table.TotalSize) + ClusterAlign(s_->reserveBytes));
        out.Seek(table.HeaderOffset);
        if (WriteSetupHeader(out) != headerLength) AbortCompile("Internal error SC1");
      } else {
        table.DataOffset = static_cast<uint32_t>(s_->stubSize);
      }
      const uint64_t tableOffset = out.Position();
      TSetupEntryBuffer marker;
      marker.Raw("BrmS", 4);
      marker.U32(static_cast<uint32_t>(tableOffset));
      marker.U32(~static_cast<uint32_t>(tableOffset));
      out.Seek(48);
      out.Write(marker.Bytes().data(), 12);
      out.Seek(tableOffset);
      const std::string t = table.Serialize();
      out.Write(t.data(), t.size());
      out.Close();
      ::utimensat(AT_FDCWD, installer.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
      Idle();
    } else {
      out.Close();
      TSetupOutFile msg;
      msg.Create(s_->outputDir + "SETUP.MSG");
      WriteSetupMessages(msg);
      msg.Close();
      TSetupOutFile setup0;
      setup0.Create(s_->outputDir + "SETUP.0");
      const uint64_t headerLength = WriteSetupHeader(setup0);
      setup0.Close();
      if (s_->diskSpanning) {
        SplitIntoDisks(ClusterAlign(s_->stubSize) + ClusterAlign(headerLength) + ClusterAlign(s_->reserveBytes));
        setup0.Create(s_->outputDir + "SETUP.0");
        if (WriteSetupHeader(setup0) != headerLength) AbortCompile("Internal error SC1");
        setup0.Close();
      }
      Idle();
    }
  } catch (...) {
    // Nothing half-made stays: the installer of this compile and the temporary data file go.
    try {
      out.Close();
    } catch (...) {
    }
    if (s_->installerCreated) ::unlink(installer.c_str());
    if (s_->diskSpanning) ::unlink(tmpName.c_str());
    throw;
  }
}

std::string TSetupCompiler::Compile(const std::string& sourceFolder) {
  TState& s = *s_;
  Status("*** Starting compile." + TimeStamp());
  Status("");
  s.header = TInstallHeader();
  s.header.MinVersion = {0x0400, 0x0400};
  s.header.Options = kDefaultInstallOptions;
  s.header.BackColor = 0xFF0000;
  s.header.WizardImageBackColor = 0x808000;
  s.messages.assign(kSetupMessageCount, std::string());
  s.messageSet.assign(kSetupMessageCount, false);

  EnumSection("Setup", true, [this](const std::string& l, int n) { SetupDirective(l, n); });
  CheckSetupDirectives();
  Idle();

  if (!s.diskSpanning) {
    s.diskSize = 0x7FFFFFFF;
    s.diskClusterSize = 1;
    s.reserveBytes = 0;
  }

  // Folders: relative names are taken against the caller's source folder.
  char cwd[4096];
  const std::string current = ::getcwd(cwd, sizeof(cwd)) ? std::string(cwd) : std::string("/");
  const std::string base = SetupExpandPath(sourceFolder, current);
  s.sourceDir = SetupAddSeparator(SetupExpandPath(s.sourceDir, base));
  std::string outDir = SetupExpandPath(s.outputDir, base);
  while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
  if (!SetupDirectoryExists(outDir) && ::mkdir(outDir.c_str(), 0755) != 0 && errno != EEXIST)
    RaiseSetupFileError("Cannot create folder", outDir, errno);
  s.outputDir = SetupAddSeparator(outDir);
  Idle();

  ClearOutputDir();
  Idle();

  if (!s.licenseFile.empty()) s.licenseText = ReadTextFile("LicenseFile", s.licenseFile);
  if (!s.infoBeforeFile.empty()) s.infoBeforeText = ReadTextFile("InfoBeforeFile", s.infoBeforeFile);
  if (!s.infoAfterFile.empty()) s.infoAfterText = ReadTextFile("InfoAfterFile", s.infoAfterFile);
  Status("Reading file (WizardImage)");
  const std::string wizard = ResolveSourcePath(s.wizardImageFile);
  Status("   File: " + wizard);
  s.wizardImage = ReadWholeSetupFile(wizard);
  Idle();

  Status("Reading [Messages] section");
  ReadMessages();
  Idle();

  EnumSection("Dirs", true, [this](const std::string& l, int n) { DirsEntry(l, n); });
  EnumSection("Icons", true, [this](const std::string& l, int n) { IconsEntry(l, n); });
  EnumSection("INI", true, [this](const std::string& l, int n) { IniEntry(l, n); });
  EnumSection("Registry", true, [this](const std::string& l, int n) { RegistryEntry(l, n); });
  EnumSection("InstallDelete", true, [this](const std::string& l, int n) { DeleteEntry(l, n, false); });
  EnumSection("UninstallDelete", true, [this](const std::string& l, int n) { DeleteEntry(l, n, true); });
  EnumSection("Run", true, [this](const std::string& l, int n) { RunEntry(l, n, false); });
  EnumSection("UninstallRun", true, [this](const std::string& l, int n) { RunEntry(l, n, true); });

  if (s.header.Options & ioUninstallable) {
    TInstallFileItem item;
    item.MinVersion = s.header.MinVersion;
    item.FileType = ftUninstExe;
    AddFileEntry(item, ProgramDataFile("UNINST.$$$"), false);
  }
  EnumSection("Files", true, [this](const std::string& l, int n) { FilesEntry(l, n); });
  if (s.needRegSvr) {
    TInstallFileItem item;
    item.MinVersion = s.header.MinVersion;
    item.FileType = ftRegSvrExe;
    item.Options = foUninsNeverUninstall;
    AddFileEntry(item, ProgramDataFile("REGSVR.$$$"), false);
  }
  Idle();

  s.installerName = s.outputDir + s.outputBaseFilename + ".exe";
  CreateSetupFiles();

  Status("");
  Status("*** Finished." + TimeStamp());
  return s.installerName;
}

bool CompileSetupScript(const std::string& sourceFolder, const TSetupLineReader& lineReader,
                        const TSetupIdleProc& idle, const TSetupStatusProc& status, std::string& outputFile) {
  TSetupCompiler compiler(lineReader, idle, status);
  outputFile = compiler.Compile(sourceFolder);
  return true;
}

}  // namespace brm
