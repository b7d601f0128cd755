#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/exceptions.h"
#include "players/common/player_icon.h"
#include "players/common/player_skin.h"
#include "raster/bitmap32.h"

namespace brm {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// An icon file of `images` directory entries whose first image is w x h at `bits` per pixel,
// with the given palette, colour rows (bottom row first, padded) and AND mask rows.
std::vector<uint8_t> IconFile(int images, int w, int h, int bits, const std::vector<uint8_t>& palette,
                              const std::vector<uint8_t>& rows, const std::vector<uint8_t>& mask) {
  const size_t imageAt = 6 + 16 * size_t(images);
  std::vector<uint8_t> b(imageAt + 40, 0);
  Put16(b, 2, 1);
  Put16(b, 4, uint32_t(images));
  for (int i = 0; i < images; ++i) {
    const size_t e = 6 + 16 * size_t(i);
    b[e] = uint8_t(w);
    b[e + 1] = uint8_t(h);
    Put32(b, e + 12, uint32_t(imageAt));  // every entry names the same data; only the first counts
  }
  Put32(b, imageAt, 40);
  Put32(b, imageAt + 4, uint32_t(w));
  Put32(b, imageAt + 8, uint32_t(h * 2));
  Put16(b, imageAt + 12, 1);
  Put16(b, imageAt + 14, uint32_t(bits));
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), rows.begin(), rows.end());
  b.insert(b.end(), mask.begin(), mask.end());
  return b;
}

constexpr TColor32 kBackdrop = 0xFF204060u;

TEST(PlayerIcon, ColourValuesOfEachDepth) {
  struct TCase {
    int Bits, Value;
  } cases[] = {{1, 2}, {4, 16}, {8, 256}, {16, 257}, {24, 257}, {32, 32}};
  for (const TCase& c : cases) EXPECT_EQ(IconColorValue(c.Bits), c.Value) << c.Bits;
}

TEST(PlayerIcon, HalfAlphaOverWhiteIsHalfwayToWhite) {
  // 2 x 1, 32-bit: (B, G, R, A) = (0, 64, 200, 128) and a fully transparent pixel.
  const std::vector<uint8_t> rows = {0, 64, 200, 128, 9, 9, 9, 0};
  const std::vector<uint8_t> mask = {0, 0, 0, 0};
  const std::vector<uint8_t> file = IconFile(1, 2, 1, 32, {}, rows, mask);
  TBitmap32 onPaper, onScreen;
  TPlayerIconInfo info;
  DecodePlayerIcon(file.data(), file.size(), kBackdrop, true, onPaper, &info);
  EXPECT_EQ(info.ColorValue, 32);
  const TColor32 p = onPaper.GetPixel(0, 0);
  EXPECT_NEAR(int((p >> 16) & 0xFF), (200 + 255) / 2, 1);
  EXPECT_NEAR(int((p >> 8) & 0xFF), (64 + 255) / 2, 1);
  EXPECT_NEAR(int(p & 0xFF), (0 + 255) / 2, 1);
  EXPECT_EQ(onPaper.GetPixel(1, 0), 0xFFFFFFFFu);
  DecodePlayerIcon(file.data(), file.size(), kBackdrop, false, onScreen, nullptr);
  EXPECT_EQ(onScreen.GetPixel(1, 0), kBackdrop);
  const TColor32 s = onScreen.GetPixel(0, 0);
  EXPECT_NEAR(int((s >> 16) & 0xFF), (200 + 0x20) / 2, 1);
  EXPECT_NEAR(int((s >> 8) & 0xFF), (64 + 0x40) / 2, 1);
  EXPECT_NEAR(int(s & 0xFF), (0 + 0x60) / 2, 1);
}

TEST(PlayerIcon, TwentyImagesShowTheFirstReadAtOffset326) {
  // 4-bit, 3 x 2: palette of 16, rows of 4 bytes; the mask clears the top-right pixel.
  std::vector<uint8_t> palette(64, 0);
  palette[4 * 1 + 2] = 250;  // entry 1: red 250
  palette[4 * 2 + 1] = 120;  // entry 2: green 120
  palette[4 * 3 + 0] = 33;   // entry 3: blue 33
  palette[4 * 15 + 0] = palette[4 * 15 + 1] = palette[4 * 15 + 2] = 17;
  const std::vector<uint8_t> rows = {0x12, 0x30, 0, 0,   // bottom row: 1 2 3
                                     0xF3, 0x10, 0, 0};  // top row: 15 3 1
  const std::vector<uint8_t> mask = {0x00, 0, 0, 0, 0x20, 0, 0, 0};
  const std::vector<uint8_t> file = IconFile(20, 3, 2, 4, palette, rows, mask);
  ASSERT_EQ(file[18] | file[19] << 8, 326);
  TBitmap32 target;
  TPlayerIconInfo info;
  DecodePlayerIcon(file.data(), file.size(), kBackdrop, false, target, &info);
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 2);
  EXPECT_EQ(info.ColorValue, 16);
  EXPECT_EQ(target.GetPixel(0, 1), 0xFFFA0000u);
  EXPECT_EQ(target.GetPixel(1, 1), 0xFF007800u);
  EXPECT_EQ(target.GetPixel(2, 1), 0xFF000021u);
  EXPECT_EQ(target.GetPixel(0, 0), 0xFF111111u);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFF000021u);
  EXPECT_EQ(target.GetPixel(2, 0), kBackdrop);  // masked
}

TEST(PlayerIcon, MonochromeAndEightBitImages) {
  // 1-bit, 9 x 1: bits give white or black whatever the palette says; pixel 9 sits in byte 2.
  const std::vector<uint8_t> mono = IconFile(1, 9, 1, 1, {1, 2, 3, 0, 4, 5, 6, 0}, {0xA0, 0x80, 0, 0}, {0, 0, 0, 0});
  TBitmap32 target;
  DecodePlayerIcon(mono.data(), mono.size(), kBackdrop, false, target, nullptr);
  EXPECT_EQ(target.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.GetPixel(8, 0), 0xFFFFFFFFu);

  std::vector<uint8_t> palette(256 * 4, 0);
  palette[4 * 200 + 2] = 10;
  palette[4 * 200 + 1] = 20;
  palette[4 * 200 + 0] = 30;
  const std::vector<uint8_t> eight = IconFile(1, 2, 1, 8, palette, {200, 0, 0, 0}, {0x40, 0, 0, 0});
  DecodePlayerIcon(eight.data(), eight.size(), kBackdrop, true, target, nullptr);
  EXPECT_EQ(target.GetPixel(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFFFFFFFFu);  // masked, printed: white
}

// Four-colour images (2 bits a pixel) read with their own layout, never past their rows.
TEST(PlayerIcon, TwoBitImagesReadTheirOwnRows) {
  std::vector<uint8_t> palette(4 * 4, 0);
  palette[4 * 1 + 2] = 200;  // entry 1: red
  palette[4 * 2 + 1] = 150;  // entry 2: green
  palette[4 * 3 + 0] = 100;  // entry 3: blue
  // 5 x 1: indexes 0 1 2 3 1, two bytes and padding to 4.
  const std::vector<uint8_t> file = IconFile(1, 5, 1, 2, palette, {0x1B, 0x40, 0, 0}, {0x08, 0, 0, 0});
  TBitmap32 target;
  TPlayerIconInfo info;
  DecodePlayerIcon(file.data(), file.size(), kBackdrop, false, target, &info);
  EXPECT_EQ(info.ColorValue, 4);
  EXPECT_EQ(target.GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFFC80000u);
  EXPECT_EQ(target.GetPixel(2, 0), 0xFF009600u);
  EXPECT_EQ(target.GetPixel(3, 0), 0xFF000064u);
  EXPECT_EQ(target.GetPixel(4, 0), kBackdrop);  // masked
}

TEST(PlayerIcon, DataThatEndEarlyRaiseAndAZeroWidthIsEmpty) {
  std::vector<uint8_t> file = IconFile(1, 4, 4, 24, {}, std::vector<uint8_t>(16 * 3, 7), {});
  TBitmap32 target;
  EXPECT_THROW(DecodePlayerIcon(file.data(), file.size(), kBackdrop, false, target, nullptr), Exception);
  EXPECT_THROW(DecodePlayerIcon(file.data(), 10, kBackdrop, false, target, nullptr), Exception);
  const std::vector<uint8_t> zero = IconFile(1, 0, 4, 24, {}, {}, {});
  DecodePlayerIcon(zero.data(), zero.size(), kBackdrop, false, target, nullptr);
  EXPECT_TRUE(target.Empty());
}

TEST(PlayerIcon, TheCompiledInIconIsAOneImageIconFile) {
  const std::vector<uint8_t> icon = ProgramIconFile();
  ASSERT_GE(icon.size(), 22u + 40u);
  EXPECT_EQ(icon[4], 1);
  EXPECT_EQ(icon[18], 22);
  TBitmap32 target;
  TPlayerIconInfo info;
  DecodePlayerIcon(icon.data(), icon.size(), kBackdrop, false, target, &info);
  EXPECT_EQ(info.Width, 32);
  EXPECT_EQ(info.ColorValue, 32);
  EXPECT_EQ(target.GetPixel(0, 0), kBackdrop);
  EXPECT_NE(target.GetPixel(16, 16), kBackdrop);
}

// The player programs are built without any of the editor's windows.
TEST(PlayerProgram, HoldsNothingOfTheEditorsWindows) {
  struct TProgram {
    const char* Path;
    const char* OwnSymbol;
  } programs[] = {{BRM_VIEWER_PROGRAM, "brm::TForm1::FormCreate"},
                  {BRM_SAVER_PROGRAM, "brm::saver::TForm1::FormCreate"},
                  {BRM_ICON_VIEWER_PROGRAM, "brm::iconviewer::TForm1::FormCreate"}};
  for (const TProgram& program : programs) {
    SCOPED_TRACE(program.Path);
    FILE* pipe = popen(("nm -C '" + std::string(program.Path) + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string symbols;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) symbols.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_NE(symbols.find(program.OwnSymbol), std::string::npos);  // the listing is real
    for (const char* name : {"TMainForm", "TChildForm", "TLayersForm"})
      EXPECT_EQ(symbols.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// Icons and cursors written by other programs: the first image as an outside tool reads it, with
// transparent pixels in the backdrop colour and partly transparent ones blended over it.
TEST(PlayerIcon, OutsideFilesMatchTheOutsideReader) {
  const std::string folder = std::string(BRM_TESTDATA) + "/images/ico/";
  for (const char* name : {"black_and_white.ico", "hopper.ico", "deerstalker.cur", "python.ico"}) {
    SCOPED_TRACE(name);
    const std::string path = folder + name;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty());
    TBitmap32 target;
    TPlayerIconInfo info;
    DecodePlayerIcon(file.data(), file.size(), kBackdrop, false, target, &info);
    FILE* pipe = popen(("convert '" + path + "[0]' -depth 8 rgba:- 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<uint8_t> rgba(size_t(info.Width) * size_t(info.Height) * 4);
    const size_t got = fread(rgba.data(), 1, rgba.size(), pipe);
    pclose(pipe);
    ASSERT_EQ(got, rgba.size()) << "the outside tool read another size";
    int mismatches = 0;
    for (int y = 0; y < info.Height; ++y)
      for (int x = 0; x < info.Width; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * size_t(info.Width) + size_t(x)) * 4];
        const TColor32 ours = target.GetPixel(x, y);
        const int a = p[3];
        for (int c = 0; c < 3; ++c) {
          const int back = int((kBackdrop >> (16 - 8 * c)) & 0xFF);
          const int expected = (p[c] * a + back * (255 - a) + 127) / 255;
          const int actual = int((ours >> (16 - 8 * c)) & 0xFF);
          if (std::abs(expected - actual) > 1) ++mismatches;
        }
      }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(PlayerIcon, DamagedAndUnusualFilesNeverCrash) {
  const std::string folder = std::string(BRM_TESTDATA) + "/images/ico/";
  struct TCase {
    const char* Name;
    bool Raises;
    int Width;
  } cases[] = {{"no_cursors.cur", true, 0},          // header only
               {"pillow.ico", false, 0},             // first entry 256 x 256 (width byte 0): empty
               {"hopper_unexpected.ico", true, 16},  // entry says 32 rows, the data hold 16
               {"mask_1.cur", false, 1},
               {"hopper_draw.ico", true, 16}};  // a PNG image: not a bitmap
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ifstream in(folder + c.Name, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TBitmap32 target;
    TPlayerIconInfo info;
    bool raised = false;
    try {
      DecodePlayerIcon(file.data(), file.size(), kBackdrop, false, target, &info);
    } catch (const Exception&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.Raises);
    EXPECT_EQ(target.Width(), c.Width);
  }
}

// An icon stream of one image: the directory entry's colour count decides the palette and the
// row layout, and a count of 0 leaves it to the bits per pixel.
TEST(PlayerIcon, IconStreamsTakeTheEntrysColourCountElseTheBitsPerPixel) {
  struct TCase {
    int Bits, Count, Entries;
    uint8_t Index;  // the first pixel's palette index, written in the row layout of the colour value
    uint8_t Row0;
  } cases[] = {{8, 0, 256, 200, 200},  // 256 entries from 8 bits, a byte a pixel
               {4, 0, 16, 5, 0x50},    // 16 entries from 4 bits, the high half-byte first
               {8, 16, 16, 5, 0x50}};  // the count says 16: 16 entries, read 4 bits a pixel
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bits * 1000 + c.Count);
    std::vector<uint8_t> image(40, 0);
    Put32(image, 0, 40);
    Put32(image, 4, 2);
    Put32(image, 8, 2);
    Put16(image, 12, 1);
    Put16(image, 14, uint32_t(c.Bits));
    std::vector<uint8_t> palette(size_t(c.Entries) * 4, 0);
    palette[4 * size_t(c.Index) + 2] = 10;  // red
    palette[4 * size_t(c.Index) + 1] = 20;  // green
    palette[4 * size_t(c.Index) + 0] = 30;  // blue
    image.insert(image.end(), palette.begin(), palette.end());
    const std::vector<uint8_t> rows = {c.Row0, 0, 0, 0}, mask = {0x40, 0, 0, 0};  // the second pixel clear
    image.insert(image.end(), rows.begin(), rows.end());
    image.insert(image.end(), mask.begin(), mask.end());
    const uint8_t entry[12] = {2, 1, uint8_t(c.Count), 0, 1, 0, uint8_t(c.Bits), 0, 0, 0, 0, 0};
    const std::vector<uint8_t> stream = OneImageIconStream(entry, image.data(), image.size());
    TBitmap32 target;
    DecodeIconStream(stream.data(), stream.size(), kBackdrop, false, target);
    ASSERT_EQ(target.Width(), 2);
    ASSERT_EQ(target.Height(), 1);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(target.GetPixel(1, 0), kBackdrop);
  }
}

// A one-image icon stream is the 22-byte header (reserved 0, type 1, count 1, the directory
// entry's 12 bytes, the image offset 22) followed by the image data and nothing else.
TEST(PlayerIcon, OneImageStreamIsTheHeaderFollowedByTheImage) {
  const uint8_t entry[12] = {16, 32, 0, 0, 1, 0, 8, 0, 3, 0, 0, 0};
  const std::vector<uint8_t> image = {0xA1, 0xB2, 0xC3};
  std::vector<uint8_t> want = {0, 0, 1, 0, 1, 0, 16, 32, 0, 0, 1, 0, 8, 0, 3, 0, 0, 0, 22, 0, 0, 0, 0xA1, 0xB2, 0xC3};
  EXPECT_EQ(OneImageIconStream(entry, image.data(), image.size()), want);
  want.resize(22);
  EXPECT_EQ(OneImageIconStream(entry, nullptr, 0), want);
}

}  // namespace
}  // namespace brm
