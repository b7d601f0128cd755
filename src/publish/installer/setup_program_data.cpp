#include "publish/installer/setup_program_data.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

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
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
    out.push_back(SetupAddSeparator(xdg) + "brightmere/");
  else if (const char* home = std::getenv("HOME"); home && *home)
    out.push_back(SetupAddSeparator(home) + ".local/share/brightmere/");
  const std::string& program = ProgramFolder();
  if (!program.empty()) {
    out.push_back(SetupAddSeparator(program));
    out.push_back(SetupAddSeparator(program) + "data/");
    out.push_back(SetupExpandPath("../share/brightmere/", program));
  }
#ifdef BRM_BUILD_DATA_DIR
  out.push_back(SetupAddSeparator(BRM_BUILD_DATA_DIR));
#endif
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
