// deps: brm_publish
// An installer of 100 files (200 MB) at CompressLevel 7, and "gzip -7" over the same files in the
// same run as the yardstick. The files mix what an album carries: bitmaps with gradients and
// noise, text, and already-compressed (random) bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "publish/installer/setup_compiler.h"

namespace {

// Fills a temporary folder with generated files once, then times two ways of compressing them. The
// first call of Data() does the filling, and both benchmarks call it before their loops, so
// generation stays out of the timings. One benchmark compiles the script lines with that folder as
// base, the other passes the file names to gzip through the shell. Both count input bytes,
// 200,000,000 an iteration, so their rates compare directly.
constexpr int kFiles = 100;
constexpr size_t kFileSize = 2 * 1000 * 1000;

struct TBenchData {
  std::string dir;
  std::vector<std::string> names;
  std::vector<std::string> script;
  TBenchData() {
    // A writable array, since mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/brm_bench_setup_XXXXXX";
    dir = mkdtemp(tmpl);
    uint32_t x = 1;
    // Xorshift: the state must never be zero, or every later value would be zero too. The fixed
    // seed gives the same files in each run.
    auto rnd = [&x]() {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    // One buffer serves all files; each case overwrites its full length, so nothing of the
    // previous file remains.
    std::string data(kFileSize, '\0');
    for (int f = 0; f < kFiles; ++f) {
      switch (f % 3) {
        case 0:  // 24-bit pixels: gradients with a little noise
          for (size_t i = 0; i < kFileSize; ++i) {
            // Rows are 1000 pixels wide: byte 3001 is pixel 1000, so xx = 0, yy = 1. The cast
            // wraps the sum: at xx = 999, 249 + 7 gives 0.
            const size_t px = i / 3, xx = px % 1000, yy = px / 1000;
            data[i] = static_cast<char>((i % 3 == 0 ? xx / 4 : i % 3 == 1 ? yy / 3 : (xx + yy) / 8) + (rnd() & 7));
          }
          break;
        case 1: {  // text
          static const char* words[] = {"album ",  "picture ",  "slide ", "the ",   "of ",         "and ",
                                        "colour ", "frame\r\n", "layer ", "brush ", "transition ", "viewer "};
          size_t i = 0;
          while (i < kFileSize) {
            const char* w = words[rnd() % 12];
            for (; *w && i < kFileSize; ++w) data[i++] = *w;
          }
          break;
        }
        default:  // compressed pictures: no redundancy left
          for (size_t i = 0; i < kFileSize; i += 4) {
            const uint32_t r = rnd();
            for (size_t k = 0; k < 4 && i + k < kFileSize; ++k) data[i + k] = static_cast<char>(r >> (8 * k));
          }
      }
      const std::string name = dir + "/file" + std::to_string(f) + ".dat";
      // The temporary stream closes at the end of this statement, so the file is flushed before
      // anything reads it.
      std::ofstream(name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
      names.push_back(name);
    }
    script = {"[Setup]",
              "Bits=32",
              "AppName=Bench",
              "AppVerName=Bench 1",
              "DefaultDirName={pf}\\Bench",
              "CompressLevel=7",
              "OutputDir=out",
              "Uninstallable=0",
              "[Files]",
              "Source: *.dat; DestDir: {app}"};
  }
  ~TBenchData() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which in a destructor would end
    // the program.
    std::filesystem::remove_all(dir, ec);
  }
};

TBenchData& Data() {
  static TBenchData data;
  return data;
}

void BM_SetupCompilerLevel7(benchmark::State& state) {
  TBenchData& d = Data();
  for (auto _ : state) {
    std::string out;
    brm::CompileSetupScript(d.dir, brm::MakeSetupLinesReader(d.script), nullptr, nullptr, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileSize));
}
BENCHMARK(BM_SetupCompilerLevel7)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: gzip -7 of the same 100 files, written to a file beside them.
void BM_Gzip7SameFiles(benchmark::State& state) {
  TBenchData& d = Data();
  std::string cmd = "gzip -7 -c";
  for (const std::string& n : d.names) cmd += " '" + n + "'";
  // The name all.gz falls outside the script's *.dat pattern, so this output is not packed into
  // the installer.
  cmd += " > '" + d.dir + "/all.gz'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("gzip failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileSize));
}
BENCHMARK(BM_Gzip7SameFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
