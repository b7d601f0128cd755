// The installer-script compiler: the [Setup] directives and the [Messages] section.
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

// ---- [Setup] ----

void TSetupCompiler::SetupDirective(const std::string& line, int lineNumber) {
  // Characters below 33 are skipped as blanks; the cast keeps bytes from 0x80 up from counting as
  // negative and being skipped too. The line is then split at its first "=", so "AppName = A=B"
  // gives the value "A=B", and a line without "=" has an empty value.
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < 33) ++i;
  const size_t eq = line.find('=', i);
  std::string name = SetupTrim(line.substr(i, eq == std::string::npos ? std::string::npos : eq - i));
  std::string value = eq == std::string::npos ? std::string() : SetupTrim(line.substr(eq + 1));
  if (name.empty()) return;
  const int d = FindSetupDirective(name);
  if (d < 0) throw TSetupLineError("Unrecognized [Setup] section directive " + Quoted(name));
  if (s_->seen[d]) throw TSetupLineError("[Setup] section directive " + Quoted(name) + " already specified");
  // Besides catching repeats, the marks tell CheckSetupDirectives which required directives the
  // script gave.
  s_->seen[d] = true;

  const std::string invalid = name + " is invalid";
  TInstallHeader& h = s_->header;
  // Only the numbers 0 and 1 count as a switch; a word such as "yes" raises.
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
  // A 0 has to clear the bit and not just leave it, because Compile has already put the default
  // options into the header.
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
    // Both numbers parse, but 16 gets a message of its own, so the value stored is 32.
    case ssBits: {
      int32_t v;
      if (!SetupTryStrToInt(value, v) || (v != 16 && v != 32))
        throw TSetupLineError("[Setup] section directive \"Bits\" must be either 16 or 32");
      if (v == 16) throw TSetupLineError("You need to use the 16-bit compiler to compile a 16-bit installation");
      s_->bits = v;
      break;
    }
    case ssChangesAssociations: option(ioChangesAssociations); break;
    // The range is that of zlib's compression levels.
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
    // The lower bound matters beyond the message: ClusterAlign divides by this value.
    case ssDiskClusterSize: {
      const int32_t v = intValue();
      if (v < 1 || v > 32768) throw TSetupLineError("DiskClusterSize must be between 1 and 32768");
      s_->diskClusterSize = static_cast<uint64_t>(v);
      break;
    }
    // The plain error type makes EnumSection report this fault without a script line, unlike the
    // range faults around it. 262144 itself is accepted.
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
    // For the information and licence files an empty value is allowed and means no such text,
    // since Compile reads them only when the name is not empty.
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
        // The option bit is set only together with the CRC, so an empty value leaves both as they
        // were.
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
    // A directive the table knows but that has no case here would be accepted without effect, so a
    // new one needs both a table row and a case.
    default: break;
  }
}

// Holds the checks that need the section as a whole, since directives may come in any order. The
// faults found here belong to no single line and are reported without one.
void TSetupCompiler::CheckSetupDirectives() {
  TInstallHeader& h = s_->header;
  auto required = [&](const char* name) {
    AbortCompile(std::string("Required [Setup] section directive \"") + name + "\" not specified");
  };
  if (!s_->seen[ssBits]) required("Bits");
  // Copied here and not in the directive's own case, so that the header also gets the name when
  // the script does not set one.
  h.BaseFilename = s_->outputBaseFilename;
  // The high byte is the major version and the low byte the minor: 0x0400 is 4.0, and 0x0333 is
  // 3.51 because 0x33 is 51. A 0 passes both checks.
  if (h.MinVersion.WinVersion != 0 && h.MinVersion.WinVersion < 0x0400)
    AbortCompile("Minimum Windows version specified by MinVersion must be at least 4.0");
  if (h.MinVersion.NTVersion != 0 && h.MinVersion.NTVersion < 0x0333)
    AbortCompile("Minimum NT version specified by MinVersion must be at least 3.51");
  if (!s_->seen[ssAppName]) required("AppName");
  if (!s_->seen[ssAppVerName]) required("AppVerName");
  // A folder name is demanded only if the install creates an application folder. Otherwise a
  // filler keeps the field from being empty; it has none of the characters refused below.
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

void TSetupCompiler::MessagesEntry(std::string_view line, int) {
  // Serves both the messages file and the script's own section. The line number goes unused, as
  // the callers add it when they catch the error. The split is at the first "=", so the text may
  // contain more of them.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) throw TSetupLineError("Missing \"=\" separator between message name and text");
  const std::string_view name = line.substr(0, eq);
  const int id = FindSetupMessage(name);
  if (id < 0)
    throw TSetupLineError("Message name " + Quoted(std::string(name)) +
                          " not recognized by this version of Brightmere Setup");
  // "%n" is a line break.
  const std::string_view raw = line.substr(eq + 1);
  std::string& text = s_->messages[static_cast<size_t>(id)];
  // A message may be set again, and the last text wins; this is how the script overrides the
  // messages file.
  text.clear();
  // "%n" and CR LF are both two characters long, so the result is exactly as long as the raw text.
  text.reserve(raw.size());
  // With "a%nb" the mark is at 1: "a" and a line break are appended, i becomes 3, and the next
  // round finds no mark and appends "b".
  for (size_t i = 0; i < raw.size();) {
    const size_t mark = raw.find("%n", i);
    if (mark == std::string_view::npos) {
      text.append(raw.substr(i));
      break;
    }
    text.append(raw.substr(i, mark - i));
    text += "\r\n";
    i = mark + 2;
  }
  // An empty text counts as defined too, which the final check in ReadMessages relies on.
  s_->messageSet[static_cast<size_t>(id)] = true;
}

// Order matters: first the messages file, then the script's [Messages] section on top of it, then
// the check that no message is left undefined.
void TSetupCompiler::ReadMessages() {
  const std::string path = ResolveSourcePath(s_->messagesFile);
  const std::string full = SetupExpandPath(path, s_->sourceDir);
  Status("   File: " + full);
  // The messages file's lines (ending in LF or CR LF), read in place: faults show the file's
  // line in the text but are no script line.
  const TSetupFileBytes file(full);
  // The lines below are views into the file's bytes, so the file object must live until the loop
  // is done.
  const std::string_view content = file.View();
  bool inSection = false;
  int number = 0;
  for (size_t at = 0; at < content.size();) {
    size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line(content.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank and comment lines are counted as well, so the number matches what an editor shows.
    ++number;
    const auto prefix = [number]() { return "Line " + std::to_string(number) + ":\r\n\r\n"; };
    if (line.size() >= 4096) AbortCompile(prefix() + "Line too long");
    const std::string_view trimmed = SetupTrimView(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      if (inSection) break;
      const size_t close = trimmed.find(']');
      if (close != std::string_view::npos && SetupSameText(trimmed.substr(1, close - 1), "Messages")) inSection = true;
      continue;
    }
    if (!inSection) continue;
    // Same rule as in EnumSection: a closing "==" is dropped from the line.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "==") line.remove_suffix(2);
    try {
      MessagesEntry(line, number);
    } catch (const TSetupLineError& e) {
      AbortCompile(prefix() + e.what());
    }
  }
  Status("   Messages in script file");
  // Progress is off, so no status line is sent for each message.
  EnumSection("Messages", false, [this](const std::string& l, int n) { MessagesEntry(l, n); });
  // Runs after both passes, so a message missing from the file may still be supplied by the
  // script. The first gap found ends the compile.
  for (int i = 0; i < kSetupMessageCount; ++i)
    if (!s_->messageSet[i])
      AbortCompile(std::string("A message named \"") + kSetupMessageNames[i] +
                   "\" has not been defined. It is required by this version of Brightmere Setup");
}

}  // namespace brm
