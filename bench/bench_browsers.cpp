// deps: brm_files
// The save selector's walk over the icons of a program with 300 icon groups (the program is
// made here with mingw-w64's resource compiler and linker), beside icoutils' wrestool extracting
// the same 300 group icons from the same file in the same run.
//
//   BM_SaveSelectorWalk  in-process: the walk alone (reading, checking and decoding every image
//                        into a thumbnail), the file opened and read on every iteration.
//   BM_WalkProcess       whole process: this program started in its driver mode (--walk FILE),
//                        which runs the walk once and ends; nothing is written.
//   BM_WrestoolProcess   whole process: wrestool -x -t14 FILE, its icon files written to
//                        /dev/null.
// The two process benchmarks are the like-with-like pair: same file, same icons found, one
// process each, no files written. Ours decodes every image to pixels as well; wrestool only
// copies the bytes out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/browsers/program_icon_walk.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An icon file of a 32 x 32 image with alpha and a 16 x 16 image of 256 colours, its pixels
// depending on `seed`.
Bytes IconFile(uint32_t seed) {
  struct Image {
    int32_t side;
    int bits;
  };
  const Image images[2] = {{32, 32}, {16, 8}};
  std::vector<Bytes> data;
  for (const Image& im : images) {
    Bytes d;
    Put32(d, 40);
    Put32(d, uint32_t(im.side));
    Put32(d, uint32_t(2 * im.side));
    Put16(d, 1);
    Put16(d, uint32_t(im.bits));
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    if (im.bits == 8)
      for (uint32_t c = 0; c < 256; ++c) Put32(d, (c * 0x010305u + seed) & 0xFFFFFF);
    for (int32_t y = 0; y < im.side; ++y)
      for (int32_t x = 0; x < im.side; ++x) {
        if (im.bits == 32)
          Put32(d, 0xFF000000u | ((uint32_t(x * 7 + y) * 2654435761u + seed) & 0xFFFFFF));
        else
          d.push_back(uint8_t(x * 13 + y * 5 + seed));
      }
    const size_t maskRow = size_t((im.side + 31) / 32) * 4;
    d.insert(d.end(), maskRow * size_t(im.side), 0);
    data.push_back(std::move(d));
  }
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 2);
  uint32_t offset = 6 + 16 * 2;
  for (size_t i = 0; i < 2; ++i) {
    b.push_back(uint8_t(images[i].side));
    b.push_back(uint8_t(images[i].side));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, uint32_t(images[i].bits));
    Put32(b, uint32_t(data[i].size()));
    Put32(b, offset);
    offset += uint32_t(data[i].size());
  }
  for (const Bytes& d : data) b.insert(b.end(), d.begin(), d.end());
  return b;
}

int Run(const std::vector<std::string>& args, bool quiet) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program with 300 icon groups, made once per run in a private folder.
struct Library {
  std::string folder, dll;
  bool ok = false;
  Library() {
    char tmpl[] = "/tmp/brm_bench_browsers_XXXXXX";
    folder = mkdtemp(tmpl);
    std::ofstream rc(folder + "/lib.rc");
    for (uint32_t i = 0; i < 300; ++i) {
      const std::string ico = folder + "/i" + std::to_string(i) + ".ico";
      const Bytes bytes = IconFile(i * 977);
      std::ofstream(ico, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      rc << (i + 1) << " ICON \"" << ico << "\"\n";
    }
    rc.close();
    dll = folder + "/lib.dll";
    ok = Run({"x86_64-w64-mingw32-windres", "--preprocessor=cpp", folder + "/lib.rc", "-O", "coff", "-o",
              folder + "/lib.o"},
             true) == 0 &&
         Run({"x86_64-w64-mingw32-ld", "--dll", "-o", dll, folder + "/lib.o"}, true) == 0;
  }
  ~Library() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Library& TheLibrary() {
  static Library library;
  return library;
}

std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

size_t Walk(const std::string& file) {
  brm::TIconPalette palette{};
  brm::TIconReaderContext context;
  context.ProgramPalette = &palette;
  context.BkColor = 0xFFE0E0E0u;
  bool failed = false;
  context.OnError = [&failed](const std::exception&) { failed = true; };
  const brm::TProgramIconWalk walk = brm::WalkProgramIcons(file, 400, context);
  return failed ? 0 : walk.Thumbnails.size();
}

void BM_SaveSelectorWalk(benchmark::State& state) {
  Library& lib = TheLibrary();
  if (!lib.ok) {
    state.SkipWithError("the program could not be built (mingw-w64 windres and ld)");
    return;
  }
  size_t thumbnails = 0;
  for (auto _ : state) {
    thumbnails = Walk(lib.dll);
    benchmark::DoNotOptimize(thumbnails);
  }
  if (thumbnails != 600) state.SkipWithError("the walk did not find the 600 images");
  state.counters["thumbnails"] = double(thumbnails);
}
BENCHMARK(BM_SaveSelectorWalk)->Unit(benchmark::kMillisecond);

void BM_WalkProcess(benchmark::State& state) {
  Library& lib = TheLibrary();
  const std::string self = SelfPath();
  if (!lib.ok || Run({self, "--walk", lib.dll}, true) != 0) {
    state.SkipWithError("the program could not be built or walked");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Run({self, "--walk", lib.dll}, true));
}
BENCHMARK(BM_WalkProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WrestoolProcess(benchmark::State& state) {
  Library& lib = TheLibrary();
  if (!lib.ok || Run({"wrestool", "-x", "-t14", lib.dll}, true) != 0) {
    state.SkipWithError("wrestool (icoutils) is missing or failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Run({"wrestool", "-x", "-t14", lib.dll}, true));
}
BENCHMARK(BM_WrestoolProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Driver mode: one walk, exit status 0 when all 600 images became thumbnails.
  if (argc == 3 && std::string(argv[1]) == "--walk") return Walk(argv[2]) == 600 ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
