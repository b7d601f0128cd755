#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/gradient.h"

namespace brm {
namespace {

// Colour part of a pixel word for an RGB TColor (the pattern keeps alpha 0).
constexpr TColor32 Word(TColor rgb) {
  return ((uint32_t(rgb) & 0xFF) << 16) | (uint32_t(rgb) & 0xFF00) | ((uint32_t(rgb) >> 16) & 0xFF);
}

TColor32 EntryWord(const TRGBTriple& e) { return (TColor32(e.Red) << 16) | (TColor32(e.Green) << 8) | e.Blue; }

TEST(Gradient, DefaultControl) {
  TGradient g;
  EXPECT_EQ(g.Width(), 100);
  EXPECT_EQ(g.Height(), 100);
  EXPECT_EQ(g.ColorBegin(), clWhite);
  EXPECT_EQ(g.ColorEnd(), clBtnFace);
  EXPECT_EQ(g.Style(), gsRadialC);
  EXPECT_EQ(g.Shift(), 0);
  EXPECT_EQ(g.Rotation(), 0);
  EXPECT_FALSE(g.Reverse());
  EXPECT_FALSE(g.Updating);
  ASSERT_EQ(g.Pattern.Width(), 362);
  ASSERT_EQ(g.Pattern.Height(), 362);
  EXPECT_EQ(g.Pattern.GetPixel(180, 180), 0x00FFFFFFu);
  EXPECT_EQ(g.Pattern.GetPixel(181, 180), 0x00FFFFFFu);
  EXPECT_EQ(g.Pattern.GetPixel(180, 181), 0x00FFFFFFu);
  const TColor32 end = Word(ColorToRGB(clBtnFace));
  EXPECT_EQ(g.Pattern.GetPixel(0, 0), end);
  EXPECT_EQ(g.Pattern.GetPixel(361, 0), end);
  EXPECT_EQ(g.Pattern.GetPixel(0, 361), end);
  EXPECT_EQ(g.Pattern.GetPixel(361, 361), end);
  // Half way out on the middle row: distance 90.
  const TGradientColors ramp = MakeGradientColors(0xFFFFFF, ColorToRGB(clBtnFace), 0, 0);
  EXPECT_EQ(g.Pattern.GetPixel(90, 180), EntryWord(ramp[90]));
  EXPECT_EQ(g.Pattern.GetPixel(271, 181), EntryWord(ramp[90]));
}

TEST(Gradient, PatternSizeOfEveryStyle) {
  struct Case {
    TGradientStyle style;
    int32_t w, h;
  };
  const Case cases[] = {
      {gsRadialC, 362, 362},     {gsRadialT, 362, 181},     {gsRadialB, 362, 181},     {gsRadialL, 181, 362},
      {gsRadialR, 181, 362},     {gsRadialTL, 181, 181},    {gsRadialTR, 181, 181},    {gsRadialBL, 181, 181},
      {gsRadialBR, 181, 181},    {gsLinearH, 1, 256},       {gsLinearV, 256, 10},      {gsReflectedH, 1, 512},
      {gsReflectedV, 512, 1},    {gsDiagonalLF, 128, 129},  {gsDiagonalLB, 128, 129},  {gsDiagonalRF, 256, 256},
      {gsDiagonalRB, 256, 256},  {gsArrowL, 129, 256},      {gsArrowR, 129, 256},      {gsArrowU, 256, 129},
      {gsArrowD, 256, 129},      {gsDiamond, 256, 256},     {gsButterfly, 256, 256},   {gsRectangleul, 256, 256},
      {gsrectangleur, 256, 256}, {gsrectanglell, 256, 256}, {gsrectanglelr, 256, 256},
  };
  TGradient g;
  for (const Case& c : cases) {
    g.SetStyle(c.style);
    EXPECT_EQ(g.Pattern.Width(), c.w) << int(c.style);
    EXPECT_EQ(g.Pattern.Height(), c.h) << int(c.style);
  }
  // gsCustom keeps the size of whatever is there.
  g.SetStyle(gsArrowL);
  g.SetStyle(gsCustom);
  EXPECT_EQ(g.Pattern.Width(), 129);
  EXPECT_EQ(g.Pattern.Height(), 256);
}

// Pixels of the table styles against the index rules, with a ramp that maps index i to grey i.
TEST(Gradient, TableStylesFollowTheirIndexRules) {
  struct Case {
    TGradientStyle style;
    int32_t x, y, index;
  };
  const Case cases[] = {
      {gsRadialT, 180, 0, 0},        {gsRadialT, 0, 180, 255},      {gsRadialT, 361, 0, 180},
      {gsRadialB, 181, 180, 0},      {gsRadialB, 181, 0, 180},      {gsRadialL, 0, 180, 0},
      {gsRadialL, 180, 181, 180},    {gsRadialR, 180, 181, 0},      {gsRadialTL, 3, 4, 5},
      {gsRadialTR, 177, 4, 5},       {gsRadialBL, 3, 176, 5},       {gsRadialBR, 177, 176, 5},
      {gsLinearH, 0, 77, 77},        {gsLinearV, 200, 9, 200},      {gsReflectedH, 0, 0, 255},
      {gsReflectedH, 0, 255, 0},     {gsReflectedH, 0, 256, 0},     {gsReflectedH, 0, 511, 255},
      {gsReflectedV, 10, 0, 245},    {gsReflectedV, 300, 0, 44},    {gsDiagonalLF, 0, 128, 255},
      {gsDiagonalLF, 127, 0, 0},     {gsDiagonalLB, 127, 128, 255}, {gsDiagonalRF, 10, 250, 240},
      {gsDiagonalRB, 0, 0, 255},     {gsDiagonalRB, 100, 155, 0},   {gsArrowL, 0, 0, 255},
      {gsArrowL, 128, 127, 0},       {gsArrowL, 10, 200, 190},      {gsArrowR, 128, 0, 255},
      {gsArrowR, 0, 255, 127},       {gsArrowU, 0, 0, 255},         {gsArrowU, 200, 50, 150},
      {gsArrowD, 0, 128, 255},       {gsArrowD, 255, 128, 255},     {gsButterfly, 0, 0, 128},
      {gsButterfly, 200, 100, 83},   {gsButterfly, 100, 200, 172},  {gsButterfly, 200, 200, 128},
      {gsRectangleul, 30, 200, 200}, {gsrectangleur, 30, 200, 225}, {gsrectanglell, 30, 200, 55},
      {gsrectanglelr, 30, 200, 225}, {gsrectanglelr, 255, 255, 0},
  };
  TGradient g;
  g.SetColorBegin(0x000000);
  g.SetColorEnd(0xFFFFFF);
  for (const Case& c : cases) {
    g.SetStyle(c.style);
    EXPECT_EQ(g.Pattern.GetPixel(c.x, c.y), Gray32(uint8_t(c.index), 0))
        << "style " << int(c.style) << " at " << c.x << "," << c.y;
  }
}

TEST(Gradient, RampShiftRotationReverse) {
  const TColor begin = 0x204060, end = 0xE0C0A0;  // red 0x60 -> 0xA0, green 0x40 -> 0xC0, blue 0x20 -> 0xE0
  const TRGBTriple b{0x20, 0x40, 0x60}, e{0xE0, 0xC0, 0xA0};
  {
    const TGradientColors r = MakeGradientColors(begin, end, 0, 0);
    EXPECT_EQ(r[0], b);
    EXPECT_EQ(r[255], e);
    EXPECT_EQ(r[128].Red, 0x60 + 0x40 * 128 / 255);  // truncated division
  }
  {  // Shift 100: the whole ramp is the end colour; -100: the start colour.
    const TGradientColors up = MakeGradientColors(begin, end, 100, 0);
    const TGradientColors down = MakeGradientColors(begin, end, -100, 0);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(up[size_t(i)], e) << i;
      EXPECT_EQ(down[size_t(i)], b) << i;
    }
  }
  {  // Rotation 100 and -100: a plain ramp from the end colour down to the start colour.
    for (int rot : {100, -100}) {
      const TGradientColors r = MakeGradientColors(begin, end, 0, rot);
      EXPECT_EQ(r[0], e) << rot;
      EXPECT_EQ(r[255], b) << rot;
    }
  }
  {  // Rotation 50: r = 128; the end colour at entry 127, back to the start at 255.
    const TGradientColors r = MakeGradientColors(begin, end, 0, 50);
    EXPECT_EQ(r[0], b);
    EXPECT_EQ(r[127], e);
    EXPECT_EQ(r[255], b);
    EXPECT_EQ(r[126].Red, 0x60 + 0x40 * 126 / 127);
    EXPECT_EQ(r[200].Red, 0x60 + 0x40 * 55 / 128);
  }
  {  // Rotation -50: m = 128; the start colour at entry 128, back to the end at 255.
    const TGradientColors r = MakeGradientColors(begin, end, 0, -50);
    EXPECT_EQ(r[0], e);
    EXPECT_EQ(r[128], b);
    EXPECT_EQ(r[255], e);
  }
  {  // Values past the range are clamped.
    EXPECT_EQ(MakeGradientColors(begin, end, 250, 0)[0], e);
    EXPECT_EQ(MakeGradientColors(begin, end, 0, -1000)[0], e);
  }
  {  // Reverse with Shift 30 moves ColorEnd (now first) 30 percent of the way toward ColorBegin.
    TGradient g;
    g.SetStyle(gsLinearH);
    g.SetColorBegin(begin);
    g.SetColorEnd(end);
    g.SetReverse(true);
    g.SetShift(30);
    const TColor32 first = g.Pattern.GetPixel(0, 0);
    EXPECT_EQ(RedComponent(first), 0xA0 + MulDiv(0x60 - 0xA0, 30, 100));  // 0xA0 - 19
    EXPECT_EQ(GreenComponent(first), 0xC0 - 38);
    EXPECT_EQ(BlueComponent(first), 0xE0 - 58);  // -57.6 rounds to -58
    EXPECT_EQ(g.Pattern.GetPixel(0, 255), Word(begin));
  }
}

TEST(Gradient, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, result;
  };
  const Case cases[] = {{255, 50, 100, 128}, {255, -50, 100, -128}, {5, 1, 2, 3},        {-5, 1, 2, -3},
                        {7, 3, 4, 5},        {7, 1, 0, -1},         {-64, 30, 100, -19}, {INT32_MAX, 4, 2, -1}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Gradient, SettersClampCompareAndRebuild) {
  TGradient g;
  int changes = 0;
  g.OnChange = [&](TGradient* sender) {
    EXPECT_EQ(sender, &g);
    ++changes;
  };
  g.SetShift(250);
  EXPECT_EQ(g.Shift(), 100);
  EXPECT_EQ(changes, 1);
  g.SetShift(101);  // clamps to the stored 100: no rebuild
  EXPECT_EQ(changes, 1);
  g.SetRotation(-300);
  EXPECT_EQ(g.Rotation(), -100);
  g.SetRotation(-100);
  EXPECT_EQ(changes, 2);
  g.SetColorBegin(clWhite);
  g.SetColorEnd(clBtnFace);
  g.SetReverse(false);
  EXPECT_EQ(changes, 2);
  g.SetReverse(true);
  EXPECT_EQ(changes, 3);

  // The same style again does not rebuild but still hands the control's angle to the diamond.
  g.Angle = 33;
  DiamondAngle = 5;
  g.SetStyle(gsRadialC);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(DiamondAngle, 33);
  g.SetStyle(gsLinearV);
  EXPECT_EQ(changes, 4);
}

TEST(Gradient, LoadingDefersTheRebuildUntilLoaded) {
  TGradient g;
  g.BeginLoading();
  g.SetStyle(gsLinearV);
  g.SetColorBegin(0x0000FF);
  EXPECT_EQ(g.Pattern.Width(), 362);  // still the pattern built on construction
  g.Loaded();
  EXPECT_FALSE(g.IsLoading());
  EXPECT_EQ(g.Pattern.Width(), 256);
  EXPECT_EQ(g.Pattern.GetPixel(0, 0), 0x00FF0000u);
}

// The diamond pattern is the middle half of its table pattern magnified twice, turned by the
// shared angle. Construction sets the angle to 15 and Style assignments to Angle (0), so the
// rebuild caused by SetStyle right after a construction is turned, later ones are not.
TEST(Gradient, DiamondTurnsOnlyRightAfterConstruction) {
  auto table = [](int32_t x, int32_t y) {
    if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
    return x <= 127 ? y - x : x + y - 255;
  };
  TGradient g;
  EXPECT_EQ(DiamondAngle, 15);
  g.SetStyle(gsDiamond);  // built turned by 15 degrees
  EXPECT_EQ(DiamondAngle, 0);
  g.SetColorBegin(0x000000);  // rebuilt with angle 0
  g.SetColorEnd(0xFFFFFF);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x)
      ASSERT_EQ(g.Pattern.GetPixel(x, y), Gray32(uint8_t(table(64 + x / 2, 64 + y / 2)), 0)) << x << "," << y;

  // The same colours, but turned: construct a second control (angle 15 again) and rebuild.
  int differing = 0;
  TGradient turned;
  turned.SetColorBegin(0x000000);
  turned.SetColorEnd(0xFFFFFF);
  turned.SetStyle(gsDiamond);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) differing += turned.Pattern.GetPixel(x, y) != g.Pattern.GetPixel(x, y);
  EXPECT_GT(differing, 256 * 256 / 4);
  // The same as turning the whole magnified table picture and taking its centre block.
  TBitmap32 big, whole;
  big.SetSize(512, 512);
  for (int32_t y = 0; y < 512; ++y)
    for (int32_t x = 0; x < 512; ++x) big.SetPixel(x, y, Gray32(uint8_t(table(x / 2, y / 2)), 0));
  RotatePicture(big, whole, 15, 0);
  const int32_t left = whole.Width() / 2 - 128, top = whole.Height() / 2 - 128;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x)
      ASSERT_EQ(turned.Pattern.GetPixel(x, y), whole.GetPixel(left + x, top + y)) << x << "," << y;
  // Turned about the centre: the centre keeps its value.
  EXPECT_NEAR(RedComponent(turned.Pattern.GetPixel(128, 128)), RedComponent(g.Pattern.GetPixel(128, 128)), 2);
}

// At any angle the diamond is the centre block of the magnified table picture turned on a canvas
// enlarged to hold it, the block's corner at half the canvas less half the block, halves
// truncated: a canvas of odd width (as at 20 or 45 degrees) puts the block half a pixel off the
// turn's centre.
TEST(Gradient, DiamondAtAnyAngleIsTheCentreBlockOfTheEnlargedTurn) {
  auto table = [](int32_t x, int32_t y) {
    if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
    return x <= 127 ? y - x : x + y - 255;
  };
  TBitmap32 big;
  big.SetSize(512, 512);
  for (int32_t y = 0; y < 512; ++y)
    for (int32_t x = 0; x < 512; ++x) big.SetPixel(x, y, Gray32(uint8_t(table(x / 2, y / 2)), 0));
  const TGradientColors ramp = MakeGradientColors(0x000000, 0xFFFFFF, 0, 0);
  const struct {
    int32_t angle, canvas;  // the turned canvas's width and height
  } cases[] = {{20, 657}, {45, 725}, {-135, 725}, {30, 700}, {90, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    TBitmap32 whole, pattern;
    RotatePicture(big, whole, c.angle, 0);
    ASSERT_EQ(whole.Width(), c.canvas);
    ASSERT_EQ(whole.Height(), c.canvas);
    RenderGradientPattern(gsDiamond, ramp, pattern, c.angle);
    ASSERT_EQ(pattern.Width(), 256);
    ASSERT_EQ(pattern.Height(), 256);
    const int32_t corner = c.canvas / 2 - 128;
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x)
        ASSERT_EQ(pattern.GetPixel(x, y), whole.GetPixel(corner + x, corner + y)) << x << "," << y;
  }
}

TEST(Gradient, CustomRecoloursThePatternByBrightness) {
  TGradient g;
  g.SetColorBegin(0x000000);
  g.SetColorEnd(0xFFFFFF);
  g.SetStyle(gsLinearV);
  g.Pattern.SetSize(3, 1);
  g.Pattern.SetPixel(0, 0, Color32FromRGBA(201, 0, 0, 0));   // 42.21
  g.Pattern.SetPixel(1, 0, Color32FromRGBA(0, 101, 0, 0));   // 71.71
  g.Pattern.SetPixel(2, 0, Color32FromRGBA(10, 20, 30, 9));  // 2.1 + 14.2 + 2.4 = 18.7
  g.SetStyle(gsCustom);
  ASSERT_EQ(g.Pattern.Width(), 3);
  EXPECT_EQ(g.Pattern.GetPixel(0, 0), Gray32(42, 0));
  EXPECT_EQ(g.Pattern.GetPixel(1, 0), Gray32(71, 0));
  EXPECT_EQ(g.Pattern.GetPixel(2, 0), Gray32(18, 0));
  // An empty pattern stays empty.
  g.Pattern.SetSize(0, 0);
  g.SetColorEnd(0xFF0000);
  EXPECT_TRUE(g.Pattern.Empty());
}

TEST(Gradient, PaintStretchesThePatternUnlessUpdating) {
  TGradient g;
  g.SetStyle(gsLinearV);
  g.SetColorBegin(0x000000);
  g.SetColorEnd(0x0000FF);
  g.SetBounds(0, 0, 64, 8);
  TBitmap32 surface;
  surface.SetSize(64, 8);
  surface.Clear(0xFF123456u);
  g.Updating = true;
  g.Paint(*surface.Canvas());
  EXPECT_EQ(surface.GetPixel(10, 3), 0xFF123456u);
  g.Updating = false;
  g.Paint(*surface.Canvas());
  for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(surface.GetPixel(x, 5), TColor32(4 * x + 2) << 16) << x;
  // Nothing outside the client size.
  g.SetBounds(0, 0, 0, 0);
  surface.Clear(0xFF123456u);
  g.Paint(*surface.Canvas());
  EXPECT_EQ(surface.GetPixel(0, 0), 0xFF123456u);
}

TEST(Gradient, RotatePicture) {
  TBitmap32 src, dst;
  src.SetSize(4, 2);
  for (int32_t i = 0; i < 8; ++i) src.Bits()[i] = TColor32(i + 1) * 0x01010101u;
  RotatePicture(src, dst, 0, 0);
  ASSERT_EQ(dst.Width(), 4);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(dst.Bits()[i], src.Bits()[i]);
  RotatePicture(src, dst, 720, 0);
  EXPECT_EQ(dst.Width(), 4);

  // A quarter turn counter-clockwise: the top row becomes the left column, read upward.
  RotatePicture(src, dst, 90, 0);
  ASSERT_EQ(dst.Width(), 2);
  ASSERT_EQ(dst.Height(), 4);
  EXPECT_EQ(dst.GetPixel(0, 3), src.GetPixel(0, 0));
  EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(3, 0));
  EXPECT_EQ(dst.GetPixel(1, 0), src.GetPixel(3, 1));

  // 45 degrees of a square: the canvas grows by the square root of two, the corners are
  // background, the centre keeps its colour.
  TBitmap32 square;
  square.SetSize(100, 100);
  square.Clear(0x00808080u);
  RotatePicture(square, dst, 45, 0x000000FFu);
  EXPECT_EQ(dst.Width(), 142);
  EXPECT_EQ(dst.Height(), 142);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x000000FFu);
  EXPECT_EQ(dst.GetPixel(71, 71), 0x00808080u);

  // Empty and one-pixel pictures.
  TBitmap32 empty;
  RotatePicture(empty, dst, 30, 0);
  EXPECT_TRUE(dst.Empty());
  TBitmap32 one;
  one.SetSize(1, 1);
  one.SetPixel(0, 0, 0x00FFFFFFu);
  RotatePicture(one, dst, 30, 0);
  EXPECT_GE(dst.Width(), 1);
  EXPECT_GE(dst.Height(), 1);
}

// Turning a picture in place gives what turning it into another bitmap gives.
TEST(Gradient, RotatePictureInPlace) {
  TBitmap32 pic;
  pic.SetSize(30, 20);
  for (int32_t i = 0; i < 600; ++i) pic.Bits()[i] = TColor32(i) * 0x00010307u;
  for (double angle : {30.0, 90.0, 360.0}) {
    TBitmap32 copy, expected;
    copy.SetSize(30, 20);
    std::copy_n(pic.Bits(), 600, copy.Bits());
    RotatePicture(copy, expected, angle, 0x000000FFu);
    RotatePicture(copy, copy, angle, 0x000000FFu);
    ASSERT_EQ(copy.Width(), expected.Width()) << angle;
    ASSERT_EQ(copy.Height(), expected.Height()) << angle;
    for (int32_t i = 0; i < expected.Width() * expected.Height(); ++i)
      ASSERT_EQ(copy.Bits()[i], expected.Bits()[i]) << angle << " pixel " << i;
  }
}

}  // namespace
}  // namespace brm
