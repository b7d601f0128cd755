// deps: brm_document
// Repaint of a document window's edit view: a 4000 x 3000 document of five image layers (the
// bottom opaque, four blended at different opacities) composed by the document's own paint
// stages on the checkerboard, in a 1600 x 1000 view at zoom 1 and at zoom 0.25. Each iteration
// marks the picture out of date and paints the view's off-screen buffer, as a scroll or an edit
// does; the buffer keeps its memory between iterations, as in the running program.
#include <benchmark/benchmark.h>

#include "common/widget_bench_main.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "common/five_layer_document.h"
#include "document/child_form.h"
#include "views/image32.h"

using namespace brm;

namespace {

struct Document {
  testing_tools::TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
};

std::unique_ptr<Document> MakeDocument(float zoom) {
  auto d = std::make_unique<Document>();
  d->form = std::make_unique<TChildForm>(&d->host);
  TChildForm& f = *d->form;
  bench::FillFiveLayerDocument(f);
  f.Zoom = zoom;
  f.ImgView321->SetScale(zoom);
  f.ImgView321->ScrollToCenter(2000, 1500);
  f.ImgView321->PaintBuffer();
  return d;
}

void Repaint(benchmark::State& state, float zoom) {
  auto d = MakeDocument(zoom);
  TImgView32* view = d->form->ImgView321;
  for (auto _ : state) {
    view->Invalidate();
    view->PaintBuffer();
    benchmark::DoNotOptimize(view->Buffer()->GetPixel(800, 500));
  }
  state.counters["buffer_w"] = view->Buffer()->Width();
  state.counters["buffer_h"] = view->Buffer()->Height();
}

void BM_DocumentRepaint_Zoom1(benchmark::State& state) { Repaint(state, 1.0f); }
void BM_DocumentRepaint_Zoom025(benchmark::State& state) { Repaint(state, 0.25f); }

}  // namespace

BENCHMARK(BM_DocumentRepaint_Zoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentRepaint_Zoom025)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
