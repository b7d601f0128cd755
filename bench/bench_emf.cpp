// deps: brm_files
// Reading an enhanced metafile as a picture: a 400 x 300 drawing on a page of 4000 x 3000 and of
// 1600 x 1200, in process, one thread, from the file's bytes in memory to the 32-bit picture (the
// converter child's round trip, the vector rendering and the picture's memory included).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codecs/metafile_writers.h"
#include "files/emf_reader.h"
#include "platform/byte_order.h"

namespace {

// A drawing of four blocks whose colours differ in every channel, on a page of w x h.
std::vector<uint8_t> Metafile(int32_t w, int32_t h) {
  constexpr int32_t dw = 400, dh = 300;
  std::vector<uint32_t> px(size_t(dw) * dh);
  const uint32_t colours[4] = {0xFF1F6FC3u, 0xFFE2904Au, 0xFF35D221u, 0xFF8A0BB6u};
  for (int32_t y = 0; y < dh; ++y)
    for (int32_t x = 0; x < dw; ++x) px[size_t(y) * dw + size_t(x)] = colours[(x >= dw / 2) + 2 * (y >= dh / 2)];
  std::vector<uint8_t> file = brm::EncodeEmf(px.data(), dw, dh, 96, 96);
  const int32_t left = int32_t(brm::LoadU32LE(file.data() + 8)), top = int32_t(brm::LoadU32LE(file.data() + 12));
  brm::StoreU32LE(file.data() + 16, uint32_t(left + w - 1));
  brm::StoreU32LE(file.data() + 20, uint32_t(top + h - 1));
  return file;
}

void BM_ReadEmf(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  const std::vector<uint8_t> file = Metafile(w, h);
  for (auto _ : state) {
    brm::TRawImage img = brm::ReadEmfStream(file.data(), file.size());
    benchmark::DoNotOptimize(img.Pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_ReadEmf)->Args({1600, 1200})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The drawing's text needs the fonts of a running application, as in the editor.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
