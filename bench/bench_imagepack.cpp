// deps: brm_files PkgConfig::MAGICKCORE
// Writing and reading a 4000 x 3000 picture as JPEG (quality 100), PNG (level 9), 256-colour GIF
// with Floyd-Steinberg dithering and LZW TIFF: ours beside ImageMagick's library, both in
// process, one thread, memory to memory (no files), the same pixels in and 32-bit pixels out.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include <cstring>
#include <random>
#include <vector>

#include "codecs/color_quantize.h"
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"

namespace {

// Times each codec pair through two shared harnesses, Write and Read, which the macro at the end
// instantiates once per format. Both call StartMagick before their timed loop, and both depend on
// one lazily built picture: Write encodes it directly, Read decodes a file made from it. A TFormat
// value runs through the whole path: it selects our encoder or decoder, names the format for
// ImageMagick and indexes the cached input files.
constexpr int kW = 4000, kH = 3000;

// A photo-like picture: smooth gradients in every channel with some noise.
const std::vector<uint32_t>& Picture() {
  static const std::vector<uint32_t> pic = [] {
    std::vector<uint32_t> p(size_t(kW) * kH);
    // The fixed seed gives the same noise, and so the same pixels, in every run.
    std::mt19937 gen(7);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // One noise value from 0 to 7 is shared by red and green; blue gets none.
        const uint32_t n = gen() % 8;
        // Red and green can wrap at the far edge: at x = 3999, 3999 / 16 = 249, and noise 7 makes
        // 256, which the mask turns into 0. Blue peaks at 6998 / 28 = 249 and never wraps.
        p[size_t(y) * kW + x] =
            0xFF000000u | ((x / 16 + n) & 255) << 16 | ((y / 12 + n) & 255) << 8 | ((x + y) / 28 & 255);
      }
    return p;
  }();
  return pic;
}

// The values index kMagick and the files array in Read, so the order here must match the names
// below.
enum TFormat { kJpeg, kPng, kGif, kTiff };
const char* const kMagick[] = {"JPEG", "PNG", "GIF", "TIFF"};

void StartMagick() {
  // The static's initialiser runs this setup once per process, however many benchmarks ask for it.
  static bool started = [] {
    MagickCoreGenesis(nullptr, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    brm::InstallLzwCodecs();
    return true;
  }();
  (void)started;
}

std::vector<uint8_t> OursEncode(TFormat f) {
  const std::vector<uint32_t>& p = Picture();
  switch (f) {
    case kJpeg: {
      brm::TJpegWriteOptions o;
      o.Quality = 100;
      return brm::EncodeJpeg(p.data(), kW, kH, o);
    }
    case kPng: {
      brm::TPngWriteOptions o;
      o.ColorType = brm::TPngColorType::RGB;
      o.CompressionLevel = 9;
      return brm::EncodePng(p.data(), kW, kH, o);
    }
    case kGif: {
      brm::TReducedImage r = brm::ReduceColors(p.data(), kW, kH, 256, brm::rfFloyd);
      brm::TGifFile gif;
      gif.ScreenWidth = kW;
      gif.ScreenHeight = kH;
      brm::TGifFrame frame;
      frame.Width = kW;
      frame.Height = kH;
      frame.Indexes = std::move(r.Indexes);
      frame.Palette = std::move(r.Palette);
      // Copied before the frame is moved into Frames, since the move takes the frame's palette
      // with it.
      gif.GlobalPalette = frame.Palette;
      gif.Frames.push_back(std::move(frame));
      return brm::EncodeGif(gif);
    }
    case kTiff: {
      brm::TRawImage img;
      img.Width = kW;
      img.Height = kH;
      // This copy of 48,000,000 bytes happens inside the timed loop, as does ImageMagick's import
      // of the pixels.
      img.Pixels = p;
      brm::TTiffWriteOptions o;
      o.Compression = brm::tcLzw;
      o.Predictor = true;  // as ImageMagick writes LZW
      return brm::EncodeTiff({img}, o);
    }
  }
  return {};
}

std::vector<uint8_t> MagickEncode(TFormat f) {
  ExceptionInfo* ex = AcquireExceptionInfo();
  // "BGRA" with CharPixel matches the 0xAARRGGBB words as they lie in little-endian memory:
  // 0xFF102030 is stored as 30 20 10 FF.
  Image* image = ConstituteImage(kW, kH, "BGRA", CharPixel, Picture().data(), ex);
  ImageInfo* info = AcquireImageInfo();
  std::strcpy(info->magick, kMagick[f]);
  std::strcpy(image->magick, kMagick[f]);
  // Turns the alpha channel off, in line with the RGB colour type our PNG writer is given.
  image->matte = MagickFalse;
  if (f == kJpeg) info->quality = image->quality = 100;
  if (f == kPng) info->quality = image->quality = 95;  // zlib level 9, adaptive filters
  if (f == kTiff) info->compression = image->compression = LZWCompression;
  if (f == kGif) {
    QuantizeInfo q;
    GetQuantizeInfo(&q);
    q.number_colors = 256;
    q.dither_method = FloydSteinbergDitherMethod;
    QuantizeImage(&q, image);
  }
  size_t length = 0;
  unsigned char* blob = ImageToBlob(info, image, &length, ex);
  std::vector<uint8_t> out(blob, blob + length);
  // The blob belongs to ImageMagick's allocator, so it is copied out first and then released
  // through the library.
  RelinquishMagickMemory(blob);
  DestroyImage(image);
  DestroyImageInfo(info);
  DestroyExceptionInfo(ex);
  return out;
}

brm::TRawImage OursDecode(TFormat f, const std::vector<uint8_t>& b) {
  switch (f) {
    case kJpeg: return brm::ReadJpegStream(b.data(), b.size());
    case kPng: return brm::ReadPngStream(b.data(), b.size());
    case kGif: return brm::ReadGifStream(b.data(), b.size());
    case kTiff: return brm::ReadTiffStream(b.data(), b.size());
  }
  return {};
}

std::vector<uint32_t> MagickDecode(TFormat f, const std::vector<uint8_t>& b) {
  ExceptionInfo* ex = AcquireExceptionInfo();
  ImageInfo* info = AcquireImageInfo();
  std::strcpy(info->magick, kMagick[f]);
  // The prefix, as in "PNG:-", states the format explicitly.
  std::snprintf(info->filename, MaxTextExtent, "%s:-", kMagick[f]);
  Image* image = BlobToImage(info, b.data(), b.size(), ex);
  std::vector<uint32_t> px(size_t(kW) * kH);
  // Buffer and region assume a kW x kH image, which holds because the input was encoded from
  // Picture().
  ExportImagePixels(image, 0, 0, kW, kH, "BGRA", CharPixel, px.data(), ex);
  DestroyImage(image);
  DestroyImageInfo(info);
  DestroyExceptionInfo(ex);
  return px;
}

void Write(benchmark::State& state, TFormat f, bool ours) {
  StartMagick();
  // Builds the picture ahead of the loop, so the first benchmark to run is not charged for it.
  Picture();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = ours ? OursEncode(f) : MagickEncode(f);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}

void Read(benchmark::State& state, TFormat f, bool ours) {
  StartMagick();
  // Both read the same file: ImageMagick's own writing of the picture.
  static std::vector<uint8_t> files[4];
  // Whichever reader of a format runs first fills its slot, outside the timed loop; the other then
  // reuses the same bytes.
  if (files[f].empty()) files[f] = MagickEncode(f);
  for (auto _ : state) {
    if (ours) {
      brm::TRawImage img = OursDecode(f, files[f]);
      benchmark::DoNotOptimize(img.Pixels.data());
    } else {
      std::vector<uint32_t> px = MagickDecode(f, files[f]);
      benchmark::DoNotOptimize(px.data());
    }
  }
}

// Each use defines and registers four benchmarks, with a fixed count of three iterations in place
// of the library's automatic choice.
#define BRM_PAIR(NAME, F)                                                                 \
  void BM_##NAME##_Write_Ours(benchmark::State& s) { Write(s, F, true); }                 \
  void BM_##NAME##_Write_ImageMagick(benchmark::State& s) { Write(s, F, false); }         \
  void BM_##NAME##_Read_Ours(benchmark::State& s) { Read(s, F, true); }                   \
  void BM_##NAME##_Read_ImageMagick(benchmark::State& s) { Read(s, F, false); }           \
  BENCHMARK(BM_##NAME##_Write_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);        \
  BENCHMARK(BM_##NAME##_Write_ImageMagick)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK(BM_##NAME##_Read_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);         \
  BENCHMARK(BM_##NAME##_Read_ImageMagick)->Unit(benchmark::kMillisecond)->Iterations(3);

BRM_PAIR(Jpeg, kJpeg)
BRM_PAIR(Png, kPng)
BRM_PAIR(Gif, kGif)
BRM_PAIR(Tiff, kTiff)

}  // namespace

BENCHMARK_MAIN();
