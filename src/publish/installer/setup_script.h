// The installer script language: directive and message names, integers, colours, versions,
// constants and entry parameters. The routines raise TSetupLineError for a fault of one script
// line; the compiler adds the line number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "publish/installer/setup_output.h"

namespace brm {

// A fault of the line being read; the compiler turns it into ESetupCompilerError with the line.
class TSetupLineError : public Exception {
 public:
  using Exception::Exception;
};

// A fault found while a line is read that is reported without a line number.
class TSetupPlainError : public Exception {
 public:
  using Exception::Exception;
};

// The [Setup] directives, in the order of TSetupSectionDirectives.
enum TSetupSectionDirectives {
  ssAdminPrivilegesRequired,
  ssAllowNoIcons,
  ssAllowRootDirectory,
  ssAlwaysCreateUninstallIcon,
  ssAlwaysRestart,
  ssAlwaysUsePersonalGroup,
  ssAppCopyright,
  ssAppName,
  ssAppVerName,
  ssBackColor,
  ssBackSolid,
  ssBits,
  ssChangesAssociations,
  ssCompressLevel,
  ssCreateAppDir,
  ssDefaultDirName,
  ssDefaultGroupName,
  ssDisableAppendDir,
  ssDisableDirExistsWarning,
  ssDisableDirPage,
  ssDisableProgramGroupPage,
  ssDisableStartupPrompt,
  ssDiskClusterSize,
  ssDiskSize,
  ssDiskSpanning,
  ssDontMergeDuplicateFiles,
  ssEnableDirDoesntExistWarning,
  ssExtraDiskSpaceRequired,
  ssInfoAfterFile,
  ssInfoBeforeFile,
  ssLicenseFile,
  ssMessagesFile,
  ssMinVersion,
  ssOnlyBelowVersion,
  ssOutputBaseFilename,
  ssOutputDir,
  ssOverwriteUninstRegEntries,
  ssPassword,
  ssReserveBytes,
  ssSourceDir,
  ssUninstallable,
  ssUninstallIconName,
  ssUseSetupLdr,
  ssWindowResizable,
  ssWindowShowCaption,
  ssWindowStartMaximized,
  ssWindowVisible,
  ssWizardImageBackColor,
  ssWizardImageFile,
  ssDirectiveCount
};
extern const char* const kSetupDirectiveNames[ssDirectiveCount];  // without "ss"
int FindSetupDirective(std::string_view name);                    // -1 when unknown

// The message names without "msg", in TSetupMessageID order.
extern const char* const kSetupMessageNames[kSetupMessageCount];
int FindSetupMessage(std::string_view name);  // -1 when unknown

// Integer of the run time's syntax: leading blanks, sign, decimal or hexadecimal after "$", "x",
// "X", "0x", "0X". Hexadecimal takes the full 32 bits.
bool SetupTryStrToInt(const std::string& text, int32_t& value);
// A colour name of the "cl" form or a number; Windows RGB with red in the low byte.
bool SetupTryStringToColor(const std::string& text, uint32_t& color);
// Every leading and trailing double quote removed.
std::string RemoveQuotes(const std::string& s);

bool ParseVersion(const std::string& text, uint16_t& version);
bool ParseVersionPair(const std::string& text, TSetupVersionPair& pair);
std::string FormatVersion(uint16_t version);
bool AllowsPre4Windows(const TSetupVersionPair& v);
// The entry requirement text with the two versions filled into both pairs.
std::string VersionRequirementText(const std::string& win, const std::string& nt);

// Optional constants a field may allow.
constexpr unsigned kConstOldData = 1;
constexpr unsigned kConstBreak = 2;
// Checks every constant of `text`; raises TSetupLineError.
void CheckConstants(const std::string& text, const TSetupVersionPair& minVersion, unsigned allowed);

struct TBreakStringRec {
  std::string ParamName;
  std::string ParamData;
};
// Splits an entry line into at most 16 parameters; raises TSetupLineError.
std::vector<TBreakStringRec> BreakParameters(const std::string& line);

}  // namespace brm
