// deps: brm_publish brm_codecs ZLIB::ZLIB
// The album viewer showing an item: read from the album file, inflated and decoded, for a
// 4000 x 3000 JPEG and a 36 MB BMP. The inflate step alone is compared with gzip -dc of the same
// deflate data in the same run, whole process against whole process (both started through the
// shell, output to /dev/null), and in-process against zlib's own raw inflate.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/files.h"
#include "publish/album/album_format.h"

namespace {

using bench_files::ReadFile;
using bench_files::WriteFile;

namespace fs = std::filesystem;

struct TFixture {
  std::string dir, album, jpegDeflate, bmpDeflate, jpegGzip, bmpGzip;
  brm::AlbumReader reader;
  std::vector<uint8_t> jpegCompressed, bmpCompressed;
  size_t jpegSize = 0, bmpSize = 0;
};

// The gzip file of a raw deflate stream: the same compressed bytes with gzip's header and trailer.
std::vector<uint8_t> GzipOf(const std::vector<uint8_t>& deflated, const std::vector<uint8_t>& original) {
  std::vector<uint8_t> gz = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
  gz.insert(gz.end(), deflated.begin(), deflated.end());
  const uint32_t crc = uint32_t(crc32(0, original.data(), uInt(original.size())));
  const uint32_t size = uint32_t(original.size());
  for (uint32_t v : {crc, size})
    for (int i = 0; i < 4; ++i) gz.push_back(uint8_t(v >> (8 * i)));
  return gz;
}

TFixture& Fixture() {
  static TFixture f = [] {
    TFixture t;
    char pattern[] = "/tmp/brm_bench_album_XXXXXX";
    t.dir = mkdtemp(pattern);
    const std::vector<uint32_t> big = bench_files::PhotoPixels(4000, 3000);
    brm::TJpegWriteOptions jpeg;
    jpeg.Quality = 85;
    const std::vector<uint8_t> jpegFile = brm::EncodeJpeg(big.data(), 4000, 3000, jpeg);
    const std::vector<uint32_t> bmpPixels = bench_files::PhotoPixels(3000, 3000);
    const std::vector<uint8_t> bmpFile = brm::EncodeBitmap(bmpPixels.data(), 3000, 3000);  // 32-bit: 36 MB
    t.jpegSize = jpegFile.size();
    t.bmpSize = bmpFile.size();
    WriteFile(t.dir + "/photo.jpg", jpegFile);
    WriteFile(t.dir + "/scan.bmp", bmpFile);
    WriteFile(t.dir + "/player", std::vector<uint8_t>(4096, 0x90));
    t.album = t.dir + "/album";
    brm::WriteAlbum(t.dir + "/player", t.album, {{t.dir + "/photo.jpg", 0, 5, 0}, {t.dir + "/scan.bmp", 0, 5, 0}},
                    brm::AlbumTrailer{});
    t.reader.Open(t.album);
    const std::vector<uint8_t> all = ReadFile(t.album);
    for (size_t i = 0; i < 2; ++i) {
      const brm::AlbumEntry& e = t.reader.Entries()[i];
      std::vector<uint8_t> compressed(all.begin() + e.DataOffset, all.begin() + e.DataOffset + e.DataSize);
      const std::string base = t.dir + (i == 0 ? "/jpeg" : "/bmp");
      WriteFile(base + ".deflate", compressed);
      WriteFile(base + ".gz", GzipOf(compressed, i == 0 ? jpegFile : bmpFile));
      (i == 0 ? t.jpegCompressed : t.bmpCompressed) = std::move(compressed);
    }
    t.jpegDeflate = t.dir + "/jpeg.deflate";
    t.bmpDeflate = t.dir + "/bmp.deflate";
    t.jpegGzip = t.dir + "/jpeg.gz";
    t.bmpGzip = t.dir + "/bmp.gz";
    return t;
  }();
  return f;
}

std::string self;  // this program, started again to inflate a file as a process of its own

// The whole show of one item: read from the album, inflate, decode.
void BM_ShowItem(benchmark::State& state) {
  TFixture& f = Fixture();
  const size_t index = size_t(state.range(0));
  for (auto _ : state) {
    const std::vector<uint8_t> data = f.reader.ReadItem(index);
    brm::TRawImage picture = brm::LoadPictureStream(data.data(), data.size());
    benchmark::DoNotOptimize(picture.Pixels.data());
  }
  state.SetLabel(index == 0 ? "4000x3000 JPEG" : "3000x3000 32-bit BMP, 36 MB");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(index == 0 ? f.jpegSize : f.bmpSize));
}
BENCHMARK(BM_ShowItem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Inflate alone, in-process: ours, then zlib's raw inflate on the same bytes into a buffer
// allocated per run as ours does.
void BM_InflateOurs(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::vector<uint8_t>& in = state.range(0) == 0 ? f.jpegCompressed : f.bmpCompressed;
  for (auto _ : state) {
    std::vector<uint8_t> out = brm::InflateRaw(in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(state.range(0) == 0 ? f.jpegSize : f.bmpSize));
}
BENCHMARK(BM_InflateOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateZlibDirect(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::vector<uint8_t>& in = state.range(0) == 0 ? f.jpegCompressed : f.bmpCompressed;
  const size_t size = state.range(0) == 0 ? f.jpegSize : f.bmpSize;
  for (auto _ : state) {
    std::vector<uint8_t> out(size);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_InflateZlibDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Whole process against whole process: this program inflating the deflate file, and gzip -dc of
// the gzip file holding the same deflate stream; both write to /dev/null.
void BM_InflateProcessOurs(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::string command =
      "'" + self + "' --inflate-raw '" + (state.range(0) == 0 ? f.jpegDeflate : f.bmpDeflate) + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("inflate failed");
}
BENCHMARK(BM_InflateProcessOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateProcessGzip(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::string command = "gzip -dc '" + (state.range(0) == 0 ? f.jpegGzip : f.bmpGzip) + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("gzip failed");
}
BENCHMARK(BM_InflateProcessGzip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--inflate-raw") == 0) {
    const std::vector<uint8_t> in = ReadFile(argv[2]);
    const std::vector<uint8_t> out = brm::InflateRaw(in.data(), in.size());
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
  }
  self = fs::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Fixture().dir.empty()) fs::remove_all(Fixture().dir);
  return 0;
}
