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

namespace setup_detail {

// Blank lines are kept so that line numbers stay right, but a final LF adds no extra line:
// "a\r\n\r\nb\n" gives "a", "" and "b".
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

// If the local time cannot be had, the brackets stay empty and the status line still goes out.
std::string TimeStamp() {
  time_t now = time(nullptr);
  struct tm local;
  char buf[32] = "";
  if (localtime_r(&now, &local)) strftime(buf, sizeof(buf), "%H:%M:%S", &local);
  return std::string("  [") + buf + "]";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string InvalidValue(const std::string& name) { return "Parameter " + Quoted(name) + " is not a valid value"; }

// Digits only: an empty string, a sign or a blank gives false. The length is not limited, so true
// does not mean that the number fits an integer type.
bool IsDecimal(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Ignores case for ASCII letters only. A star is tried against each remaining tail of the name,
// the empty one included, by recursion on the pattern after the star.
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
    // A closing ".*" also matches nothing at all, so "*.*" takes "README" and "notes.*" takes
    // "notes". This has to precede the next test, which refuses a name that has ended.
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

// Device and inode decide, so two paths that reach one file through a link count as the same. If
// either cannot be examined, only equal names do.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace setup_detail

// ---- Line readers ----

TSetupLineReader MakeSetupLinesReader(std::vector<std::string> lines) {
  // Lines and position are held by shared pointers because a std::function gets copied; all copies
  // of one reader then move through the script together.
  auto data = std::make_shared<std::vector<std::string>>(std::move(lines));
  auto next = std::make_shared<size_t>(0);
  return [data, next](bool first, std::string& line) {
    if (first) *next = 0;
    if (*next >= data->size()) return static_cast<int>(lrEnd);
    line = (*data)[(*next)++];
    return static_cast<int>(line.size() >= 4096 ? lrTooLong : lrLine);
  };
}

TSetupLineReader MakeSetupFileReader(const std::string& path) {
  return MakeSetupLinesReader(SplitLines(ReadWholeSetupFile(path)));
}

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

// Rounds up to a whole cluster: with c = 512, 1000 gives 1511 / 512 * 512 = 1024. c must not be 0;
// the directive takes 1 or more, and without disk spanning Compile sets 1, which leaves n
// unchanged.
uint64_t TSetupCompiler::ClusterAlign(uint64_t n) const {
  const uint64_t c = s_->diskClusterSize;
  return (n + c - 1) / c * c;
}

// Names that are empty, absolute or hold a colon pass unchanged. The rest are simply appended to
// sourceDir, which therefore needs the closing separator that Compile adds.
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
    // The length is tested here too, because a caller's own reader may answer lrLine for a line
    // that is too long.
    if (r == lrTooLong || line.size() >= 4096) AbortCompileOnLine("Line too long", lineNumber);
    const std::string_view trimmed = SetupTrimView(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      // The next header of whatever name ends the walk, so a second section of the same name
      // further down is not read.
      if (inSection) break;
      const size_t close = trimmed.find(']');
      if (close != std::string_view::npos && SetupSameText(trimmed.substr(1, close - 1), section)) inSection = true;
      continue;
    }
    if (!inSection) continue;
    if (progress && s_->status) Status("Reading [" + section + "] section, line " + std::to_string(lineNumber));
    // A line ending in "==" loses those two characters ("AppName=Test==" gives "Test").
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "==") == 0) line.resize(line.size() - 2);
    // Handlers throw without knowing how faults are shown; the type of the exception decides
    // whether the script line is named. Other exceptions, such as file errors, pass through.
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

std::string TSetupCompiler::Compile(const std::string& sourceFolder) {
  TState& s = *s_;
  Status("*** Starting compile." + TimeStamp());
  Status("");
  // The defaults must stand before [Setup] is read, since its switches set or clear single bits of
  // Options.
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

  // Done after the whole section is read, so it overrides DiskSize, DiskClusterSize and
  // ReserveBytes wherever they stood in it.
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
  // Only the last folder of the path is created; a missing parent makes mkdir fail and raises.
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
  s.wizardImage = std::make_unique<TSetupInFile>(wizard);
  if (s.wizardImage->Size() > 0x7FFFFFFFull) RaiseSetupFileError("Cannot read file", wizard, EFBIG);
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

  // The uninstaller is added before [Files] is read, so it takes the first file entry and the
  // first location.
  if (s.header.Options & ioUninstallable) {
    TInstallFileItem item;
    item.MinVersion = s.header.MinVersion;
    item.FileType = ftUninstExe;
    AddFileEntry(item, ProgramDataFile("UNINST.$$$"), false);
  }
  EnumSection("Files", true, [this](const std::string& l, int n) { FilesEntry(l, n); });
  // FilesEntry sets needRegSvr, so this can be decided only after [Files] has been walked.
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

bool CompileSetupScript(const std::string& sourceFolder, const TSetupLineReader& lineReader, const TSetupIdleProc& idle,
                        const TSetupStatusProc& status, std::string& outputFile) {
  // Each call gets a compiler of its own, so directives seen and entries gathered do not carry
  // over to the next script.
  TSetupCompiler compiler(lineReader, idle, status);
  outputFile = compiler.Compile(sourceFolder);
  return true;
}

}  // namespace brm
