// deps: brm_mainwindow
// The layered file and the opener. Writing and reading a 5-layer 4000 x 3000 layered file (the
// bottom layer opaque, four translucent, each deflated whole); opening a 100-frame 640 x 480 GIF
// and a 100-frame 640 x 480 Motion-JPEG AVI into a new document window with one image layer per
// frame, as the Open command does (progress window off). The GIF and AVI are the files named by
// BRM_BENCH_GIF and BRM_BENCH_AVI (bench/opener_vs_imagemagick_ffmpeg.sh makes them and times
// ImageMagick and ffmpeg on the same files); without them the GIF is made here and the AVI case
// is skipped. The layered file is also read with its last byte missing, which is refused.
// Allocation is included: every iteration builds and frees its documents.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "codecs/gif_image.h"
#include "codecs/tif_lzw.h"
#include "common/five_layer_document.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "document/layer_commands.h"
#include "document/layered_file.h"
#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

using namespace brm;

namespace {

std::string BenchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "brm_bench_opener_XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

void FillLayers(TChildForm& f) { bench::FillFiveLayerDocument(f); }

void BM_WriteLayeredFile(benchmark::State& state) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  TChildForm form(&host);
  FillLayers(form);
  const std::string file = BenchFolder() + "/write.brml";
  for (auto _ : state) WriteLayeredFile(form, file);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_WriteLayeredFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The five-layer document written as a layered file of the given name in the bench folder.
std::string WriteFiveLayerFile(TDocumentHost& host, const std::string& name) {
  const std::string file = BenchFolder() + "/" + name;
  TChildForm form(&host);
  FillLayers(form);
  WriteLayeredFile(form, file);
  return file;
}

void BM_ReadLayeredFile(benchmark::State& state) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  const std::string file = WriteFiveLayerFile(host, "read.brml");
  for (auto _ : state) {
    TChildForm form(&host);
    ReadLayeredFile(form, file);
    benchmark::DoNotOptimize(form.ImageLayer(4)->Bitmap()->Bits());
  }
}
BENCHMARK(BM_ReadLayeredFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file with its last byte missing (a copy cut short): the read error, into a new
// document window as above.
void BM_ReadLayeredFileCutShort(benchmark::State& state) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  const std::string file = WriteFiveLayerFile(host, "cut.brml");
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
  for (auto _ : state) {
    TChildForm form(&host);
    try {
      ReadLayeredFile(form, file);
      state.SkipWithError("a file cut short was read");
    } catch (const EInOutError&) {
    }
    benchmark::DoNotOptimize(form.ImageLayerCount());
  }
}
BENCHMARK(BM_ReadLayeredFileCutShort)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string GifFile() {
  if (const char* given = std::getenv("BRM_BENCH_GIF")) return given;
  const std::string file = BenchFolder() + "/frames.gif";
  if (std::filesystem::exists(file)) return file;
  TGifFile gif;
  gif.ScreenWidth = 640;
  gif.ScreenHeight = 480;
  for (int i = 0; i < 256; ++i)
    gif.GlobalPalette.push_back(Color32FromRGBA(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255));
  for (int k = 0; k < 100; ++k) {
    TGifFrame f;
    f.Width = 640;
    f.Height = 480;
    f.Palette = gif.GlobalPalette;
    f.DelayCs = 4;
    f.Indexes.resize(640 * 480);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) f.Indexes[size_t(y * 640 + x)] = uint8_t((x + k * 3) / 5 + y / 7);
    gif.Frames.push_back(std::move(f));
  }
  const std::vector<uint8_t> bytes = EncodeGif(gif);
  FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return file;
}

void OpenFrames(benchmark::State& state, const std::string& file) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  TOpenerEnvironment env;
  env.DocumentHost = &host;
  env.TempDir = BenchFolder();
  env.ShowProgressWindows = false;
  env.ShowSubRange = [](TMediaform&) {};
  int32_t frames = 0;
  for (auto _ : state) {
    std::unique_ptr<TChildForm> doc(OpenImageFile(env, file));
    if (!doc) {
      state.SkipWithError("the file did not open");
      return;
    }
    frames = doc->ImageLayerCount();
    if (!doc->AudioFile.empty()) std::filesystem::remove(doc->AudioFile);
  }
  state.counters["frames"] = frames;
}

void BM_OpenGif(benchmark::State& state) { OpenFrames(state, GifFile()); }
BENCHMARK(BM_OpenGif)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenMjpegAvi(benchmark::State& state) {
  const char* given = std::getenv("BRM_BENCH_AVI");
  if (!given) {
    state.SkipWithError("BRM_BENCH_AVI names no file");
    for (auto _ : state) {
    }
    return;
  }
  OpenFrames(state, given);
}
BENCHMARK(BM_OpenMjpegAvi)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// `brm_bench_opener open <file>`: the whole process of opening one file into a new document
// window, as bench/opener_vs_imagemagick_ffmpeg.sh times it beside ImageMagick and ffmpeg.
int OpenOnce(const std::string& file) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoOn = false;
  TOpenerEnvironment env;
  env.DocumentHost = &host;
  env.TempDir = BenchFolder();
  env.ShowProgressWindows = false;
  env.ShowSubRange = [](TMediaform&) {};
  std::unique_ptr<TChildForm> doc(OpenImageFile(env, file));
  const bool opened = doc && doc->ImageLayerCount() > 0;
  if (doc && !doc->AudioFile.empty()) std::filesystem::remove(doc->AudioFile);
  doc.reset();
  std::filesystem::remove_all(BenchFolder());
  if (!opened) std::fprintf(stderr, "the file did not open\n");
  return opened ? 0 : 1;
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  InstallLzwCodecs();
  if (argc == 3 && std::string(argv[1]) == "open") return OpenOnce(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
