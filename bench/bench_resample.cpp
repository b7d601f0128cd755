// deps: brm_shared
// Filtered resampling of a 4000 x 3000 picture: down to 1000 x 750 and up to 8000 x 6000, with
// Lanczos3 and Box. The picture is $BRM_BENCH_PICTURE when set (any format Qt reads; the
// comparison script hands the same file to ImageMagick), else a synthetic one. Also a wide
// synthetic 16000 x 1000 picture with Lanczos3, down to 4000 x 250 and up to 32000 x 2000, where
// the rows the vertical pass keeps are widest. The destination is allocated in the timed loop.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/resample.h"

namespace {

struct TSource {
  int32_t Width = 4000, Height = 3000;
  std::vector<brm::TColor32> Pixels;
};

// Smooth gradients with noise on top, like a photograph more than like a test card.
TSource Synthetic(int32_t width, int32_t height) {
  TSource s;
  s.Width = width;
  s.Height = height;
  s.Pixels.resize(size_t(s.Width) * size_t(s.Height));
  std::mt19937 rng(7);
  for (int32_t y = 0; y < s.Height; ++y)
    for (int32_t x = 0; x < s.Width; ++x) {
      uint32_t noise = rng() & 0x1F;
      uint32_t r = (uint32_t(x) * 255 / uint32_t(s.Width) + noise) & 0xFF;
      uint32_t g = (uint32_t(y) * 255 / uint32_t(s.Height) + noise) & 0xFF;
      uint32_t b = (uint32_t(x + y) * 255 / uint32_t(s.Width + s.Height)) & 0xFF;
      s.Pixels[size_t(y) * size_t(s.Width) + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  return s;
}

const TSource& WideSource() {
  static const TSource source = Synthetic(16000, 1000);
  return source;
}

const TSource& Source() {
  static const TSource source = [] {
    TSource s;
    if (const char* file = std::getenv("BRM_BENCH_PICTURE")) {
      QImage image(QString::fromLocal8Bit(file));
      if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_RGB32);
        s.Width = image.width();
        s.Height = image.height();
        s.Pixels.resize(size_t(s.Width) * size_t(s.Height));
        for (int y = 0; y < s.Height; ++y)
          std::memcpy(&s.Pixels[size_t(y) * size_t(s.Width)], image.constScanLine(y), size_t(s.Width) * 4);
        return s;
      }
    }
    return Synthetic(s.Width, s.Height);
  }();
  return source;
}

void Resample(benchmark::State& state, int32_t dstWidth, int32_t dstHeight, brm::TFilterProc filter, float support,
              const TSource& src = Source()) {
  brm::TConstPixelView from{src.Pixels.data(), src.Width, src.Height, src.Width};
  // The argument picks the row routines: 0 the widest the processor has, 1 at most AVX2, 2 SSE2.
  const brm::TResampleRows rows[] = {brm::TResampleRows::Widest, brm::TResampleRows::AVX2, brm::TResampleRows::SSE2};
  brm::SetResampleRows(rows[state.range(0)]);
  for (auto _ : state) {
    // A fresh destination bitmap each time.
    brm::TBitmap32 dst;
    dst.SetSize(dstWidth, dstHeight);
    brm::TPixelView to{dst.Bits(), dstWidth, dstHeight, dstWidth};
    brm::StretchPixels(to, dstWidth, dstHeight, from, src.Width, src.Height, filter, support, 0);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  brm::SetResampleRows(brm::TResampleRows::Widest);
  state.SetLabel(std::to_string(src.Width) + "x" + std::to_string(src.Height) + " -> " + std::to_string(dstWidth) +
                 "x" + std::to_string(dstHeight));
}

void BM_Lanczos3_Down(benchmark::State& s) { Resample(s, 1000, 750, brm::FilterLanczos3, 3.0f); }
void BM_Lanczos3_Up(benchmark::State& s) { Resample(s, 8000, 6000, brm::FilterLanczos3, 3.0f); }
void BM_Lanczos3_WideDown(benchmark::State& s) { Resample(s, 4000, 250, brm::FilterLanczos3, 3.0f, WideSource()); }
void BM_Lanczos3_WideUp(benchmark::State& s) { Resample(s, 32000, 2000, brm::FilterLanczos3, 3.0f, WideSource()); }
void BM_Box_Down(benchmark::State& s) { Resample(s, 1000, 750, brm::FilterBox, 0.5f); }
void BM_Box_Up(benchmark::State& s) { Resample(s, 8000, 6000, brm::FilterBox, 0.5f); }

BENCHMARK(BM_Lanczos3_Down)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lanczos3_Up)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lanczos3_WideDown)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lanczos3_WideUp)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Box_Down)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Box_Up)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
