// deps: brm_codecs brm_publish gif
// GIF coding of a 4000 x 3000 8-bit picture, ours beside giflib on the same data in the same
// run, and the album's raw deflate beside zlib's gzip stream at the same level.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "codecs/gif_image.h"
#include "codecs/tif_lzw.h"
#include "common/pictures.h"
#include "publish/album/album_format.h"

namespace {

// Both GIF coders and the pixel rates rely on these sizes: GiflibEncode reads kW * kH bytes from
// Picture(), so they have to agree with the size bench_pictures uses.
constexpr int kW = 4000, kH = 3000;

// The shared 8-bit picture (bench/common/pictures.h).
const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> pic = bench_pictures::MakeIndexes();
  return pic;
}

brm::TGifFile OurGif() { return bench_pictures::MakeGreyGif(); }

void Setup() {
  // The comma expression installs the codecs and yields true to initialise the static, so the
  // install runs once even though the benchmark library may enter a benchmark function several
  // times while it settles the iteration count.
  static bool done = (brm::InstallLzwCodecs(), true);
  (void)done;
}

void BM_GifEncode_Ours(benchmark::State& state) {
  Setup();
  // Built before the loop, so that only the encoding is timed.
  brm::TGifFile gif = OurGif();
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = brm::EncodeGif(gif);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // An item is a pixel, 12,000,000 an iteration, so the GIF rows compare directly as pixels a
  // second.
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
  state.counters["file_bytes"] = double(bytes);
}

// giflib's output callback: UserData is the vector given to EGifOpen. Returning the full len
// reports success, as giflib takes a smaller count for a failed write.
int WriteToVector(GifFileType* f, const GifByteType* data, int len) {
  auto* v = static_cast<std::vector<uint8_t>*>(f->UserData);
  v->insert(v->end(), data, data + len);
  return len;
}

std::vector<uint8_t> GiflibEncode() {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* f = EGifOpen(&out, WriteToVector, &err);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // The calls follow the order of the file: screen with its global palette, image descriptor, then
  // the rows from top to bottom.
  EGifPutScreenDesc(f, kW, kH, 8, 0, map);
  EGifPutImageDesc(f, 0, 0, kW, kH, false, nullptr);
  const std::vector<uint8_t>& pic = Picture();
  for (int y = 0; y < kH; ++y) EGifPutLine(f, const_cast<GifPixelType*>(pic.data() + size_t(y) * kW), kW);
  // Closing writes the end of the file through WriteToVector, so it has to come before out is
  // returned.
  EGifCloseFile(f, &err);
  // giflib keeps its own copy of the palette in the file object, so this one is freed separately.
  GifFreeMapObject(map);
  return out;
}

void BM_GifEncode_Giflib(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = GiflibEncode();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
  state.counters["file_bytes"] = double(bytes);
}

void BM_GifDecode_Ours(benchmark::State& state) {
  Setup();
  std::vector<uint8_t> file = GiflibEncode();  // the same file for both decoders
  for (auto _ : state) {
    brm::TGifFile gif = brm::ReadGif(file.data(), file.size());
    benchmark::DoNotOptimize(gif.Frames[0].Indexes.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// A read cursor over a borrowed vector, which must outlive it.
struct Reader {
  const std::vector<uint8_t>* data;
  size_t pos;
};

int ReadFromVector(GifFileType* f, GifByteType* buf, int len) {
  auto* r = static_cast<Reader*>(f->UserData);
  // Clamps to what is left: with 10 bytes remaining and 255 asked for, 10 are copied. pos never
  // passes the size, so the subtraction cannot wrap, and at the end the result is 0.
  size_t n = std::min(size_t(len), r->data->size() - r->pos);
  std::memcpy(buf, r->data->data() + r->pos, n);
  r->pos += n;
  return int(n);
}

void BM_GifDecode_Giflib(benchmark::State& state) {
  std::vector<uint8_t> file = GiflibEncode();
  std::vector<uint8_t> pixels(size_t(kW) * kH);
  for (auto _ : state) {
    // A new cursor each time round, so every decode starts at byte 0.
    Reader r{&file, 0};
    int err = 0;
    GifFileType* f = DGifOpen(&r, ReadFromVector, &err);
    GifRecordType type;
    // Ends at the trailer record or at the first read error.
    while (DGifGetRecordType(f, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
      if (type == IMAGE_DESC_RECORD_TYPE) {
        DGifGetImageDesc(f);
        for (int y = 0; y < kH; ++y) DGifGetLine(f, pixels.data() + size_t(y) * kW, kW);
      } else if (type == EXTENSION_RECORD_TYPE) {
        int code;
        GifByteType* ext;
        // An extension's blocks must be read to the end, where giflib sets ext to null, before the
        // next record type can be read.
        DGifGetExtension(f, &code, &ext);
        while (ext) DGifGetExtensionNext(f, &ext);
      }
    }
    DGifCloseFile(f, &err);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// An album item: a 12 MB picture file's bytes.
const std::vector<uint8_t>& Item() {
  static const std::vector<uint8_t> item = [] {
    std::vector<uint8_t> v(Picture().begin(), Picture().end());
    return v;
  }();
  return item;
}

void BM_AlbumDeflateRaw(benchmark::State& state) {
  for (auto _ : state) {
    auto out = brm::DeflateRaw(Item().data(), Item().size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(Item().size()));
}

// zlib's gzip stream at its default level, the work a plain gzip-level compressor does.
void BM_ZlibGzipDefault(benchmark::State& state) {
  // compressBound allows for zlib's own 6-byte wrapper; gzip's takes 18 bytes with a plain header,
  // which the extra 64 cover. The room matters because deflate is called just once.
  std::vector<uint8_t> out(compressBound(uLong(Item().size())) + 64);
  for (auto _ : state) {
    z_stream zs{};
    // 15 is the largest window, 32 KB, and adding 16 asks for a gzip wrapper instead of a zlib
    // one.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = const_cast<Bytef*>(Item().data());
    zs.avail_in = uInt(Item().size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(Item().size()));
}

void BM_AlbumInflateRaw(benchmark::State& state) {
  // Packed once outside the loop; the rate below counts the unpacked bytes, so it compares with
  // the deflate rows.
  auto packed = brm::DeflateRaw(Item().data(), Item().size());
  for (auto _ : state) {
    auto out = brm::InflateRaw(packed.data(), packed.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(Item().size()));
}

}  // namespace

// Registered in pairs, ours first, so that rival rows print next to each other.
BENCHMARK(BM_GifEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncode_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumDeflateRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibGzipDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumInflateRaw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
