// deps: brm_mainwindow
// In-process, like with like: File > Acquire from Screen Capture > "Capture Entire Desktop"
// through the real main window up to the shown document (the wait after minimising set to 0),
// beside QScreen::grabWindow of the same screen alone. Run on an X screen (Xvfb) of 3840 x 2160:
//   Xvfb :77 -screen 0 3840x2160x24 & DISPLAY=:77 QT_QPA_PLATFORM=xcb brm_bench_screen_capture
// Closing the document between runs is outside the timing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/editor_world.h"
#include "common/widget_bench_main.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "platform/registry_store.h"
#include "views/image32.h"

using namespace brm;

namespace {

struct TCaptureWorld {
  brm::bench::TBenchFolders folders{"capture"};
  std::unique_ptr<TMainForm> form;
  TCaptureWorld() {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->CaptureDelay = 0;
    form->show();
  }
  void CloseDocuments() {
    for (QMdiSubWindow* w : form->MDIClient->subWindowList()) {
      if (auto* doc = dynamic_cast<TChildForm*>(w)) doc->Modified = false;
      form->MDIClient->removeSubWindow(w);
      delete w;
    }
  }
};

void BM_CaptureEntireDesktop(benchmark::State& state) {
  TCaptureWorld& w = brm::bench::World<TCaptureWorld>();
  int32_t width = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.CloseDocuments();
    state.ResumeTiming();
    w.form->CaptureDesktop1->trigger();
    state.PauseTiming();
    const QList<QMdiSubWindow*> docs = w.form->MDIClient->subWindowList();
    width = docs.isEmpty() ? 0 : dynamic_cast<TChildForm*>(docs.last())->ImgView321->Bitmap()->Width();
    state.ResumeTiming();
  }
  if (width <= 0) state.SkipWithError("no document: the display cannot be read (run on Xvfb with xcb)");
  state.counters["width"] = width;
}

void BM_QtGrabWindow(benchmark::State& state) {
  brm::bench::World<TCaptureWorld>();
  QScreen* screen = QGuiApplication::primaryScreen();
  int32_t width = 0;
  for (auto _ : state) {
    const QPixmap shot = screen->grabWindow(0);
    width = shot.width();
    benchmark::DoNotOptimize(shot.cacheKey());
  }
  state.counters["width"] = width;
}

}  // namespace

BENCHMARK(BM_QtGrabWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEntireDesktop)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
