// deps: brm_codecs brm_raster png
// Saving the shared 4000 x 3000 photograph as an 8-bit RGBA PNG file, in-process, each side
// writing the whole file into the work folder (BRM_BENCH_DIR, in memory where bench/compare.sh
// runs it):
//   - BM_PngSave_LibpngRoute: our SavePngFile with default options (libpng's filters and level),
//     which goes through libpng's own row writer;
//   - BM_PngSave_PlainLibpng: a plain libpng program: each row converted to R, G, B, A bytes just
//     before it is handed to png_write_row, libpng's defaults, written through png_init_io; its
//     file is byte for byte ours;
//   - BM_PngSave_FastRoute: our SavePngFile with all five filters named: each row filtered with
//     the one that suits it best and the whole deflated by libdeflate; its file must be no larger
//     than libpng's defaults make it.
//
// `brm_bench_png check` prints whether the libpng route's file equals the plain program's, and
// the sizes of the three files.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/pictures.h"

namespace {

using bench_pictures::Photo;

const uint32_t* PhotoBits() { return reinterpret_cast<const uint32_t*>(Photo().Bits()); }

std::string Dir() {
  const char* d = std::getenv("BRM_BENCH_DIR");
  return d ? d : "/tmp";
}

void PlainLibpng(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + name);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("libpng failed");
  }
  png_init_io(png, f);
  const int32_t w = bench_pictures::kW, h = bench_pictures::kH;
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* s = PhotoBits() + size_t(y) * size_t(w);
    uint8_t* o = row.data();
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = s[x];
      *o++ = uint8_t(c >> 16), *o++ = uint8_t(c >> 8), *o++ = uint8_t(c), *o++ = uint8_t(c >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

brm::TPngWriteOptions AllFilters() {
  brm::TPngWriteOptions o;
  o.Filters = PNG_ALL_FILTERS;
  return o;
}

void BM_PngSave_LibpngRoute(benchmark::State& state) {
  const std::string name = Dir() + "/png_ours.png";
  for (auto _ : state) brm::SavePngFile(name, PhotoBits(), bench_pictures::kW, bench_pictures::kH);
}

void BM_PngSave_PlainLibpng(benchmark::State& state) {
  const std::string name = Dir() + "/png_plain.png";
  for (auto _ : state) PlainLibpng(name);
}

void BM_PngSave_FastRoute(benchmark::State& state) {
  const std::string name = Dir() + "/png_fast.png";
  for (auto _ : state) brm::SavePngFile(name, PhotoBits(), bench_pictures::kW, bench_pictures::kH, AllFilters());
}

BENCHMARK(BM_PngSave_LibpngRoute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngSave_PlainLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngSave_FastRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<uint8_t> Bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int Check() {
  const std::string ours = Dir() + "/png_check_ours.png", plain = Dir() + "/png_check_plain.png",
                    fast = Dir() + "/png_check_fast.png";
  brm::SavePngFile(ours, PhotoBits(), bench_pictures::kW, bench_pictures::kH);
  PlainLibpng(plain);
  brm::SavePngFile(fast, PhotoBits(), bench_pictures::kW, bench_pictures::kH, AllFilters());
  const std::vector<uint8_t> a = Bytes(ours), b = Bytes(plain), c = Bytes(fast);
  std::printf(
      "{\"libpng_route_same_bytes\": %s, \"bytes_libpng_route\": %zu, \"bytes_plain_libpng\": %zu, "
      "\"bytes_fast_route\": %zu}\n",
      a == b && !a.empty() ? "true" : "false", a.size(), b.size(), c.size());
  for (const std::string& n : {ours, plain, fast}) std::remove(n.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "check") == 0) return Check();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
