// deps: brm_screensaver ZLIB::ZLIB
// The screen saver getting a picture ready, as a whole process: one item of a saver copy (the
// built BRMSaver program with an album appended) read from the file, inflated and decoded by the
// saver's own reading, the decoded picture written out (a binary PPM for the JPEG item, as djpeg
// writes; the 32-bit pixels for the BMP item, as many bytes as gzip -dc writes of it).
// bench/saver_vs_gzip_djpeg.sh runs it against gzip -dc piped into djpeg, and gzip -dc alone.
//
//   brm_bench_saver_process make <dir>               <dir>/saver.scr with a 4000 x 3000 JPEG item
//                                                    and a 36 MB BMP item; <dir>/jpeg.gz and
//                                                    <dir>/bmp.gz: the same deflate streams in gzip
//   brm_bench_saver_process show <copy> <index> <out>
//
// Without a command it runs the showing in-process, as benchmarks, on the files of BRM_BENCH_DIR.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/driver_main.h"
#include "common/files.h"
#include "publish/album/album_format.h"

namespace {

using bench_files::ReadFile;
using bench_files::TOutput;
using bench_files::WriteFile;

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

void Make(const std::string& dir) {
  const std::vector<uint32_t> photo = bench_files::PhotoPixels(4000, 3000);
  brm::TJpegWriteOptions jpeg;
  jpeg.Quality = 85;
  const std::vector<uint8_t> jpegFile = brm::EncodeJpeg(photo.data(), 4000, 3000, jpeg);
  const std::vector<uint32_t> scan = bench_files::PhotoPixels(3000, 3000);
  const std::vector<uint8_t> bmpFile = brm::EncodeBitmap(scan.data(), 3000, 3000);  // 32-bit: 36 MB
  WriteFile(dir + "/photo.jpg", jpegFile);
  WriteFile(dir + "/scan.bmp", bmpFile);
  const std::string copy = dir + "/saver.scr";
  brm::AlbumTrailer trailer;
  trailer.Options = brm::aoFullScreen | brm::aoScreenSaver;
  brm::WriteAlbum(BRM_SAVER_PROGRAM, copy, {{dir + "/photo.jpg", 118, 5, 0}, {dir + "/scan.bmp", 118, 5, 0}}, trailer);
  brm::AlbumReader reader;
  if (!reader.Open(copy)) throw std::runtime_error("the saver copy holds no album");
  const std::vector<uint8_t> all = ReadFile(copy);
  for (size_t i = 0; i < 2; ++i) {
    const brm::AlbumEntry& e = reader.Entries()[i];
    const std::vector<uint8_t> deflated(all.begin() + e.DataOffset, all.begin() + e.DataOffset + e.DataSize);
    WriteFile(dir + (i == 0 ? "/jpeg.gz" : "/bmp.gz"), GzipOf(deflated, i == 0 ? jpegFile : bmpFile));
  }
}

// What the saver does before a transition: the item read, inflated and decoded.
brm::TRawImage Show(const std::string& copy, size_t index) {
  brm::AlbumReader album;
  if (!album.Open(copy)) throw std::runtime_error(copy + " holds no album");
  return album.ReadPicture(index);
}

void ShowToFile(const std::string& copy, size_t index, const std::string& out) {
  const brm::TRawImage picture = Show(copy, index);
  TOutput file(out);
  if (index == 0) {
    const std::string header =
        "P6\n" + std::to_string(picture.Width) + " " + std::to_string(picture.Height) + "\n255\n";
    file.Write(header.data(), header.size());
    std::vector<uint8_t> row(size_t(picture.Width) * 3);
    for (int32_t y = 0; y < picture.Height; ++y) {
      const uint32_t* px = picture.Pixels.data() + size_t(y) * size_t(picture.Width);
      for (int32_t x = 0; x < picture.Width; ++x) {
        row[size_t(x) * 3] = uint8_t(px[x] >> 16);
        row[size_t(x) * 3 + 1] = uint8_t(px[x] >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(px[x]);
      }
      file.Write(row.data(), row.size());
    }
  } else {
    file.Write(picture.Pixels.data(), picture.Pixels.size() * sizeof(uint32_t));
  }
}

std::string BenchDir() {
  const char* d = std::getenv("BRM_BENCH_DIR");
  return d ? d : "/tmp";
}

void BM_SaverShowsItem(benchmark::State& state) {
  const std::string copy = BenchDir() + "/saver.scr";
  try {
    for (auto _ : state) {
      brm::TRawImage picture = Show(copy, size_t(state.range(0)));
      benchmark::DoNotOptimize(picture.Pixels.data());
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetLabel(state.range(0) == 0 ? "4000x3000 JPEG" : "3000x3000 32-bit BMP, 36 MB");
}
BENCHMARK(BM_SaverShowsItem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_driver::Main(argc, argv, [](const std::string& cmd, int n, char** a) {
    if (cmd == "make" && n == 3) return Make(a[2]), true;
    if (cmd == "show" && n == 5) return ShowToFile(a[2], size_t(std::stoul(a[3])), a[4]), true;
    return false;
  });
}
