#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/icon_test_util.h"
#include "files/icons/icon_decode.h"
#include "files/icons/icon_file.h"

namespace brm {
namespace icon_file_test {

using namespace icontest;

constexpr TColor32 kPaper = 0xFFC0C0C0u;

TIconPalette StartPalette() {
  TIconPalette p;
  p.fill(0xFF808080u);
  std::copy(StandardIconColours.begin(), StandardIconColours.end(), p.begin());
  p[0] = 0xFF111111u;
  p[255] = 0xFF222222u;
  return p;
}

// A 32 x 32 picture: a red top half, a white bottom-left quarter and a paper-coloured
// bottom-right quarter drawn with alpha 0, as drawing through a device context leaves it.
std::vector<TColor32> Picture() {
  std::vector<TColor32> px(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      px[size_t(y * 32 + x)] = y < 16 ? 0xFFFF0000u : x < 16 ? clWhite32 : (kPaper & 0x00FFFFFFu);
  return px;
}

TEST(IconFile, SizesAndHeaderOfEachDepth) {
  struct Case {
    int depth;
    size_t size;
    int bits;
    uint8_t colourCount;
  };
  const Case cases[] = {{0, 326, 1, 2},  {1, 766, 4, 16},  {2, 2238, 8, 0},
                        {3, 2238, 8, 0}, {4, 3262, 24, 0}, {7, 3262, 24, 0}};
  const std::vector<TColor32> px = Picture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    TIconPalette palette = StartPalette();
    const Bytes b = EncodeIcon(px.data(), 32, 32, c.depth, kPaper, palette);
    ASSERT_EQ(b.size(), c.size);
    EXPECT_EQ(Get16(b, 2), 1);
    EXPECT_EQ(Get16(b, 4), 1);
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[8], c.colourCount);
    EXPECT_EQ(Get32(b, 14), c.size - 22);
    EXPECT_EQ(Get32(b, 18), 22u);
    EXPECT_EQ(Get32(b, 22), 40u);
    EXPECT_EQ(Get32(b, 30), 64u);
    EXPECT_EQ(Get16(b, 36), c.bits);
    EXPECT_EQ(Get32(b, 54), c.colourCount);
    // Read back: every non-paper pixel keeps its colour, the paper is transparent.
    TMemoryStream s(b);
    const TIconImageInfo info = ReadIconImageHeader(s, 22);
    TIconPicture pic(32, 32);
    TIconPalette readPalette{};
    DecodeIconImage(s, info, TIconFlavour::Record, readPalette, kPaper, PixelsOf(pic), {});
    EXPECT_EQ(pic.GetPixelS(5, 5), c.depth == 0 ? clBlack32 : 0xFFFF0000u);
    EXPECT_EQ(pic.GetPixelS(5, 20), clWhite32);
    EXPECT_EQ(AlphaComponent(pic.GetPixelS(20, 20)), 0);
  }
}

TEST(IconFile, TwoColoursWhiteIsOneAndPaperIsMasked) {
  const std::vector<TColor32> px = Picture();
  TIconPalette palette = StartPalette();
  const Bytes b = EncodeIcon(px.data(), 32, 32, 0, kPaper, palette);
  // The table is program-palette entries 0 and 15.
  EXPECT_EQ(Get32(b, 62), 0x111111u);
  EXPECT_EQ(Get32(b, 66), 0xFFFFFFu);
  // Bottom row first: white on the left half, paper on the right.
  EXPECT_EQ(Get32(b, 70), 0x0000FFFFu);
  // Top row (the last pixel row): red gives 0.
  EXPECT_EQ(Get32(b, 70 + 31 * 4), 0u);
  // Mask, bottom row first: the paper quarter is transparent.
  EXPECT_EQ(Get32(b, 198), 0xFFFF0000u);
  EXPECT_EQ(Get32(b, 198 + 31 * 4), 0u);
}

// With white paper, the paper of a two-colour icon is transparent: colour bit 0 under mask bit 1.
// A white colour bit under a set mask bit would invert the screen there instead.
TEST(IconFile, TwoColoursWhitePaperIsTransparentNotInverted) {
  const TColor32 whitePaper = clWhite32;
  std::vector<TColor32> px(32 * 32, clWhite32);
  for (int x = 0; x < 8; ++x) px[size_t(31 * 32 + x)] = clBlack32;  // bottom row: 8 black pixels
  TIconPalette palette = StartPalette();
  const Bytes b = EncodeIcon(px.data(), 32, 32, 0, whitePaper, palette);
  ASSERT_EQ(b.size(), 326u);
  for (int row = 0; row < 32; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Get32(b, 70 + 4 * size_t(row)), 0u);  // no pixel bit under the paper
  }
  EXPECT_EQ(Get32(b, 198), 0xFFFFFF00u);           // bottom row: the black pixels are opaque
  EXPECT_EQ(Get32(b, 198 + 31 * 4), 0xFFFFFFFFu);  // top row: all paper
  TMemoryStream s(b);
  const TIconImageInfo info = ReadIconImageHeader(s, 22);
  TIconPicture pic(32, 32);
  TIconPalette readPalette{};
  DecodeIconImage(s, info, TIconFlavour::Record, readPalette, 0xFF00FF00u, PixelsOf(pic), {});
  EXPECT_EQ(pic.GetPixelS(3, 31), clBlack32);
  EXPECT_EQ(AlphaComponent(pic.GetPixelS(20, 5)), 0);  // transparent, not screen-inverting
}

TEST(IconFile, PaletteDepthsUseTheProgramPalette) {
  const std::vector<TColor32> px = Picture();
  TIconPalette palette = StartPalette();
  const Bytes b16 = EncodeIcon(px.data(), 32, 32, 1, kPaper, palette);
  for (int i = 16; i < 256; ++i) EXPECT_EQ(palette[size_t(i)], clBlack32);
  // Bottom row: white (entry 15) on the left, paper (index 0) on the right; top row red (9).
  EXPECT_EQ(b16[126], 0xFF);
  EXPECT_EQ(b16[126 + 8], 0x00);
  EXPECT_EQ(b16[126 + 31 * 16], 0x99);

  palette = StartPalette();
  const Bytes b256 = EncodeIcon(px.data(), 32, 32, 2, kPaper, palette);
  EXPECT_EQ(palette[0], clBlack32);
  EXPECT_EQ(palette[255], clWhite32);
  const size_t pixels = 62 + 1024;
  EXPECT_EQ(b256[pixels], 15);      // white: the first entry that is white
  EXPECT_EQ(b256[pixels + 20], 0);  // paper
  EXPECT_EQ(b256[pixels + 31 * 32], 9);
}

// Every pixel differs from its neighbours, so a swap of the pixels of a byte, of bit order or of
// rows shows when our reader reads back what the writer wrote at each palette depth.
TEST(IconFile, PaletteDepthsReadBackPixelForPixel) {
  for (int32_t depth : {0, 1, 2}) {
    SCOPED_TRACE(depth);
    TIconPalette palette = StartPalette();
    std::vector<TColor32> px(32 * 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int k = x * 5 + y * 3;
        TColor32 c = depth == 0 ? ((k % 7) < 3 ? clWhite32 : palette[0]) : palette[size_t(1 + k % 15)];
        if ((c & 0xFFFFFFu) == (kPaper & 0xFFFFFFu)) c = palette[size_t(1 + (k + 1) % 15)];
        px[size_t(y * 32 + x)] = c;
      }
    ASSERT_NE(px[0], px[1]);
    const Bytes b = EncodeIcon(px.data(), 32, 32, depth, kPaper, palette);
    TMemoryStream s(b);
    const TIconImageInfo info = ReadIconImageHeader(s, 22);
    TIconPicture pic(32, 32);
    TIconPalette readPalette{};
    DecodeIconImage(s, info, TIconFlavour::Record, readPalette, 0xFF00FF00u, PixelsOf(pic), {});
    // Two-colour icons read as black and white whatever their table says.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const TColor32 c = px[size_t(y * 32 + x)];
        const TColor32 want = depth != 0 || c == clWhite32 ? c : clBlack32;
        ASSERT_EQ(pic.GetPixelS(x, y) & 0xFFFFFFu, want & 0xFFFFFFu) << x << ", " << y;
      }
  }
}

TEST(IconFile, SaveIconWritesOnlyThirtyTwoSquare) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> alerts;
  TIconSaveHooks hooks;
  hooks.Alert = [&](const std::string& c, const std::string& t) { alerts.emplace_back(c, t); };
  TIconPalette palette = StartPalette();
  const std::vector<TColor32> big(48 * 48, clWhite32);
  SaveIcon(dir / "big.ico", big.data(), 48, 48, 4, kPaper, palette, hooks);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].first, "Saving Icon File");
  EXPECT_EQ(alerts[0].second,
            "Brightmere can only save icons with a Width and Height of 32 pixels.\r"
            "Use Glintmere if you wish to save icons in other sizes.");
  EXPECT_FALSE(std::filesystem::exists(dir / "big.ico"));

  const std::vector<TColor32> px = Picture();
  for (int depth : {0, 1, 2, 4}) {
    const std::string name = dir / ("d" + std::to_string(depth) + ".ico");
    SaveIcon(name, px.data(), 32, 32, depth, kPaper, palette, hooks);
    EXPECT_TRUE(std::filesystem::exists(name));
  }
  EXPECT_EQ(std::filesystem::file_size(dir / "d0.ico"), 326u);
  EXPECT_EQ(alerts.size(), 1u);
  // A file that cannot be created is left silently.
  SaveIcon(dir / "no/such/folder.ico", px.data(), 32, 32, 0, kPaper, palette, hooks);
  EXPECT_EQ(alerts.size(), 1u);

  if (!HaveTool("icotool")) return;
  const char* depths[] = {"--bit-depth=1", "--bit-depth=4", "--bit-depth=8", "--bit-depth=24"};
  const char* files[] = {"d0.ico", "d1.ico", "d2.ico", "d4.ico"};
  for (int i = 0; i < 4; ++i) {
    int status = 0;
    const std::string out = RunTool("icotool -l '" + (dir / files[i]) + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("--icon --index=1 --width=32 --height=32"), std::string::npos) << out;
    EXPECT_NE(out.find(depths[i]), std::string::npos) << out;
  }
  // ImageMagick reads the true-colour icon to the same pixels.
  if (!HaveTool("convert")) return;
  int32_t w = 0, h = 0;
  const Bytes rgba = MagickRgba(dir / "d4.ico", 0, &w, &h);
  ASSERT_EQ(rgba.size(), 32u * 32 * 4);
  EXPECT_EQ(rgba[(5 * 32 + 5) * 4], 255);  // red
  EXPECT_EQ(rgba[(5 * 32 + 5) * 4 + 1], 0);
  EXPECT_EQ(rgba[(20 * 32 + 20) * 4 + 3], 0);  // paper: transparent
  EXPECT_EQ(rgba[(20 * 32 + 5) * 4 + 3], 255);
}

TEST(IconFile, LoadIconReadsTrueColourOnly) {
  const std::vector<TColor32> px = Picture();
  TIconPalette palette = StartPalette();
  {
    const Bytes b = EncodeIcon(px.data(), 32, 32, 4, kPaper, palette);
    TMemoryStream s(b);
    std::vector<TColor32> doc(32 * 32, 0x12345678u);
    EXPECT_EQ(LoadIconPixels(s, doc.data(), 32, 32, kPaper), 257);
    EXPECT_EQ(doc[5 * 32 + 5], 0xFFFF0000u);
    EXPECT_EQ(doc[20 * 32 + 5], clWhite32);
    EXPECT_EQ(doc[20 * 32 + 20], kPaper);  // masked: the paper colour
  }
  {
    const Bytes b = EncodeIcon(px.data(), 32, 32, 2, kPaper, palette);
    TMemoryStream s(b);
    std::vector<TColor32> doc(32 * 32, 0x12345678u);
    EXPECT_EQ(LoadIconPixels(s, doc.data(), 32, 32, kPaper), 0);
    EXPECT_EQ(doc[0], 0x12345678u);
  }
  {
    // Cut inside the mask: the pixels stay, the result is still 257.
    Bytes b = EncodeIcon(px.data(), 32, 32, 4, kPaper, palette);
    b.resize(b.size() - 100);
    TMemoryStream s(b);
    std::vector<TColor32> doc(16 * 16, 0);  // a smaller document takes what fits
    EXPECT_EQ(LoadIconPixels(s, doc.data(), 16, 16, kPaper), 257);
    EXPECT_EQ(doc[5 * 16 + 5], 0xFFFF0000u);
  }
  {
    // A larger document takes the icon into its top-left corner: columns and rows beyond the
    // icon's 32 x 32 keep what they held.
    const Bytes b = EncodeIcon(px.data(), 32, 32, 4, kPaper, palette);
    TMemoryStream s(b);
    constexpr int32_t kWidth = 48, kHeight = 40;
    std::vector<TColor32> doc(size_t(kWidth * kHeight), 0x12345678u);
    EXPECT_EQ(LoadIconPixels(s, doc.data(), kWidth, kHeight, kPaper), 257);
    EXPECT_EQ(doc[5 * kWidth + 31], 0xFFFF0000u);
    EXPECT_EQ(doc[20 * kWidth + 5], clWhite32);
    EXPECT_EQ(doc[31 * kWidth + 31], kPaper);
    int changed = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        if ((x >= 32 || y >= 32) && doc[size_t(y * kWidth + x)] != 0x12345678u) ++changed;
    EXPECT_EQ(changed, 0);
  }
}

}  // namespace icon_file_test
}  // namespace brm

namespace brm {
namespace icon_file_test {

using namespace icontest;

// The document's bitmap goes out and comes back through the true-colour icon.
TEST(IconFile, DocumentBitmapRoundTrip) {
  TempDir dir;
  TBitmap32 doc;
  doc.SetSize(32, 32);
  doc.Clear(0xFF336699u);
  doc.SetPixel(3, 4, 0xFFC0C0C0u);  // paper
  TIconPalette palette{};
  std::vector<std::string> alerts;
  TIconSaveHooks hooks;
  hooks.Alert = [&](const std::string&, const std::string& t) { alerts.push_back(t); };
  SaveIcon(dir / "doc.ico", doc, 5, 0xFFC0C0C0u, palette, hooks);
  EXPECT_TRUE(alerts.empty());
  TBitmap32 back;
  back.SetSize(32, 32);
  back.Clear(0);
  EXPECT_EQ(LoadIcon(dir / "doc.ico", back, 0xFFC0C0C0u), 257);
  EXPECT_EQ(back.GetPixel(0, 0), 0xFF336699u);
  EXPECT_EQ(back.GetPixel(3, 4), 0xFFC0C0C0u);
  TBitmap32 wide;
  wide.SetSize(48, 48);
  SaveIcon(dir / "wide.ico", wide, 5, 0xFFC0C0C0u, palette, hooks);
  EXPECT_EQ(alerts.size(), 1u);
}

}  // namespace icon_file_test
}  // namespace brm
