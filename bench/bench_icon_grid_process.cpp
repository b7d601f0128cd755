// deps: brm_iconviewer
// The icon-library viewer laying a library into its grid, as a whole process: the library file
// read, every icon decoded and placed as an image of the viewer's grid (its own window, offscreen).
// bench/icon_grid_vs_wrestool.sh runs it against icoutils' `wrestool -x -t14` extracting the same
// library's icon groups.
//
//   brm_bench_icon_grid_process make <dir> [count]   <dir>/library.icl: count (2000) icons of
//                                                    32 x 32, 16 colours, one group each
//   brm_bench_icon_grid_process grid <library>       lays the library into the viewer's grid
//
// Without a command it runs the grid in-process, as a benchmark, on BRM_BENCH_DIR/library.icl.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/driver_main.h"
#include "files/icons/icon_library.h"
#include "platform/stream.h"
#include "players/iconviewer/icon_viewer_form.h"

namespace {

std::vector<uint8_t> ReadLibraryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One 32 x 32 sixteen-colour icon file whose pixels and mask differ from icon to icon.
std::vector<uint8_t> SixteenColourIcon(int seed) {
  std::vector<uint8_t> b = {0, 0, 1, 0, 1, 0, 32, 32, 16, 0, 1, 0, 4, 0};
  const uint32_t size = 40 + 64 + 512 + 128;
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(size >> (8 * i)));
  b.insert(b.end(), {22, 0, 0, 0});
  const uint32_t header[] = {40, 32, 64};
  for (uint32_t v : header)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  b.insert(b.end(), {1, 0, 4, 0});
  b.resize(b.size() + 24, 0);
  for (int c = 0; c < 16; ++c)
    b.insert(b.end(), {uint8_t(c * 16), uint8_t(255 - c * 16), uint8_t((c * 37 + seed) & 0xFF), 0});
  for (int i = 0; i < 512; ++i) b.push_back(uint8_t((i * 7 + seed) & 0xFF));
  for (int i = 0; i < 128; ++i) b.push_back(uint8_t((i % 4 == 0) ? (seed & 0x81) : 0));
  return b;
}

void MakeLibrary(const std::string& dir, int count) {
  brm::TLibChain chain;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> file = SixteenColourIcon(i);
    brm::TMemoryStream s(file);
    brm::tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(s);
    r->GroupId = i + 1;
    r->Name = "ICON" + std::to_string(i);
  }
  brm::WriteLibrary(dir + "/library.icl", chain);
}

// Lays the library into a viewer window's grid; the number of images laid.
size_t LayGrid(const std::vector<uint8_t>& library) {
  brm::iconviewer::TForm1 form("/nonexistent");
  form.resize(800, 600);
  form.FormResize();
  form.LoadLibIcon(library);
  return form.GridImages().size();
}

void BM_LayIconLibraryGrid(benchmark::State& state) {
  const char* dir = std::getenv("BRM_BENCH_DIR");
  if (!dir) {
    state.SkipWithError("BRM_BENCH_DIR names the folder of library.icl (made by the make command)");
    return;
  }
  const std::vector<uint8_t> library = ReadLibraryFile(std::string(dir) + "/library.icl");
  for (auto _ : state) benchmark::DoNotOptimize(LayGrid(library));
}
BENCHMARK(BM_LayIconLibraryGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  return bench_driver::Main(argc, argv, [](const std::string& command, int n, char** v) {
    if (command == "make" && n >= 3) {
      MakeLibrary(v[2], n >= 4 ? std::atoi(v[3]) : 2000);
      return true;
    }
    if (command == "grid" && n >= 3) {
      const size_t laid = LayGrid(ReadLibraryFile(v[2]));
      if (laid == 0) throw std::runtime_error("no icon was laid");
      return true;
    }
    return false;
  });
}
