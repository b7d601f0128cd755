// deps: brm_palettes
// The clip-art library window adding a program file's icons to an empty library and saving it, as
// a whole process: the window made (offscreen), every icon group of the program read through the
// resource reader, and the library written. bench/library_add_vs_wrestool.sh runs it against
// icoutils' `wrestool -x -t14` extracting the same program's icon groups.
//
//   brm_bench_library_add_process add <program> <library>   adds the program's icons to an empty
//                                                            library and saves it as <library>
//
// Without a command it runs the same job in-process, as a benchmark, on BRM_BENCH_DIR/program.dll.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/driver_main.h"
#include "palettes/library_form.h"

namespace {

// Adds the program's icons to an empty library saved as `library`; the number of icons added.
int AddAndSave(const std::string& program, const std::string& library) {
  brm::TLibraryForm form;
  form.Chain.Clear();
  form.IconCount = 0;
  form.LibraryFile = library;
  form.AddFiles({program});
  if (!form.SaveLibrary()) throw std::runtime_error("the library could not be saved");
  return form.IconCount;
}

void BM_AddProgramToLibrary(benchmark::State& state) {
  const char* dir = std::getenv("BRM_BENCH_DIR");
  if (!dir) {
    state.SkipWithError("BRM_BENCH_DIR names the folder of program.dll (made by the script)");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(AddAndSave(std::string(dir) + "/program.dll", std::string(dir) + "/bench.icl"));
}
BENCHMARK(BM_AddProgramToLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  return bench_driver::Main(argc, argv, [](const std::string& command, int n, char** v) {
    if (command == "add" && n >= 4) {
      if (AddAndSave(v[2], v[3]) == 0) throw std::runtime_error("no icon was added");
      return true;
    }
    return false;
  });
}
