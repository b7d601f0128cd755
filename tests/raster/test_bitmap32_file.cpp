// Picture files of TBitmap32: loading (alpha of files without it, failures that leave the bitmap
// as it was), saving as a 32-bit bitmap file, and the drawing style's pattern file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "raster/bitmap32.h"

using namespace brm;
namespace fs = std::filesystem;

namespace bitmap32_file_test {

// Checks how TBitmap32 reads and writes picture files, using small files made on the spot so the
// expected pixels are known exactly. Each test gets its own temporary directory, made in SetUp and
// removed in TearDown. Path names a file inside it, Bmp24 builds the bytes of a 24-bit bitmap from
// 0xRRGGBB values given top row first, and WriteBytes stores them. The tests then load such a file
// and compare size, pixels and events.
class Bitmap32File : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running at the same time out
    // of each other's files.
    dir_ = fs::temp_directory_path() / ("brm_bitmap32_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code passed in, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The stream is local, so it is flushed and closed on return and the test can load the file
    // straight away.
    std::ofstream f(Path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A 24-bit bottom-up bitmap file, written field by field.
  std::vector<uint8_t> Bmp24(int w, int h, const std::vector<uint32_t>& rgb) const {
    // Bitmap rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and (9 + 3) & ~3
    // gives 12, while 2 pixels take 6 and give 8.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b;
    // Low byte first, as the format wants; u32 relies on this by sending its low half before its
    // high half.
    auto u16 = [&](uint32_t v) {
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(uint32_t(54 + stride * h));
    u32(0);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    u32(54);
    u32(40);
    u32(uint32_t(w));
    u32(uint32_t(h));
    u16(1);
    u16(24);
    u32(0);
    u32(uint32_t(stride * h));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // A positive height means bottom-up, so the last row of rgb is written first.
    for (int y = h - 1; y >= 0; --y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t c = rgb[size_t(y * w + x)];
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
      }
      for (int p = w * 3; p < stride; ++p) b.push_back(0);
    }
    return b;
  }
  fs::path dir_;
};

// Gives the bitmap a known state, with an alpha of 0x7F that is neither transparent nor opaque, so
// an accidental clear or an opaque load would show.
void Remember(TBitmap32& b) {
  b.SetSize(2, 2);
  b.Clear(0x7F112233);
}

TEST_F(Bitmap32File, PicturesWithoutAlphaBecomeOpaque) {
  WriteBytes("rgb.bmp", Bmp24(3, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x000000}));
  TBitmap32 b;
  b.LoadFromFile(Path("rgb.bmp"));
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.GetPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(b.GetPixel(2, 0), 0xFF708090u);
  EXPECT_EQ(b.GetPixel(0, 1), 0xFFA0B0C0u);
  // Even black comes back with alpha 255, not as an all-zero word.
  EXPECT_EQ(b.GetPixel(2, 1), 0xFF000000u);
}

TEST_F(Bitmap32File, PicturesWithAlphaKeepIt) {
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(255, 0, 0, 64));
  img.setPixel(1, 0, qRgba(0, 0, 255, 255));
  ASSERT_TRUE(img.save(QString::fromStdString(Path("alpha.png")), "PNG"));
  TBitmap32 b;
  b.LoadFromFile(Path("alpha.png"));
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(b.GetPixel(0, 0), 0x40FF0000u);
  EXPECT_EQ(b.GetPixel(1, 0), 0xFF0000FFu);
  // 16 bits a channel: the alpha channel is kept too
  QImage deep = img.convertToFormat(QImage::Format_RGBA64);
  ASSERT_TRUE(deep.save(QString::fromStdString(Path("deep.png")), "PNG"));
  TBitmap32 d;
  d.LoadFromFile(Path("deep.png"));
  ASSERT_EQ(d.Width(), 2);
  EXPECT_EQ(d.GetPixel(0, 0) >> 24, 0x40u);
  EXPECT_EQ(d.GetPixel(1, 0), 0xFF0000FFu);
}

TEST_F(Bitmap32File, SavesA32BitBitmapFileThatReadsBack) {
  TBitmap32 b;
  b.SetSize(3, 2);
  // The largest value, 5 * 0x102030 = 0x50A0F0, carries nothing from one channel into the next or
  // into the alpha.
  for (int i = 0; i < 6; ++i) b.Bits()[i] = 0xFF000000u | uint32_t(i * 0x102030);
  b.SaveToFile(Path("out.bmp"));
  std::ifstream f(Path("out.bmp"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // 54 header bytes plus 3 * 2 pixels of 4 bytes; it must hold before the bytes are indexed.
  ASSERT_GE(bytes.size(), 54u + 24u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(bytes[28], 32);  // bits per pixel
  TBitmap32 c;
  c.LoadFromFile(Path("out.bmp"));
  EXPECT_FALSE(c.DataDiffers(&b));
}

// A load into a bitmap of another size takes the decoded memory over; one of the same size keeps
// the bitmap's memory. Either way the pixels, the events and the canvas are those of the file.
TEST_F(Bitmap32File, LoadsIntoBitmapsOfEverySizeGiveTheFileAndItsEvents) {
  const std::vector<uint32_t> rgb = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0A0B0C};
  WriteBytes("six.bmp", Bmp24(3, 2, rgb));
  const struct {
    int32_t w, h;
    bool resized;
  } cases[] = {{0, 0, true}, {3, 2, false}, {2, 3, true}, {7, 5, true}, {1, 1, true}};
  for (const auto& c : cases) {
    TBitmap32 b;
    b.SetSize(c.w, c.h);
    b.Clear(0x7F112233);
    const TColor32* before = b.Bits();
    int changed = 0, resized = 0;
    // Attached after SetSize and Clear, so that only the load's own events are counted.
    b.OnChange = [&](TThreadPersistent*) { ++changed; };
    b.OnResize = [&](TThreadPersistent*) { ++resized; };
    b.LoadFromFile(Path("six.bmp"));
    ASSERT_EQ(b.Width(), 3) << c.w << "x" << c.h;
    ASSERT_EQ(b.Height(), 2) << c.w << "x" << c.h;
    for (size_t i = 0; i < rgb.size(); ++i)
      EXPECT_EQ(b.Bits()[i], 0xFF000000u | rgb[i]) << c.w << "x" << c.h << " " << i;
    EXPECT_GE(changed, 1) << c.w << "x" << c.h;
    EXPECT_EQ(resized > 0, c.resized) << c.w << "x" << c.h;
    if (!c.resized) {
      EXPECT_EQ(b.Bits(), before);  // the same memory, written over
    }
    // The canvas draws into the bitmap's present memory.
    ASSERT_NE(b.Canvas(), nullptr);
    // The canvas colour has red in its lowest byte: 0x00563412 is red 0x12, green 0x34, blue 0x56,
    // read back as 0x123456. The alpha is masked off in the comparison.
    b.Canvas()->SetPixel(2, 1, 0x00563412);
    EXPECT_EQ(b.GetPixel(2, 1) & 0xFFFFFFu, 0x123456u) << c.w << "x" << c.h;
  }
}

TEST_F(Bitmap32File, FailedLoadsRaiseAndLeaveTheBitmapAsItWas) {
  // 54 header bytes and 4 rows of 12 make 102. Cut at 60, the headers are whole but only two
  // pixels remain; cut at 20, the info header itself is broken.
  const std::vector<uint8_t> good = Bmp24(4, 4, std::vector<uint32_t>(16, 0x336699));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"header_only.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"garbage.png", {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7}},
      {"empty.jpg", {}},
      {"noise.bmp", std::vector<uint8_t>(300, 0xA5)},
  };
  for (const Case& c : cases) {
    WriteBytes(c.name, c.bytes);
    TBitmap32 b;
    Remember(b);
    int fired = 0;
    b.OnChange = [&](TThreadPersistent*) { ++fired; };
    try {
      b.LoadFromFile(Path(c.name));
      // Reached only if the load did not throw; the failure is recorded and the checks below still
      // run.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const Exception& e) {
      EXPECT_FALSE(std::string(e.what()).empty()) << c.name;
    }
    EXPECT_EQ(fired, 0) << c.name;
    ASSERT_EQ(b.Width(), 2) << c.name;
    EXPECT_EQ(b.GetPixel(1, 1), 0x7F112233u) << c.name;
  }
  TBitmap32 b;
  Remember(b);
  EXPECT_THROW(b.LoadFromFile(Path("missing.bmp")), Exception);
  EXPECT_EQ(b.GetPixel(0, 0), 0x7F112233u);
}

TEST_F(Bitmap32File, PatternFileLoadsTilesOrStretches) {
  WriteBytes("p.bmp", Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  TBitmap32 b;
  b.SetSize(8, 6);
  b.SetPatternFile(Path("p.bmp"));
  ASSERT_NE(b.PatternBitmap, nullptr);
  EXPECT_EQ(b.PatternBitmap->Width(), 2);
  EXPECT_EQ(b.PatternBitmap->GetPixel(1, 0), 0xFF00FF00u);
  // Kept to show below that the failed load leaves the very same pattern object in place.
  TBitmap32* loaded = b.PatternBitmap.get();

  // a missing file changes only the name
  b.SetPatternFile(Path("none.bmp"));
  EXPECT_EQ(b.PatternFile, Path("none.bmp"));
  EXPECT_EQ(b.PatternBitmap.get(), loaded);
  EXPECT_EQ(b.PatternBitmap->Width(), 2);

  // not tiled: stretched over the bitmap's size
  TBitmap32 s;
  s.SetSize(8, 6);
  s.PatternTile = false;
  s.SetPatternFile(Path("p.bmp"));
  ASSERT_NE(s.PatternBitmap, nullptr);
  EXPECT_EQ(s.PatternBitmap->Width(), 8);
  EXPECT_EQ(s.PatternBitmap->Height(), 6);
  EXPECT_EQ(s.PatternBitmap->GetPixel(0, 0), 0xFFFF0000u);
  // Each file pixel covers 4 x 3 pixels of the 8 x 6 pattern, so (7, 5) falls in the white one at
  // (1, 1).
  EXPECT_EQ(s.PatternBitmap->GetPixel(7, 5), 0xFFFFFFFFu);
  EXPECT_EQ(s.PatternBitmap->GetPixel(7, 0), 0xFF00FF00u);

  // the same name again does nothing, even when the file changed meanwhile
  WriteBytes("p.bmp", Bmp24(1, 1, {0x000000}));
  s.SetPatternFile(Path("p.bmp"));
  EXPECT_EQ(s.PatternBitmap->Width(), 8);
  // A reload would be stretched to 8 x 6 as well, so it is the red corner, not the width, that
  // tells the old picture from the new black one.
  EXPECT_EQ(s.PatternBitmap->GetPixel(0, 0), 0xFFFF0000u);
}

}  // namespace bitmap32_file_test
