// The 24-bit rotate and flip engine: exact quarter turns, flips, and the enlarged free turn.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "codecs/rotate_flip.h"

namespace brm {
namespace {

// A picture whose every pixel is its own colour.
QImage Indexed(int w, int h) {
  QImage img(w, h, QImage::Format_BGR888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 7));
  return img;
}

TEST(RotateFlip, QuarterTurnsAreExact) {
  const QImage src = Indexed(5, 3);
  const QImage ccw = RotatePicture24(src, 90, 0, false);
  ASSERT_EQ(ccw.size(), QSize(3, 5));
  // Counter-clockwise: the top-right pixel comes to the top left.
  EXPECT_EQ(ccw.pixel(0, 0), src.pixel(4, 0));
  EXPECT_EQ(ccw.pixel(2, 4), src.pixel(0, 2));
  EXPECT_EQ(RotatePicture24(ccw, -90, 0, false), src);
  EXPECT_EQ(RotatePicture24(RotatePicture24(src, 270, 0, true), 90, 0, true), src);
  EXPECT_EQ(RotatePicture24(src, 180, 0, false), FlipPicture24(FlipPicture24(src, 0), 1));
  EXPECT_EQ(RotatePicture24(src, 360, 0, true), src);
  EXPECT_EQ(RotatePicture24(src, -450, 0, false), RotatePicture24(src, 270, 0, false));
}

TEST(RotateFlip, FlipsReverseRowsOrTheirOrder) {
  const QImage src = Indexed(4, 3);
  const QImage h = FlipPicture24(src, 0), v = FlipPicture24(src, 1);
  EXPECT_EQ(h.pixel(0, 1), src.pixel(3, 1));
  EXPECT_EQ(v.pixel(1, 0), src.pixel(1, 2));
  EXPECT_EQ(FlipPicture24(src, 7), src);
  // Other formats are taken as 24-bit pictures.
  const QImage argb = src.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(FlipPicture24(argb, 0), h);
}

TEST(RotateFlip, FreeTurnEnlargesAndFillsTheCorners) {
  const QImage src = Indexed(100, 50);
  const int32_t background = 0x00FF00;  // green, red in the low byte
  for (bool antiAlias : {false, true}) {
    SCOPED_TRACE(antiAlias);
    const QImage out = RotatePicture24(src, 30, background, antiAlias);
    ASSERT_EQ(out.size(), QSize(112, 94));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{111, 0}, std::pair{0, 93}, std::pair{111, 93}})
      EXPECT_EQ(out.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
    // The centre stays the centre.
    const QRgb c = out.pixel(56, 47);
    EXPECT_NEAR(qRed(c), 50, 2);
    EXPECT_NEAR(qGreen(c), 25, 2);
  }
  // Without anti-aliasing every pixel is a source pixel or the background.
  const QImage out = RotatePicture24(src, 30, background, false);
  std::set<QRgb> colours;
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) colours.insert(src.pixel(x, y));
  colours.insert(qRgb(0, 255, 0));
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) ASSERT_TRUE(colours.count(out.pixel(x, y))) << x << "," << y;
  // Counter-clockwise: the source's top-right corner moves up and to the left of the top edge's
  // middle, so the result's top row shows the source's right column near the top.
  const QImage q = RotatePicture24(src, 30, background, false);
  bool topRowHasRightColumn = false;
  for (int x = 0; x < q.width(); ++x) topRowHasRightColumn |= qRed(q.pixel(x, 1)) >= 95 && qGreen(q.pixel(x, 1)) < 5;
  EXPECT_TRUE(topRowHasRightColumn);
}

TEST(RotateFlip, EmptyAndThinPictures) {
  for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(1, 100), QSize(100, 1)}) {
    SCOPED_TRACE(size.width() * 1000 + size.height());
    const QImage src = size.isEmpty() ? QImage() : Indexed(size.width(), size.height());
    for (double a : {0.0, 90.0, 180.0, 270.0, 30.0, -45.0}) {
      const QImage out = RotatePicture24(src, a, 0, true);
      RotatePicture24(src, a, 0, false);
      if (!size.isEmpty() && (a == 90 || a == 270)) {
        EXPECT_EQ(out.size(), size.transposed());
      }
    }
    FlipPicture24(src, 0);
    FlipPicture24(src, 1);
  }
}

}  // namespace
}  // namespace brm
