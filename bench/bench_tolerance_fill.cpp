// deps: brm_raster
// The tolerance fill of a 4000 x 3000 region (a maze of corridors whose colours vary a little,
// between black walls), in-process; and, called with arguments, the driver that the side-by-side
// comparison runs as a whole process (bench/tolerance_fill_vs_imagemagick.sh):
//
//   brm_bench_tolerance_fill --make <picture.bmp>
//   brm_bench_tolerance_fill --fill <in.bmp> <out.bmp> <x> <y> <tolerance 0..100> <ref rrggbb>
//
// The driver reads the picture, fills from (x, y) with red in the plain colour mode at full
// intensity and writes the result, as the peer's command line does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "raster/bitmap32.h"
#include "raster/tolerance_fill.h"

namespace {

using brm::TBitmap32;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr brm::TColor kRef = 0xC8A078;  // (120, 160, 200)

// Corridors 5 pixels wide between 1-pixel walls with gaps, so the fill winds through the whole
// picture; each corridor pixel differs from (120, 160, 200) by up to 6 in every channel.
void MakePicture(TBitmap32& bmp) {
  bmp.SetSize(kWidth, kHeight);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < kHeight; ++y) {
    brm::TColor32* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 134775813u + 1;
      int32_t d = int32_t(seed >> 28) - 8;  // -8..7
      d = d < -6 ? -6 : (d > 6 ? 6 : d);
      row[x] = brm::Color32FromRGBA(uint8_t(120 + d), uint8_t(160 - d), uint8_t(200 + d / 2));
    }
    if (y % 6 == 5) {
      int32_t gap = (y / 6) % 2 ? 3 : kWidth - 4;
      for (int32_t x = 0; x < kWidth; ++x)
        if (x < gap - 2 || x > gap + 2) row[x] = 0xFF000000u;
    }
  }
}

void Fill(TBitmap32& bmp, int32_t x, int32_t y, double tolerance, brm::TColor ref) {
  TBitmap32 mask;
  brm::ToleranceFill(mask, bmp, x, y, 0x0000FF, ref, tolerance, 0.1, 0.0, brm::fmColor, "");
}

// Fills a fresh copy of the maze from (0, 0) each round; the copy is not timed.
template <typename F>
void RunOnMaze(benchmark::State& state, F fill) {
  TBitmap32 picture, work;
  MakePicture(picture);
  work.SetSize(kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.Bits(), picture.Bits(), size_t(kWidth) * kHeight * 4);
    state.ResumeTiming();
    fill(work);
    benchmark::DoNotOptimize(work.Bits());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// The plain colour mode, as the side-by-side driver runs it.
void BM_ToleranceFill4000x3000(benchmark::State& state) {
  RunOnMaze(state, [](TBitmap32& work) { Fill(work, 0, 0, 0.1, kRef); });
}
BENCHMARK(BM_ToleranceFill4000x3000)->Unit(benchmark::kMillisecond);

// The region mode of the gradient and texture fills: white region on black, and its box.
void BM_RegionFill4000x3000(benchmark::State& state) {
  RunOnMaze(state, [](TBitmap32& work) {
    TBitmap32 mask;
    brm::ToleranceFill(mask, work, 0, 0, 0xFFFFFF, kRef, 0.1, 0.1, 1.0, brm::fmRegion, "");
  });
}
BENCHMARK(BM_RegionFill4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
    TBitmap32 bmp;
    MakePicture(bmp);
    bmp.SaveToFile(argv[2]);
    return 0;
  }
  if (argc == 8 && std::strcmp(argv[1], "--fill") == 0) {
    try {
      TBitmap32 bmp;
      bmp.LoadFromFile(argv[2]);
      uint32_t rgb = uint32_t(std::strtoul(argv[7], nullptr, 16));
      brm::TColor ref = brm::TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
      Fill(bmp, std::atoi(argv[4]), std::atoi(argv[5]), std::atof(argv[6]) / 100.0, ref);
      bmp.SaveToFile(argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
