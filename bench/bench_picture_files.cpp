// deps: brm_raster brm_codecs
// Reading picture files the way File > Open does, allocation and the first touch of the memory
// included: an animated GIF opened as a picture (its first frame) and composed whole, a TIFF of
// one-row LZW strips, and a large bitmap file loaded into a TBitmap32.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codecs/gif_image.h"
#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"
#include "common/pictures.h"
#include "raster/bitmap32.h"

namespace {

void Setup() {
  static bool done = (brm::InstallLzwCodecs(), true);
  (void)done;
}

// 1600 x 1200 screen, 40 frames of 200 x 150 moving across it, their disposals taking turns
// (keep, clear to background, restore the previous picture), some with a transparent index.
const brm::TGifFile& AnimatedGif() {
  static const brm::TGifFile gif = [] {
    brm::TGifFile g;
    g.ScreenWidth = 1600;
    g.ScreenHeight = 1200;
    for (uint32_t i = 0; i < 256; ++i)
      g.GlobalPalette.push_back(0xFF000000u | i << 16 | (255 - i) << 8 | (i * 7 & 0xFF));
    std::mt19937 gen(5);
    for (int k = 0; k < 40; ++k) {
      brm::TGifFrame f;
      f.Left = (k * 137) % 1400;
      f.Top = (k * 89) % 1050;
      f.Width = 200;
      f.Height = 150;
      f.Palette = g.GlobalPalette;
      f.Indexes.ResizeForOverwrite(200 * 150);
      for (size_t i = 0; i < f.Indexes.size(); ++i) f.Indexes[i] = uint8_t((i / 200 + k * 3 + (gen() % 5)) & 0xFF);
      f.Disposal = uint8_t(1 + k % 3);
      f.TransparentIndex = k % 2 ? 7 : -1;
      f.DelayCs = 4;
      g.Frames.push_back(std::move(f));
    }
    return g;
  }();
  return gif;
}

const std::vector<uint8_t>& AnimatedGifFile() {
  Setup();
  static const std::vector<uint8_t> bytes = brm::EncodeGif(AnimatedGif());
  return bytes;
}

// File > Open of the animation as one picture: every frame read, the first composed.
void BM_GifAnimationOpenedAsPicture(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = AnimatedGifFile();
  for (auto _ : state) {
    brm::TRawImage img = brm::ReadGifStream(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(img.Pixels.data());
  }
}
BENCHMARK(BM_GifAnimationOpenedAsPicture)->Unit(benchmark::kMillisecond);

// Every frame composed as a whole picture of the screen.
void BM_GifAnimationComposed(benchmark::State& state) {
  Setup();
  const brm::TGifFile& gif = AnimatedGif();
  for (auto _ : state) {
    std::vector<brm::TRawImage> frames = brm::ComposeGifFrames(gif);
    benchmark::DoNotOptimize(frames.data());
  }
}
BENCHMARK(BM_GifAnimationComposed)->Unit(benchmark::kMillisecond);

// 2000 x 1500 RGB, LZW, one row a strip (1500 strips), as scanners and some writers store it.
void BM_TiffLzwOneRowStrips(benchmark::State& state) {
  Setup();
  static const std::vector<uint8_t> bytes = [] {
    brm::TRawImage img;
    img.Width = 2000;
    img.Height = 1500;
    img.Pixels.ResizeForOverwrite(size_t(img.Width) * size_t(img.Height));
    const std::vector<uint8_t> idx = bench_pictures::MakeIndexes();
    for (size_t i = 0; i < img.Pixels.size(); ++i)
      img.Pixels[i] = 0xFF000000u | uint32_t(idx[i]) << 16 | uint32_t(idx[i + 7]) << 8 | (i & 0x3F);
    brm::TTiffWriteOptions o;
    o.Compression = brm::tcLzw;
    o.RowsPerStrip = 1;
    return brm::EncodeTiff({img}, o);
  }();
  for (auto _ : state) {
    std::vector<brm::TTiffPage> pages = brm::ReadTiff(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(pages.data());
  }
}
BENCHMARK(BM_TiffLzwOneRowStrips)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 32-bit bitmap file loaded into a new TBitmap32.
void BM_BitmapFileLoaded(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("brm_bench_load_" + std::to_string(::getpid()) + ".bmp")).string();
  {
    brm::TBitmap32 photo;
    bench_pictures::MakePhoto(photo);
    photo.SaveToFile(path);
  }
  for (auto _ : state) {
    brm::TBitmap32 b;
    b.LoadFromFile(path);
    benchmark::DoNotOptimize(b.Bits());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_BitmapFileLoaded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
