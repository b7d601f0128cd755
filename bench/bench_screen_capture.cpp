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

#include "common/widget_bench_main.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "platform/registry_store.h"
#include "views/image32.h"

using namespace brm;

namespace {

struct TCaptureWorld {
  std::string root;
  std::unique_ptr<TMainForm> form;
  TCaptureWorld() {
    char tmpl[] = "/tmp/brm_bench_capture_XXXXXX";
    root = mkdtemp(tmpl);
    for (const char* sub : {"config", "data", "cache", "work"}) std::filesystem::create_directory(root + "/" + sub);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("BRM_WORK_DIR", (root + "/work").c_str(), 1);
    TRegistryStore::Instance().SetLocation(root + "/registry");
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->CaptureDelay = 0;
    form->show();
  }
  ~TCaptureWorld() {
    form.reset();
    std::filesystem::remove_all(root);
  }
  void CloseDocuments() {
    for (QMdiSubWindow* w : form->MDIClient->subWindowList()) {
      if (auto* doc = dynamic_cast<TChildForm*>(w)) doc->Modified = false;
      form->MDIClient->removeSubWindow(w);
      delete w;
    }
  }
};

std::unique_ptr<TCaptureWorld> captureWorld;
TCaptureWorld& CaptureWorld() {
  if (!captureWorld) {
    captureWorld = std::make_unique<TCaptureWorld>();
    qAddPostRoutine([] { captureWorld.reset(); });
  }
  return *captureWorld;
}

void BM_CaptureEntireDesktop(benchmark::State& state) {
  TCaptureWorld& w = CaptureWorld();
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
  CaptureWorld();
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
