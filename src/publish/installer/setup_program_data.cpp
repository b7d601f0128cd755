#include "publish/installer/setup_program_data.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/user_paths.h"
#include "publish/installer/setup_files.h"

namespace brm {

namespace {

std::string& OverrideFolder() {
  static std::string folder;
  return folder;
}

// The running program's folder, looked up once: a program does not move while it runs.
const std::string& ProgramFolder() {
  static const std::string folder = [] {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string();
    return SetupExtractFileDir(std::string(buf, static_cast<size_t>(n)));
  }();
  return folder;
}

}  // namespace

void SetProgramDataOverride(const std::string& folder) { OverrideFolder() = folder; }

std::vector<std::string> ProgramDataFolders() {
  std::vector<std::string> out;
  if (!OverrideFolder().empty()) out.push_back(SetupAddSeparator(OverrideFolder()));
  if (const char* env = std::getenv("BRM_DATA_DIR"); env && *env) out.push_back(SetupAddSeparator(env));
  // The program's data search path: the user's data folder, the installed data, the program's
  // folder; then the program's "data" subfolder.
  for (const std::string& folder : ProgramDataSearchPath()) out.push_back(SetupAddSeparator(folder));
  const std::string& program = ProgramFolder();
  if (!program.empty()) out.push_back(SetupAddSeparator(program) + "data/");
  return out;
}

std::string ProgramDataFile(const std::string& name) {
  const std::vector<std::string> folders = ProgramDataFolders();
  for (const std::string& f : folders)
    if (SetupFileExists(f + name)) return f + name;
  const std::string& program = ProgramFolder();
  return SetupAddSeparator(program.empty() ? std::string(".") : program) + name;
}

}  // namespace brm
