// deps: brm_codecs brm_raster
// The colour-reduction driver that bench/quantize_vs_imagemagick_pngquant.sh runs beside
// ImageMagick's `-colors` and pngquant: it reads a picture, reduces it to at most n colours the
// way every paletted save does (the one palette chooser, each pixel to its nearest entry, no
// dithering) and writes an 8-bit paletted PNG.
//
//   brm_bench_quantize reduce <in> <out.png> <colours>
//
// Without a command it runs the palette choice and the mapping in-process on the 4000 x 3000
// photograph-like picture the other comparisons share.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/color_quantize.h"
#include "codecs/picture_io.h"
#include "common/driver_main.h"
#include "common/pictures.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + name);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void Reduce(const std::string& in, const std::string& out, int colours) {
  const std::vector<uint8_t> bytes = ReadAll(in);
  const brm::TRawImage img = brm::LoadPictureStream(bytes.data(), bytes.size());
  brm::TPngWriteOptions o;
  o.ColorType = brm::TPngColorType::Palette;
  o.BitDepth = 8;
  o.Palette = brm::ChoosePalette(img.Pixels.data(), img.Pixels.size(), colours);
  o.CompressionLevel = 1;
  WriteAll(out, brm::EncodePng(img.Pixels.data(), img.Width, img.Height, o));
}

const std::vector<uint32_t>& Photo() {
  static const std::vector<uint32_t> pixels = [] {
    brm::TBitmap32 b;
    bench_pictures::MakePhoto(b);
    return std::vector<uint32_t>(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
  }();
  return pixels;
}

void BM_ChoosePalette256(benchmark::State& state) {
  const std::vector<uint32_t>& px = Photo();
  for (auto _ : state) benchmark::DoNotOptimize(brm::ChoosePalette(px.data(), px.size(), 256));
}
BENCHMARK(BM_ChoosePalette256)->Unit(benchmark::kMillisecond);

void BM_MapToPalette256(benchmark::State& state) {
  const std::vector<uint32_t>& px = Photo();
  const std::vector<uint32_t> palette = brm::ChoosePalette(px.data(), px.size(), 256);
  for (auto _ : state) benchmark::DoNotOptimize(brm::MapToPalette(px.data(), px.size(), palette));
}
BENCHMARK(BM_MapToPalette256)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_driver::Main(argc, argv, [](const std::string& command, int n, char** args) {
    if (command != "reduce") return false;
    if (n != 5) throw std::runtime_error("usage: brm_bench_quantize reduce <in> <out.png> <colours>");
    Reduce(args[2], args[3], std::stoi(args[4]));
    return true;
  });
}
