/*
 * Turns the pieces of an installer script into values: names into table indexes, texts into
 * numbers, colours and versions, and an entry line into its parameters. Each name lookup builds a
 * TNameIndex over its table at the first call and keeps it. The parsers that return bool write
 * their output argument only on success, so a caller's default survives a bad text; CheckConstants
 * and BreakParameters throw TSetupLineError instead. A version is one 16-bit number, major * 256 +
 * minor, which ParseVersion makes, FormatVersion turns back into text and the constant checks
 * compare directly.
 */
#include "publish/installer/setup_script.h"

#include <cstdint>
#include <cstdio>

#include "publish/installer/setup_files.h"

namespace brm {

// A name's position is its TSetupSectionDirectives value, because FindSetupDirective returns the
// index, so a new directive goes into both lists at the same place. A name too many does not
// compile, but a name too few leaves a null pointer at the end, which building the index would
// read as text.
const char* const kSetupDirectiveNames[ssDirectiveCount] = {
    "AdminPrivilegesRequired",
    "AllowNoIcons",
    "AllowRootDirectory",
    "AlwaysCreateUninstallIcon",
    "AlwaysRestart",
    "AlwaysUsePersonalGroup",
    "AppCopyright",
    "AppName",
    "AppVerName",
    "BackColor",
    "BackSolid",
    "Bits",
    "ChangesAssociations",
    "CompressLevel",
    "CreateAppDir",
    "DefaultDirName",
    "DefaultGroupName",
    "DisableAppendDir",
    "DisableDirExistsWarning",
    "DisableDirPage",
    "DisableProgramGroupPage",
    "DisableStartupPrompt",
    "DiskClusterSize",
    "DiskSize",
    "DiskSpanning",
    "DontMergeDuplicateFiles",
    "EnableDirDoesntExistWarning",
    "ExtraDiskSpaceRequired",
    "InfoAfterFile",
    "InfoBeforeFile",
    "LicenseFile",
    "MessagesFile",
    "MinVersion",
    "OnlyBelowVersion",
    "OutputBaseFilename",
    "OutputDir",
    "OverwriteUninstRegEntries",
    "Password",
    "ReserveBytes",
    "SourceDir",
    "Uninstallable",
    "UninstallIconName",
    "UseSetupLdr",
    "WindowResizable",
    "WindowShowCaption",
    "WindowStartMaximized",
    "WindowVisible",
    "WizardImageBackColor",
    "WizardImageFile",
};

// Here the order must match TSetupMessageID. The lookup goes by hash and does not depend on the
// names being sorted.
const char* const kSetupMessageNames[kSetupMessageCount] = {
    "AboutSetupMenuItem",
    "AboutSetupMessage",
    "AboutSetupNote",
    "AboutSetupTitle",
    "AdminPrivilegesRequired",
    "BadDirName16",
    "BadDirName32",
    "BadGroupName",
    "ButtonBack",
    "ButtonBrowse",
    "ButtonCancel",
    "ButtonFinish",
    "ButtonInstall",
    "ButtonNext",
    "ButtonNo",
    "ButtonOK",
    "ButtonYes",
    "ChangeDiskTitle",
    "ClickFinish",
    "ClickNext",
    "ConfirmDeleteSharedFile",
    "ConfirmDeleteSharedFileTitle",
    "ConfirmTitle",
    "ConfirmUninstall",
    "DefaultUninstallIconName",
    "DirDoesntExist",
    "DirDoesntExistTitle",
    "DirectoryNew",
    "DirectoryOld",
    "DirExists",
    "DirExistsTitle",
    "DiskSpaceMBLabel",
    "DiskSpaceWarning",
    "DiskSpaceWarningTitle",
    "EntryAbortRetryIgnore",
    "ErrorChangingAttr",
    "ErrorCopying",
    "ErrorCreatingDir",
    "ErrorCreatingTemp",
    "ErrorDDECommandFailed",
    "ErrorDDEExecute",
    "ErrorDDERequest",
    "ErrorExecutingProgram",
    "ErrorFunctionFailed",
    "ErrorFunctionFailedNoCode",
    "ErrorFunctionFailedWithMessage",
    "ErrorIniEntry",
    "ErrorInternal",
    "ErrorOpeningReadme",
    "ErrorReadingExistingDest",
    "ErrorReadingSource",
    "ErrorRegCreateKey",
    "ErrorRegisterServer",
    "ErrorRegisterServerMissingExport",
    "ErrorRegisterTypeLib",
    "ErrorRegOpenKey",
    "ErrorRegWriteKey",
    "ErrorRenamingTemp",
    "ErrorReplacingExistingFile",
    "ErrorRestartingComputer",
    "ErrorRestartReplace",
    "ErrorThunk",
    "ErrorTitle",
    "ErrorTooManyFilesInDir",
    "ExistingFileNewer",
    "ExistingFileReadOnly",
    "ExitSetupMessage",
    "ExitSetupTitle",
    "FileAbortRetryIgnore",
    "FileAbortRetryIgnore2",
    "FileExists",
    "FileNotInDir",
    "FinishedLabel",
    "FinishedLabelNoIcons",
    "FinishedRestartLabel",
    "IconsLabel",
    "IncorrectPassword",
    "InfoAfterClickLabel",
    "InfoAfterLabel",
    "InfoBeforeClickLabel",
    "InfoBeforeLabel",
    "InformationTitle",
    "InvalidDrive",
    "InvalidPath",
    "LastErrorMessage",
    "LdrCannotCreateTemp",
    "LdrCannotExecTemp",
    "LicenseLabel1",
    "LicenseLabel2",
    "MustEnterGroupName",
    "NoIconsCheck",
    "NoRadio",
    "NotOnThisPlatform",
    "OnlyAdminCanUninstall",
    "OnlyOnThisPlatform",
    "PasswordEditLabel",
    "PasswordLabel",
    "PathLabel",
    "PathTooLong",
    "ProgramManagerNew",
    "ProgramManagerOld",
    "ReadyLabel1",
    "ReadyLabel2a",
    "ReadyLabel2b",
    "SelectDirectory",
    "SelectDirectoryLabel",
    "SelectDiskLabel",
    "SelectFolderLabel",
    "SetupAborted",
    "SetupAppTitle",
    "SetupFileCorrupt",
    "SetupFileCorruptOrWrongVer",
    "SetupFileMissing",
    "SetupLdrStartupMessage",
    "SetupWindowTitle",
    "ShowReadmeCheck",
    "SourceDoesntExist",
    "SourceIsCorrupted",
    "StatusCreateDirs",
    "StatusCreateIcons",
    "StatusCreateIniEntries",
    "StatusCreateRegistryEntries",
    "StatusExtractFiles",
    "StatusRegisterFiles",
    "StatusSavingUninstall",
    "ToUNCPathname",
    "UninstallAppFullTitle",
    "UninstallAppTitle",
    "UninstallDataCorrupted",
    "UninstalledAll",
    "UninstalledMost",
    "UninstallNotFound",
    "WelcomeLabel",
    "WinVersionTooHighError",
    "WinVersionTooLowError",
    "WizardFinished",
    "WizardInfoAfter",
    "WizardInfoBefore",
    "WizardLicense",
    "WizardPassword",
    "WizardReady",
    "WizardSelectDir",
    "WizardSelectProgramGroup",
    "WizardWelcome",
    "YesRadio",
};

namespace {

// Folds ASCII letters alone, whatever the locale. Names that SetupSameText takes as equal must
// fold to the same bytes, or they would start at different slots and Find would miss them.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// FNV-1a of the name as SetupSameText compares it (ASCII letters without case).
uint32_t HashIgnoringCase(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(FoldCase(c))) * 16777619u;
  return h;
}

// A hash table of a name table's indexes, built once, so that every line of a messages file or
// of the [Setup] section costs one pass over its name rather than a comparison with every name.
class TNameIndex {
 public:
  TNameIndex(const char* const* names, int count) : names_(names) {
    // A power of two, so that "& (size - 1)" gives the remainder, and at least four times the
    // count: 10 names get 64 slots. Empty slots therefore always remain, and the probing loops
    // here and in Find are sure to stop.
    size_t size = 16;
    while (size < 4 * static_cast<size_t>(count)) size *= 2;
    slots_.assign(size, -1);
    for (int i = 0; i < count; ++i) {
      size_t at = HashIgnoringCase(names[i]) & (size - 1);
      bool known = false;
      // Probes until an empty slot or an equal name. After a match "at" has already moved one slot
      // on, which does not matter, as nothing is written then.
      for (; slots_[at] >= 0 && !known; at = (at + 1) & (size - 1)) known = SetupSameText(names[slots_[at]], names[i]);
      if (!known) slots_[at] = i;  // a repeated name keeps its first index
    }
  }
  // The first index of the name, -1 when the table does not hold it.
  int Find(std::string_view name) const {
    const size_t mask = slots_.size() - 1;
    // Must start and step as the constructor does. An empty slot proves the name absent, since the
    // constructor would have filled it; this holds because names are never removed.
    for (size_t at = HashIgnoringCase(name) & mask; slots_[at] >= 0; at = (at + 1) & mask)
      if (SetupSameText(names_[slots_[at]], name)) return slots_[at];
    return -1;
  }

 private:
  // Borrowed, not copied: the table must outlive the index, as the two static name tables do.
  const char* const* names_;
  std::vector<int> slots_;
};

}  // namespace

int FindSetupDirective(std::string_view name) {
  static const TNameIndex index(kSetupDirectiveNames, ssDirectiveCount);
  return index.Find(name);
}

int FindSetupMessage(std::string_view name) {
  static const TNameIndex index(kSetupMessageNames, kSetupMessageCount);
  return index.Find(name);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Hexadecimal is taken as a bit pattern and decimal as a signed number: "$FFFFFFFF" gives -1,
// while "4294967295" fails. Anything after the digits fails too, even a blank, and so does a sign
// or prefix with no digit behind it.
bool SetupTryStrToInt(const std::string& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  // A leading "0" is a prefix only with an "x" behind it, so "010" is decimal 10.
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Tested after each digit, so v fits 32 bits before the next multiplication and the 64-bit sum
    // cannot overflow, however long the text is.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    uint32_t u = static_cast<uint32_t>(v);
    // Negation modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is -1.
    if (negative) u = 0u - u;
    value = static_cast<int32_t>(u);
    return true;
  }
  if (negative) {
    // The negative side reaches one further: -2147483648 is valid, 2147483648 is not. Negating in
    // 64 bits avoids overflow at that limit.
    if (v > 0x80000000ull) return false;
    value = static_cast<int32_t>(-static_cast<int64_t>(v));
  } else {
    if (v > 0x7FFFFFFFull) return false;
    value = static_cast<int32_t>(v);
  }
  return true;
}

// Tries the names first, without regard to case, then the number syntax of SetupTryStrToInt, so
// "clRed" and "$0000FF" both give 255.
bool SetupTryStringToColor(const std::string& text, uint32_t& color) {
  static const struct {
    const char* name;
    uint32_t value;
  } kColors[] = {
      {"clBlack", 0x000000},
      {"clMaroon", 0x000080},
      {"clGreen", 0x008000},
      {"clOlive", 0x008080},
      {"clNavy", 0x800000},
      {"clPurple", 0x800080},
      {"clTeal", 0x808000},
      {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0},
      {"clRed", 0x0000FF},
      {"clLime", 0x00FF00},
      {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},
      {"clFuchsia", 0xFF00FF},
      {"clAqua", 0xFFFF00},
      {"clWhite", 0xFFFFFF},
      {"clLtGray", 0xC0C0C0},
      {"clDkGray", 0x808080},
      {"clMoneyGreen", 0xC0DCC0},
      {"clSkyBlue", 0xF0CAA6},
      {"clCream", 0xF0FBFF},
      {"clMedGray", 0xA4A0A0},
      {"clNone", 0x1FFFFFFF},
      {"clDefault", 0x20000000},
      // System colours: the high bit and the index of the system colour.
      {"clScrollBar", 0x80000000},
      {"clBackground", 0x80000001},
      {"clActiveCaption", 0x80000002},
      {"clInactiveCaption", 0x80000003},
      {"clMenu", 0x80000004},
      {"clWindow", 0x80000005},
      {"clWindowFrame", 0x80000006},
      {"clMenuText", 0x80000007},
      {"clWindowText", 0x80000008},
      {"clCaptionText", 0x80000009},
      {"clActiveBorder", 0x8000000A},
      {"clInactiveBorder", 0x8000000B},
      {"clAppWorkSpace", 0x8000000C},
      {"clHighlight", 0x8000000D},
      {"clHighlightText", 0x8000000E},
      {"clBtnFace", 0x8000000F},
      {"clBtnShadow", 0x80000010},
      {"clGrayText", 0x80000011},
      {"clBtnText", 0x80000012},
      {"clInactiveCaptionText", 0x80000013},
      {"clBtnHighlight", 0x80000014},
      {"cl3DDkShadow", 0x80000015},
      {"cl3DLight", 0x80000016},
      {"clInfoText", 0x80000017},
      {"clInfoBk", 0x80000018},
  };
  for (const auto& c : kColors)
    if (SetupSameText(text, c.name)) {
      color = c.value;
      return true;
    }
  int32_t v;
  if (!SetupTryStrToInt(text, v)) return false;
  // The signed number goes back to the same 32 bits, so "$80000005" equals clWindow.
  color = static_cast<uint32_t>(v);
  return true;
}

// Quotes inside the text stay, and a text of quotes alone gives an empty one, because a and b stop
// where they meet.
std::string RemoveQuotes(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == '"') ++a;
  while (b > a && s[b - 1] == '"') --b;
  return s.substr(a, b - a);
}

namespace {

// The limit of nine digits keeps std::stoi in ParseVersion from overflowing an int, which would
// throw.
bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// The major number fills the high byte and the minor, counted in hundredths, the low one. "4.1"
// and "4.10" both give 4 * 256 + 10 = 1034 (0x040A), "4.01" gives 1025, and "4" equals "4.0".
// Blanks fail here, so ParseVersionPair trims each half first.
bool ParseVersion(const std::string& text, uint16_t& version) {
  const size_t dot = text.find('.');
  const std::string majorText = dot == std::string::npos ? text : text.substr(0, dot);
  if (!AllDigits(majorText)) return false;
  const int major = std::stoi(majorText);
  if (major > 255) return false;
  int minor = 0;
  if (dot != std::string::npos) {
    const std::string minorText = text.substr(dot + 1);
    if (!AllDigits(minorText)) return false;  // also a "." as the last character
    minor = std::stoi(minorText);
    if (minor > 99) return false;
    // A single digit means tenths, which keeps the order right: 3.5 has minor 50 and stays below
    // 3.51 with 51.
    if (minorText.size() == 1) minor *= 10;
  }
  version = static_cast<uint16_t>(major * 256 + minor);
  return true;
}

// The Windows version stands before the comma, the NT version after it: "4.0,3.51" gives 0x0400
// and 0x0333. A second comma falls into the right half and fails its digit check.
bool ParseVersionPair(const std::string& text, TSetupVersionPair& pair) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  // Filled apart, so that a bad second half leaves the caller's pair unchanged.
  TSetupVersionPair p;
  if (!ParseVersion(SetupTrim(text.substr(0, comma)), p.WinVersion)) return false;
  if (!ParseVersion(SetupTrim(text.substr(comma + 1)), p.NTVersion)) return false;
  pair = p;
  return true;
}

// Undoes ParseVersion in the shortest form: 0x040A gives "4.1" and 0x0333 gives "3.51". The zero
// in "4.01" is needed, as "4.1" would read back as minor 10.
std::string FormatVersion(uint16_t version) {
  const int major = version >> 8, minor = version & 0xFF;
  char buf[32];
  if (minor % 10 == 0)
    std::snprintf(buf, sizeof(buf), "%d.%d", major, minor / 10);
  else
    std::snprintf(buf, sizeof(buf), "%d.%02d", major, minor);
  return buf;
}

// A zero side is passed over: "0,4.0" gives false, while "4.0,3.51" gives true through its NT
// side.
bool AllowsPre4Windows(const TSetupVersionPair& v) {
  return (v.WinVersion != 0 && v.WinVersion < 0x0400) || (v.NTVersion != 0 && v.NTVersion < 0x0400);
}

std::string VersionRequirementText(const std::string& win, const std::string& nt) {
  return "This is not permitted unless the minimum Windows and Windows NT versions for the entry are at "
         "least " +
         win + " and " + nt + " respectively. This can be done by adding a \"MinVersion: " + win + "," + nt +
         "\" parameter to it. Alternatively, you can set the minimum versions globally by "
         "adding a \"MinVersion=" +
         win + "," + nt + "\" setting to the [Setup] section of the script";
}

// Goes from one "{" to the next and tests the name up to "}" against groups: names allowed
// everywhere, names that need a minimum version, and names that need a bit in `allowed`. The first
// fault throws. Case counts, so "{App}" is unknown, and a "}" outside a constant is plain text.
void CheckConstants(const std::string& text, const TSetupVersionPair& minVersion, unsigned allowed) {
  static const char* const kAlways[] = {"src",       "srcexe", "tmp",  "app", "win", "sys",          "sd",
                                        "groupname", "fonts",  "hwnd", "pf",  "cf",  "computername", "dao"};
  static const char* const kShell[] = {"group",         "userdesktop",   "userstartmenu",   "userprograms",
                                       "userstartup",   "commondesktop", "commonstartmenu", "commonprograms",
                                       "commonstartup", "sendto"};
  const std::string useTwo =
      ".\r\n\r\nUse two consecutive \"{\" characters if you are trying to embed a single \"{\" and not a "
      "constant";
  size_t i = 0;
  while ((i = text.find('{', i)) != std::string::npos) {
    size_t j = i + 1;
    bool closed = false, doubled = false;
    for (; j < text.size(); ++j) {
      if (text[j] == '{') {
        doubled = true;
        break;
      }
      if (text[j] == '}') {
        closed = true;
        break;
      }
    }
    // For "{{" the inner loop stops at once on the second brace, and the scan resumes behind the
    // pair.
    if (doubled) {
      i = j + 1;
      continue;
    }
    if (!closed)
      throw TSetupLineError("A \"}\" is missing at the end of the constant \"" + text.substr(i + 1) + "\"" + useTwo);
    const std::string name = text.substr(i + 1, j - i - 1);
    // Moved on before the checks, so that each "continue" below resumes after the "}".
    i = j + 1;
    if (name.empty()) throw TSetupLineError("Unknown constant \"\"" + useTwo);
    if (name[0] == '%' || name == "\\") continue;
    bool ok = false;
    for (const char* n : kAlways) ok = ok || name == n;
    if (ok) continue;
    for (const char* n : kShell) ok = ok || name == n;
    if (ok) {
      if (AllowsPre4Windows(minVersion))
        throw TSetupLineError("The constant \"" + name + "\" is used.\r\n\r\n" + VersionRequirementText("4.0", "4.0"));
      continue;
    }
    if (name == "userappdata" || name == "userdocs") {
      // 0x040A is version 4.1, so a minimum of "4.0,4.0" throws here although it is enough for
      // "{group}".
      if ((minVersion.WinVersion != 0 && minVersion.WinVersion < 0x040A) ||
          (minVersion.NTVersion != 0 && minVersion.NTVersion < 0x0400))
        throw TSetupLineError("The constant \"" + name + "\" is used.\r\n\r\n" + VersionRequirementText("4.1", "4.0"));
      continue;
    }
    if (name == "olddata" || name == "break") {
      if (!(allowed & (name == "olddata" ? kConstOldData : kConstBreak)))
        throw TSetupLineError("The constant \"" + name + "\" cannot be used here");
      continue;
    }
    throw TSetupLineError("Unknown constant \"" + name + "\"" + useTwo);
  }
}

// Each round takes one "name: value" and leaves p behind the ";" that ended it. From Source:
// "a;b"; DestDir: {app} come Source with a;b and DestDir with {app}. The name ends at the first
// colon, so a later one, as in a drive letter, belongs to the value.
std::vector<TBreakStringRec> BreakParameters(const std::string& line) {
  std::vector<TBreakStringRec> out;
  size_t p = 0;
  while (out.size() < 16 && p <= line.size()) {
    const size_t colon = line.find(':', p);
    if (colon == std::string::npos) {
      // A line ending in ";" gets here with nothing left and stops quietly; other text without a
      // colon is an error.
      const std::string name = SetupTrim(line.substr(p));
      if (!name.empty()) throw TSetupLineError("Specified parameter \"" + name + "\" has no value");
      break;
    }
    TBreakStringRec rec;
    rec.ParamName = SetupTrim(line.substr(p, colon - p));
    if (rec.ParamName.empty()) break;
    const size_t valueStart = colon + 1;
    const size_t semi = line.find(';', valueStart);
    const size_t quote = line.find('"', valueStart);
    // The quote found may belong to a later parameter, so the value counts as quoted only when no
    // ";" comes before that quote.
    if (quote == std::string::npos || (semi != std::string::npos && semi < quote)) {
      const size_t end = semi == std::string::npos ? line.size() : semi;
      rec.ParamData = SetupTrim(line.substr(valueStart, end - valueStart));
      out.push_back(rec);
      if (semi == std::string::npos) break;
      p = semi + 1;
      continue;
    }
    const std::string mismatched = "Mismatched or misplaced quotes on parameter \"" + rec.ParamName + "\"";
    size_t i = valueStart;
    // Only blanks may stand before the opening quote: Name: a"b" throws.
    while (i < quote) {
      if (line[i] != ' ') throw TSetupLineError(mismatched);
      ++i;
    }
    i = quote + 1;
    bool closed = false;
    while (i < line.size()) {
      if (line[i] == '"') {
        // A doubled quote stands for one quote in the value, so "a""b" gives a"b.
        if (i + 1 < line.size() && line[i + 1] == '"') {
          rec.ParamData += '"';
          i += 2;
          continue;
        }
        closed = true;
        ++i;
        break;
      }
      rec.ParamData += line[i++];
    }
    if (!closed) throw TSetupLineError("Missing closing quote on parameter \"" + rec.ParamName + "\"");
    while (i < line.size() && line[i] == ' ') ++i;
    out.push_back(rec);
    if (i >= line.size()) break;
    if (line[i] != ';') throw TSetupLineError(mismatched);
    p = i + 1;
  }
  return out;
}

}  // namespace brm
