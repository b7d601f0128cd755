// deps: brm_mainwindow jpeg
// In-process, like with like: Edit > Paste From... > "Image - Standard" of a 4000 x 3000 JPEG
// file (the shared photograph at quality 85, 4:2:0), the whole command after the chooser has
// answered (reading the file, placing pending edits, the brush source, the floating selection at
// the visible corner, the shared selection buffer, the tool state), through the real main window
// and document window, beside libjpeg's jpeg_read_scanlines decoding the same file from disk into
// 32-bit B, G, R, A rows of a fresh buffer, in the same process, one thread each. Dropping the
// previous floating selection between runs is outside the timing.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <QDialog>
#include <QMdiArea>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "codecs/picture_io.h"
#include "common/editor_world.h"
#include "common/pictures.h"
#include "common/widget_bench_main.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/new_image_form.h"
#include "mainwindow/toolbox_host.h"
#include "platform/huge_pages.h"
#include "platform/registry_store.h"

using namespace brm;

namespace {

struct TPasteWorld {
  brm::bench::TBenchFolders folders{"paste_from"};
  std::string jpeg;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  TPasteWorld() {
    TJpegWriteOptions quality;
    quality.Quality = 85;
    const std::vector<uint8_t> bytes = EncodeJpeg(reinterpret_cast<const uint32_t*>(bench_pictures::Photo().Bits()),
                                                  bench_pictures::kW, bench_pictures::kH, quality);
    jpeg = folders.root + "/photo.jpg";
    std::ofstream(jpeg, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    TMainFormParts parts;
    parts.CreateToolBox = CreateMainToolBox;
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
    doc = brm::bench::NewEditorDocument(*form, 800, 600);
    // The chooser answers with the file at once.
    form->TMainSettings::UseMVStyle = true;
    form->OpenSelector = [this](TOpenRequest& r) {
      r.FileName = jpeg;
      return true;
    };
  }
  void DropFloating() {
    delete doc->FloatingLayer;
    doc->FloatingLayer = nullptr;
  }
};

void BM_PasteFromStandard(benchmark::State& state) {
  TPasteWorld& w = brm::bench::World<TPasteWorld>();
  for (auto _ : state) {
    state.PauseTiming();
    w.DropFloating();
    state.ResumeTiming();
    w.form->RunCommand("Normal");
    benchmark::DoNotOptimize(w.doc->FloatingLayer);
  }
  if (!w.doc->FloatingLayer || w.doc->FloatingLayer->Bitmap()->Width() != bench_pictures::kW)
    state.SkipWithError("nothing pasted");
}

struct TFreeLarge {
  void operator()(void* p) const { std::free(p); }
};

// The peer: the same file read from disk and decoded with the classic interface, B, G, R, A rows
// straight into a fresh buffer.
void BM_LibjpegDecodeFile(benchmark::State& state) {
  TPasteWorld& w = brm::bench::World<TPasteWorld>();
  for (auto _ : state) {
    FILE* file = std::fopen(w.jpeg.c_str(), "rb");
    if (!file) {
      state.SkipWithError("no file");
      break;
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    std::unique_ptr<uint8_t, TFreeLarge> out(static_cast<uint8_t*>(AllocateLarge(stride * cinfo.output_height)));
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW rows[16];
      const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = out.get() + (cinfo.output_scanline + i) * stride;
      jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    benchmark::DoNotOptimize(out.get());
  }
}

}  // namespace

BENCHMARK(BM_LibjpegDecodeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteFromStandard)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
