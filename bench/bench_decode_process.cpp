// deps: brm_codecs
// The whole-process decoding driver that bench/compare.sh runs against the peers' command-line
// decoders. It links the codecs alone, so that it starts as lightly as they do.
//
//   brm_bench_decode_process gif2rgb <in.gif> <out.rgb>   raw red, green, blue bytes (as gif2rgb -1)
//   brm_bench_decode_process djpeg <in.jpg> <out.ppm>     binary PPM (as djpeg -outfile)
//
// Without a command it runs the same jobs in-process, file to file, as benchmarks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "common/driver_main.h"
#include "common/files.h"
#include "common/ppm.h"

namespace {

using bench_files::TOutput;

// The input mapped, not copied: the peers read theirs through small stdio buffers.
class TMappedFile {
 public:
  explicit TMappedFile(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
      if (fd >= 0) close(fd);
      throw std::runtime_error("cannot open " + name);
    }
    size_ = size_t(st.st_size);
    map_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (map_ == MAP_FAILED) throw std::runtime_error("cannot map " + name);
  }
  ~TMappedFile() { munmap(map_, size_); }
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  const uint8_t* Data() const { return static_cast<const uint8_t*>(map_); }
  size_t Size() const { return size_; }

 private:
  void* map_ = nullptr;
  size_t size_ = 0;
};

using bench_ppm::PackRgb;

// As gif2rgb does: the frame decoded to palette indexes, each row turned into red, green, blue
// through the palette and written. Pictures that need composing (several frames, a frame off the
// screen, transparency) go through the 32-bit composing of the editor's reader.
void GifToRgb(const std::string& in, const std::string& out) {
  brm::InstallLzwCodecs();
  brm::TGifFile gif;
  {
    const TMappedFile file(in);
    gif = brm::ReadGif(file.Data(), file.Size());
  }
  const brm::TGifFrame& f = gif.Frames.front();
  const int32_t w = gif.ScreenWidth, h = gif.ScreenHeight;
  TOutput file(out);
  std::vector<uint8_t> row(size_t(w) * 3);
  if (gif.Frames.size() == 1 && f.Left == 0 && f.Top == 0 && f.Width == w && f.Height == h && f.TransparentIndex < 0) {
    uint8_t rgb[256][3] = {};
    for (size_t i = 0; i < 256; ++i) {
      const uint32_t c = i < f.Palette.size() ? f.Palette[i] : 0xFF000000u;
      rgb[i][0] = uint8_t(c >> 16), rgb[i][1] = uint8_t(c >> 8), rgb[i][2] = uint8_t(c);
    }
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* idx = f.Indexes.data() + size_t(y) * size_t(w);
      for (int32_t x = 0; x < w; ++x) std::memcpy(&row[size_t(x) * 3], rgb[idx[x]], 3);
      file.Write(row.data(), row.size());
    }
    return;
  }
  const brm::TRawImage image = brm::ComposeGifFrames(gif).front();
  for (int32_t y = 0; y < image.Height; ++y) {
    PackRgb(image.Pixels.data() + size_t(y) * size_t(image.Width), row.data(), image.Width);
    file.Write(row.data(), row.size());
  }
}

// As djpeg does by default: a binary PPM. The editor's JPEG reader hands the picture over a band
// of rows at a time (the band reused, so the pixels stay in the cache and no whole picture is
// allocated), and each band is packed into one reused block of red, green, blue bytes and
// written with one call.
void JpegToPpm(const std::string& in, const std::string& out) {
  const TMappedFile file(in);
  TOutput ppm(out);
  std::vector<uint8_t> block;
  brm::ReadJpegBands(file.Data(), file.Size(), [&](const brm::TJpegBand& band) {
    if (band.FirstRow == 0) {
      const std::string header = "P6\n" + std::to_string(band.Width) + " " + std::to_string(band.Height) + "\n255\n";
      ppm.Write(header.data(), header.size());
    }
    const size_t rowBytes = size_t(band.Width) * 3;
    if (block.size() < rowBytes * size_t(band.Rows)) block.resize(rowBytes * size_t(band.Rows));
    for (int32_t r = 0; r < band.Rows; ++r)
      PackRgb(band.Pixels + size_t(r) * size_t(band.Width), block.data() + size_t(r) * rowBytes, band.Width);
    ppm.Write(block.data(), rowBytes * size_t(band.Rows));
  });
}

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

// In-process, file to file, in BRM_BENCH_DIR.
// The files are made by `brm_bench_process make <dir>`; without them the benchmark says so.
template <typename Job>
void FileJob(benchmark::State& state, Job&& job) {
  try {
    for (auto _ : state) job();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_FileGifToRgb(benchmark::State& state) {
  const std::string d = Env("BRM_BENCH_DIR", "/tmp");
  FileJob(state, [&] { GifToRgb(d + "/picture.gif", d + "/out.rgb"); });
}
BENCHMARK(BM_FileGifToRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileJpegToPpm(benchmark::State& state) {
  const std::string d = Env("BRM_BENCH_DIR", "/tmp");
  FileJob(state, [&] { JpegToPpm(d + "/photo.jpg", d + "/out.ppm"); });
}
BENCHMARK(BM_FileJpegToPpm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_driver::Main(argc, argv, [](const std::string& cmd, int n, char** a) {
    if (cmd == "gif2rgb" && n == 4) return GifToRgb(a[2], a[3]), true;
    if (cmd == "djpeg" && n == 4) return JpegToPpm(a[2], a[3]), true;
    return false;
  });
}
