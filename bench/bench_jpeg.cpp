// deps: brm_codecs brm_raster jpeg turbojpeg
// JPEG decoding and encoding of the shared 4000 x 3000 photograph, in-process, like with like.
//
// Decoding (quality 85, 4:2:0): our reader beside libjpeg's jpeg_read_scanlines and TurboJPEG's
// tjDecompress2, all from the same bytes in memory, all to 32-bit B, G, R, A pixels in a fresh
// buffer of the same kind allocated inside the timed loop (brm::AllocateLarge, whose page policy
// BRM_HUGE_PAGES sets for every side), same DCT (the accurate integer one), same smooth
// upsampling, all on one thread.
//
// Encoding (quality 85, 4:2:0, the accurate integer DCT on both sides (TurboJPEG chooses the
// fast one unless told otherwise), no optimised Huffman tables): our
// writer beside TurboJPEG's tjCompress2 from the same B, G, R, A pixels, each producing the file
// in fresh memory of its own (ours a vector, TurboJPEG its own buffer), so the page policy of
// malloc (GLIBC_TUNABLES=glibc.malloc.hugetlb) is the same on both sides.
//
// `brm_bench_jpeg check` prints whether the two encoders wrote the same image data and the two
// decoders' largest difference (both are expected to be equal).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "codecs/picture_io.h"
#include "common/pictures.h"
#include "platform/huge_pages.h"

namespace {

using bench_pictures::Photo;

const uint32_t* PhotoBits() { return reinterpret_cast<const uint32_t*>(Photo().Bits()); }

brm::TJpegWriteOptions Quality85() {
  brm::TJpegWriteOptions o;
  o.Quality = 85;
  return o;
}

const std::vector<uint8_t>& JpegFile() {
  static const std::vector<uint8_t> file =
      brm::EncodeJpeg(PhotoBits(), bench_pictures::kW, bench_pictures::kH, Quality85());
  return file;
}

struct TFreeLarge {
  void operator()(void* p) const { std::free(p); }
};

void BM_JpegDecode_Ours(benchmark::State& state) {
  const std::vector<uint8_t>& file = JpegFile();
  for (auto _ : state) {
    brm::TRawImage img = brm::ReadJpegStream(file.data(), file.size());
    benchmark::DoNotOptimize(img.Pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

// The classic interface, the way a careful caller uses it: B, G, R, A rows straight into the
// output, as many rows a call as the decoder gives.
std::unique_ptr<uint8_t, TFreeLarge> LibjpegDecode(const std::vector<uint8_t>& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t(cinfo.output_width) * 4;
  std::unique_ptr<uint8_t, TFreeLarge> out(static_cast<uint8_t*>(brm::AllocateLarge(stride * cinfo.output_height)));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = out.get() + (cinfo.output_scanline + i) * stride;
    jpeg_read_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

void BM_JpegDecode_LibjpegScanlines(benchmark::State& state) {
  const std::vector<uint8_t>& file = JpegFile();
  for (auto _ : state) benchmark::DoNotOptimize(LibjpegDecode(file).get());
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

void BM_JpegDecode_TurboJpeg(benchmark::State& state) {
  const std::vector<uint8_t>& file = JpegFile();
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int w = 0, h = 0, sub = 0, space = 0;
    tjDecompressHeader3(tj, file.data(), static_cast<unsigned long>(file.size()), &w, &h, &sub, &space);
    std::unique_ptr<uint8_t, TFreeLarge> out(static_cast<uint8_t*>(brm::AllocateLarge(size_t(w) * size_t(h) * 4)));
    if (tjDecompress2(tj, file.data(), static_cast<unsigned long>(file.size()), out.get(), w, 0, h, TJPF_BGRA, 0) != 0)
      state.SkipWithError(tjGetErrorStr2(tj));
    benchmark::DoNotOptimize(out.get());
  }
  tjDestroy(tj);
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

void BM_JpegEncode_Ours(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> file = brm::EncodeJpeg(PhotoBits(), bench_pictures::kW, bench_pictures::kH, Quality85());
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_bytes"] = double(bytes);
}

std::vector<uint8_t> TurboEncode(tjhandle tj) {
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(PhotoBits()), bench_pictures::kW, 0, bench_pictures::kH,
                  TJPF_BGRX, &out, &size, TJSAMP_420, 85, TJFLAG_ACCURATEDCT) != 0) {
    tjFree(out);
    return {};
  }
  std::vector<uint8_t> file(out, out + size);
  tjFree(out);
  return file;
}

void BM_JpegEncode_TurboJpeg(benchmark::State& state) {
  tjhandle tj = tjInitCompress();
  unsigned long bytes = 0;
  for (auto _ : state) {
    unsigned char* out = nullptr;
    if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(PhotoBits()), bench_pictures::kW, 0, bench_pictures::kH,
                    TJPF_BGRX, &out, &bytes, TJSAMP_420, 85, TJFLAG_ACCURATEDCT) != 0)
      state.SkipWithError(tjGetErrorStr2(tj));
    benchmark::DoNotOptimize(out);
    tjFree(out);
  }
  tjDestroy(tj);
  state.counters["file_bytes"] = double(bytes);
}

// The image data of a JPEG file: everything from the first quantisation table on (the JFIF
// header before it differs between writers).
std::vector<uint8_t> ImageData(const std::vector<uint8_t>& file) {
  for (size_t i = 2; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDB) return std::vector<uint8_t>(file.begin() + ptrdiff_t(i), file.end());
  return {};
}

int Check() {
  tjhandle tj = tjInitCompress();
  const std::vector<uint8_t> turbo = TurboEncode(tj);
  tjDestroy(tj);
  const std::vector<uint8_t>& ours = JpegFile();
  const bool sameData = !turbo.empty() && ImageData(turbo) == ImageData(ours);
  const brm::TRawImage decoded = brm::ReadJpegStream(ours.data(), ours.size());
  const auto peer = LibjpegDecode(ours);
  int maxDiff = 0;
  const auto* p = peer.get();
  for (size_t i = 0; i < decoded.Pixels.size(); ++i)
    for (int c = 0; c < 4; ++c)
      maxDiff = std::max(maxDiff, std::abs(int((decoded.Pixels[i] >> (8 * c)) & 0xFF) - int(p[i * 4 + size_t(c)])));
  std::printf(
      "{\"encode_same_image_data\": %s, \"encode_bytes_ours\": %zu, \"encode_bytes_turbojpeg\": %zu, "
      "\"decode_max_difference\": %d}\n",
      sameData ? "true" : "false", ours.size(), turbo.size(), maxDiff);
  return 0;
}

}  // namespace

BENCHMARK(BM_JpegDecode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecode_LibjpegScanlines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecode_TurboJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncode_TurboJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "check") == 0) return Check();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
