#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "codecs/avi_file.h"
#include "codecs/picture_io.h"
#include "common/outside_tools.h"
#include "common/test_util.h"
#include "platform/exceptions.h"
#include "shared/controls/avi_player.h"

namespace brm {
namespace {

using testing_tools::ReadFileBytes;
using testing_tools::RunTool;

constexpr int32_t kW = 64, kH = 48;

// AVI files written by ffmpeg once for the whole suite: uncompressed 24-bit frames with a sound
// track, Motion-JPEG without one, and 8-bit palette frames.
class AviFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TTempDir;
    const std::string src = "-f lavfi -i testsrc=size=64x48:rate=15 -t 0.4";
    Make("-v error -y " + src +
             " -f lavfi -i sine=frequency=440:sample_rate=8000 -t 0.4 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le",
         "raw.avi");
    Make("-v error -y " + src + " -c:v mjpeg -q:v 3", "mjpeg.avi");
    Make("-v error -y " + src + " -c:v rawvideo -pix_fmt pal8", "pal8.avi");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static void Make(const std::string& args, const std::string& name) {
    int status = 0;
    RunTool("ffmpeg " + args + " '" + Path(name) + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << "ffmpeg could not write " << name << " (the setup script installs ffmpeg)";
  }
  static std::string Path(const std::string& name) { return *dir_ / name; }

  // ffmpeg's own decoding of every frame, as TColor32 words (decoded once per file).
  static const std::vector<std::vector<uint32_t>>& Reference(const std::string& name) {
    static std::map<std::string, std::vector<std::vector<uint32_t>>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const std::string raw = RunTool("ffmpeg -v error -i '" + Path(name) + "' -f rawvideo -pix_fmt bgra - 2>/dev/null");
    std::vector<std::vector<uint32_t>> frames;
    const size_t frameBytes = size_t(kW) * kH * 4;
    for (size_t off = 0; off + frameBytes <= raw.size(); off += frameBytes) {
      std::vector<uint32_t> f(size_t(kW) * kH);
      std::memcpy(f.data(), raw.data() + off, frameBytes);
      frames.push_back(std::move(f));
    }
    return cache[name] = std::move(frames);
  }

  static test::TTempDir* dir_;
};
test::TTempDir* AviFiles::dir_ = nullptr;

int MaxChannelDiff(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return d;
}

TEST_F(AviFiles, FramesMatchTheOutsideDecoder) {
  // Uncompressed and palette frames exactly; Motion-JPEG within the decoders' rounding of the
  // inverse transform and the colour upsampling.
  const struct {
    const char* name;
    int maxDiff;
    double meanDiff;
    int bits;
  } cases[] = {{"raw.avi", 0, 0, 24}, {"pal8.avi", 0, 0, 8}, {"mjpeg.avi", 48, 2.5, 24}};
  for (const auto& c : cases) {
    const auto& ref = Reference(c.name);
    ASSERT_EQ(ref.size(), 6u) << c.name;
    auto file = TAviFile::Open(Path(c.name));
    ASSERT_EQ(file->FrameCount(), 6) << c.name;
    EXPECT_EQ(file->VideoInfo().dwScale, 1u);
    EXPECT_EQ(file->VideoInfo().dwRate, 15u);
    // Backwards too, so that no frame depends on the one read before it.
    for (int32_t n : {0, 1, 2, 3, 4, 5, 2, 0}) {
      TAviFrame frame;
      ASSERT_TRUE(file->GetFrame(n, frame)) << c.name << " frame " << n;
      ASSERT_EQ(frame.Width, kW);
      ASSERT_EQ(frame.Height, kH);
      EXPECT_EQ(frame.BitCount, c.bits);
      int maxDiff = 0;
      double sum = 0;
      for (size_t i = 0; i < frame.Pixels.size(); ++i) {
        const int d = MaxChannelDiff(frame.Pixels[i], ref[size_t(n)][i]);
        maxDiff = std::max(maxDiff, d);
        sum += d;
      }
      EXPECT_LE(maxDiff, c.maxDiff) << c.name << " frame " << n;
      EXPECT_LE(sum / double(frame.Pixels.size()), c.meanDiff) << c.name << " frame " << n;
    }
    TAviFrame frame;
    EXPECT_FALSE(file->GetFrame(6, frame));
    EXPECT_FALSE(file->GetFrame(-1, frame));
  }
}

TEST_F(AviFiles, SoundIsSavedAsAWavFileThatDecodesToTheSameSamples) {
  TDCAVIPlay player;
  player.SaveSound = true;
  player.SoundFileName = Path("sound.wav");
  player.SetFileName(Path("raw.avi"));
  ASSERT_TRUE(player.IsOpen());
  EXPECT_TRUE(player.SaveSound);
  const std::string ours = RunTool("ffmpeg -v error -i '" + Path("sound.wav") + "' -f s16le - 2>/dev/null");
  const std::string theirs = RunTool("ffmpeg -v error -i '" + Path("raw.avi") + "' -vn -f s16le - 2>/dev/null");
  EXPECT_EQ(ours.size(), 3200u * 2);
  EXPECT_TRUE(ours == theirs);

  // A file without sound clears SaveSound and writes nothing.
  TDCAVIPlay silent;
  silent.SaveSound = true;
  silent.SoundFileName = Path("none.wav");
  silent.SetFileName(Path("mjpeg.avi"));
  ASSERT_TRUE(silent.IsOpen());
  EXPECT_FALSE(silent.SaveSound);
  EXPECT_FALSE(std::filesystem::exists(Path("none.wav")));

  // A sound file that cannot be written: the reader raises, the player opens all the same.
  const std::string nowhere = Path("missing/folder/sound.wav");
  EXPECT_THROW(TAviFile::Open(Path("raw.avi"))->SaveSound(nowhere), EInOutError);
  TDCAVIPlay unwritable;
  unwritable.SaveSound = true;
  unwritable.SoundFileName = nowhere;
  unwritable.SetFileName(Path("raw.avi"));
  EXPECT_TRUE(unwritable.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(AviFiles, PlayerShowsClippedFramesIntoTheCallersBitmap) {
  TDCAVIPlay player;
  TBitmap32 target;
  target.SetSize(kW, kH);
  player.FrameBitmap = &target;
  int opens = 0;
  player.OnOpen = [&](QObject*) { ++opens; };
  player.SetFileName(Path("raw.avi"));
  ASSERT_EQ(opens, 1);
  EXPECT_EQ(player.FrameCount, 6);
  EXPECT_EQ(player.FrameWidth, kW);
  EXPECT_EQ(player.FrameHeight, kH);
  EXPECT_EQ(player.width(), kW);  // sized to the frame
  EXPECT_EQ(player.GetRate(99), 15u);
  EXPECT_EQ(player.GetScale(99), 1u);
  EXPECT_EQ(player.FrameBitCount(), 24);
  const auto& ref = Reference("raw.avi");
  const std::pair<int32_t, int32_t> cases[] = {{3, 3}, {50, 5}, {-5, 0}, {5, 5}};
  for (auto [asked, shown] : cases) {
    player.ShowFrame(asked);
    EXPECT_EQ(player.Position(), shown) << asked;
    EXPECT_EQ(std::memcmp(target.Bits(), ref[size_t(shown)].data(), size_t(kW) * kH * 4), 0) << asked;
  }
  // StartFrame and StopFrame are cut to the stream on an open file, kept as given on a closed one.
  player.SetStartFrame(40);
  EXPECT_EQ(player.StartFrame(), 5);
  player.SetStopFrame(-3);
  EXPECT_EQ(player.StopFrame(), 0);
  TDCAVIPlay closed;
  closed.SetStartFrame(40);
  EXPECT_EQ(closed.StartFrame(), 40);
  EXPECT_EQ(closed.GetRate(7), 7u);
  // The same name again does nothing; an empty one closes.
  int closes = 0;
  player.OnClose = [&](QObject*) { ++closes; };
  player.SetFileName(Path("raw.avi"));
  EXPECT_EQ(opens, 1);
  player.SetFileName("");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(player.FrameCount, 0);
}

TEST_F(AviFiles, PlaybackRunsAtTheFileRateAndStopsAfterItsRepetitions) {
  TDCAVIPlay player;
  player.SetPlaySound(false);
  player.SetFileName(Path("raw.avi"));
  std::vector<int32_t> shown;
  int starts = 0, stops = 0;
  player.OnStart = [&](QObject*) { ++starts; };
  player.OnStop = [&](QObject*) { ++stops; };
  player.Play(1, 3, 2);
  EXPECT_EQ(player.FramePeriod(), 67);  // 1000 / 15 rounded
  EXPECT_TRUE(player.Active());
  QElapsedTimer t;
  t.start();
  int32_t last = -1;
  while (player.Active() && t.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (player.Position() != last) shown.push_back(last = player.Position());
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(player.Active());
  // From 1: the first tick shows 2, then 3; the second repetition 1, 2, 3; the stop keeps 3.
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(player.Position(), 3);
  EXPECT_GE(t.elapsed(), 5 * 67 - 20);
}

TEST_F(AviFiles, TransparentFramesLetTheBackgroundThroughTheirKeyColour) {
  QWidget parent;
  parent.resize(80, 60);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(250, 5, 130));
  parent.setPalette(pal);
  auto* player = new TDCAVIPlay(&parent);
  player->SetFileName(Path("raw.avi"));
  player->move(8, 6);
  player->ShowFrame(2);
  const auto& ref = Reference("raw.avi");
  const uint32_t key = ref[2][size_t((kH - 1) * kW)];
  for (bool transparent : {true, false}) {
    player->SetTransparent(transparent);
    const QImage shot = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int keyed = 0;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const uint32_t want =
            (transparent && ref[2][size_t(y * kW + x)] == key) ? 0xFFFA0582u : ref[2][size_t(y * kW + x)];
        keyed += ref[2][size_t(y * kW + x)] == key;
        ASSERT_EQ(shot.pixel(8 + x, 6 + y), want) << transparent << " at " << x << "," << y;
      }
    EXPECT_GT(keyed, 0);
    EXPECT_LT(keyed, kW * kH);
  }
}

TEST_F(AviFiles, PalettesComeFromTheFirstFrame) {
  TDCAVIPlay player;
  player.SetFileName(Path("pal8.avi"));
  ASSERT_TRUE(player.IsOpen());
  EXPECT_EQ(player.FrameBitCount(), 8);
  const HPALETTE pal = player.CreateFramePalette();
  ASSERT_TRUE(pal);
  ASSERT_EQ(pal->palPalEntry.size(), 256u);
  const auto& table = player.File()->VideoFormat().ColorTable;
  ASSERT_FALSE(table.empty());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(pal->palPalEntry[i].peRed, uint8_t(table[i] >> 16));
    EXPECT_EQ(pal->palPalEntry[i].peBlue, uint8_t(table[i]));
  }
}

TEST_F(AviFiles, CutFilesGiveAnErrorOrAMissingFrameNeverACrash) {
  for (const char* name : {"raw.avi", "mjpeg.avi"}) {
    const std::vector<uint8_t> whole = ReadFileBytes(Path(name));
    // (cut, what must happen): refused, fewer frames, or (only the index's last entry lost) all.
    enum { kRefused, kFewer, kAny };
    const std::pair<size_t, int> cases[] = {{0, kRefused},
                                            {11, kRefused},
                                            {200, kRefused},
                                            {whole.size() / 3, kFewer},
                                            {whole.size() / 2, kFewer},
                                            {whole.size() - 1, kAny}};
    for (auto [cut, expected] : cases) {
      std::vector<uint8_t> part(whole.begin(), whole.begin() + ptrdiff_t(cut));
      try {
        auto file = TAviFile::FromMemory(part);
        EXPECT_NE(expected, kRefused) << name << " cut at " << cut;
        TAviFrame frame;
        int readable = 0;
        for (int32_t n = 0; n < file->FrameCount(); ++n) readable += file->GetFrame(n, frame);
        if (expected == kFewer) {
          EXPECT_LT(readable, 6) << name << " cut at " << cut;
        }
      } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(expected, kRefused) << name << " cut at " << cut << ": " << e.what();
      }
    }
    // The player stays closed on a file it cannot read.
    const std::string cutName = Path(std::string("cut_") + name);
    test::WriteFile(cutName, std::vector<uint8_t>(whole.begin(), whole.begin() + 100));
    TDCAVIPlay player;
    int opens = 0;
    player.OnOpen = [&](QObject*) { ++opens; };
    player.SetFileName(cutName);
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(opens, 0);
  }
}

// What an RLE8 stream written here may have changed, to try the reader's checks on it.
struct TAviShape {
  uint32_t strhSize = 56;                // bytes of the stream header written
  uint32_t formatSize = 0;               // bytes of the video format written (0: all of it)
  std::optional<int32_t> width, height;  // declared in the format (none: the picture's)
  uint16_t bitCount = 8;
  uint32_t compression = 1;  // 1 RLE8, 2 RLE4
  const char* riff = "RIFF";
  const char* movi = "movi";                     // the type of the list holding the frames
  std::vector<std::vector<uint8_t>> moreFrames;  // frames after the delta frame
};

// An RLE8 stream written here: a key frame from the picture writer's RLE8 coder, then a delta
// frame that skips to the middle and changes two pixels.
std::vector<uint8_t> RleAvi(const std::vector<uint8_t>& keyBits, const std::vector<uint32_t>& palette, int32_t w,
                            int32_t h, const TAviShape& shape = {}) {
  std::vector<uint8_t> out;
  auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  };
  auto put16 = [](std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
  };
  auto u32 = [&](uint32_t v) { put32(out, v); };
  auto tag = [&](const char* s) { out.insert(out.end(), s, s + 4); };
  const std::vector<uint8_t> delta = {0, 2, 3, 1, 2, 0x05, 0, 1};  // skip (3,1); two pixels of 5; end
  std::vector<uint8_t> strh = {'v', 'i', 'd', 's', 'm', 'r', 'l', 'e'};
  const uint32_t frames = 2 + uint32_t(shape.moreFrames.size());
  for (uint32_t v : {0u, 0u, 0u, 1u, 10u, 0u, frames, 0u, 0u, 0u}) put32(strh, v);
  for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(w), uint16_t(h)}) put16(strh, v);
  strh.resize(shape.strhSize);
  std::vector<uint8_t> strf;
  put32(strf, 40);
  put32(strf, uint32_t(shape.width.value_or(w)));
  put32(strf, uint32_t(shape.height.value_or(h)));
  put16(strf, 1);
  put16(strf, shape.bitCount);
  for (uint32_t v : {shape.compression, 0u, 0u, 0u, uint32_t(palette.size()), 0u}) put32(strf, v);
  for (uint32_t c : palette) put32(strf, c & 0xFFFFFF);
  if (shape.formatSize) strf.resize(shape.formatSize);
  // A chunk of an odd size is followed by a pad byte.
  auto chunkBytes = [](const std::vector<uint8_t>& d) { return 8 + uint32_t(d.size()) + uint32_t(d.size() & 1); };
  auto chunk = [&](const char* id, const std::vector<uint8_t>& d) {
    tag(id);
    u32(uint32_t(d.size()));
    out.insert(out.end(), d.begin(), d.end());
    if (d.size() & 1) out.push_back(0);
  };
  const uint32_t strl = 4 + chunkBytes(strh) + chunkBytes(strf);
  tag(shape.riff);
  u32(0);
  tag("AVI ");
  tag("LIST");
  u32(4 + 8 + strl);
  tag("hdrl");
  tag("LIST");
  u32(strl);
  tag("strl");
  chunk("strh", strh);
  chunk("strf", strf);
  const size_t moviAt = out.size();
  tag("LIST");
  u32(0);
  tag(shape.movi);
  chunk("00dc", keyBits);
  chunk("00dc", delta);
  for (const std::vector<uint8_t>& more : shape.moreFrames) chunk("00dc", more);
  const uint32_t moviSize = uint32_t(out.size() - moviAt - 8);
  for (int i = 0; i < 4; ++i) out[moviAt + 4 + size_t(i)] = uint8_t(moviSize >> (8 * i));
  const uint32_t riff = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(riff >> (8 * i));
  return out;
}

// A 9 x 5 picture of six palette colours in runs of four, and its key frame from the picture
// writer's RLE8 coder.
struct TRleKey {
  static constexpr int32_t w = 9, h = 5;
  std::vector<uint32_t> palette = {0xFF000000u, 0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu, 0xFFDDEEF0u};
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> bmp, bits;
  TRleKey() : pixels(size_t(w) * h) {
    for (int32_t i = 0; i < w * h; ++i) pixels[size_t(i)] = palette[size_t((i / 4) % 5)];
    TBitmapWriteOptions opt;
    opt.BitsPerPixel = 8;
    opt.Rle = true;
    opt.Palette = {palette.begin(), palette.end()};
    bmp = EncodeBitmap(pixels.data(), w, h, opt);
    const uint32_t bitsAt =
        uint32_t(bmp[10]) | uint32_t(bmp[11]) << 8 | uint32_t(bmp[12]) << 16 | uint32_t(bmp[13]) << 24;
    bits.assign(bmp.begin() + bitsAt, bmp.end());
  }
};

TEST(AviRle, IndexedKeyAndDeltaFramesMatchTheOutsideDecoder) {
  // 9 x 5, RLE8 with runs, absolute runs and line ends; the second frame a delta (skip, 2 pixels).
  const std::string name = std::string(BRM_SOURCE_ROOT) + "/tests/data/avi/rle8.avi";
  const std::string raw = RunTool("ffmpeg -v error -i '" + name + "' -f rawvideo -pix_fmt bgra - 2>/dev/null");
  ASSERT_EQ(raw.size(), 2u * 9 * 5 * 4);
  auto file = TAviFile::Open(name);
  ASSERT_EQ(file->FrameCount(), 2);
  for (int32_t n : {1, 0, 1}) {
    TAviFrame frame;
    ASSERT_TRUE(file->GetFrame(n, frame)) << n;
    EXPECT_EQ(frame.BitCount, 8);
    EXPECT_EQ(std::memcmp(frame.Pixels.data(), raw.data() + size_t(n) * 9 * 5 * 4, 9 * 5 * 4), 0) << n;
  }
}

TEST(AviRle, KeyAndDeltaFramesDecodeOverEachOther) {
  const TRleKey k;
  const int32_t w = k.w, h = k.h;
  const std::vector<uint32_t>& palette = k.palette;
  const std::vector<uint32_t>& pixels = k.pixels;
  ASSERT_EQ(k.bmp[30], 1);  // RLE8
  auto file = TAviFile::FromMemory(RleAvi(k.bits, palette, w, h));
  ASSERT_EQ(file->FrameCount(), 2);
  TAviFrame key, next;
  // The delta frame first: it is built on its key frame.
  ASSERT_TRUE(file->GetFrame(1, next));
  ASSERT_TRUE(file->GetFrame(0, key));
  EXPECT_EQ(key.Pixels, pixels);
  // Rows count from the bottom: row 1 from the bottom is row h - 2 from the top.
  std::vector<uint32_t> want = pixels;
  want[size_t((h - 2) * w + 3)] = palette[5];
  want[size_t((h - 2) * w + 4)] = palette[5];
  EXPECT_EQ(next.Pixels, want);
}

TEST(AviRle, AFailedDeltaFrameLeavesTheFramesBeforeItReadable) {
  const TRleKey k;
  TAviShape shape;
  // A third frame whose delta code is cut short after its first byte.
  shape.moreFrames = {{0, 2, 3}};
  auto file = TAviFile::FromMemory(RleAvi(k.bits, k.palette, k.w, k.h, shape));
  ASSERT_EQ(file->FrameCount(), 3);
  std::vector<uint32_t> want = k.pixels;
  want[size_t((k.h - 2) * k.w + 3)] = k.palette[5];
  want[size_t((k.h - 2) * k.w + 4)] = k.palette[5];
  // The damaged frame is built on the delta frame decoded just before it; once it fails, that
  // frame and the key frame still come out whole, and the damaged one fails again.
  for (int32_t n : {1, 2, 1, 2, 0, 1}) {
    TAviFrame frame;
    if (n == 2) {
      EXPECT_FALSE(file->GetFrame(n, frame));
      continue;
    }
    ASSERT_TRUE(file->GetFrame(n, frame)) << n;
    EXPECT_EQ(frame.Pixels, n == 0 ? k.pixels : want) << n;
  }
}

TEST(AviRle, AKeyFrameReadAfterItsDeltaFrameStartsFromColourZero) {
  const TRleKey k;
  // A key frame that ends at once leaves every pixel at palette colour 0; the delta frame after
  // it sets two pixels. Read in either order, neither frame keeps what the other decoded.
  auto file = TAviFile::FromMemory(RleAvi({0, 1}, k.palette, k.w, k.h));
  ASSERT_EQ(file->FrameCount(), 2);
  const std::vector<uint32_t> blank(size_t(k.w) * k.h, k.palette[0]);
  std::vector<uint32_t> changed = blank;
  changed[size_t((k.h - 2) * k.w + 3)] = k.palette[5];
  changed[size_t((k.h - 2) * k.w + 4)] = k.palette[5];
  for (int32_t n : {1, 0, 1, 0}) {
    TAviFrame frame;
    ASSERT_TRUE(file->GetFrame(n, frame)) << n;
    EXPECT_EQ(frame.Pixels, n == 0 ? blank : changed) << n;
  }
}

TEST(AviRle, DamagedHeadersAreRefusedWithTheirReason) {
  const TRleKey k;
  struct Case {
    const char* what;
    TAviShape shape;
    const char* error;  // nullptr: opens with both frames
  };
  const auto shape = [](auto&& change) {
    TAviShape s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"whole", {}, nullptr},
      {"stream header of 48 bytes", shape([](TAviShape& s) { s.strhSize = 48; }), nullptr},
      {"stream header of 47 bytes", shape([](TAviShape& s) { s.strhSize = 47; }),
       "Invalid AVI file: a stream header is too short"},
      {"video format of 40 bytes", shape([](TAviShape& s) { s.formatSize = 40; }), nullptr},
      {"video format of 39 bytes", shape([](TAviShape& s) { s.formatSize = 39; }),
       "Invalid AVI file: the video format is too short"},
      {"width 1", shape([](TAviShape& s) { s.width = 1; }), nullptr},
      {"width 0", shape([](TAviShape& s) { s.width = 0; }), "Invalid AVI file: bad frame size"},
      {"height 0", shape([](TAviShape& s) { s.height = 0; }), "Invalid AVI file: bad frame size"},
      {"not RIFF", shape([](TAviShape& s) { s.riff = "RIFX"; }), "Invalid AVI file: not a RIFF AVI file"},
      {"no movie list", shape([](TAviShape& s) { s.movi = "movj"; }), "Invalid AVI file: no movie data"},
      // RLE frames are held to 4096 x 4096 pixels, however they are laid out.
      {"RLE frame of 4096 x 4096", shape([](TAviShape& s) {
         s.width = 4096;
         s.height = 4096;
       }),
       nullptr},
      {"RLE frame of 4097 x 4096", shape([](TAviShape& s) {
         s.width = 4097;
         s.height = 4096;
       }),
       "Invalid AVI file: the RLE frame is too large"},
      {"RLE frame of 16777216 x 1", shape([](TAviShape& s) {
         s.width = 16777216;
         s.height = 1;
       }),
       nullptr},
      {"RLE frame of 16777217 x 1", shape([](TAviShape& s) {
         s.width = 16777217;
         s.height = 1;
       }),
       "Invalid AVI file: the RLE frame is too large"},
      {"top-down RLE4 frame of 4096 x 4097", shape([](TAviShape& s) {
         s.width = 4096;
         s.height = -4097;
         s.bitCount = 4;
         s.compression = 2;
       }),
       "Invalid AVI file: the RLE frame is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      auto file = TAviFile::FromMemory(RleAvi(k.bits, k.palette, k.w, k.h, c.shape));
      EXPECT_EQ(c.error, nullptr);
      EXPECT_EQ(file->FrameCount(), 2);
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), c.error ? c.error : "(opens)");
    }
  }
}

TEST(AviRle, ARunPastTheRowsEndIsCutThereAndLeavesTheNextRowAlone) {
  // A 4 x 2 frame; the palette's colours differ in every channel. Every key frame starts from
  // colour 0; rows count from the bottom, so the first row coded is the picture's last.
  const std::vector<uint32_t> palette = {0xFF010203u, 0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  const uint32_t c0 = palette[0], c1 = palette[1], c2 = palette[2], c3 = palette[3], c4 = palette[4];
  struct Case {
    const char* what;
    uint32_t compression;
    std::vector<uint8_t> key;
    std::vector<uint32_t> want;  // top row first
  };
  const Case cases[] = {
      {"RLE8 run of 6", 1, {6, 3, 0, 1}, {c0, c0, c0, c0, c3, c3, c3, c3}},
      {"RLE8 run of 4 reaches the end exactly", 1, {4, 2, 0, 0, 1, 4, 0, 1}, {c4, c0, c0, c0, c2, c2, c2, c2}},
      {"RLE8 run after a delta", 1, {0, 2, 3, 1, 200, 1, 0, 1}, {c0, c0, c0, c1, c0, c0, c0, c0}},
      {"RLE4 run of 7 takes turns", 2, {7, 0x13, 0, 1}, {c0, c0, c0, c0, c1, c3, c1, c3}},
      {"RLE4 run beginning at x 1", 2, {1, 0x40, 5, 0x21, 0, 1}, {c0, c0, c0, c0, c4, c2, c1, c2}},
      {"RLE8 absolute run of 6", 1, {0, 6, 1, 2, 3, 4, 1, 2, 2, 4, 0, 1}, {c0, c0, c0, c0, c1, c2, c3, c4}},
      {"RLE4 absolute run of 5", 2, {1, 0x20, 0, 5, 0x43, 0x21, 0x40, 0, 0, 1}, {c0, c0, c0, c0, c2, c4, c3, c2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TAviShape shape;
    shape.compression = c.compression;
    shape.bitCount = c.compression == 2 ? 4 : 8;
    auto file = TAviFile::FromMemory(RleAvi(c.key, palette, 4, 2, shape));
    TAviFrame frame;
    ASSERT_TRUE(file->GetFrame(0, frame));
    EXPECT_EQ(frame.Pixels, c.want);
  }
}

TEST(AviRle, AShortFileDeclaringAHugeRleFrameIsRefusedBeforeAnyFrameIsRead) {
  // 311 bytes whose format declares a 16,449,545 x 5 RLE8 frame that one end-of-bitmap code
  // would fill: reading its frames used to fill and copy hundreds of megabytes each.
  const std::string name = std::string(BRM_SOURCE_ROOT) + "/tests/data/avi/rle8_wide_frame.avi";
  ASSERT_TRUE(std::filesystem::exists(name));
  try {
    TAviFile::Open(name);
    ADD_FAILURE() << "opened";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Invalid AVI file: the RLE frame is too large");
  }
}

// A frame smaller than its control: centred, it sits at the truncated half offsets of the spare
// room; not centred, at the top left. Pixels outside the frame keep what the caller's bitmap held.
TEST_F(AviFiles, AFrameInALargerControlSitsAtTheHalfOffsetsWhenCentred) {
  constexpr int32_t kCW = 101, kCH = 81;
  constexpr TColor32 kMark = 0xFF123456u;
  struct Case {
    bool center;
    int32_t ox, oy;
  } cases[] = {{true, 18, 16}, {false, 0, 0}};  // (101 - 64) div 2, (81 - 48) div 2
  const auto& ref = Reference("raw.avi");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.center);
    TDCAVIPlay player;
    player.SetPlaySound(false);
    player.SetAutoSize(false);
    player.resize(kCW, kCH);
    player.SetCenter(c.center);
    TBitmap32 target;
    target.SetSize(kCW, kCH);
    target.Clear(kMark);
    player.FrameBitmap = &target;
    player.SetFileName(Path("raw.avi"));
    ASSERT_TRUE(player.IsOpen());
    ASSERT_EQ(player.width(), kCW);
    target.Clear(kMark);
    player.ShowFrame(2);
    int32_t wrong = 0;
    for (int32_t y = 0; y < kCH; ++y)
      for (int32_t x = 0; x < kCW; ++x) {
        const int32_t fx = x - c.ox, fy = y - c.oy;
        const bool inside = fx >= 0 && fy >= 0 && fx < kW && fy < kH;
        const uint32_t want = inside ? ref[2][size_t(fy * kW + fx)] : kMark;
        if (target.GetPixel(x, y) != want && wrong++ == 0) ADD_FAILURE() << "first wrong pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The sound output takes plain PCM (tag 1) of 8 or 16 bits with channels and a rate; every field
// comes from its little-endian place in the format block, and anything else is left silent.
TEST(AviSound, OnlyPlainPcmOfEightOrSixteenBitsIsPlayed) {
  // tag, channels, rate, bytes per second, block align, bits: 16 bytes.
  const auto block = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint32_t perSecond = rate * channels * (bits / 8);
    const uint16_t align = uint16_t(channels * (bits / 8));
    return std::vector<uint8_t>{uint8_t(tag),
                                uint8_t(tag >> 8),
                                uint8_t(channels),
                                uint8_t(channels >> 8),
                                uint8_t(rate),
                                uint8_t(rate >> 8),
                                uint8_t(rate >> 16),
                                uint8_t(rate >> 24),
                                uint8_t(perSecond),
                                uint8_t(perSecond >> 8),
                                uint8_t(perSecond >> 16),
                                uint8_t(perSecond >> 24),
                                uint8_t(align),
                                uint8_t(align >> 8),
                                uint8_t(bits),
                                uint8_t(bits >> 8)};
  };
  struct Case {
    std::vector<uint8_t> format;
    bool played;
    int32_t rate, channels, bits;
  };
  std::vector<uint8_t> withExtra = block(1, 2, 22050, 8);
  withExtra.insert(withExtra.end(), {0, 0});
  std::vector<uint8_t> shortBlock = block(1, 2, 44100, 16);
  shortBlock.pop_back();
  const Case cases[] = {
      {block(1, 2, 44100, 16), true, 44100, 2, 16},
      {block(1, 1, 8000, 8), true, 8000, 1, 8},
      {block(1, 6, 96000, 16), true, 96000, 6, 16},                            // the rate's third byte counts
      {block(1, 1, 0x01000000 + 11025, 16), true, 0x01000000 + 11025, 1, 16},  // and its fourth
      {block(1, 0x0102, 8000, 8), true, 8000, 0x0102, 8},                      // the channels' second byte
      {withExtra, true, 22050, 2, 8},
      {block(0, 2, 44100, 16), false, 0, 0, 0},
      {block(2, 2, 44100, 16), false, 0, 0, 0},  // ADPCM
      {block(3, 2, 44100, 32), false, 0, 0, 0},  // floating point
      {block(0x0101, 2, 44100, 16), false, 0, 0, 0},
      {block(1, 0, 44100, 16), false, 0, 0, 0},
      {block(1, 2, 0, 16), false, 0, 0, 0},
      {block(1, 2, 44100, 24), false, 0, 0, 0},
      {block(1, 2, 44100, 4), false, 0, 0, 0},
      {block(1, 2, 44100, 16 + 256), false, 0, 0, 0},
      {shortBlock, false, 0, 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    TPcmFormat pcm{-1, -1, -1};
    EXPECT_EQ(ReadPcmFormat(c.format, pcm), c.played);
    if (c.played) {
      EXPECT_EQ(pcm.Rate, c.rate);
      EXPECT_EQ(pcm.Channels, c.channels);
      EXPECT_EQ(pcm.Bits, c.bits);
    } else {
      EXPECT_EQ(pcm.Rate, -1);  // left alone
      EXPECT_EQ(pcm.Channels, -1);
      EXPECT_EQ(pcm.Bits, -1);
    }
  }
}

}  // namespace
}  // namespace brm
