// deps: brm_raster brm_shared brm_codecs
// The whole-process driver that bench/compare.sh runs against the peers' command lines: each
// command reads a picture file, does one job and writes the result file, as the peer's command
// does with the same files. Formats: .v (libvips' native layout: a 64-byte header, then the
// pixels band-interleaved, 3 or 4 bands of 8 bits), .pam (4 channels RGBA) and .ppm (3 channels),
// which ImageMagick reads, and GIF and JPEG for the decoding driver (bench_decode_process.cpp).
//
//   brm_bench_process make <dir>                          the input pictures of the comparisons
//   brm_bench_process blur <in> <out> <passes>            5 x 5 box blur, one or three passes
//   brm_bench_process resize <in> <out> <w> <h> <filter>  lanczos3 or box
//   brm_bench_process fill <in> <out>                     tolerance fill from (0, 0) with red
//
// Without a command it runs the benchmarks below: the same jobs in-process, file to file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/gif_image.h"
#include "codecs/tif_lzw.h"
#include "common/driver_main.h"
#include "common/pictures.h"
#include "raster/bitmap32.h"
#include "raster/effects.h"
#include "raster/resample.h"
#include "raster/tolerance_fill.h"

namespace {

using brm::TBitmap32;
using brm::TColor32;

using bench_pictures::kH;
using bench_pictures::kW;
using bench_pictures::MakeMaze;
using bench_pictures::MakePhoto;

struct TFile {
  std::FILE* f;
  TFile(const std::string& name, const char* mode) : f(std::fopen(name.c_str(), mode)) {
    if (!f) throw std::runtime_error("cannot open " + name);
  }
  ~TFile() { std::fclose(f); }
  void Read(void* p, size_t n) {
    if (std::fread(p, 1, n, f) != n) throw std::runtime_error("file too short");
  }
  void Write(const void* p, size_t n) {
    if (std::fwrite(p, 1, n, f) != n) throw std::runtime_error("cannot write");
  }
};

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Rows of raw 8-bit channels to and from a bitmap. Bands 4: the bytes as they lie in memory
// (blue, green, red, alpha in .v; red, green, blue, alpha in .pam when swap is set). Bands 3:
// red, green, blue (.ppm) or blue, green, red (.v), alpha 255.
void UnpackRow(const uint8_t* in, TColor32* out, int32_t w, int bands, bool rgbOrder) {
  if (bands == 4 && !rgbOrder) {
    std::memcpy(out, in, size_t(w) * 4);
    return;
  }
  for (int32_t x = 0; x < w; ++x, in += bands) {
    const uint32_t a = bands == 4 ? in[3] : 255;
    out[x] = rgbOrder ? a << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2]
                      : a << 24 | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
  }
}

void PackRow(const TColor32* in, uint8_t* out, int32_t w, int bands, bool rgbOrder) {
  if (bands == 4 && !rgbOrder) {
    std::memcpy(out, in, size_t(w) * 4);
    return;
  }
  for (int32_t x = 0; x < w; ++x, out += bands) {
    const TColor32 c = in[x];
    out[0] = uint8_t(rgbOrder ? c >> 16 : c);
    out[1] = uint8_t(c >> 8);
    out[2] = uint8_t(rgbOrder ? c : c >> 16);
    if (bands == 4) out[3] = uint8_t(c >> 24);
  }
}

void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Reads a picture; returns its band count (3 or 4).
int Load(const std::string& name, TBitmap32& bmp) {
  TFile file(name, "rb");
  int32_t w = 0, h = 0;
  int bands = 0;
  bool rgbOrder = false;
  if (EndsWith(name, ".v")) {
    uint8_t head[64];
    file.Read(head, 64);
    const uint32_t magic = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
    if (magic != 0xB6A6F208u) throw std::runtime_error("not a little-endian .v file");
    w = int32_t(GetU32(head + 4));
    h = int32_t(GetU32(head + 8));
    bands = int(GetU32(head + 12));
    if (GetU32(head + 20) != 0) throw std::runtime_error("not 8-bit channels");
  } else {
    // .pam (P7, RGBA) or .ppm (P6, RGB), maximum value 255.
    char magic[3] = {};
    if (std::fscanf(file.f, "%2s", magic) != 1) throw std::runtime_error("no header");
    rgbOrder = true;
    if (std::strcmp(magic, "P6") == 0) {
      int maxval = 0;
      if (std::fscanf(file.f, "%d %d %d", &w, &h, &maxval) != 3 || maxval != 255) throw std::runtime_error("bad P6");
      std::fgetc(file.f);
      bands = 3;
    } else if (std::strcmp(magic, "P7") == 0) {
      char key[32];
      while (std::fscanf(file.f, "%31s", key) == 1 && std::strcmp(key, "ENDHDR") != 0) {
        if (std::strcmp(key, "WIDTH") == 0)
          std::fscanf(file.f, "%d", &w);
        else if (std::strcmp(key, "HEIGHT") == 0)
          std::fscanf(file.f, "%d", &h);
        else if (std::strcmp(key, "DEPTH") == 0)
          std::fscanf(file.f, "%d", &bands);
        else if (std::strcmp(key, "TUPLTYPE") == 0 || std::strcmp(key, "MAXVAL") == 0)
          std::fscanf(file.f, "%31s", key);
      }
      std::fgetc(file.f);
    } else {
      throw std::runtime_error("unknown format");
    }
  }
  if (w <= 0 || h <= 0 || (bands != 3 && bands != 4)) throw std::runtime_error("bad size or bands");
  bmp.SetSize(w, h);
  const size_t rowBytes = size_t(w) * size_t(bands);
  if (bands == 4 && !rgbOrder) {
    file.Read(bmp.Bits(), rowBytes * size_t(h));
  } else {
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < h; ++y) {
      file.Read(row.data(), rowBytes);
      UnpackRow(row.data(), bmp.ScanLine(y), w, bands, rgbOrder);
    }
  }
  return bands;
}

void Save(const std::string& name, const TBitmap32& bmp, int bands) {
  TFile file(name, "wb");
  const int32_t w = bmp.Width(), h = bmp.Height();
  bool rgbOrder = true;
  if (EndsWith(name, ".v")) {
    uint8_t head[64] = {};
    head[0] = 0xB6, head[1] = 0xA6, head[2] = 0xF2, head[3] = 0x08;
    PutU32(head + 4, uint32_t(w));
    PutU32(head + 8, uint32_t(h));
    PutU32(head + 12, uint32_t(bands));
    PutU32(head + 16, 8);  // bits a band
    const float res = 1.0f;
    std::memcpy(head + 32, &res, 4);
    std::memcpy(head + 36, &res, 4);
    file.Write(head, 64);
    rgbOrder = false;
  } else if (bands == 4) {
    std::fprintf(file.f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
  } else {
    std::fprintf(file.f, "P6\n%d %d\n255\n", w, h);
  }
  const size_t rowBytes = size_t(w) * size_t(bands);
  if (bands == 4 && !rgbOrder) {
    file.Write(bmp.Bits(), rowBytes * size_t(h));
    return;
  }
  std::vector<uint8_t> row(rowBytes);
  for (int32_t y = 0; y < h; ++y) {
    PackRow(bmp.ScanLine(y), row.data(), w, bands, rgbOrder);
    file.Write(row.data(), rowBytes);
  }
}

// The shared 8-bit picture as a one-frame GIF with a grey palette.
void MakeGif(const std::string& name) {
  const brm::TGifFile gif = bench_pictures::MakeGreyGif();
  const std::vector<uint8_t> bytes = brm::EncodeGif(gif);
  TFile(name, "wb").Write(bytes.data(), bytes.size());
}

void Blur(const std::string& in, const std::string& out, int32_t passes) {
  TBitmap32 src, dst;
  const int bands = Load(in, src);
  dst.SetSize(src.Width(), src.Height());
  brm::Blur(dst, src, passes, 0, 0);
  Save(out, dst, bands);
}

void Resize(const std::string& in, const std::string& out, int32_t w, int32_t h, const std::string& filter) {
  TBitmap32 src, dst;
  const int bands = Load(in, src);
  dst.SetSize(w, h);
  const bool box = filter == "box";
  brm::StretchPixels({dst.Bits(), w, h, w}, w, h, {src.Bits(), src.Width(), src.Height(), src.Width()}, src.Width(),
                     src.Height(), box ? brm::FilterBox : brm::FilterLanczos3, box ? 0.5f : 3.0f, 255);
  Save(out, dst, bands);
}

void Fill(const std::string& in, const std::string& out) {
  TBitmap32 bmp, mask;
  const int bands = Load(in, bmp);
  brm::ToleranceFill(mask, bmp, 0, 0, 0x0000FF, 0xC8A078, 0.1, 0.1, 0.0, brm::fmColor, "");
  Save(out, bmp, bands);
}

void Make(const std::string& dir) {
  TBitmap32 photo, maze;
  MakePhoto(photo);
  MakeMaze(maze);
  Save(dir + "/photo.v", photo, 4);
  Save(dir + "/photo.pam", photo, 4);
  Save(dir + "/photo3.v", photo, 3);
  Save(dir + "/photo3.ppm", photo, 3);
  Save(dir + "/maze.v", maze, 4);
  Save(dir + "/maze.pam", maze, 4);
  brm::InstallLzwCodecs();
  MakeGif(dir + "/picture.gif");
  brm::TJpegWriteOptions jpeg;
  jpeg.Quality = 85;
  const std::vector<uint8_t> jpg = brm::EncodeJpeg(reinterpret_cast<const uint32_t*>(photo.Bits()), kW, kH, jpeg);
  TFile(dir + "/photo.jpg", "wb").Write(jpg.data(), jpg.size());
}

// ---- the same jobs in-process, file to file (the files in $TMPDIR)

// Made on first use, removed when the program ends.
struct TWorkDir {
  std::string Path;
  TWorkDir() {
    const char* t = std::getenv("TMPDIR");
    Path = std::string(t ? t : "/tmp") + "/brm_bench_process_XXXXXX";
    if (!mkdtemp(Path.data())) throw std::runtime_error("no work folder");
    Make(Path);
  }
  ~TWorkDir() { std::filesystem::remove_all(Path); }
};

std::string WorkDir() {
  static const TWorkDir dir;
  return dir.Path;
}

void BM_FileBlur(benchmark::State& state) {
  const std::string d = WorkDir();
  for (auto _ : state) Blur(d + "/photo.v", d + "/out.v", int32_t(state.range(0)));
}
BENCHMARK(BM_FileBlur)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_driver::Main(argc, argv, [](const std::string& cmd, int n, char** a) {
    if (cmd == "make" && n == 3) return Make(a[2]), true;
    if (cmd == "blur" && n == 5) return Blur(a[2], a[3], std::atoi(a[4])), true;
    if (cmd == "resize" && n == 7) return Resize(a[2], a[3], std::atoi(a[4]), std::atoi(a[5]), a[6]), true;
    if (cmd == "fill" && n == 4) return Fill(a[2], a[3]), true;
    return false;
  });
}
