#include "platform/user_paths.h"
#include "platform/file_write.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace brm {

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
  return "";
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgDir(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return HomeDir() + "/" + fallbackBelowHome;
}

}  // namespace

std::string XdgDataHome() { return XdgDir("XDG_DATA_HOME", ".local/share"); }
std::string XdgConfigHome() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::string UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config") + "/brightmere"; }
std::string UserDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share") + "/brightmere"; }
std::string UserCacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache") + "/brightmere"; }

std::string ProgramDir() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return ".";
  std::string exe(buffer.data(), size_t(n));
  std::string::size_type slash = exe.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return exe.substr(0, slash);
}

std::string PrivateWorkDir() {
  std::string dir;
  const char* chosen = std::getenv("BRM_WORK_DIR");
  if (chosen && chosen[0] == '/') {
    dir = chosen;
  } else {
    dir = UserCacheDir() + "/work";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string::size_type slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash), 0700)) return "";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return "";
  // A link, a file, or somebody else's folder in its place is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
  if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return "";
  return dir;
}

namespace {

// The first folder of the search path that holds an entry of that name and kind, else beside
// the program. Only plain names are looked up; anything else is taken beside the program.
std::string FindProgramData(const std::string& name, bool folder) {
  std::string besideProgram = ProgramDir() + "/" + name;
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return besideProgram;
  for (const std::string& dir : ProgramDataSearchPath()) {
    std::string path = dir + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) return path;
  }
  return besideProgram;
}

}  // namespace

std::vector<std::string> ProgramDataSearchPath() {
  const std::string program = ProgramDir();
  // The parent of the program's folder: "" for a program in "/" or in a folder just below it.
  std::string::size_type slash = program.find_last_of('/');
  const std::string parent = slash == std::string::npos || slash == 0 ? std::string() : program.substr(0, slash);
  return {UserDataDir(), parent + "/share/brightmere", program};
}

std::string FindProgramDataFile(const std::string& name) { return FindProgramData(name, false); }
std::string FindProgramDataDir(const std::string& name) { return FindProgramData(name, true); }

}  // namespace brm
