// deps: brm_document
// Recording and undoing a 4000 x 3000 layer with 8 states held, beside a plain memcpy of the
// layer's pixels into a buffer that already exists. A recording compares the layer with its
// previous state tile by tile and copies the tiles a stroke changed; held_MB is what the history
// keeps.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/undo.h"

using namespace brm;

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kLevels = 8;

class TBenchDocument : public TUndoHost {
 public:
  TBenchDocument() {
    layer.SetSize(kWidth, kHeight);
    view.SetSize(kWidth, kHeight);
    view.Clear(0xFF808080);  // a shown view: its pages exist
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      TColor32* p = layer.ScanLine(y);
      for (int x = 0; x < kWidth; ++x) p[x] = seed = seed * 134775813u + 1;
    }
  }
  TBitmap32 layer, view;
  int32_t UndoLevels() const override { return kLevels; }
  bool UndoOn() const override { return true; }
  TBitmap32* ActiveLayerBitmap() override { return &layer; }
  int32_t ActiveLayerTag() const override { return 0; }
  TBitmap32& ViewBitmap() override { return view; }
  TBitmap32* ImageLayerBitmap(int32_t index) override { return index == 0 ? &layer : nullptr; }
  int32_t ColorDepthCode() const override { return 4; }
  TPaletteEntries ProgramPaletteEntries() const override { return {}; }
  void StateRestored(const TColorDepthRestore&) override {}
  int32_t EditTab() const override { return 0; }
  TBitmap32* MaskBitmap() override { return nullptr; }
  void SetUndoEnabled(bool) override {}
  void SetRedoEnabled(bool) override {}
  void RepaintView() override {}
};

// A stroke-sized change: a 100 x 12 band at a place that moves with each call.
void Stroke(TBitmap32& layer, int n) {
  const int x0 = (n * 373) % (kWidth - 100), y0 = (n * 211) % (kHeight - 12);
  for (int y = y0; y < y0 + 12; ++y)
    for (int x = x0; x < x0 + 100; ++x) layer.ScanLine(y)[x] ^= 0x00FFFFFFu;
}

// A history holding its base state and kLevels undoable states.
void Fill(TBenchDocument& doc, TUndoHistory& history) {
  history.UndoId = -1;
  for (int i = 0; i <= kLevels; ++i) {
    if (i > 0) Stroke(doc.layer, 1000 + i);
    history.SaveUndo();
  }
}

void BM_SaveUndo(benchmark::State& state) {
  TBenchDocument doc;
  TUndoHistory history(doc);
  Fill(doc, history);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Stroke(doc.layer, n++);
    state.ResumeTiming();
    history.SaveUndo();  // folds the oldest action and records one
    benchmark::DoNotOptimize(history.UndoList);
  }
  state.counters["held_MB"] = double(history.HeldBytes()) / (1024.0 * 1024.0);
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Undo(benchmark::State& state) {
  TBenchDocument doc;
  TUndoHistory history(doc);
  Fill(doc, history);
  for (auto _ : state) {
    if (!history.CanUndo()) {
      state.PauseTiming();
      while (history.CanRedo()) history.Redo();
      state.ResumeTiming();
    }
    history.Undo();  // the layer and the view bitmap both take the older picture: two copies
    benchmark::DoNotOptimize(doc.layer.Bits());
  }
  state.counters["held_MB"] = double(history.HeldBytes()) / (1024.0 * 1024.0);
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MemcpyLayer(benchmark::State& state) {
  TBenchDocument doc;
  std::vector<uint32_t> copy(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::memcpy(copy.data(), doc.layer.Bits(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyLayer)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
