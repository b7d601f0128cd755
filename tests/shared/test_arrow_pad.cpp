#include <gtest/gtest.h>

#include <QImage>

#include "platform/sys_colors.h"
#include "raster/color32.h"
#include "shared/controls/arrow_pad.h"

namespace brm {
namespace {

constexpr QRgb Gray = qRgb(128, 128, 128), White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0),
               Silver = qRgb(192, 192, 192);

TEST(ArrowPad, DirectionOfPoints) {
  struct Case {
    int x, y;
    uint8_t direction;
    int stepX, stepY;
  } cases[] = {
      {32, 32, pdUp, 0, -1},    // on the main diagonal, half a pixel before the centre (32.5, 32.5)
      {33, 33, pdRight, 1, 0},  // on the main diagonal past the centre
      {5, 32, pdLeft, -1, 0},  {60, 32, pdRight, 1, 0}, {32, 5, pdUp, 0, -1},
      {32, 60, pdDown, 0, 1},  {10, 10, pdUp, 0, -1},  // on the main diagonal: up
      {55, 55, pdRight, 1, 0},                         // on the main diagonal past the centre: right
      {10, 55, pdDown, 0, 1},                          // on the other diagonal: down
      {55, 10, pdRight, 1, 0},                         // on the other diagonal: right
      {0, 65, pdDown, 0, 1},   {65, 0, pdRight, 1, 0},  {64, 0, pdUp, 0, -1},
  };
  TMVStar pad;
  ASSERT_EQ(pad.width(), 65);
  ASSERT_EQ(pad.height(), 65);
  for (const Case& c : cases) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      pad.PressDirection(button, {}, c.x, c.y);
      EXPECT_EQ(pad.Direction(), c.direction) << c.x << "," << c.y;
      EXPECT_EQ(pad.StepX(), c.stepX) << c.x << "," << c.y;
      EXPECT_EQ(pad.StepY(), c.stepY) << c.x << "," << c.y;
    }
  }
}

TEST(ArrowPad, ExactCentreAnswersRight) {
  int32_t sx = 0, sy = 0;
  EXPECT_EQ(TMVStar::DirectionOf(64, 64, 32, 32, sx, sy), pdRight);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 0);
  TMVStar pad;
  pad.resize(64, 64);
  pad.PressDirection(Qt::MiddleButton, {}, 32, 32);
  EXPECT_EQ(pad.Direction(), pdRight);
  // One pixel off the centre on each side picks that side.
  EXPECT_EQ(TMVStar::DirectionOf(64, 64, 31, 32, sx, sy), pdLeft);
  EXPECT_EQ(TMVStar::DirectionOf(64, 64, 32, 31, sx, sy), pdUp);
  EXPECT_EQ(TMVStar::DirectionOf(64, 64, 32, 33, sx, sy), pdDown);
  // A pad wider than high divides along its own diagonals.
  EXPECT_EQ(TMVStar::DirectionOf(100, 50, 20, 25, sx, sy), pdLeft);
  EXPECT_EQ(TMVStar::DirectionOf(100, 50, 50, 20, sx, sy), pdUp);
}

TEST(ArrowPad, DrawnArrowsUpAndPressed) {
  TMVStar pad;
  QImage up = pad.CanvasImage();
  // Up look: the up triangle's left edge in grey, its top edge in white, the centre square.
  EXPECT_EQ(up.pixel(10, 10), Gray);
  EXPECT_EQ(up.pixel(32, 0), White);
  EXPECT_EQ(up.pixel(27, 27), Gray);  // the centre square's outline
  const int32_t face = ColorToRGB(clBtnFace);
  EXPECT_EQ(up.pixel(32, 32), qRgb(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF));  // the square's fill
  EXPECT_EQ(up.pixel(64, 20), Gray);  // the right arrow's outer edge
  pad.PressDirection(Qt::LeftButton, {}, 32, 5);
  QImage pressed = pad.CanvasImage();
  EXPECT_EQ(pressed.pixel(10, 10), White);
  EXPECT_EQ(pressed.pixel(32, 0), Gray);
  EXPECT_EQ(pressed.pixel(64, 20), Gray);  // other arrows keep their look
  // The release gives the up look back.
  pad.MouseUp(Qt::LeftButton, {}, 32, 5);
  EXPECT_EQ(pad.CanvasImage(), up);
  // Pressing right draws its tip lines black.
  pad.PressDirection(Qt::LeftButton, {}, 60, 32);
  EXPECT_EQ(pad.CanvasImage().pixel(48, 47), Black);
  EXPECT_EQ(pad.CanvasImage().pixel(48, 17), Black);
  EXPECT_EQ(up.pixel(48, 47), White);
}

QImage Glyph(int w, int h) {
  QImage g(w, h, QImage::Format_RGB32);
  g.fill(qRgb(255, 0, 255));  // the top-left colour: transparent in the pressed copy
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) g.setPixel(x, y, qRgb(10, 200, 30));
  return g;
}

TEST(ArrowPad, PlainBoxShowsTheGlyphOnlyWhilePressed) {
  TMVStar pad;
  pad.SetGlyph(Glyph(21, 21));
  pad.SetStyle(1);
  const QImage up = pad.CanvasImage();
  const int x0 = 32 - 10 + 1, y0 = 32 - 10 + 1;
  EXPECT_EQ(up.pixel(0, 0), Gray);
  EXPECT_NE(up.pixel(x0 + 8, y0 + 2), qRgb(10, 200, 30));
  EXPECT_NE(up.pixel(x0 + 2, y0 + 8), qRgb(10, 200, 30));
  pad.PressDirection(Qt::LeftButton, {}, 5, 32);  // left: the glyph moves one pixel left
  const QImage pressed = pad.CanvasImage();
  EXPECT_EQ(pressed.pixel(x0 - 1 + 2, y0 + 8), qRgb(10, 200, 30));
  EXPECT_EQ(pressed.pixel(x0 - 1 + 1, y0 + 8), Silver);  // the transparent colour became silver
  EXPECT_EQ(pressed.pixel(x0 - 1 + 18, y0 + 8), qRgb(10, 200, 30));
  EXPECT_EQ(pressed.pixel(x0 - 1 + 19, y0 + 8), Silver);
  // The pressed side's border half is grey, the other white, with silver marks between.
  EXPECT_EQ(pressed.pixel(1, 20), Gray);
  EXPECT_EQ(pressed.pixel(63, 20), White);
  EXPECT_EQ(pressed.pixel(30, 1), Silver);
}

TEST(ArrowPad, EmptyGlyphAlwaysShowsArrowsAndHoverFrameNeedsAGlyph) {
  TMVStar pad;
  const QImage arrows = pad.CanvasImage();
  pad.SetStyle(2);
  EXPECT_EQ(pad.CanvasImage(), arrows);
  pad.MouseEnter();
  EXPECT_TRUE(pad.Hot());
  EXPECT_EQ(pad.CanvasImage(), arrows);

  pad.SetStyle(0);
  pad.SetGlyph(Glyph(21, 21));
  QImage white(21, 21, QImage::Format_RGB32);
  white.fill(Qt::white);
  pad.Setmask(white);  // the mask shows the glyph everywhere
  const QImage hot = pad.CanvasImage();
  EXPECT_EQ(hot.pixel(30, 0), White);  // raised frame
  EXPECT_EQ(hot.pixel(64, 30), Gray);
  EXPECT_EQ(hot.pixel(32, 32), qRgb(10, 200, 30));
  pad.MouseLeave();
  EXPECT_FALSE(pad.Hot());
  EXPECT_NE(pad.CanvasImage().pixel(30, 0), White);
  EXPECT_EQ(pad.CanvasImage().pixel(32, 32), qRgb(10, 200, 30));
}

// The frames around a glyph: a pressed plain box sinks on the pressed side for every direction,
// the framed pad sinks whole when pressed, and a pad of a further style shows an etched frame when hot.
TEST(ArrowPad, GlyphFramesForEachDirectionAndState) {
  struct Case {
    const char* name;
    int style;
    QPoint press;  // (-1, -1): hovered, not pressed
    std::vector<std::pair<QPoint, QRgb>> pixels;
  } cases[] = {
      {"up",
       1,
       {32, 5},
       {{{20, 1}, Gray},
        {{1, 20}, Gray},
        {{63, 20}, Gray},
        {{1, 45}, White},
        {{20, 63}, White},
        {{63, 45}, White},
        {{1, 30}, Silver},
        {{63, 2}, Gray},
        {{63, 60}, White}}},
      {"down",
       1,
       {32, 60},
       {{{1, 45}, Gray},
        {{20, 62}, Gray},
        {{20, 63}, Gray},
        {{20, 2}, White},
        {{63, 20}, White},
        {{1, 30}, Silver},
        {{1, 61}, Gray}}},
      {"right",
       1,
       {60, 32},
       {{{62, 20}, Gray},
        {{45, 1}, Gray},
        {{20, 1}, White},
        {{2, 20}, White},
        {{20, 63}, White},
        {{30, 1}, Silver},
        {{2, 62}, White}}},
      {"framed, pressed", 0, {32, 5}, {{{30, 0}, Gray}, {{0, 30}, Gray}, {{30, 64}, White}, {{64, 30}, White}}},
      {"etched, hot",
       2,
       {-1, -1},
       {{{30, 0}, Gray}, {{0, 30}, Gray}, {{30, 63}, Gray}, {{63, 30}, Gray}, {{30, 64}, White}, {{64, 30}, White}}},
  };
  for (const Case& c : cases) {
    TMVStar pad;
    pad.SetGlyph(Glyph(21, 21));
    QImage white(21, 21, QImage::Format_RGB32);
    white.fill(Qt::white);
    pad.Setmask(white);
    pad.SetStyle(c.style);
    if (c.press.x() < 0)
      pad.MouseEnter();
    else
      pad.PressDirection(Qt::LeftButton, {}, c.press.x(), c.press.y());
    const QImage image = pad.CanvasImage();
    for (const auto& [at, colour] : c.pixels)
      EXPECT_EQ(image.pixel(at), colour) << c.name << " at " << at.x() << "," << at.y();
  }
}

}  // namespace
}  // namespace brm
