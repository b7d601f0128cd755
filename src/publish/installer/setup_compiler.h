// The installer-script compiler: turns a setup script into an installer (a loader program with
// the compressed files, messages and header appended, or a set of separate files).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "publish/installer/setup_output.h"

namespace brm {

// A compile failed. The message is "ERROR: " + the text (with "Line n:" CR LF CR LF before the
// text of a script line's fault); LineNumber is that script line, 0 for other faults.
class ESetupCompilerError : public Exception {
 public:
  ESetupCompilerError(const std::string& message, int lineNumber) : Exception(message), LineNumber(lineNumber) {}
  int LineNumber;
};

// Line reader answers.
enum TSetupLineResult { lrLine = 0, lrEnd = 1, lrTooLong = 2 };
// Puts the next line into `line` and answers lrLine, or lrEnd at the end of the script, or
// lrTooLong for a line of 4096 characters or more. A first request starts again at line 1.
using TSetupLineReader = std::function<int(bool firstRequest, std::string& line)>;
using TSetupStatusProc = std::function<void(const std::string& status)>;
using TSetupIdleProc = std::function<void()>;

// Line readers over the lines of a memo and over a script file (lines end with LF or CR LF).
TSetupLineReader MakeSetupLinesReader(std::vector<std::string> lines);
TSetupLineReader MakeSetupFileReader(const std::string& path);  // raises EInOutError on open

// Compiles the script. sourceFolder is the folder relative source names and the output folder
// are taken against. On success returns true and the installer's file name in outputFile.
// Failures raise ESetupCompilerError, EInOutError (a file that cannot be read or written),
// EZlibInternalError or EOutOfMemory.
bool CompileSetupScript(const std::string& sourceFolder, const TSetupLineReader& lineReader, const TSetupIdleProc& idle,
                        const TSetupStatusProc& status, std::string& outputFile);

class TSetupCompiler {
 public:
  TSetupCompiler(TSetupLineReader lineReader, TSetupIdleProc idle, TSetupStatusProc status);
  ~TSetupCompiler();

  // Runs the whole compile; returns the installer's file name.
  std::string Compile(const std::string& sourceFolder);

  // Section handlers (line as read, its number).
  void SetupDirective(const std::string& line, int lineNumber);
  void MessagesEntry(std::string_view line, int lineNumber);
  void DirsEntry(const std::string& line, int lineNumber);
  void FilesEntry(const std::string& line, int lineNumber);
  void IconsEntry(const std::string& line, int lineNumber);
  void IniEntry(const std::string& line, int lineNumber);
  void RegistryEntry(const std::string& line, int lineNumber);
  void DeleteEntry(const std::string& line, int lineNumber, bool uninstall);
  void RunEntry(const std::string& line, int lineNumber, bool uninstall);

  std::string ResolveSourcePath(const std::string& name) const;

 private:
  struct TState;
  [[noreturn]] void AbortCompile(const std::string& text);
  [[noreturn]] void AbortCompileOnLine(const std::string& text, int lineNumber);
  void Status(const std::string& s);
  void Idle();
  void EnumSection(const std::string& section, bool progress,
                   const std::function<void(const std::string&, int)>& handler);
  void CheckSetupDirectives();
  void ClearOutputDir();
  std::string ReadTextFile(const std::string& directive, const std::string& name);
  void ReadMessages();
  void AddFileEntry(TInstallFileItem& item, const std::string& sourcePath, bool external);
  void CompressFiles(TSetupOutFile& out);
  void SplitIntoDisks(uint64_t reserve);
  void WriteSetupMessages(TSetupOutFile& out);
  uint64_t WriteSetupHeader(TSetupOutFile& out);
  uint64_t ClusterAlign(uint64_t n) const;
  void CreateSetupFiles();

  std::unique_ptr<TState> s_;
};

}  // namespace brm
