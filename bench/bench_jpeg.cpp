// deps: brm_codecs brm_raster jpeg turbojpeg
// Decoding a 4000 x 3000 JPEG (quality 85, the shared photograph), in-process: our reader beside
// libjpeg's jpeg_read_scanlines and TurboJPEG's tjDecompress2, all from the same bytes in memory,
// all to 32-bit B, G, R, A pixels in a fresh buffer allocated inside the timed loop, same DCT
// (the accurate integer one) and the same smooth upsampling, one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "codecs/picture_io.h"
#include "common/pictures.h"

namespace {

const std::vector<uint8_t>& JpegFile() {
  static const std::vector<uint8_t> file = [] {
    brm::TBitmap32 photo;
    bench_pictures::MakePhoto(photo);
    brm::TJpegWriteOptions o;
    o.Quality = 85;
    return brm::EncodeJpeg(reinterpret_cast<const uint32_t*>(photo.Bits()), photo.Width(), photo.Height(), o);
  }();
  return file;
}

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
void BM_JpegDecode_LibjpegScanlines(benchmark::State& state) {
  const std::vector<uint8_t>& file = JpegFile();
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    auto* out = static_cast<uint8_t*>(std::malloc(stride * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW rows[16];
      const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = out + (cinfo.output_scanline + i) * stride;
      jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

void BM_JpegDecode_TurboJpeg(benchmark::State& state) {
  const std::vector<uint8_t>& file = JpegFile();
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int w = 0, h = 0, sub = 0, space = 0;
    tjDecompressHeader3(tj, file.data(), static_cast<unsigned long>(file.size()), &w, &h, &sub, &space);
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h) * 4));
    if (tjDecompress2(tj, file.data(), static_cast<unsigned long>(file.size()), out, w, 0, h, TJPF_BGRA, 0) != 0)
      state.SkipWithError(tjGetErrorStr2(tj));
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  tjDestroy(tj);
  state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

}  // namespace

BENCHMARK(BM_JpegDecode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecode_LibjpegScanlines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecode_TurboJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
