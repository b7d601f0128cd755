// deps: brm_document
// Saving: File > Save of a 5-layer 4000 x 3000 document as JPEG and as PNG (the layers composed,
// then written through a new file renamed over the target), and of a 100-frame 640 x 480
// animation as an animated GIF with the looping block. Allocation is included: every iteration
// composes and converts anew. ImageMagick's figures for the same writes are not measured here yet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "common/five_layer_document.h"
#include "common/widget_bench_main.h"
#include "codecs/tif_lzw.h"
#include "document/animation_writers.h"
#include "document/document_saving.h"
#include "raster/bitmap_layer.h"

using namespace brm;

namespace {

std::string BenchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "brm_bench_saving_XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

class TBenchSaveHost : public TSaveHost {
 public:
  TSaveSettings S;
  TSaveSettings& SaveSettings() override { return S; }
  void AddRecentFile(const std::string&) override {}
  void RemoveRecentFile(const std::string&) override {}
  bool ChooseSaveName(TSaveRequest&) override { return false; }
  bool FileOp(const std::string&, const std::string&, bool, int32_t) override { return true; }
};

void SaveStill(benchmark::State& state, const char* ext) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  TChildForm form(&host);
  bench::FillFiveLayerDocument(form);
  form.ColorLabelTag = 4;
  TBenchSaveHost save;
  save.S.JPegQuality = 75;
  const std::string file = BenchFolder() + "/still" + ext;
  for (auto _ : state) {
    TBitmap32 picture;
    FlattenImageLayers(form, picture);
    WriteDocumentPicture(file, picture, 4, save.S, 96, 96, false, 0);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
void BM_SaveJpeg(benchmark::State& state) { SaveStill(state, ".jpg"); }
void BM_SavePng(benchmark::State& state) { SaveStill(state, ".png"); }
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveGifAnimation(benchmark::State& state) {
  InstallLzwCodecs();
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  TChildForm form(&host);
  form.IsAnimation = 1;
  form.ColorLabelTag = 4;
  for (int i = 0; i < 100; ++i) {
    TBitmapLayer* layer = form.AddImageLayer();
    TBitmap32* b = layer->Bitmap();
    b->SetSize(640, 480);
    for (int32_t y = 0; y < 480; ++y) {
      TColor32* row = b->ScanLine(y);
      for (int32_t x = 0; x < 640; ++x) row[x] = Color32FromRGBA(uint8_t(x + i), uint8_t(y - i), uint8_t((x ^ y) + 3 * i), 255);
    }
    layer->FrameDelay = 10;
  }
  form.ImgView321->Bitmap()->SetSize(640, 480);
  TBenchSaveHost save;
  save.S.SaveBackUp = false;
  const std::string file = BenchFolder() + "/frames.gif";
  for (auto _ : state) TAnimationWriter(form, save).SaveAnimationGif(file, 0, false);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_SaveGifAnimation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::RunWidgetBenchmarks(argc, argv);
  std::filesystem::remove_all(BenchFolder());
  return result;
}
