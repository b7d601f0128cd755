// What the parts of the installer-script compiler share: its state and small helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "publish/installer/setup_compiler.h"
#include "publish/installer/setup_files.h"
#include "publish/installer/setup_output.h"
#include "publish/installer/setup_script.h"

namespace brm {

namespace setup_detail {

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
constexpr uint16_t foConfirmOverwrite = 1, foUninsNeverUninstall = 2, foRestartReplace = 4, foDeleteAfterInstall = 8,
                   foRegisterServer = 16, foRegisterTypeLib = 32, foSharedFile = 64, foIsReadme = 128,
                   foCompareTimeStampAlso = 256, foFontIsntTrueType = 512, foSkipIfSourceDoesntExist = 1024,
                   foOverwriteReadOnly = 2048;
constexpr uint32_t kFileExternal = 0x10000;  // not stored: marks an external entry

// "  [hh:mm:ss]" of the local time, for the status lines.
std::string TimeStamp();
std::string Quoted(const std::string& s);
std::string InvalidValue(const std::string& name);
bool IsDecimal(const std::string& s);
// Case-insensitive wildcard match of "*" and "?"; a pattern ending in ".*" also matches names
// without a dot, as the usual file searches do.
bool WildcardMatch(const char* p, const char* s);
bool SameFile(const std::string& a, const std::string& b);
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace setup_detail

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
  std::string licenseText, infoBeforeText, infoAfterText;
  // The wizard picture, opened when it is named and read into the header as that is written
  // (once, or twice with disk spanning) rather than held whole.
  std::unique_ptr<TSetupInFile> wizardImage;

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

}  // namespace brm
