// deps: brm_tools brm_document
// In-process, like with like: one key typed into a floating text layer that holds 40 lines of
// 2,000 characters (the document measures the text, sizes the layer and renders it, aliased, in
// DejaVu Sans 12), beside QPainter::drawText of the same text, aliased, in the same font, into a
// fresh transparent QImage of the size the layer takes. Allocation is in both. As in real typing,
// the layer shows the text before the key, whose last line no earlier iteration has typed, so the
// line the key changes is new to every cache.
#include <benchmark/benchmark.h>

#include "common/widget_bench_main.h"

#include <QImage>
#include <QPainter>
#include <string>

#include "../tests/document/painting_fixture.h"

using namespace brm;

namespace {

// 40 lines of 49 characters and a carriage return: 2,000 characters.
std::string FortyLines() {
  std::string text;
  for (int32_t line = 0; line < 40; ++line) {
    for (int32_t i = 0; i < 49; ++i) text += char('a' + (line * 7 + i) % 26);
    text += '\r';
  }
  return text;
}

struct TypingDocument {
  testing_tools::PaintDoc d{1600, 1200};
  TBitmapLayer* layer;
  TypingDocument() {
    d.painting.O.Font.Name = "DejaVu Sans";
    d.painting.O.Font.Size = 12;
    d.host.Tags[tiText] = 0;
    layer = new TBitmapLayer(d.form->ImgView321->Layers());
    layer->Bitmap()->SetSize(10, 10);
    layer->SetLocation({20, 20, 30, 30});
    d.form->FloatingLayer = layer;
    d.form->TextLayerPending = true;
  }
};

// A last line of four letters, different for every n below 26^4.
std::string FreshLastLine(uint32_t n) {
  std::string s(4, 'a');
  for (char& c : s) c = char('a' + n % 26), n /= 26;
  return s;
}

void BM_TypeKey_FloatingText40Lines_Ours(benchmark::State& state) {
  TypingDocument t;
  const std::string text = FortyLines();
  TChildForm& f = *t.d.form;
  uint32_t n = 0;
  std::string last;
  for (auto _ : state) {
    state.PauseTiming();
    last = FreshLastLine(n++);
    f.TypedText = text + last.substr(0, 3);
    f.FormKeyPress(uint8_t(last[3]));  // the layer as it stood before the key
    state.ResumeTiming();
    f.FormKeyPress('x');
    benchmark::DoNotOptimize(t.layer->Bitmap()->Bits());
  }
  const TBitmap32& b = *t.layer->Bitmap();
  state.counters["w"] = b.Width();
  state.counters["h"] = b.Height();
  if (f.TypedText != text + last + "x" || b.Width() < 200) state.SkipWithError("the key is not in the text layer");
}

void BM_TypeKey_FloatingText40Lines_QPainterDrawText(benchmark::State& state) {
  // The layer's size after the key, as ours gives it.
  TypingDocument t;
  t.d.form->TypedText = FortyLines() + FreshLastLine(0);
  t.d.form->FormKeyPress('x');
  const int32_t w = t.layer->Bitmap()->Width(), h = t.layer->Bitmap()->Height();
  QString text = QString::fromStdString(FortyLines() + FreshLastLine(0) + "x");
  text.replace('\r', '\n');
  QFont font("DejaVu Sans");
  font.setPointSize(12);
  font.setStyleStrategy(QFont::NoAntialias);
  for (auto _ : state) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x99, 0x66, 0x33));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["w"] = w;
  state.counters["h"] = h;
}

}  // namespace

BENCHMARK(BM_TypeKey_FloatingText40Lines_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TypeKey_FloatingText40Lines_QPainterDrawText)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) { return brm::bench::RunWidgetBenchmarks(argc, argv); }
