// deps: brm_publish brm_codecs ZLIB::ZLIB
// Building an album: 100 files of about 4 MB each (50 24-bit BMP pictures of a noisy gradient and
// 50 JPEG files of noisy photographs-like pictures at quality 95), about 400 MB in all, packed
// behind a 1 MB player program. Compared in-process against zlib's gzip at level 6 (what
// "gzip -6" runs) over the same files in the same run: both read every file from disk, compress
// it and write one output file, one thread each, allocation included. The album build also
// reports the longest time between two progress calls (the builder repaints its progress window
// from them).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/files.h"
#include "publish/album/album_format.h"

namespace {

using bench_files::WriteFile;

namespace fs = std::filesystem;

struct TAlbumInput {
  fs::path dir;
  std::string player;
  std::vector<std::string> files;
  uint64_t bytes = 0;
};

const TAlbumInput& Input() {
  static TAlbumInput in = [] {
    TAlbumInput t;
    t.dir = fs::temp_directory_path() / ("brm_bench_album_" + std::to_string(::getpid()));
    fs::create_directories(t.dir);
    std::mt19937 gen(7);
    t.player = (t.dir / "BRMViewer").string();
    std::vector<uint8_t> program(1 << 20);
    for (auto& b : program) b = uint8_t(gen() % 64);
    WriteFile(t.player, program);
    const int w = 1280, h = 1040;  // 24-bit rows of 3840 bytes: about 4 MB
    for (int i = 0; i < 100; ++i) {
      std::vector<uint8_t> data;
      if (i % 2 == 0) {
        data.assign(54 + size_t(w) * h * 3, 0);
        data[0] = 'B', data[1] = 'M';
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            uint8_t* p = data.data() + 54 + (size_t(y) * w + x) * 3;
            p[0] = uint8_t(x * 255 / w + gen() % 9);
            p[1] = uint8_t(y * 255 / h + gen() % 9);
            p[2] = uint8_t((x + y + i * 13) & 0xFF);
          }
      } else {
        // A real JPEG file: a gradient under strong noise, which keeps it near 4 MB.
        const int jw = 2800, jh = 2200;
        std::vector<uint32_t> pixels(size_t(jw) * jh);
        for (int y = 0; y < jh; ++y)
          for (int x = 0; x < jw; ++x) {
            const uint32_t r = uint32_t(x * 200 / jw + gen() % 56), g = uint32_t(y * 200 / jh + gen() % 56),
                           b = uint32_t((x + y + i) % 200 + gen() % 56);
            pixels[size_t(y) * jw + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
          }
        brm::TJpegWriteOptions options;
        options.Quality = 95;
        data = brm::EncodeJpeg(pixels.data(), jw, jh, options);
      }
      const std::string name = (t.dir / ("picture" + std::to_string(i) + (i % 2 ? ".jpg" : ".bmp"))).string();
      WriteFile(name, data);
      t.files.push_back(name);
      t.bytes += data.size();
    }
    return t;
  }();
  return in;
}

void BM_AlbumBuild(benchmark::State& state) {
  const TAlbumInput& in = Input();
  std::vector<brm::AlbumItemSource> items;
  for (const std::string& f : in.files) items.push_back({f, 0, 5, 0});
  const std::string target = (in.dir / "Album").string();
  using Clock = std::chrono::steady_clock;
  double longestGap = 0;
  for (auto _ : state) {
    Clock::time_point last = Clock::now();
    brm::WriteAlbum(in.player, target, items, brm::AlbumTrailer{}, [&] {
      const Clock::time_point now = Clock::now();
      longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes));
  state.counters["input_MB"] = double(in.bytes) / 1e6;
  state.counters["longest_progress_gap_ms"] = longestGap;
  fs::remove(target);
}

// gzip at level 6 of the same files into one output file, as "gzip -6 -c files > out" does.
void BM_Gzip6SameFiles(benchmark::State& state) {
  const TAlbumInput& in = Input();
  const std::string target = (in.dir / "files.gz").string();
  for (auto _ : state) {
    std::FILE* out = std::fopen(target.c_str(), "wb");
    for (const std::string& f : in.files) {
      std::ifstream src(f, std::ios::binary);
      std::vector<uint8_t> raw(fs::file_size(f));
      src.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
      z_stream zs{};
      deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
      std::vector<uint8_t> packed(deflateBound(&zs, uLong(raw.size())));
      zs.next_in = raw.data();
      zs.avail_in = uInt(raw.size());
      zs.next_out = packed.data();
      zs.avail_out = uInt(packed.size());
      deflate(&zs, Z_FINISH);
      std::fwrite(packed.data(), 1, zs.total_out, out);
      deflateEnd(&zs);
    }
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes));
  fs::remove(target);
}

BENCHMARK(BM_AlbumBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Gzip6SameFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Input().dir);
  return 0;
}
