#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "codecs/gif_image.h"
#include "codecs/gif_lzw.h"
#include "codecs/tif_lzw.h"
#include "common/outside_tools.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& p) { return testing_tools::ReadFileBytes(p); }

// ImageMagick's reading of the first frame, composed on its page, as RGBA bytes; empty when
// ImageMagick refuses the file.
std::vector<uint8_t> MagickFirstFrame(const fs::path& file, int& w, int& h) {
  return testing_tools::MagickRgba(file.string(), 0, &w, &h, "-background none -coalesce -flatten");
}

class GifFiles : public ::testing::Test {
 protected:
  void SetUp() override { InstallLzwCodecs(); }
};

TEST_F(GifFiles, RealFilesReadLikeImageMagickOrRaise) {
  // One file ImageMagick reads is refused on purpose: it uses a minimum code size of 11 (the codec
  // takes 2 to 9). ("iss634.gif" lets the code table fill and goes on without a clear code: it is
  // read like the others.)
  const std::set<std::string> refusedOnPurpose = {"issue_2811.gif"};
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(BRM_TESTDATA) / "images/gif")) {
    if (refusedOnPurpose.count(entry.path().filename().string())) {
      auto bytes = ReadFile(entry.path());
      EXPECT_THROW(ReadGifStream(bytes.data(), bytes.size()), EInvalidGraphic) << entry.path().filename();
      continue;
    }
    auto bytes = ReadFile(entry.path());
    int w = 0, h = 0;
    auto ref = MagickFirstFrame(entry.path(), w, h);
    TRawImage img;
    try {
      img = ReadGifStream(bytes.data(), bytes.size());
    } catch (const EInvalidGraphic& e) {
      EXPECT_TRUE(ref.empty()) << entry.path().filename() << ": we refuse (" << e.what() << ") what ImageMagick reads";
      continue;
    }
    if (ref.empty()) continue;  // ImageMagick refuses it; reading it is our own choice
    ASSERT_EQ(ref.size(), size_t(img.Width) * size_t(img.Height) * 4) << entry.path().filename();
    int mismatches = 0;
    for (size_t i = 0; i < img.Pixels.size(); ++i) {
      uint32_t p = img.Pixels[i];
      uint8_t a = uint8_t(p >> 24);
      const uint8_t* r = &ref[i * 4];
      bool same = a == r[3] && (a == 0 || (uint8_t(p >> 16) == r[0] && uint8_t(p >> 8) == r[1] && uint8_t(p) == r[2]));
      if (!same) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << entry.path().filename();
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// Every frame of every GIF of the outside test files, composed as its disposal methods say,
// against ImageMagick's -coalesce: the same transparency, and the same colour wherever a pixel
// shows.
TEST_F(GifFiles, EveryFrameComposesLikeImageMagicksCoalesce) {
  ASSERT_TRUE(testing_tools::HaveTool("convert"));
  int files = 0, frames = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(BRM_TESTDATA) / "images/gif")) {
    const std::string name = entry.path().filename().string();
    auto bytes = ReadFile(entry.path());
    TGifFile gif;
    try {
      gif = ReadGif(bytes.data(), bytes.size());
    } catch (const EInvalidGraphic&) {
      continue;  // refused: the reading tests above hold what is refused
    }
    if (int64_t(gif.ScreenWidth) * gif.ScreenHeight > 4000000) continue;
    int status = 0;
    const std::string quoted = "'" + entry.path().string() + "'";
    const std::string sizes =
        testing_tools::RunTool("convert " + quoted + " -coalesce -format '%w %h\\n' info: 2>/dev/null", &status);
    if (status != 0 || sizes.empty()) continue;  // ImageMagick refuses it
    const std::string raw =
        testing_tools::RunTool("convert " + quoted + " -coalesce -depth 8 rgba:- 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << name;
    const std::vector<TRawImage> ours = ComposeGifFrames(gif);
    std::istringstream lines(sizes);
    size_t at = 0, index = 0;
    int32_t w = 0, h = 0;
    while (lines >> w >> h) {
      SCOPED_TRACE(name + " frame " + std::to_string(index));
      ASSERT_LT(index, ours.size());
      const TRawImage& frame = ours[index];
      ASSERT_EQ(frame.Width, w);
      ASSERT_EQ(frame.Height, h);
      ASSERT_LE(at + size_t(w) * size_t(h) * 4, raw.size());
      int mismatches = 0;
      for (size_t p = 0; p < size_t(w) * size_t(h); ++p, at += 4) {
        const uint32_t px = frame.Pixels[p];
        const auto* r = reinterpret_cast<const uint8_t*>(raw.data() + at);
        const uint8_t a = uint8_t(px >> 24);
        const bool same =
            a == r[3] && (a == 0 || (uint8_t(px >> 16) == r[0] && uint8_t(px >> 8) == r[1] && uint8_t(px) == r[2]));
        mismatches += !same;
      }
      EXPECT_EQ(mismatches, 0);
      ++index;
      ++frames;
    }
    EXPECT_EQ(index, ours.size()) << name;
    ++files;
  }
  EXPECT_GT(files, 20);
  EXPECT_GT(frames, 60);
}

TEST_F(GifFiles, DamagedFilesRaise) {
  for (const char* name : {"decompression_bomb.gif", "zero_width.gif"}) {
    auto bytes = ReadFile(fs::path(BRM_TESTDATA) / "images/gif" / name);
    EXPECT_THROW(ReadGifStream(bytes.data(), bytes.size()), EInvalidGraphic) << name;
  }
  std::vector<uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1, 0};
  EXPECT_THROW(ReadGifStream(junk.data(), junk.size()), EInvalidGraphic);
  junk = {'P', 'N', 'G'};
  EXPECT_THROW(ReadGifStream(junk.data(), junk.size()), EInvalidGraphic);
}

TEST_F(GifFiles, NothingIsReadWithoutTheCodecs) {
  auto bytes = ReadFile(fs::path(BRM_TESTDATA) / "images/gif/star.gif");
  TLzwHooks none;
  EXPECT_THROW(ReadGif(bytes.data(), bytes.size(), none), EInvalidGraphic);
}

std::vector<uint32_t> Picture(int w, int h, int colours, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint32_t> pal(static_cast<size_t>(colours));
  for (auto& c : pal) c = 0xFF000000u | (gen() & 0xFFFFFFu);
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = pal[size_t((x / 3 + y * 7 + int(gen() % 2)) % colours)];
  return px;
}

TEST_F(GifFiles, WrittenFilesReadBackAndAreReadByOutsideTools) {
  struct Case {
    int w, h, colours, bpp;
    bool interlaced, transparent;
  };
  const Case cases[] = {{37, 21, 2, 1, false, false},
                        {64, 48, 16, 4, true, false},
                        {200, 120, 200, 8, false, true},
                        {1, 1, 1, 8, false, false}};
  unsigned seed = 11;
  for (const Case& c : cases) {
    auto px = Picture(c.w, c.h, c.colours, seed++);
    TGifWriteOptions o;
    o.BitsPerPixel = c.bpp;
    o.Interlaced = c.interlaced;
    o.Transparent = c.transparent;
    o.TransparentColor = px[0];
    auto bytes = EncodeGifImage(px.data(), c.w, c.h, o);
    TRawImage back = ReadGifStream(bytes.data(), bytes.size());
    ASSERT_EQ(back.Width, c.w);
    for (size_t i = 0; i < px.size(); ++i) {
      uint32_t expected = (c.transparent && (px[i] & 0xFFFFFF) == (px[0] & 0xFFFFFF)) ? 0u : px[i];
      if (expected == 0)
        ASSERT_EQ(back.Pixels[i] >> 24, 0u) << i;
      else
        ASSERT_EQ(back.Pixels[i], expected) << i;
    }
    // giflib's own tool decodes it, and ImageMagick reads the same pixels.
    fs::path file = fs::temp_directory_path() / ("brm_gif_" + std::to_string(getpid()) + ".gif");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(std::system(("giftext '" + file.string() + "' >/dev/null 2>&1").c_str()), 0);
    std::string rgb = file.string() + ".rgb";
    ASSERT_EQ(std::system(("gif2rgb -1 -o '" + rgb + "' '" + file.string() + "' 2>/dev/null").c_str()), 0);
    auto giflibPixels = ReadFile(rgb);
    ASSERT_EQ(giflibPixels.size(), px.size() * 3);
    for (size_t i = 0; i < px.size(); ++i) {
      if (c.transparent && (px[i] & 0xFFFFFF) == (px[0] & 0xFFFFFF)) continue;
      uint32_t got = 0xFF000000u | uint32_t(giflibPixels[i * 3]) << 16 | uint32_t(giflibPixels[i * 3 + 1]) << 8 |
                     giflibPixels[i * 3 + 2];
      ASSERT_EQ(got, px[i]) << "giflib pixel " << i;
    }
    int w = 0, h = 0;
    auto ref = MagickFirstFrame(file, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(ref.size(), px.size() * 4);
    fs::remove(file);
    fs::remove(rgb);
  }
}

TEST_F(GifFiles, AnimationsKeepFramesDelaysLoopAndDisposal) {
  TGifFile gif;
  gif.ScreenWidth = 4;
  gif.ScreenHeight = 2;
  gif.GlobalPalette = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  gif.LoopCount = 0;
  TGifFrame a;
  a.Width = 4;
  a.Height = 2;
  a.Indexes = {0, 0, 0, 0, 1, 1, 1, 1};
  a.Palette = gif.GlobalPalette;
  a.DelayCs = 50;
  a.Disposal = gdBackground;
  TGifFrame b;
  b.Left = 1;
  b.Top = 1;
  b.Width = 2;
  b.Height = 1;
  b.Indexes = {2, 3};
  b.Palette = gif.GlobalPalette;
  b.TransparentIndex = 3;
  b.DelayCs = 20;
  gif.Frames = {a, b};
  auto bytes = EncodeGif(gif);
  TGifFile back = ReadGif(bytes.data(), bytes.size());
  EXPECT_EQ(back.LoopCount, 0);
  ASSERT_EQ(back.Frames.size(), 2u);
  EXPECT_EQ(back.Frames[0].DelayCs, 50);
  EXPECT_EQ(back.Frames[0].Disposal, gdBackground);
  EXPECT_EQ(back.Frames[1].TransparentIndex, 3);
  auto frames = ComposeGifFrames(back);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Pixels[4], 0xFF00FF00u);
  // Frame 1 was cleared to transparent; frame 2 paints blue at (1,1) and leaves (2,1) transparent.
  EXPECT_EQ(frames[1].Pixels[5], 0xFF0000FFu);
  EXPECT_EQ(frames[1].Pixels[6] >> 24, 0u);
  EXPECT_EQ(frames[1].Pixels[0] >> 24, 0u);

  // What a frame leaves for the next one, by its disposal: its pixels, the transparent
  // background, or the picture from before it.
  const struct {
    uint8_t disposal;
    uint32_t left;
  } kDisposals[] = {{gdNone, 0xFF0000FFu}, {gdBackground, 0u}, {gdPrevious, 0xFF00FF00u}};
  for (const auto& d : kDisposals) {
    TGifFile three = back;
    three.Frames[0].Disposal = gdNone;
    three.Frames[1].Disposal = d.disposal;
    TGifFrame c;
    c.Width = 1;
    c.Height = 1;
    c.Indexes = {3};
    c.Palette = gif.GlobalPalette;
    three.Frames.push_back(c);
    auto composed = ComposeGifFrames(three);
    ASSERT_EQ(composed.size(), 3u);
    EXPECT_EQ(composed[2].Pixels[5], d.left) << int(d.disposal);
    EXPECT_EQ(composed[2].Pixels[0], 0xFFFFFFFFu) << int(d.disposal);
    EXPECT_EQ(composed[2].Pixels[1], 0xFFFF0000u) << int(d.disposal);
  }

  // ImageMagick sees two frames with the delays.
  fs::path file = fs::temp_directory_path() / ("brm_anim_" + std::to_string(getpid()) + ".gif");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_EQ(testing_tools::RunTool("identify -format '%T,' '" + file.string() + "'"), "50,20,");
  fs::remove(file);
}

// Palette indexes of a test picture: noise (fills the code table many times over) or runs.
std::vector<uint8_t> IndexPicture(int w, int h, int colours, unsigned seed, bool runs) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(size_t(w) * size_t(h));
  uint8_t cur = 0;
  for (auto& p : v) {
    if (!runs || gen() % 13 == 0) cur = uint8_t(gen() % unsigned(colours));
    p = cur;
  }
  return v;
}

std::vector<uint32_t> RandomPalette(int colours, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint32_t> pal;
  std::set<uint32_t> used;
  while (int(pal.size()) < colours) {
    uint32_t c = 0xFF000000u | (gen() & 0xFFFFFFu);
    if (used.insert(c).second) pal.push_back(c);
  }
  return pal;
}

struct OutsideCase {
  int w, h, colours;
  bool interlaced, runs;
};
const OutsideCase kOutsideCases[] = {{37, 21, 2, false, false},     {64, 48, 16, true, false},
                                     {300, 200, 256, false, false}, {300, 200, 256, true, true},
                                     {1, 1, 2, false, false},       {129, 77, 100, true, false}};

// giflib's own encoder (its gifbuild tool, fed a description of the picture in its text form)
// writes the LZW data; we read the same indexes and colours back.
TEST_F(GifFiles, GifsWrittenByGiflibReadIdentically) {
  const fs::path dir = fs::temp_directory_path() / ("brm_gifbuild_" + std::to_string(getpid()));
  fs::create_directories(dir);
  unsigned seed = 21;
  for (const OutsideCase& c : kOutsideCases) {
    auto idx = IndexPicture(c.w, c.h, c.colours, seed, c.runs);
    auto pal = RandomPalette(c.colours, seed++);
    int mapSize = 2;  // the colour map holds a power of two entries
    while (mapSize < c.colours) mapSize *= 2;
    std::string text = "screen width " + std::to_string(c.w) + "\nscreen height " + std::to_string(c.h) +
                       "\nscreen colors " + std::to_string(mapSize) +
                       "\nscreen background 0\npixel aspect byte 0\n\nscreen map\n\tsort flag off\n";
    char line[64];
    for (uint32_t col : pal) {
      std::snprintf(line, sizeof line, "\trgb %03u %03u %03u\n", (col >> 16) & 255, (col >> 8) & 255, col & 255);
      text += line;
    }
    for (int i = c.colours; i < mapSize; ++i) text += "\trgb 000 000 000\n";
    text += "end\n\nimage # 1\nimage left 0\nimage top 0\n";
    if (c.interlaced) text += "image interlaced\n";
    text += "image bits " + std::to_string(c.w) + " by " + std::to_string(c.h) + " hex\n";
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        std::snprintf(line, sizeof line, "%02x", idx[size_t(y * c.w + x)]);
        text += line;
      }
      text += "\n";
    }
    const fs::path txt = dir / "pic.txt", gif = dir / "pic.gif";
    std::ofstream(txt) << text;
    ASSERT_EQ(std::system(("gifbuild '" + txt.string() + "' >'" + gif.string() + "' 2>/dev/null").c_str()), 0);
    auto bytes = ReadFile(gif);
    TGifFile read = ReadGif(bytes.data(), bytes.size());
    ASSERT_EQ(read.Frames.size(), 1u) << c.w << "x" << c.h;
    const TGifFrame& f = read.Frames[0];
    ASSERT_EQ(f.Width, c.w);
    ASSERT_EQ(f.Height, c.h);
    EXPECT_EQ(f.Interlaced, c.interlaced);
    EXPECT_TRUE(f.Indexes == idx) << c.w << "x" << c.h << " colours " << c.colours
                                  << (c.interlaced ? " interlaced" : "");
    ASSERT_GE(f.Palette.size(), pal.size());
    EXPECT_TRUE(std::equal(pal.begin(), pal.end(), f.Palette.begin()));
  }
  fs::remove_all(dir);
}

// ImageMagick's own GIF writer codes a true-colour picture of at most 256 colours; we read
// the same colours as the picture had, and as ImageMagick reads back.
TEST_F(GifFiles, GifsWrittenByImageMagickReadIdentically) {
  const fs::path dir = fs::temp_directory_path() / ("brm_gifmagick_" + std::to_string(getpid()));
  fs::create_directories(dir);
  unsigned seed = 41;
  for (const OutsideCase& c : kOutsideCases) {
    auto idx = IndexPicture(c.w, c.h, c.colours, seed, c.runs);
    auto pal = RandomPalette(c.colours, seed++);
    std::vector<uint8_t> rgb;
    std::vector<uint32_t> px;
    for (uint8_t i : idx) {
      uint32_t col = pal[i];
      px.push_back(col);
      rgb.insert(rgb.end(), {uint8_t(col >> 16), uint8_t(col >> 8), uint8_t(col)});
    }
    const fs::path raw = dir / "pic.rgb", gif = dir / "pic.gif";
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    std::string cmd = "convert -size " + std::to_string(c.w) + "x" + std::to_string(c.h) + " -depth 8 rgb:'" +
                      raw.string() + "'" + (c.interlaced ? " -interlace GIF" : "") + " '" + gif.string() +
                      "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto bytes = ReadFile(gif);
    TGifFile read = ReadGif(bytes.data(), bytes.size());
    ASSERT_EQ(read.Frames.size(), 1u);
    EXPECT_EQ(read.Frames[0].Interlaced, c.interlaced);
    TRawImage img = ReadGifStream(bytes.data(), bytes.size());
    ASSERT_EQ(img.Width, c.w);
    ASSERT_EQ(img.Height, c.h);
    EXPECT_TRUE(img.Pixels == px) << c.w << "x" << c.h << " colours " << c.colours
                                  << (c.interlaced ? " interlaced" : "");
    int w = 0, h = 0;
    auto ref = MagickFirstFrame(gif, w, h);
    ASSERT_EQ(ref.size(), px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i)
      ASSERT_EQ(0xFF000000u | uint32_t(ref[i * 4]) << 16 | uint32_t(ref[i * 4 + 1]) << 8 | ref[i * 4 + 2], px[i]) << i;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// A frame that hangs past the screen's right and bottom edges, with a transparent index and an
// index past the end of its palette: only the part on the screen is drawn, the transparent
// pixels keep what lies below, and the missing colour is opaque black.
// Offset of the first image descriptor of a file EncodeGif wrote (after the screen, the global
// colour table and any extension blocks).
size_t FirstDescriptor(const std::vector<uint8_t>& b) {
  size_t pos = 13;
  if (b[10] & 0x80) pos += size_t(3) << ((b[10] & 7) + 1);
  while (b[pos] == 0x21) {
    pos += 2;
    while (b[pos] != 0) pos += size_t(b[pos]) + 1;
    ++pos;
  }
  EXPECT_EQ(b[pos], 0x2C);
  return pos;
}

void PutU16(std::vector<uint8_t>& b, size_t at, int32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// Where the data stop early, or a frame claims far more pixels than its data hold, the pixels
// left out read as 0 and the decoded ones are kept, straight and interlaced: the same indexes
// as decoding into a cleared buffer. Every index of the picture is non-zero, and a full read of
// the same size runs first so that the memory it frees (often handed to the next read) holds
// stale indexes where a gap is not cleared.
TEST_F(GifFiles, PixelsTheDataLeaveOutReadAsZero) {
  struct Case {
    const char* what;
    int32_t w, h;  // the picture encoded
    bool interlaced;
    int keepPercent;         // of the LZW data, 100: all of it
    int32_t claimW, claimH;  // the frame size written into the file (0: as encoded)
  };
  const Case cases[] = {
      {"cut in the middle", 300, 200, false, 50, 0, 0},
      {"cut in the middle, interlaced", 300, 200, true, 50, 0, 0},
      {"cut in the first pass, interlaced", 300, 200, true, 7, 0, 0},
      {"cut in a late pass, interlaced", 301, 203, true, 83, 0, 0},
      {"frame far larger than its data", 6, 5, false, 100, 300, 200},
      {"frame far larger than its data, interlaced", 6, 5, true, 100, 300, 200},
  };
  for (const Case& c : cases) {
    const int32_t W = c.claimW ? c.claimW : c.w, H = c.claimH ? c.claimH : c.h;
    auto encode = [&](int32_t w, int32_t h) {
      TGifFile gif;
      gif.ScreenWidth = w;
      gif.ScreenHeight = h;
      gif.GlobalPalette = RandomPalette(256, 5);
      TGifFrame f;
      f.Width = w;
      f.Height = h;
      f.Interlaced = c.interlaced;
      f.Palette = gif.GlobalPalette;
      std::vector<uint8_t> idx = IndexPicture(w, h, 255, 11, false);
      for (uint8_t& i : idx) ++i;  // 1..255
      f.Indexes = idx;
      gif.Frames.push_back(f);
      return EncodeGif(gif);
    };
    const std::vector<uint8_t> whole = encode(W, H);
    std::vector<uint8_t> bytes = encode(c.w, c.h);
    const size_t desc = FirstDescriptor(bytes), lzw = desc + 10;
    ASSERT_EQ(bytes[desc + 9] & 0x80, 0) << c.what;  // no local colour table
    if (c.claimW) {
      PutU16(bytes, 6, W);
      PutU16(bytes, 8, H);
      PutU16(bytes, desc + 5, W);
      PutU16(bytes, desc + 7, H);
    }
    bytes.resize(lzw + (bytes.size() - lzw) * size_t(c.keepPercent) / 100);

    // The reference: the same data decoded into a cleared buffer.
    std::vector<uint8_t> expected(size_t(W) * size_t(H), 0);
    TMemoryStream lzwData(bytes);
    lzwData.SetPosition(int64_t(lzw));
    const size_t written = GifLzwDecode(lzwData, H, W, expected.data(), c.interlaced);
    ASSERT_GT(written, 0u) << c.what;
    ASSERT_LT(written, expected.size()) << c.what;
    EXPECT_EQ(size_t(std::count(expected.begin(), expected.end(), uint8_t(0))), expected.size() - written) << c.what;

    {
      const TGifFile full = ReadGif(whole.data(), whole.size());  // leaves stale indexes behind
      ASSERT_EQ(full.Frames.size(), 1u);
    }
    const TGifFile cut = ReadGif(bytes.data(), bytes.size());
    ASSERT_EQ(cut.Frames.size(), 1u) << c.what;
    EXPECT_TRUE(cut.Frames[0].Indexes == expected) << c.what;
  }
}

// The frames composed the plain way: a whole copy of the canvas kept for "restore to previous",
// and every frame's transparency found by looking at all of its pixels.
std::vector<TRawImage> ComposeByWholeCopies(const TGifFile& gif) {
  const int32_t W = gif.ScreenWidth, H = gif.ScreenHeight;
  std::vector<uint32_t> canvas(size_t(W) * size_t(H), 0);
  std::vector<TRawImage> out;
  for (const TGifFrame& f : gif.Frames) {
    const std::vector<uint32_t> before = canvas;
    for (int32_t y = 0; y < f.Height; ++y)
      for (int32_t x = 0; x < f.Width; ++x) {
        const int32_t sx = f.Left + x, sy = f.Top + y;
        const uint8_t i = f.Indexes[size_t(y) * size_t(f.Width) + size_t(x)];
        if (sx < 0 || sy < 0 || sx >= W || sy >= H || i == f.TransparentIndex) continue;
        canvas[size_t(sy) * size_t(W) + size_t(sx)] = i < f.Palette.size() ? f.Palette[i] : 0xFF000000u;
      }
    TRawImage img;
    img.Width = W;
    img.Height = H;
    img.BitsPerPixel = 8;
    img.Pixels = canvas;
    img.HasAlpha = std::any_of(canvas.begin(), canvas.end(), [](uint32_t p) { return p >> 24 == 0; });
    out.push_back(std::move(img));
    if (f.Disposal == gdPrevious) canvas = before;
    if (f.Disposal == gdBackground)
      for (int32_t y = std::max(0, f.Top); y < std::min(H, f.Top + f.Height); ++y)
        for (int32_t x = std::max(0, f.Left); x < std::min(W, f.Left + f.Width); ++x)
          canvas[size_t(y) * size_t(W) + size_t(x)] = 0;
  }
  return out;
}

// Random frames over a small screen: every disposal, after every disposal, with and without a
// transparent index, partly or wholly off the screen, with palette entries whose alpha is 0 (so
// that a frame drawn, cleared or restored changes whether the picture has transparent pixels).
TEST(GifCompose, EveryDisposalGivesWhatWholeCopiesGive) {
  std::mt19937 gen(77);
  const std::vector<uint32_t> palette = {0xFF123456u, 0x00ABCDEFu, 0xFF0F1E2Du, 0x80406080u, 0xFFFFFFFFu};
  for (int round = 0; round < 60; ++round) {
    TGifFile gif;
    gif.ScreenWidth = 5 + int32_t(gen() % 7);
    gif.ScreenHeight = 4 + int32_t(gen() % 6);
    const int frames = 1 + int(gen() % 6);
    for (int k = 0; k < frames; ++k) {
      TGifFrame f;
      // The first frame of some rounds covers the screen exactly.
      const bool covers = k == 0 && round % 3 == 0;
      f.Left = covers ? 0 : int32_t(gen() % 14) - 3;
      f.Top = covers ? 0 : int32_t(gen() % 12) - 3;
      f.Width = covers ? gif.ScreenWidth : 1 + int32_t(gen() % 9);
      f.Height = covers ? gif.ScreenHeight : 1 + int32_t(gen() % 8);
      f.Palette = palette;
      f.Palette.resize(3 + gen() % 3);  // indexes past the end show opaque black
      f.Indexes.ResizeForOverwrite(size_t(f.Width) * size_t(f.Height));
      for (uint8_t& i : f.Indexes) i = uint8_t(gen() % 6);
      f.TransparentIndex = gen() % 3 == 0 ? -1 : int32_t(gen() % 6);
      f.Disposal = uint8_t(gen() % 4);
      gif.Frames.push_back(std::move(f));
    }
    const std::vector<TRawImage> want = ComposeByWholeCopies(gif);
    const std::vector<TRawImage> got = ComposeGifFrames(gif);
    ASSERT_EQ(got.size(), want.size());
    size_t visited = 0;
    ComposeGifFrames(gif, [&](size_t i, TRawImage& frame) {
      ASSERT_EQ(i, visited++);
      EXPECT_EQ(frame.Pixels, want[i].Pixels) << "round " << round << " frame " << i << " (visited)";
      EXPECT_EQ(frame.HasAlpha, want[i].HasAlpha) << "round " << round << " frame " << i << " (visited)";
    });
    EXPECT_EQ(visited, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].Width, gif.ScreenWidth);
      EXPECT_EQ(got[i].Height, gif.ScreenHeight);
      EXPECT_EQ(got[i].Pixels, want[i].Pixels) << "round " << round << " frame " << i;
      EXPECT_EQ(got[i].HasAlpha, want[i].HasAlpha) << "round " << round << " frame " << i;
    }
  }
}

TEST(GifCompose, FramesAreClippedToTheScreenAndKeepTransparentPixels) {
  TGifFile gif;
  gif.ScreenWidth = 4;
  gif.ScreenHeight = 3;
  TGifFrame under;
  under.Width = 4;
  under.Height = 3;
  under.Palette = {0xFF102030u};
  under.Indexes.assign(12, 0);
  TGifFrame over;
  over.Left = 2;
  over.Top = 1;
  over.Width = 3;
  over.Height = 3;
  over.Palette = {0xFFA1B2C3u, 0xFF0D0E0Fu, 0xFF445566u};
  over.TransparentIndex = 1;
  // Rows of the frame: 2 1 0 / 3 0 1 / 2 2 2 (index 3 lies past the palette; the last column
  // and the last row fall off the screen).
  over.Indexes = {2, 1, 0, 3, 0, 1, 2, 2, 2};
  gif.Frames = {under, over};
  const std::vector<TRawImage> frames = ComposeGifFrames(gif);
  ASSERT_EQ(frames.size(), 2u);
  const uint32_t u = 0xFF102030u, a = 0xFFA1B2C3u, c = 0xFF445566u, black = 0xFF000000u;
  const std::vector<uint32_t> want = {u, u, u,     u,  //
                                      u, u, c,     u,  // index 1 is transparent
                                      u, u, black, a};
  EXPECT_EQ(frames[1].Pixels, want);
  EXPECT_EQ(frames[0].Pixels, std::vector<uint32_t>(12, u));
}

// A comment is written in sub-blocks of the largest size the format allows (255 bytes) and the
// last one holds the rest; every byte reads back, at each block boundary too.
TEST_F(GifFiles, CommentsAreWrittenInWholeBlocksAndReadBackWhole) {
  for (const size_t length :
       {size_t(1), size_t(254), size_t(255), size_t(256), size_t(510), size_t(511), size_t(600)}) {
    TGifFile gif;
    gif.ScreenWidth = 1;
    gif.ScreenHeight = 1;
    gif.GlobalPalette = {0xFF000000u, 0xFFFFFFFFu};
    TGifFrame frame;
    frame.Width = 1;
    frame.Height = 1;
    frame.Indexes = {1};
    frame.Palette = gif.GlobalPalette;
    gif.Frames = {frame};
    for (size_t i = 0; i < length; ++i) gif.Comment.push_back(char('a' + i % 26));
    const std::vector<uint8_t> bytes = EncodeGif(gif);
    EXPECT_EQ(ReadGif(bytes.data(), bytes.size()).Comment, gif.Comment) << length;

    // The blocks after the comment's introducer: full ones, the rest, then the terminator.
    std::vector<size_t> sizes;
    for (size_t at = 0; at + 1 < bytes.size(); ++at) {
      if (bytes[at] != 0x21 || bytes[at + 1] != 0xFE) continue;
      for (size_t p = at + 2; p < bytes.size() && bytes[p] != 0; p += size_t(bytes[p]) + 1) sizes.push_back(bytes[p]);
      break;
    }
    std::vector<size_t> want(length / 255, 255);
    if (length % 255) want.push_back(length % 255);
    EXPECT_EQ(sizes, want) << length;
  }
}

// After complete frames, a block that breaks off means the file is damaged, and it is refused.
// Bytes that start no block (padding, a second file pasted on) are passed over; what follows
// them is read as far as it goes, so that a block there that breaks off ends the file with the
// frames read before it.
TEST_F(GifFiles, ABlockThatBreaksOffRefusesTheFileUnlessStrayBytesCameFirst) {
  TGifFile gif;
  gif.ScreenWidth = 3;
  gif.ScreenHeight = 2;
  gif.GlobalPalette = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  TGifFrame frame;
  frame.Width = 3;
  frame.Height = 2;
  frame.Indexes = {1, 2, 3, 3, 2, 1};
  frame.Palette = gif.GlobalPalette;
  gif.Frames = {frame};
  const std::vector<uint8_t> whole = EncodeGif(gif);
  ASSERT_EQ(whole.back(), 0x3B);
  const std::vector<uint8_t> body(whole.begin(), whole.end() - 1);  // without the trailer
  const std::vector<uint8_t> frameBlocks(whole.begin() + std::ptrdiff_t(FirstDescriptor(whole)), whole.end() - 1);
  std::vector<uint8_t> strayThenFrame = {'G', 'I', 'F'};
  strayThenFrame.insert(strayThenFrame.end(), frameBlocks.begin(), frameBlocks.end());
  strayThenFrame.push_back(0x3B);

  struct Case {
    const char* what;
    std::vector<uint8_t> after;  // what follows the first frame
    size_t frames;               // 0: refused
  };
  const Case cases[] = {
      {"a descriptor cut short", {0x2C, 0, 0, 0}, 0},
      {"a local colour table cut short", {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0x87, 1, 2, 3}, 0},
      {"a comment cut short", {0x21, 0xFE, 5, 'a', 'b'}, 0},
      {"stray bytes, then a descriptor cut short", {'G', 'I', 'F', 0x2C, 0, 0, 0}, 1},
      {"stray bytes, then a comment cut short", {0x99, 0x21, 0xFE, 5, 'a', 'b'}, 1},
      {"stray bytes, then a whole frame", strayThenFrame, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = body;
    bytes.insert(bytes.end(), c.after.begin(), c.after.end());
    if (c.frames == 0) {
      EXPECT_THROW(ReadGif(bytes.data(), bytes.size()), EInvalidGraphic);
      continue;
    }
    const TGifFile read = ReadGif(bytes.data(), bytes.size());
    ASSERT_EQ(read.Frames.size(), c.frames);
    for (const TGifFrame& f : read.Frames) EXPECT_TRUE(f.Indexes == frame.Indexes);
  }
}

}  // namespace
}  // namespace brm
