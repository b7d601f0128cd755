// Ghostscript in a confined child process, and its page read back a row at a time.
#include "codecs/postscript_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

[[noreturn]] void Fail(const std::string& why) { throw EInvalidGraphic("Invalid image: " + why); }

// The private folders are <parent>/brm-gs-<process id>-XXXXXX: the id tells the start-up sweep
// whether the program that made one still runs.
constexpr const char* kFolderPrefix = "brm-gs-";
// An A4 page in points, for a file that declares no bounding box.
constexpr int64_t kPageWidth = 595, kPageHeight = 842;

// ---------------------------------------------------------------------------------------------
// The bounding box

// The PostScript text of the file: a DOS EPS file's binary header names its section.
void PostScriptSection(const uint8_t*& data, size_t& size) {
  if (size < 30 || data[0] != 0xC5 || data[1] != 0xD0 || data[2] != 0xD3 || data[3] != 0xC6) return;
  const uint32_t offset = LoadU32LE(data + 4), length = LoadU32LE(data + 8);
  if (offset >= size) {
    size = 0;
    return;
  }
  data += offset;
  size = std::min<size_t>(size - offset, length);
}

bool ParseBox(const char* text, int64_t box[4]) {
  double v[4];
  if (std::sscanf(text, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
  for (double d : v)
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
  // Whole points enclosing the box.
  box[0] = int64_t(std::floor(v[0]));
  box[1] = int64_t(std::floor(v[1]));
  box[2] = int64_t(std::ceil(v[2]));
  box[3] = int64_t(std::ceil(v[3]));
  return box[2] > box[0] && box[3] > box[1];
}

// ---------------------------------------------------------------------------------------------
// The private folder

struct TPrivateFolder {
  std::string Path;
  explicit TPrivateFolder(const std::string& parent) {
    std::string pattern = parent + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw EInOutError("Cannot create a work folder", errno);
    Path = name.data();
  }
  ~TPrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
};

// ---------------------------------------------------------------------------------------------
// The confinement, prepared in this process and applied in the child before Ghostscript starts

// Landlock's ruleset in its latest form, and the rights of its later versions, which older system
// headers do not name (the kernel takes the form as long as its version says).
struct TLandlockRuleset {
  uint64_t HandledFileSystem = 0;
  uint64_t HandledNetwork = 0;  // version 4 on
  uint64_t Scoped = 0;          // version 6 on
};
constexpr uint64_t kFsTruncate = uint64_t(1) << 14, kFsIoctlDevice = uint64_t(1) << 15;
constexpr uint64_t kNetBindTcp = 1, kNetConnectTcp = 2;
constexpr uint64_t kScopeAbstractSockets = 1, kScopeSignals = 2;

// The file-system rights the running kernel's Landlock knows, by its version.
uint64_t LandlockFileRights(int abi) {
  if (abi >= 5) return (uint64_t(1) << 16) - 1;
  if (abi >= 3) return (uint64_t(1) << 15) - 1;
  if (abi >= 2) return (uint64_t(1) << 14) - 1;
  return (uint64_t(1) << 13) - 1;
}

void AddPathRule(int ruleset, const char* path, uint64_t rights, uint64_t handled) {
  const int fd = ::open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    constexpr uint64_t fileOnly = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                  LANDLOCK_ACCESS_FS_READ_FILE | kFsTruncate | kFsIoctlDevice;
    if (!S_ISDIR(st.st_mode)) rights &= fileOnly;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights & handled;
    rule.parent_fd = fd;
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  }
  ::close(fd);
}

// A Landlock ruleset: read and run the system's program files, read the input, write only in
// the private folder and /dev/null; no TCP, no signals or abstract sockets outside. -1 when the
// kernel has no Landlock (the safe mode and the private temporary folder still hold).
int MakeRuleset(const std::string& input, const std::string& folder, const std::string& program) {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return -1;
  TLandlockRuleset attr;
  attr.HandledFileSystem = LandlockFileRights(int(abi));
  size_t attrSize = sizeof attr.HandledFileSystem;
  if (abi >= 4) {
    attr.HandledNetwork = kNetBindTcp | kNetConnectTcp;
    attrSize += sizeof attr.HandledNetwork;
  }
  if (abi >= 6) {
    attr.Scoped = kScopeAbstractSockets | kScopeSignals;
    attrSize += sizeof attr.Scoped;
  }
  const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, attrSize, 0));
  if (ruleset < 0) return -1;
  const uint64_t handled = attr.HandledFileSystem;
  constexpr uint64_t readOnly = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
  // Libraries, resources and fonts; of /etc only what the loader, fonts and paper sizes need.
  for (const char* path : {"/usr", "/lib", "/lib64", "/lib32", "/bin", "/sbin", "/etc/ld.so.cache", "/etc/ld.so.conf",
                           "/etc/ld.so.conf.d", "/etc/fonts", "/etc/ghostscript", "/etc/papersize", "/etc/paperspecs",
                           "/etc/libpaper.d", "/etc/localtime", "/var/lib/ghostscript", "/var/cache/fontconfig"})
    AddPathRule(ruleset, path, readOnly, handled);
  const std::string programFolder = std::filesystem::path(program).parent_path().string();
  AddPathRule(ruleset, programFolder.c_str(), readOnly, handled);
  AddPathRule(ruleset, "/dev/null", LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE, handled);
  AddPathRule(ruleset, input.c_str(), LANDLOCK_ACCESS_FS_READ_FILE, handled);
  AddPathRule(ruleset, folder.c_str(), handled & ~uint64_t(LANDLOCK_ACCESS_FS_EXECUTE), handled);
  return ruleset;
}

#if defined(__x86_64__)
#define BRM_SOCKET_FILTER 1
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
#define BRM_SOCKET_FILTER 1
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

#ifdef BRM_SOCKET_FILTER
// No sockets of any family and no asynchronous rings (which make sockets too): EACCES and
// ENOSYS. System calls of another architecture's numbering end the process.
const sock_fprog& SocketFilter() {
  static sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),  // the x32 numbering
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  static const sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return program;
}
#endif

// Ghostscript's program file, found on the search path.
std::string GhostscriptProgram() {
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      const std::string candidate = folder + "/gs";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

struct TChildLimits {
  rlim_t Memory, OutputBytes, Seconds;
};

// Runs in the child between fork and exec: only calls that are safe there.
[[noreturn]] void StartConfined(const char* program, char* const* argv, char* const* envp, const char* folder,
                                int devNull, int ruleset, const TChildLimits& limits) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 || ::dup2(devNull, 2) < 0) ::_exit(126);
  const rlimit memory{limits.Memory, limits.Memory}, output{limits.OutputBytes, limits.OutputBytes};
  const rlimit cpu{limits.Seconds, limits.Seconds + 1}, nothing{0, 0};
  if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_FSIZE, &output) != 0 ||
      ::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_CORE, &nothing) != 0)
    ::_exit(126);
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(126);
  if (ruleset >= 0 && ::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) ::_exit(126);
#ifdef BRM_SOCKET_FILTER
  if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &SocketFilter()) != 0) ::_exit(126);
#endif
  ::syscall(SYS_close_range, 3u, ~0u, 0u);
  if (::chdir(folder) != 0) ::_exit(126);
  ::execve(program, argv, envp);
  ::_exit(127);
}

// ---------------------------------------------------------------------------------------------
// The page Ghostscript wrote: a binary PPM, read a row at a time into the picture.

struct TClosingFile {
  std::FILE* File;
  ~TClosingFile() {
    if (File) std::fclose(File);
  }
};

// The next number of a PPM header, past blanks and comments; -1 when there is none.
int64_t HeaderNumber(std::FILE* f) {
  int c = std::fgetc(f);
  for (;;) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::fgetc(f);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      c = std::fgetc(f);
    } else {
      break;
    }
  }
  if (c < '0' || c > '9') return -1;
  int64_t value = 0;
  while (c >= '0' && c <= '9' && value < (int64_t(1) << 40)) {
    value = value * 10 + (c - '0');
    c = std::fgetc(f);
  }
  return value;  // the one blank after the number is consumed with it
}

TRawImage ReadPage(const std::string& path, int64_t width, int64_t height) {
  TClosingFile page{std::fopen(path.c_str(), "rb")};
  if (!page.File) Fail("the PostScript drew no page");
  std::FILE* f = page.File;
  if (std::fgetc(f) != 'P' || std::fgetc(f) != '6') Fail("the PostScript drew no page");
  const int64_t w = HeaderNumber(f), h = HeaderNumber(f), maximum = HeaderNumber(f);
  // The page has exactly the size asked for: a file that changed it is not drawn.
  if (w != width || h != height || maximum != 255) Fail("the PostScript drew a page of another size");
  TRawImage img;
  img.Width = int32_t(w);
  img.Height = int32_t(h);
  img.BitsPerPixel = 24;
  img.Pixels.ResizeForOverwrite(size_t(w) * size_t(h));
  std::vector<uint8_t> row(size_t(w) * 3);
  for (int64_t y = 0; y < h; ++y) {
    if (std::fread(row.data(), 1, row.size(), f) != row.size()) Fail("the PostScript page is cut short");
    uint32_t* out = img.Pixels.data() + size_t(y) * size_t(w);
    for (int64_t x = 0; x < w; ++x)
      out[x] = 0xFF000000u | uint32_t(row[size_t(x) * 3]) << 16 | uint32_t(row[size_t(x) * 3 + 1]) << 8 |
               row[size_t(x) * 3 + 2];
  }
  return img;
}

// Starts `program` confined (StartConfined) with the arguments and environment; its process id,
// or -1 when it could not be started.
pid_t SpawnConfined(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                    const std::string& input, const std::string& folder, const TChildLimits& limits) {
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return -1;
  const int ruleset = MakeRuleset(input, folder, program);
#ifdef BRM_SOCKET_FILTER
  SocketFilter();  // its statics are made here, not in the child between fork and exec
#endif
  const pid_t pid = ::fork();
  if (pid == 0) StartConfined(program.c_str(), argv.data(), envp.data(), folder.c_str(), devNull, ruleset, limits);
  ::close(devNull);
  if (ruleset >= 0) ::close(ruleset);
  return pid < 0 ? -1 : pid;
}

}  // namespace

bool PostScriptBoundingBox(const uint8_t* data, size_t size, int64_t box[4]) {
  PostScriptSection(data, size);
  // The header comments come first; a box given "(atend)" is not looked for at the end.
  const size_t head = std::min<size_t>(size, 65536);
  const std::string text(reinterpret_cast<const char*>(data), head);
  static const std::string key = "%%BoundingBox:";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    if (at != 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
    const size_t end = text.find_first_of("\r\n", at);
    const std::string line =
        text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    if (ParseBox(line.c_str(), box)) return true;
  }
  return false;
}

bool LandlockAvailable() {
  return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

int RunConfinedProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const std::string& folder) {
  const TChildLimits limits{rlim_t(GhostscriptMemory), rlim_t(1) << 20, rlim_t(GhostscriptSeconds)};
  const pid_t pid = SpawnConfined(program, args, {"PATH=/usr/bin:/bin"}, input, folder, limits);
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

std::string PostScriptFolderParent() {
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : parent.string();
}

void RemoveLeftPostScriptFolders(const std::string& parent) {
  DIR* d = ::opendir(parent.c_str());
  if (!d) return;
  std::vector<std::string> left;
  const std::string prefix = kFolderPrefix;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // A folder whose program still runs is in use (also another editor's).
    if (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    left.push_back(parent + "/" + name);
  }
  ::closedir(d);
  for (const std::string& path : left) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

TRawImage ReadPostScript(const std::string& fileName, const uint8_t* data, size_t size,
                         const TPostScriptDrawing& drawing, TPictureFacts* facts) {
  const std::string program = GhostscriptProgram();
  if (program.empty()) throw EInvalidGraphic("PostScript support is not installed");
  // The page: the bounding box at one pixel a point, scaled down to the budget.
  int64_t box[4] = {0, 0, kPageWidth, kPageHeight};
  const bool boxed = PostScriptBoundingBox(data, size, box);
  const double boxWidth = double(box[2] - box[0]), boxHeight = double(box[3] - box[1]);
  int32_t width = 0, height = 0;
  const bool fits = FitVectorSize(boxWidth, boxHeight, drawing.MaxPixels, width, height);
  const double dpi = fits ? 72.0 * std::min(width / boxWidth, height / boxHeight) : 0.0;
  // Ghostscript sets up no page below two dots an inch (a box of kilometres).
  if (dpi < 2.0) Fail("a bounding box of " + std::to_string(box[2] - box[0]) + " x " + std::to_string(box[3] - box[1]));
  char resolution[64];
  std::snprintf(resolution, sizeof resolution, "-r%.6f", dpi);

  TPrivateFolder folder(PostScriptFolderParent());
  const std::string page = folder.Path + "/page.ppm";
  // The input by its absolute name: a name that began with "-" would be read as a switch.
  const std::string input = std::filesystem::absolute(fileName).lexically_normal().string();
  std::vector<std::string> args = {"gs",
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-dNOPROMPT",
                                   "-dFirstPage=1",
                                   "-dLastPage=1",
                                   "-dFIXEDMEDIA",
                                   "-dDEVICEWIDTH=" + std::to_string(width),
                                   "-dDEVICEHEIGHT=" + std::to_string(height),
                                   resolution,
                                   "-sDEVICE=ppmraw",
                                   "-sOutputFile=" + page};
  if (boxed) args.insert(args.begin() + 8, "-dEPSCrop");
  args.push_back("-f");
  args.push_back(input);
  // Ghostscript's safe mode lets it use its temporary folder: that is the private one.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder.Path, "TMPDIR=" + folder.Path,
                                  "TMP=" + folder.Path, "TEMP=" + folder.Path, "LC_ALL=C"};
  // The page and the PPM header; anything larger is a page the file made larger.
  const TChildLimits limits{rlim_t(GhostscriptMemory), rlim_t(int64_t(width) * height * 3 + 4096),
                            rlim_t(std::max(1, drawing.Seconds))};
  const pid_t pid = SpawnConfined(program, std::move(args), std::move(env), input, folder.Path, limits);
  if (pid < 0) throw EInvalidGraphic("PostScript support cannot be started");

  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(std::max(1, drawing.Seconds));
  auto nextAsk = start + std::chrono::milliseconds(50);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) Fail("Ghostscript was lost");
    const auto now = std::chrono::steady_clock::now();
    const bool late = now > deadline;
    bool stopped = false;
    if (!late && drawing.Stop && now >= nextAsk) {
      stopped = drawing.Stop();
      nextAsk = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    }
    if (late || stopped) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      Fail(late ? "the page took too long to draw" : "the drawing was stopped");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXFSZ)) Fail("the PostScript drew a page of another size");
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    Fail("the page took too long to draw");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the PostScript could not be drawn");
  TRawImage img = ReadPage(page, width, height);
  if (facts) {
    TPictureFacts f;
    f.DpiX = f.DpiY = int32_t(std::lround(dpi));
    *facts = std::move(f);
  }
  return img;
}

}  // namespace brm
