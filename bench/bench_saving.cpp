// deps: brm_document PkgConfig::MAGICKCORE PkgConfig::AVFORMAT
// Saving, in-process, like with like (bench/README.md): File > Save of a 5-layer 4000 x 3000
// document as JPEG and as PNG (the layers composed, then written through a new file renamed over
// the target), and of a 100-frame 640 x 480 animation as an animated GIF with the looping block
// and as an uncompressed AVI, each beside a peer library doing the same job on the same pixels
// already in memory:
//   - ImageMagick (MagickCore): the same five layers (each layer's opacity multiplied into its
//     alpha beforehand) composed with Over and written as JPEG quality 75 (4:2:0) or as PNG (8-bit
//     RGB, not interlaced, deflate level 9, zlib strategy Z_FILTERED, every row filtered); the 100
//     frames written as one GIF of 256 colours a frame, without dithering, delay 17 hundredths,
//     looping;
//   - ffmpeg (libavformat): the 100 frames as rawvideo BGR24 rows, bottom-up, muxed into an AVI
//     with its index (the BGRA to BGR24 row conversion is a plain loop on both sides).
// Every contender allocates its output anew in the timed loop (copies, composite, encoded bytes)
// and writes a file into the same folder, which is in memory (/dev/shm) where there is one, so
// the disk stays out. One thread: run with MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 and taskset.
// Where the algorithms differ: the GIF colours are chosen by our median cut and by ImageMagick's
// colour tree; our saves also flush the new file before renaming it over the old one. PNG: ours
// filters every row with Up (the document save's rule) and deflates with libdeflate at level 9;
// ImageMagick 6.9 writes no filter at all when told one single filter (0 to 4), so it is told 5,
// libpng's per-row choice among all five (more filtering work than ours), and deflates with zlib
// at level 9. Its composite rounds differently from ours (most pixels differ by 1 or 2), so the
// PNG encoders are also compared alone on our composed picture (BM_WritePng*).
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "codecs/avi_writer.h"
#include "codecs/tif_lzw.h"
#include "common/five_layer_document.h"
#include "common/widget_bench_main.h"
#include "document/animation_writers.h"
#include "document/document_saving.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"

using namespace brm;

namespace {

constexpr int32_t kFrames = 100, kFrameW = 640, kFrameH = 480;

std::string BenchFolder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "brm_bench_saving_XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

void InitMagick() {
  static bool done = [] {
    MagickCoreGenesis("bench_saving", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    return true;
  }();
  (void)done;
}

class TBenchSaveHost : public TSaveHost {
 public:
  TSaveSettings S;
  TSaveSettings& SaveSettings() override { return S; }
  void AddRecentFile(const std::string&) override {}
  void RemoveRecentFile(const std::string&) override {}
  bool ChooseSaveName(TSaveRequest&) override { return false; }
  bool FileOp(const std::string&, const std::string&, bool, TFileOpKind) override { return true; }
};

// ---- the 5-layer 4000 x 3000 document

struct TStillDocument {
  testing_tools::TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  TStillDocument() {
    host.S.UndoOn = false;
    form = std::make_unique<TChildForm>(&host);
    bench::FillFiveLayerDocument(*form);
    // Layers are made hidden and shown by whoever fills them: all five take part in the save.
    for (int32_t i = 0; i < form->ImageLayerCount(); ++i) form->ImageLayer(i)->SetVisible(true);
    form->ColorLabelTag = 4;
  }
};

TStillDocument& Still() {
  static TStillDocument* doc = new TStillDocument;  // kept to the end: the application goes first
  return *doc;
}

// What a JPEG file says of its quality and sampling, for the counters of both savers: the luma
// sampling factors (22 for 4:2:0, 11 for 4:4:4) and the first entry of the first quantisation
// table (8 at quality 75, 3 at quality 92).
void CountJpegFacts(benchmark::State& state, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  for (size_t i = 2; i + 10 < b.size(); ++i) {
    if (b[i] != 0xFF) continue;
    if (b[i + 1] == 0xDB && !state.counters.count("quant0")) state.counters["quant0"] = b[i + 5];
    if ((b[i + 1] == 0xC0 || b[i + 1] == 0xC2) && !state.counters.count("sampling"))
      state.counters["sampling"] = (b[i + 11] >> 4) * 10 + (b[i + 11] & 15);
  }
}

void SaveStill(benchmark::State& state, const char* ext) {
  TChildForm& form = *Still().form;
  TBenchSaveHost save;
  save.S.JPegQuality = 75;
  const std::string file = BenchFolder() + "/still" + ext;
  for (auto _ : state) {
    TBitmap32 picture;
    FlattenImageLayers(form, picture);
    WriteDocumentPicture(file, picture, 4, save.S, 96, 96, false, 0);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  if (std::strcmp(ext, ".jpg") == 0) CountJpegFacts(state, file);
}

// The same layers as ImageMagick images, each layer's opacity multiplied into its alpha.
struct TMagickLayers {
  std::vector<Image*> layers;
  TMagickLayers() {
    InitMagick();
    ExceptionInfo* e = AcquireExceptionInfo();
    TChildForm& form = *Still().form;
    for (int32_t i = 0; i < form.ImageLayerCount(); ++i) {
      TBitmapLayer* layer = form.ImageLayer(i);
      const TBitmap32& b = *layer->Bitmap();
      std::vector<uint32_t> px(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
      const uint32_t opacity = uint32_t(layer->Opacity());
      for (uint32_t& c : px) c = (c & 0xFFFFFFu) | (((c >> 24) * opacity + 127) / 255) << 24;
      layers.push_back(ConstituteImage(size_t(b.Width()), size_t(b.Height()), "BGRA", CharPixel, px.data(), e));
    }
    DestroyExceptionInfo(e);
  }
};

// 8-bit RGB, level 9, Z_FILTERED, every row filtered (5: each row's filter chosen by libpng).
void SetMagickPngOptions(ImageInfo* info) {
  SetImageOption(info, "png:compression-level", "9");
  SetImageOption(info, "png:compression-filter", "5");
  SetImageOption(info, "png:compression-strategy", "1");
  SetImageOption(info, "png:color-type", "2");
  SetImageOption(info, "png:bit-depth", "8");
}

void SaveStillMagick(benchmark::State& state, const char* ext, size_t quality) {
  static TMagickLayers layers;
  const std::string file = BenchFolder() + "/magick" + ext;
  ImageInfo* info = AcquireImageInfo();
  info->quality = quality;
  if (std::strcmp(ext, ".png") == 0) {
    SetMagickPngOptions(info);
  } else {
    // Ours writes 4:2:0; ImageMagick 6 chooses 4:4:4 by itself above quality 90 and takes the
    // quality from the image, not the record, when the image carries one.
    (void)CloneString(&info->sampling_factor, "2x2,1x1,1x1");
    SetImageOption(info, "jpeg:sampling-factor", "2x2,1x1,1x1");
  }
  ExceptionInfo* e = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* out = CloneImage(layers.layers[0], 0, 0, MagickTrue, e);
    for (size_t i = 1; i < layers.layers.size(); ++i) CompositeImage(out, OverCompositeOp, layers.layers[i], 0, 0);
    SetImageAlphaChannel(out, RemoveAlphaChannel);  // written opaque, as ours
    out->depth = 8;                                 // 8-bit samples, as ours
    out->quality = quality;
    std::strncpy(out->filename, file.c_str(), MaxTextExtent - 1);
    if (!WriteImage(info, out)) state.SkipWithError("ImageMagick could not write");
    DestroyImage(out);
  }
  DestroyExceptionInfo(e);
  DestroyImageInfo(info);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  if (std::strcmp(ext, ".jpg") == 0) CountJpegFacts(state, file);
}

void BM_SaveJpeg(benchmark::State& state) { SaveStill(state, ".jpg"); }
void BM_SaveJpeg_Magick(benchmark::State& state) { SaveStillMagick(state, ".jpg", 75); }
void BM_SavePng(benchmark::State& state) { SaveStill(state, ".png"); }
void BM_SavePng_Magick(benchmark::State& state) { SaveStillMagick(state, ".png", 92); }

// The PNG encoders alone on the same composed picture (ours), each writing a new file.
const TBitmap32& ComposedStill() {
  static TBitmap32* picture = [] {
    auto* p = new TBitmap32;
    FlattenImageLayers(*Still().form, *p);
    return p;
  }();
  return *picture;
}

void BM_WritePng(benchmark::State& state) {
  const TBitmap32& picture = ComposedStill();
  TBenchSaveHost save;
  const std::string file = BenchFolder() + "/composed.png";
  for (auto _ : state) WriteDocumentPicture(file, picture, 4, save.S, 96, 96, false, 0);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}

void BM_WritePng_Magick(benchmark::State& state) {
  InitMagick();
  const TBitmap32& picture = ComposedStill();
  ExceptionInfo* e = AcquireExceptionInfo();
  Image* source =
      ConstituteImage(size_t(picture.Width()), size_t(picture.Height()), "BGRA", CharPixel, picture.Bits(), e);
  SetImageAlphaChannel(source, RemoveAlphaChannel);
  source->depth = 8;
  ImageInfo* info = AcquireImageInfo();
  SetMagickPngOptions(info);
  const std::string file = BenchFolder() + "/magick_composed.png";
  for (auto _ : state) {
    Image* out = CloneImage(source, 0, 0, MagickTrue, e);
    std::strncpy(out->filename, file.c_str(), MaxTextExtent - 1);
    if (!WriteImage(info, out)) state.SkipWithError("ImageMagick could not write");
    DestroyImage(out);
  }
  DestroyImage(source);
  DestroyImageInfo(info);
  DestroyExceptionInfo(e);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveJpeg_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePng_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePng_Magick)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the 100-frame 640 x 480 animation

struct TAnimationDocument {
  testing_tools::TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  TAnimationDocument() {
    host.S.UndoOn = false;
    form = std::make_unique<TChildForm>(&host);
    form->IsAnimation = 1;
    form->ColorLabelTag = 4;
    for (int i = 0; i < kFrames; ++i) {
      TBitmapLayer* layer = i == 0 && form->ImageLayerCount() > 0 ? form->ImageLayer(0) : form->AddImageLayer();
      TBitmap32* b = layer->Bitmap();
      b->SetSize(kFrameW, kFrameH);
      for (int32_t y = 0; y < kFrameH; ++y) {
        TColor32* row = b->ScanLine(y);
        for (int32_t x = 0; x < kFrameW; ++x)
          row[x] = Color32FromRGBA(uint8_t(x + i), uint8_t(y - i), uint8_t((x ^ y) + 3 * i), 255);
      }
      layer->FrameDelay = 10;
    }
    form->ImgView321->Bitmap()->SetSize(kFrameW, kFrameH);
  }
};

TAnimationDocument& Animation() {
  static TAnimationDocument* doc = new TAnimationDocument;
  return *doc;
}

void SaveAnimation(benchmark::State& state, const char* ext) {
  InstallLzwCodecs();
  TChildForm& form = *Animation().form;
  TBenchSaveHost save;
  save.S.SaveBackUp = false;
  save.S.PalPrompt = false;  // "Do not prompt me again" was ticked
  save.S.UseMVStyle = true;
  // The frame-rate dialog keeps its proposal; the compression question is answered No.
  TPromptAnswerer previous =
      SetPromptAnswerer([](const TUserPrompt& p) { return p.Kind == TPromptKind::Question ? mrNo : mrOk; });
  const std::string file = BenchFolder() + "/frames" + ext;
  for (auto _ : state) {
    TAnimationWriter writer(form, save);
    if (std::strcmp(ext, ".avi") == 0)
      writer.SaveAnimationAvi(file);
    else
      writer.SaveAnimationGif(file, 0, false);
  }
  SetPromptAnswerer(previous);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
void BM_SaveGifAnimation(benchmark::State& state) { SaveAnimation(state, ".gif"); }
void BM_SaveAviAnimation(benchmark::State& state) { SaveAnimation(state, ".avi"); }

void BM_SaveGifAnimation_Magick(benchmark::State& state) {
  InitMagick();
  TChildForm& form = *Animation().form;
  ExceptionInfo* e = AcquireExceptionInfo();
  std::vector<Image*> frames;
  for (int32_t i = 0; i < kFrames; ++i) {
    const TBitmap32& b = *form.ImageLayer(i)->Bitmap();
    frames.push_back(ConstituteImage(size_t(kFrameW), size_t(kFrameH), "BGRA", CharPixel, b.Bits(), e));
    SetImageAlphaChannel(frames.back(), DeactivateAlphaChannel);
  }
  ImageInfo* info = AcquireImageInfo();
  info->dither = MagickFalse;
  const std::string file = BenchFolder() + "/magick_frames.gif";
  for (auto _ : state) {
    Image* list = NewImageList();
    for (Image* f : frames) {
      Image* copy = CloneImage(f, 0, 0, MagickTrue, e);
      copy->delay = 17;
      copy->ticks_per_second = 100;
      copy->iterations = 0;
      copy->dither = MagickFalse;
      AppendImageToList(&list, copy);
    }
    if (!WriteImages(info, list, file.c_str(), e)) state.SkipWithError("ImageMagick could not write");
    DestroyImageList(list);
  }
  for (Image* f : frames) DestroyImage(f);
  DestroyImageInfo(info);
  DestroyExceptionInfo(e);
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}

void BM_SaveAviAnimation_Ffmpeg(benchmark::State& state) {
  TChildForm& form = *Animation().form;
  const std::string file = BenchFolder() + "/ffmpeg_frames.avi";
  const int stride = kFrameW * 3;  // 1920: a multiple of four, as AVI rows are padded
  for (auto _ : state) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "avi", file.c_str()) < 0 || !oc) {
      state.SkipWithError("no AVI muxer");
      break;
    }
    AVStream* st = avformat_new_stream(oc, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    st->codecpar->format = AV_PIX_FMT_BGR24;
    st->codecpar->width = kFrameW;
    st->codecpar->height = kFrameH;
    st->codecpar->bits_per_coded_sample = 24;
    st->time_base = AVRational{1, 6};
    st->avg_frame_rate = AVRational{6, 1};
    if (avio_open(&oc->pb, file.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(oc, nullptr) < 0) {
      state.SkipWithError("ffmpeg could not start the file");
      avformat_free_context(oc);
      break;
    }
    AVPacket* pkt = av_packet_alloc();
    for (int32_t i = 0; i < kFrames; ++i) {
      av_new_packet(pkt, stride * kFrameH);
      const TBitmap32& b = *form.ImageLayer(i)->Bitmap();
      for (int32_t y = 0; y < kFrameH; ++y) {
        const TColor32* src = b.ScanLine(kFrameH - 1 - y);
        uint8_t* out = pkt->data + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < kFrameW; ++x, out += 3)
          out[0] = uint8_t(src[x]), out[1] = uint8_t(src[x] >> 8), out[2] = uint8_t(src[x] >> 16);
      }
      pkt->stream_index = st->index;
      pkt->pts = pkt->dts = av_rescale_q(i, AVRational{1, 6}, st->time_base);
      pkt->duration = av_rescale_q(1, AVRational{1, 6}, st->time_base);
      pkt->flags |= AV_PKT_FLAG_KEY;
      av_interleaved_write_frame(oc, pkt);  // takes the packet's data and resets it
    }
    av_packet_free(&pkt);
    av_write_trailer(oc);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}

BENCHMARK(BM_SaveGifAnimation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SaveGifAnimation_Magick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SaveAviAnimation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveAviAnimation_Ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {
// The AVI writer alone on the same frames, without the save's dialogs, progress window and the
// new file written beside the old one: the same job as the libavformat muxer above.
void BM_SaveAviAnimation_WriterAlone(benchmark::State& state) {
  TChildForm& form = *Animation().form;
  const std::string file = BenchFolder() + "/alone_frames.avi";
  for (auto _ : state) {
    TAviWriteFormat f;
    f.Width = kFrameW, f.Height = kFrameH, f.Rate = 6, f.Scale = 1;
    TAviWriter w(file, f);
    for (int32_t i = 0; i < kFrames; ++i) w.AddFrame(form.ImageLayer(i)->Bitmap()->Bits(), kFrameW, kFrameH);
    w.Finish();
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_SaveAviAnimation_WriterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  const int result = bench::RunWidgetBenchmarks(argc, argv);
  if (!getenv("BRM_BENCH_KEEP")) std::filesystem::remove_all(BenchFolder());
  return result;
}
