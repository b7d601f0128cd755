// deps: brm_mainwindow
// In-process, like with like: Edit > Cut of a 3000 x 2000 region of 400 points on a 4000 x 3000
// layer, and Paste as new Selection of what it put on the clipboard, through the real main window
// and document window on Qt's offscreen clipboard, beside Qt's own transfer of the same
// 3000 x 2000 picture (QClipboard::setImage, and image() after it), with and without one copy of
// the picture. Cut includes the cut-out, the
// cleared hole and its undo state; Paste includes reading the descriptor, building the outline's
// mask and the floating selection. Restoring the layer between runs is outside the timing.
// Each row counts the minor page faults of one run (`faults`): the fresh memory it touches, in
// pages. Run it also on an X screen (`Xvfb :77`, then `DISPLAY=:77 QT_QPA_PLATFORM=xcb`) for the
// xcb clipboard in the same process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>
#include <QSpinBox>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/editor_world.h"
#include "common/widget_bench_main.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/new_image_form.h"
#include "mainwindow/toolbox_host.h"
#include "platform/registry_store.h"
#include "raster/rubberband_layer.h"
#include "views/image32.h"

using namespace brm;

namespace {

// Minor page faults of this process so far.
double MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

constexpr int32_t kW = 4000, kH = 3000, kPoints = 400;

struct TWorld {
  brm::bench::TBenchFolders folders{"clipboard"};
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  TBitmap32 original;
  TWorld() {
    TMainFormParts parts;
    parts.CreateToolBox = CreateMainToolBox;
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
    doc = brm::bench::NewEditorDocument(*form, kW, kH);
    TBitmap32& b = *doc->ActiveLayer->Bitmap();
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        b.SetPixel(x, y,
                   0xFF000000u | uint32_t(x * 7 & 255) << 16 | uint32_t(y * 5 & 255) << 8 | uint32_t((x + y) & 255));
    original.Assign(&b);
  }
  // A region band of 400 points whose box is (500, 500, 3500, 2500), the pointer down.
  void MakeRegion() {
    auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
    band->ShapeCode = 6;
    band->SetScaled(true);
    for (int32_t i = 0; i < kPoints; ++i) {
      const double a = 2 * M_PI * i / kPoints;
      // A wavy ellipse, so that the outline is not a plain shape.
      const double r = i % 2 ? 1.0 : 0.9;
      band->Points[size_t(i)] = {int32_t(std::lround(2000 + 1500 * r * std::cos(a))),
                                 int32_t(std::lround(1500 + 1000 * r * std::sin(a)))};
    }
    band->PointCount = kPoints;
    band->SetLocation({500, 500, 3500, 2500});
    doc->RubberBand = band;
    doc->Host()->PressToolButton(tiPointer);
  }
  void DropFloating() {
    delete doc->FloatingLayer;
    doc->FloatingLayer = nullptr;
  }
};

void BM_CutRegion(benchmark::State& state) {
  TWorld& w = brm::bench::World<TWorld>();
  double faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.DropFloating();
    w.doc->ActiveLayer->Bitmap()->Assign(&w.original);
    w.MakeRegion();
    state.ResumeTiming();
    const double before = MinorFaults();
    w.form->RunCommand("Cut1");
    faults += MinorFaults() - before;
    benchmark::DoNotOptimize(w.doc->FloatingLayer);
  }
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  if (!w.doc->FloatingLayer || w.doc->FloatingLayer->Bitmap()->Width() != 3000) state.SkipWithError("no cut-out");
}

void BM_PasteRegion(benchmark::State& state) {
  TWorld& w = brm::bench::World<TWorld>();
  w.DropFloating();
  w.MakeRegion();
  w.form->RunCommand("Cut1");
  double faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.DropFloating();
    state.ResumeTiming();
    const double before = MinorFaults();
    w.form->RunCommand("Pasteasnewselection1");
    faults += MinorFaults() - before;
    benchmark::DoNotOptimize(w.doc->FloatingLayer);
  }
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  if (!w.doc->FloatingLayer || w.doc->FloatingLayer->Bitmap()->Width() != 3000) state.SkipWithError("no paste");
}

QImage PeerPicture() {
  QImage image(3000, 2000, QImage::Format_RGB32);
  for (int32_t y = 0; y < 2000; ++y)
    for (int32_t x = 0; x < 3000; ++x) image.setPixel(x, y, qRgb(x * 7 & 255, y * 5 & 255, (x + y) & 255));
  return image;
}

void BM_QtSetImage(benchmark::State& state) {
  brm::bench::World<TWorld>();
  const QImage image = PeerPicture();
  for (auto _ : state) QGuiApplication::clipboard()->setImage(image);
}

void BM_QtImage(benchmark::State& state) {
  brm::bench::World<TWorld>();
  QGuiApplication::clipboard()->setImage(PeerPicture());
  for (auto _ : state) {
    const QImage got = QGuiApplication::clipboard()->image();
    benchmark::DoNotOptimize(got.constBits());
  }
}

// The offscreen clipboard keeps a shared QImage, so the two rows above move no pixel; these rows
// add the one copy of the picture a transfer between programs costs at the least.
void BM_QtSetImageCopy(benchmark::State& state) {
  brm::bench::World<TWorld>();
  const QImage image = PeerPicture();
  double faults = 0;
  for (auto _ : state) {
    const double before = MinorFaults();
    QGuiApplication::clipboard()->setImage(image.copy());
    faults += MinorFaults() - before;
  }
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

void BM_QtImageCopy(benchmark::State& state) {
  brm::bench::World<TWorld>();
  QGuiApplication::clipboard()->setImage(PeerPicture());
  double faults = 0;
  for (auto _ : state) {
    const double before = MinorFaults();
    const QImage got = QGuiApplication::clipboard()->image().copy();
    faults += MinorFaults() - before;
    benchmark::DoNotOptimize(got.constBits());
  }
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_QtSetImageCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtImageCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CutRegion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtSetImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteRegion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtImage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
