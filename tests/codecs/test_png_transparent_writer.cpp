#include <gtest/gtest.h>
#include <png.h>

#include <QImage>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <vector>

#include "codecs/picture_io.h"
#include "common/test_util.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

struct TReadBack {
  int Width = 0, Height = 0, BitDepth = 0, ColorType = -1;
  std::vector<uint8_t> Rgba;  // read through libpng, always 4 bytes a pixel
};

TReadBack ReadBack(const std::string& path) {
  TReadBack r;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> head(26);
  in.read(head.data(), 26);
  r.BitDepth = uint8_t(head[24]);
  r.ColorType = uint8_t(head[25]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return r;
  image.format = PNG_FORMAT_RGBA;
  r.Width = int(image.width);
  r.Height = int(image.height);
  r.Rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, r.Rgba.data(), 0, nullptr)) r.Rgba.clear();
  return r;
}

bool PassesPngcheck(const std::string& path) {
  QProcess p;
  p.start("pngcheck", {"-q", QString::fromStdString(path)});
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The writer takes the pixels of a 32-bit picture; the fixtures are built as images.
void SavePngFile(const std::string& path, const QImage& image, uint32_t transparentColour) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  brm::SavePngFile(path, reinterpret_cast<const uint32_t*>(argb.constBits()), argb.width(), argb.height(),
                   transparentColour);
}

// A bitmap whose pixels differ in every channel from one another and from row to row, with a
// top byte that varies too (the writer must not read it).
QImage Fixture(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y,
                     qRgba((x * 37 + y * 11 + 5) & 255, (x * 13 + y * 71 + 9) & 255, (x * 3 + y * 29 + 200) & 255,
                           (x + y * 7) & 255));
  return image;
}

TEST(TransparentPngWriter, RgbWithoutTransparentColourAtAwkwardWidths) {
  test::TTempDir dir;
  for (int w : {1, 2, 3, 5, 7}) {
    const QImage bitmap = Fixture(w, 4);
    const std::string path = dir / ("rgb" + std::to_string(w) + ".png");
    SavePngFile(path, bitmap, NoTransparentColor);
    ASSERT_TRUE(PassesPngcheck(path)) << w;
    const TReadBack r = ReadBack(path);
    EXPECT_EQ(r.ColorType, 2);
    EXPECT_EQ(r.BitDepth, 8);
    ASSERT_EQ(r.Width, w);
    ASSERT_EQ(r.Height, 4);
    ASSERT_EQ(r.Rgba.size(), size_t(w) * 4 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb c = bitmap.pixel(x, y);
        const uint8_t* p = &r.Rgba[(size_t(y) * w + x) * 4];
        EXPECT_EQ(p[0], qRed(c)) << w << ":" << x << "," << y;
        EXPECT_EQ(p[1], qGreen(c)) << w << ":" << x << "," << y;
        EXPECT_EQ(p[2], qBlue(c)) << w << ":" << x << "," << y;
        EXPECT_EQ(p[3], 255);
      }
  }
}

TEST(TransparentPngWriter, TransparentColourGivesAlphaZeroOnlyOnExactMatch) {
  test::TTempDir dir;
  QImage bitmap(3, 2, QImage::Format_ARGB32);
  // Top row: the key exactly (with different alpha bytes), then off by one in each channel.
  bitmap.setPixel(0, 0, qRgba(10, 20, 30, 255));
  bitmap.setPixel(1, 0, qRgba(10, 20, 30, 0));
  bitmap.setPixel(2, 0, qRgba(11, 20, 30, 255));
  bitmap.setPixel(0, 1, qRgba(10, 21, 30, 255));
  bitmap.setPixel(1, 1, qRgba(10, 20, 31, 255));
  bitmap.setPixel(2, 1, qRgba(30, 20, 10, 255));  // red and blue swapped
  // The key is 0x00BBGGRR; its top byte takes no part.
  for (uint32_t key : {0x001E140Au, 0xAB1E140Au, 0x011E140Au}) {
    const std::string path = dir / "alpha.png";
    SavePngFile(path, bitmap, key);
    ASSERT_TRUE(PassesPngcheck(path));
    const TReadBack r = ReadBack(path);
    EXPECT_EQ(r.ColorType, 6);
    EXPECT_EQ(r.BitDepth, 8);
    ASSERT_EQ(r.Rgba.size(), size_t(3 * 2 * 4));
    const uint8_t expectedAlpha[6] = {0, 0, 255, 255, 255, 255};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.Rgba[size_t(i) * 4 + 3], expectedAlpha[i]) << std::hex << key << " " << i;
    // Colours stay as they were under alpha 0.
    EXPECT_EQ(r.Rgba[4], 10);
    EXPECT_EQ(r.Rgba[5], 20);
    EXPECT_EQ(r.Rgba[6], 30);
  }
}

TEST(TransparentPngWriter, TopRowComesFirstWithAlphaAtOddWidth) {
  test::TTempDir dir;
  const QImage bitmap = Fixture(5, 3);
  const QRgb keyPixel = bitmap.pixel(4, 0);
  const uint32_t key = uint32_t(qRed(keyPixel)) | (uint32_t(qGreen(keyPixel)) << 8) | (uint32_t(qBlue(keyPixel)) << 16);
  const std::string path = dir / "odd.png";
  SavePngFile(path, bitmap, key);
  ASSERT_TRUE(PassesPngcheck(path));
  const TReadBack r = ReadBack(path);
  ASSERT_EQ(r.Rgba.size(), size_t(5 * 3 * 4));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const QRgb c = bitmap.pixel(x, y);
      const uint8_t* p = &r.Rgba[(size_t(y) * 5 + x) * 4];
      EXPECT_EQ(p[0], qRed(c));
      EXPECT_EQ(p[1], qGreen(c));
      EXPECT_EQ(p[2], qBlue(c));
      EXPECT_EQ(p[3], (x == 4 && y == 0) ? 0 : 255) << x << "," << y;
    }
}

TEST(TransparentPngWriter, FailuresReportAndLeaveNoFile) {
  test::TTempDir dir;
  const std::string missing = dir / "no-such-folder/out.png";
  try {
    SavePngFile(missing, Fixture(2, 2), NoTransparentColor);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error Opening File " + missing + "!");
  }

  // A bitmap without pixels cannot be a PNG file: the library refuses the header.
  const std::string empty = dir / "empty.png";
  try {
    SavePngFile(empty, QImage(), 0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error Writing PNG File!");
  }
  EXPECT_FALSE(std::filesystem::exists(empty));

  // A device that takes no bytes: the failed write is reported, and the device is left alone.
  if (std::filesystem::exists("/dev/full")) {
    try {
      SavePngFile("/dev/full", Fixture(64, 64), 0);
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Error Writing PNG File!");
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }

  // A regular file whose writing stops part way (here at the process's file size limit) is
  // reported the same way and removed, never left cut short.
  const std::string cut = dir / "cut.png";
  QImage noise(200, 150, QImage::Format_ARGB32);
  uint32_t seed = 7;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
    }
  std::string message;
  {
    const test::TFileSizeLimit limit(4096);  // far less than the noise's file
    try {
      SavePngFile(cut, noise, NoTransparentColor);
    } catch (const Exception& e) {
      message = e.Message();
    }
  }
  EXPECT_EQ(message, "Error Writing PNG File!");
  EXPECT_FALSE(std::filesystem::exists(cut));
}

}  // namespace
}  // namespace brm
