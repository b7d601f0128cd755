#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/bitmap32.h"
#include "raster/random.h"
#include "shared/controls/effect_icons.h"
#include "shared/controls/transition_styles.h"

namespace brm {
namespace {

// The new picture: every pixel different in every channel, so a pixel taken from the wrong place
// or a mixed-up channel shows.
void FillPicture(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y,
                 0xFF000000u | uint32_t((x * 7 + y) & 0xFF) << 16 | uint32_t((y * 5 + 3) & 0xFF) << 8 |
                     uint32_t((x + y * 3 + 1) & 0xFF));
}

// The old image: one colour no pixel of the new picture has (its alpha differs too).
constexpr TColor32 kOld = 0xFE0B0D11u;

struct TFrameFixture {
  TBitmap32 picture, screen;
  TFrameFixture(int32_t w, int32_t h) {
    FillPicture(picture, w, h);
    screen.SetSize(w, h);
    screen.Clear(kOld);
  }
  TTransitionResult Draw(int32_t style, int32_t p, int32_t step = 4) {
    screen.Clear(kOld);
    const TTransitionFrame q = TransitionQuantities(picture.Width(), picture.Height(), p, step);
    TTransitionResult r = ApplyTransitionStyle(style, q, picture, screen);
    FinishTransitionFrame(r, q, picture, screen);
    return r;
  }
  bool IsNew(int32_t x, int32_t y) const { return screen.GetPixel(x, y) == picture.GetPixel(x, y); }
  bool IsOld(int32_t x, int32_t y) const { return screen.GetPixel(x, y) == kOld; }
  int32_t CountOld() const {
    int32_t n = 0;
    for (int32_t y = 0; y < screen.Height(); ++y)
      for (int32_t x = 0; x < screen.Width(); ++x) n += IsOld(x, y);
    return n;
  }
};

TEST(TransitionStyles, QuantitiesGrowAlongBothAxesLedByTheLongerSide) {
  struct Case {
    int32_t W, H, p, step, x, y, m;
  } cases[] = {
      {200, 100, 50, 4, 100, 50, 9},  // MulDiv(200, 4, 90) = 8.9 -> 9
      {100, 200, 50, 4, 50, 100, 9},  // the taller side leads
      {201, 99, 33, 10, 66, 33, 22},  // 66.33 -> 66; 66 * 99 / 201 = 32.5 -> 33 (halves away from zero)
      {30, 20, 100, 1, 30, 20, 0},    // m = 0: the grid styles' unit is then taken as 1
      {200, 100, 0, 4, 0, 0, 9},
  };
  for (const Case& c : cases) {
    const TTransitionFrame q = TransitionQuantities(c.W, c.H, c.p, c.step);
    EXPECT_EQ(q.x, c.x) << c.W << "x" << c.H << " p" << c.p;
    EXPECT_EQ(q.y, c.y) << c.W << "x" << c.H << " p" << c.p;
    EXPECT_EQ(q.m, c.m) << c.W << "x" << c.H << " step" << c.step;
  }
}

TEST(TransitionStyles, RevealWipeShowsTheLeftHalfAtFiftyPercent) {
  TFrameFixture f(200, 100);
  const TTransitionResult r = f.Draw(5, 50);
  EXPECT_EQ(r.D, (TRect{0, 0, 100, 100}));
  EXPECT_EQ(r.S, (TRect{0, 0, 100, 100}));
  for (int32_t y : {0, 57, 99}) {
    EXPECT_TRUE(f.IsNew(0, y));
    EXPECT_TRUE(f.IsNew(99, y));
    EXPECT_TRUE(f.IsOld(100, y));
    EXPECT_TRUE(f.IsOld(199, y));
  }
}

// Blinds close in bars five pixels across every ten. Row blinds on a wide picture: from the right
// (styles 60 and 63) or the left (61 and 62) over twice the progress, or (64) the first five rows
// of each ten from the right and the next five from the left, each over the progress. Column
// blinds on a tall picture, the same turned: from the bottom (71 and 74), the top (72 and 73), or
// (75) the first five columns of each ten from the bottom and the next five from the top.
TEST(TransitionStyles, BlindsCloseInBarsFivePixelsAcrossEveryTen) {
  struct TCase {
    int32_t style;
    bool columns;                // bars are columns (the picture is tall) rather than rows
    int32_t firstFrom, firstTo;  // where the new picture lies along the bars in the first five of ten
    int32_t nextFrom, nextTo;    // and in the next five (empty when from == to)
  };
  const TCase cases[] = {
      {60, false, 100, 200, 0, 0},  {63, false, 100, 200, 0, 0}, {61, false, 0, 100, 0, 0},  {62, false, 0, 100, 0, 0},
      {64, false, 150, 200, 0, 50}, {71, true, 100, 200, 0, 0},  {74, true, 100, 200, 0, 0}, {72, true, 0, 100, 0, 0},
      {73, true, 0, 100, 0, 0},     {75, true, 150, 200, 0, 50},
  };
  for (const TCase& c : cases) {
    TFrameFixture f(c.columns ? 100 : 200, c.columns ? 200 : 100);
    f.Draw(c.style, 25);  // 50 of 200 along the bars
    for (int32_t across : {0, 4, 5, 9, 50, 54, 55, 59, 90, 94, 95, 99}) {
      const bool first = across % 10 < 5;
      const int32_t from = first ? c.firstFrom : c.nextFrom, to = first ? c.firstTo : c.nextTo;
      for (int32_t along : {0, 49, 50, 99, 100, 149, 150, 199}) {
        const bool inside = along >= from && along < to;
        const int32_t x = c.columns ? across : along, y = c.columns ? along : across;
        EXPECT_TRUE(inside ? f.IsNew(x, y) : f.IsOld(x, y)) << "style " << c.style << " at " << x << ", " << y;
      }
    }
  }
}

TEST(TransitionStyles, SlideStartsTheWholePictureAtTheMiddle) {
  TFrameFixture f(200, 100);
  f.Draw(3, 50);
  EXPECT_TRUE(f.IsOld(99, 10));
  // Column 100 of the screen shows column 0 of the picture, column 199 column 99.
  EXPECT_EQ(f.screen.GetPixel(100, 10), f.picture.GetPixel(0, 10));
  EXPECT_EQ(f.screen.GetPixel(199, 70), f.picture.GetPixel(99, 70));
}

TEST(TransitionStyles, ZoomInMagnifiesTheCentreQuarter) {
  TFrameFixture f(200, 100);
  const TTransitionResult r = f.Draw(51, 50);
  EXPECT_EQ(r.D, (TRect{-100, -50, 300, 150}));
  EXPECT_EQ(r.S, (TRect{50, 25, 150, 75}));
  // Four times magnified: the frame's centre shows the picture's centre, its corner (75, 37).
  EXPECT_EQ(f.screen.GetPixel(100, 50), f.picture.GetPixel(100, 50));
  EXPECT_EQ(f.screen.GetPixel(0, 0), f.picture.GetPixel(75, 37));
  EXPECT_EQ(f.CountOld(), 0);
}

TEST(TransitionStyles, HorizontalZoomStretchesTheMiddleHalfOfEachRow) {
  TFrameFixture f(200, 10);
  f.Draw(9, 50);
  // Columns 50..149 of the picture laid over -100..300: four screen columns to a picture column.
  struct Case {
    int32_t screen, picture;
  };
  for (const Case c : {Case{0, 75}, Case{3, 75}, Case{4, 76}, Case{100, 100}, Case{199, 124}}) {
    EXPECT_EQ(f.screen.GetPixel(c.screen, 4), f.picture.GetPixel(c.picture, 4)) << c.screen;
  }
  EXPECT_EQ(f.CountOld(), 0);
}

TEST(TransitionStyles, EveryStyleShowsTheWholePictureAtTheEndAndOnlyTheOldImageAtTheStart) {
  TFrameFixture f(60, 40);
  for (int32_t style = 1; style < TransitionStyleCount; ++style) {
    f.Draw(style, 100);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x)
        ASSERT_TRUE(f.IsNew(x, y)) << "style " << style << " at (" << x << "," << y << ")";
    f.Draw(style, 0);
    EXPECT_EQ(f.CountOld(), 60 * 40) << "style " << style;
  }
}

TEST(TransitionStyles, UndrawnStylesLeaveTheScreenAlone) {
  TFrameFixture f(30, 20);
  for (int32_t style : {133, 137, 140}) {
    EXPECT_EQ(TransitionKind(style), TTransitionKind::None);
    f.Draw(style, 60);
    EXPECT_EQ(f.CountOld(), 30 * 20) << style;
  }
}

TEST(TransitionStyles, CrossFadeDividesBothProductsSeparately) {
  TBitmap32 picture, screen;
  picture.SetSize(2, 1);
  screen.SetSize(2, 1);
  // Channel values of 1 in both: 70 * 1 div 100 + 30 * 1 div 100 = 0, not 1.
  picture.SetPixel(0, 0, 0xFF010101u);
  screen.SetPixel(0, 0, 0xFF010101u);
  // Blue 255 over 7, green 200 over 100, red 3 over 250.
  picture.SetPixel(1, 0, 0xFFFA6407u);
  screen.SetPixel(1, 0, 0xFF03C8FFu);
  const TTransitionFrame q = TransitionQuantities(2, 1, 30, 4);
  ApplyTransitionStyle(118, q, picture, screen);
  EXPECT_EQ(screen.GetPixel(0, 0), 0xFF000000u);
  // red 2 + 75 = 77 (0x4D); green 140 + 30 = 170 (0xAA); blue 178 + 2 = 180 (0xB4)
  EXPECT_EQ(screen.GetPixel(1, 0), 0xFF4DAAB4u);
}

TEST(TransitionStyles, RotationTurnsAboutItsCornerPivot) {
  TFrameFixture f(50, 50);
  // At 0 percent the picture is turned a quarter away: nothing of it is in the frame.
  f.Draw(119, 0);
  EXPECT_EQ(f.CountOld(), 50 * 50);
  // Halfway about (-1, -1): pixels near the pivot's edge come from the picture, the far corner
  // turned out of the frame keeps the old image.
  f.Draw(119, 50);
  // (20, 0): dx 21, dy 1 turned by 45 degrees: (-1 + 14, -1 + 16).
  EXPECT_EQ(f.screen.GetPixel(20, 0), f.picture.GetPixel(13, 15));
  EXPECT_TRUE(f.IsOld(49, 49));
}

TEST(TransitionStyles, CurlMirrorsAStripBesideTheWipe) {
  TFrameFixture f(200, 10);
  // p = 10: x = 20 < W div 5, so the strip is x div 2 = 10 wide, taken from columns 30..39
  // and laid mirrored at 20..29.
  f.Draw(14, 10);
  for (int32_t c = 0; c < 20; ++c) EXPECT_TRUE(f.IsNew(c, 3)) << c;
  const auto columnOf = [&](int32_t c) {
    for (int32_t s = 0; s < 200; ++s)
      if (f.picture.GetPixel(s, 3) == f.screen.GetPixel(c, 3)) return s;
    return -1;
  };
  EXPECT_GE(columnOf(21), 36);
  EXPECT_LE(columnOf(28), 33);
  EXPECT_GT(columnOf(21), columnOf(28));
  EXPECT_TRUE(f.IsOld(40, 3));
}

TEST(TransitionStyles, BulletXorShowsOnlyTheCorners) {
  TFrameFixture f(200, 100);
  f.Draw(85, 50);
  EXPECT_TRUE(f.IsNew(0, 0));
  EXPECT_TRUE(f.IsNew(199, 0));
  EXPECT_TRUE(f.IsNew(0, 99));
  EXPECT_TRUE(f.IsNew(199, 99));
  EXPECT_TRUE(f.IsOld(100, 50));
  EXPECT_TRUE(f.IsOld(100, 0));
  EXPECT_TRUE(f.IsOld(0, 50));
}

TEST(TransitionStyles, RandomSquaresRepeatTheirDrawsAndOnlyAddAsTheRunGoesOn) {
  for (int32_t step : {4, 1}) {  // step 1 on a 40-pixel frame gives m = 0
    TFrameFixture f(40, 30);
    RandSeed = 12345;
    f.Draw(127, 30, step);
    TBitmap32 first;
    first.Assign(&f.screen);
    const int32_t oldAt30 = f.CountOld();
    RandSeed = 999;  // the style seeds the generator itself
    f.Draw(127, 30, step);
    EXPECT_EQ(std::memcmp(first.Bits(), f.screen.Bits(), 40 * 30 * 4), 0) << step;
    f.Draw(127, 70, step);
    EXPECT_LT(f.CountOld(), oldAt30) << step;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x)
        if (first.GetPixel(x, y) != kOld) {
          ASSERT_TRUE(f.IsNew(x, y)) << step << ": " << x << "," << y;
        }
  }
}

// The block styles draw one random number per block: a column (or row) every f / 2 pixels while
// it starts inside the frame, n blocks each. The run's later frames draw on from there.
TEST(TransitionStyles, BlocksDrawOnceForEachBlockOfTheFrame) {
  struct Case {
    int32_t style, w, h;
    int32_t draws;  // lines x blocks: e = side / 10, f = max(2, e / 20), n = e / f, a line every f / 2
  };
  // 200 x 100 rows: e 20, f 2, n 10, 100 rows; columns: e 10, f 2, n 5, 200 columns.
  // 100 x 400 columns: e 40, f 2, n 20, 100 columns.
  for (const Case c : {Case{123, 200, 100, 1000}, Case{124, 200, 100, 1000}, Case{125, 200, 100, 1000},
                       Case{126, 200, 100, 1000}, Case{126, 100, 400, 2000}}) {
    TFrameFixture f(c.w, c.h);
    RandSeed = 4321;
    f.Draw(c.style, 25);
    const uint32_t after = RandSeed;
    RandSeed = 4321;
    for (int32_t i = 0; i < c.draws; ++i) Random(2);
    EXPECT_EQ(after, RandSeed) << "style " << c.style << " " << c.w << " x " << c.h;
  }
}

TEST(TransitionStyles, GrowingBoxesWithoutAMarginStillEnd) {
  TFrameFixture f(40, 30);
  ASSERT_EQ(TransitionQuantities(40, 30, 20, 1).m, 0);
  // Taken as m = 1: one cell, boxes of x by y about its four corners.
  f.Draw(128, 20, 1);
  EXPECT_TRUE(f.IsNew(0, 0));
  EXPECT_TRUE(f.IsNew(39, 29));
  EXPECT_TRUE(f.IsNew(7, 5));
  EXPECT_TRUE(f.IsOld(8, 6));
  EXPECT_TRUE(f.IsOld(20, 15));
}

TEST(TransitionStyles, JaggedEdgesMoveFromFrameToFrame) {
  TFrameFixture f(140, 50);
  RandSeed = 1;
  f.Draw(65, 50);
  TBitmap32 first;
  first.Assign(&f.screen);
  f.Draw(65, 50);
  EXPECT_NE(std::memcmp(first.Bits(), f.screen.Bits(), 140 * 50 * 4), 0);
  // Rows fill from the right: the right edge is new, the left edge old.
  EXPECT_TRUE(f.IsNew(139, 20));
  EXPECT_TRUE(f.IsOld(0, 20));
}

// Every jagged strip takes its jitter as the difference of two draws (kinds 3 and 4 draw a second
// jitter for their second edge); strips start every 5 pixels while the start lies inside the
// picture, so 200 x 100 has 20 row strips and 40 column strips, 203 x 101 has 21 and 41. Once the
// edge has reached the far side there is no jitter and no draw.
TEST(TransitionStyles, JaggedStripsDrawTheirJitterOncePerStrip) {
  struct Case {
    int32_t style, w, h, p;
    int32_t draws;
  } cases[] = {
      {65, 200, 100, 50, 20 * 2},           {67, 200, 100, 50, 20 * 4},
      {76, 200, 100, 50, 40 * 2},           {78, 200, 100, 50, 40 * 4},
      {79, 200, 100, 50, 40 * 4},           {100, 200, 100, 50, 20 * 2 + 40 * 2},
      {109, 200, 100, 50, 20 * 4 + 40 * 4}, {76, 203, 101, 50, 41 * 2},
      {65, 203, 101, 50, 21 * 2},           {100, 200, 100, 100, 0},
  };
  for (const Case& c : cases) {
    TFrameFixture f(c.w, c.h);
    RandSeed = 4321;
    f.Draw(c.style, c.p);
    const uint32_t after = RandSeed;
    RandSeed = 4321;
    for (int32_t i = 0; i < c.draws; ++i) Random(2);
    EXPECT_EQ(after, RandSeed) << "style " << c.style << " " << c.w << " x " << c.h << " at " << c.p;
  }
}

// Each jagged style half way through 200 x 100 (x = 100, y = 50; row jitter within 27, column
// jitter within 13), probed where the jitter cannot decide. Of columns 10, 68 and 190, row strips
// of kind 1 cover 190, kind 2 cover 10 and 68, kind 3 cover 68, kind 4 cover 10 and 190; of rows
// 5, 34 and 95, column strips of kind 1 cover 95, kind 2 cover 5 and 34, kind 3 cover 34, kind 4
// cover 5 and 95. A pixel shows the new picture when its row strip or its column strip covers it.
TEST(TransitionStyles, JaggedStylesFillFromTheirOwnSides) {
  struct Case {
    int32_t style, rowKind, colKind;
  } cases[] = {{65, 1, 0},  {66, 2, 0},  {67, 3, 0},  {68, 4, 0},  {76, 0, 1},  {77, 0, 2},
               {78, 0, 3},  {79, 0, 4},  {100, 1, 1}, {101, 1, 2}, {102, 2, 1}, {103, 2, 2},
               {104, 1, 3}, {105, 2, 3}, {106, 3, 1}, {107, 3, 2}, {108, 3, 3}, {109, 4, 4}};
  const int32_t columns[3] = {10, 68, 190}, rows[3] = {5, 34, 95};
  // covers[kind][probe], the same for rows and columns; kind 0 covers nothing.
  constexpr bool covers[5][3] = {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}};
  TFrameFixture f(200, 100);
  RandSeed = 7;
  for (const Case& c : cases)
    for (int32_t draw = 0; draw < 3; ++draw) {  // the jitter differs from frame to frame
      f.Draw(c.style, 50);
      for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) {
          const bool covered = covers[c.rowKind][i] || covers[c.colKind][j];
          EXPECT_EQ(f.IsNew(columns[i], rows[j]), covered) << c.style << " at " << columns[i] << "," << rows[j];
          EXPECT_NE(f.IsOld(columns[i], rows[j]), covered) << c.style << " at " << columns[i] << "," << rows[j];
        }
    }
}

// On a 10 x 10 frame the jitter draws from 0 to 10 div 7 - 1 = 0, so every jagged edge is straight
// and lies where the strip rules put it. Strips 5 wide cover every row and column, so a pixel shows
// the new picture exactly when the row strip's span holds its column or the column strip's span
// holds its row. Spans of each kind for an extent of 6 and of 8 (x = y), '#' covered:
TEST(TransitionStyles, JaggedStripsWithoutJitterEndWhereTheirKindPutsThem) {
  struct Span {
    int32_t extent;
    const char* kinds[5];  // kind 0 covers nothing
  } spans[] = {
      {6, {"..........", "....######", "######....", "..######..", "###....###"}},
      {8, {"..........", "..########", "########..", ".########.", "####..####"}},
  };
  struct Case {
    int32_t style, rowKind, colKind;
  } cases[] = {{65, 1, 0},  {66, 2, 0},  {67, 3, 0},  {68, 4, 0},  {76, 0, 1},  {77, 0, 2},
               {78, 0, 3},  {79, 0, 4},  {100, 1, 1}, {101, 1, 2}, {102, 2, 1}, {103, 2, 2},
               {104, 1, 3}, {105, 2, 3}, {106, 3, 1}, {107, 3, 2}, {108, 3, 3}, {109, 4, 4}};
  TFrameFixture f(10, 10);
  for (const Span& s : spans) {
    const int32_t p = s.extent * 10;
    ASSERT_EQ(TransitionQuantities(10, 10, p, 4).x, s.extent);
    ASSERT_EQ(TransitionQuantities(10, 10, p, 4).y, s.extent);
    for (const Case& c : cases) {
      f.Draw(c.style, p);
      for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
          const bool covered = s.kinds[c.rowKind][x] == '#' || s.kinds[c.colKind][y] == '#';
          EXPECT_EQ(f.IsNew(x, y), covered) << c.style << " at " << s.extent << ": " << x << "," << y;
          EXPECT_NE(f.IsOld(x, y), covered) << c.style << " at " << s.extent << ": " << x << "," << y;
        }
    }
  }
}

// The arrow pairs meet at or part from the icon's middle line: each pair is its own mirror image
// across that line, and each single arrow the mirror image of the one pointing the other way.
TEST(TransitionStyles, ArrowIconsMirrorAcrossTheirMiddle) {
  const auto picture = [](int n) { return EffectIcon(n).toImage().convertToFormat(QImage::Format_ARGB32); };
  struct Case {
    int icon, mirror;
    bool horizontal;
  } cases[] = {{7, 7, true}, {11, 11, true}, {10, 10, false}, {12, 12, false}, {5, 6, true}, {8, 9, false}};
  for (const Case& c : cases) {
    const QImage a = picture(c.icon), b = picture(c.mirror);
    int worst = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb m = c.horizontal ? b.pixel(15 - x, y) : b.pixel(x, 15 - y);
        worst = std::max(worst, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(m)));
      }
    EXPECT_LE(worst, 16) << c.icon << " against " << c.mirror;
  }
}

// The turning icon's head sits on the gap of its open circle at twelve o'clock and points along
// the circle there, to the right: right of the circle's upright middle line it is its own mirror
// image across the level line through its point (y = 3), and it reaches out to the right.
TEST(TransitionStyles, TurningIconsHeadPointsAlongItsCircle) {
  const QImage icon = EffectIcon(17).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(16, 16));
  int worst = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 9; x < 13; ++x)
      worst = std::max(worst, std::abs(qAlpha(icon.pixel(x, y)) - qAlpha(icon.pixel(x, 5 - y))));
  EXPECT_LE(worst, 16);
  EXPECT_GT(qAlpha(icon.pixel(10, 2)), 128);
  EXPECT_GT(qAlpha(icon.pixel(9, 1)), 64);
  EXPECT_EQ(qAlpha(icon.pixel(13, 2)), 0);
}

// The four-pointed star about the centre of 200 x 100: half way (x = 100, y = 50) it is turned a
// half turn onto itself, its side points at (-100, 50) and (300, 50) and its waist corners at
// (50 or 150, 25 or 75), so its side arms cross the frame's side columns from row 33.3 to 66.7
// and the lower arm is 50 wide where it leaves the waist. A quarter of the way (x = 50, y = 25)
// it is turned a quarter turn: its long arms stand upright and its short ones lie level.
TEST(TransitionStyles, StarTurnsAboutTheCentreWithItsFourPoints) {
  TFrameFixture f(200, 100);
  f.Draw(129, 50);
  for (const int32_t x : {0, 199}) {
    for (const int32_t y : {36, 40, 50, 60, 63}) EXPECT_TRUE(f.IsNew(x, y)) << x << "," << y;
    for (const int32_t y : {0, 20, 30, 31, 69, 70, 80, 99}) EXPECT_TRUE(f.IsOld(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(f.IsNew(100, 50));
  EXPECT_TRUE(f.IsNew(60, 80));
  EXPECT_TRUE(f.IsNew(140, 20));
  EXPECT_TRUE(f.IsOld(40, 80));
  EXPECT_TRUE(f.IsOld(160, 20));

  f.Draw(129, 25);
  EXPECT_TRUE(f.IsNew(100, 3));
  EXPECT_TRUE(f.IsNew(100, 96));
  EXPECT_TRUE(f.IsNew(60, 50));
  EXPECT_TRUE(f.IsOld(40, 50));
  EXPECT_TRUE(f.IsNew(140, 50));
  EXPECT_TRUE(f.IsOld(160, 50));
}

TEST(TransitionStyles, FanSweepsClockwiseFromTwelveOClock) {
  TFrameFixture f(100, 100);
  f.Draw(131, 25);  // a quarter turn: the upper right quarter
  EXPECT_TRUE(f.IsNew(75, 25));
  EXPECT_TRUE(f.IsOld(25, 25));
  EXPECT_TRUE(f.IsOld(75, 75));
  f.Draw(132, 25);  // anticlockwise: the upper left quarter
  EXPECT_TRUE(f.IsNew(25, 25));
  EXPECT_TRUE(f.IsOld(75, 25));
}

// At a quarter of the run the fan has 25 points, the last at 86.4 degrees from twelve o'clock: a
// thin wedge just above three (or nine) o'clock still shows the old image, while the same column a
// little higher is already in the fan.
TEST(TransitionStyles, AQuarterFanStopsOneStepShortOfTheQuarterTurn) {
  struct Case {
    int32_t style, x;
  } cases[] = {{131, 98}, {132, 2}};
  TFrameFixture f(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    f.Draw(c.style, 25);
    EXPECT_TRUE(f.IsNew(c.x, 44));
    EXPECT_TRUE(f.IsOld(c.x, 48));
    EXPECT_TRUE(f.IsOld(c.x, 49));
  }
}

TEST(TransitionStyles, NamesFollowTheLists) {
  EXPECT_EQ(TransitionStyleName(51), "Zoom In");
  EXPECT_EQ(TransitionStyleName(18), "Tilt");
  EXPECT_EQ(TransitionStyleName(31), "Curl");
  EXPECT_EQ(TransitionStyleName(118), "Fade");
  EXPECT_EQ(TransitionStyleName(116), "PinWheel");
  EXPECT_EQ(TransitionStyleName(125), "-");
}

// Grow: at half way the whole picture, shrunk to half its width and height, fills the corner the
// style grows from; the rest of the screen still shows the old image.
TEST(TransitionStyles, GrowShrinksTheWholePictureIntoItsCorner) {
  struct Case {
    int32_t style;
    int32_t left, top;  // the corner box's top left at 50 % of 200 x 100
  } cases[] = {{35, 100, 50}, {36, 100, 0}, {37, 0, 0}, {38, 0, 50}};
  TFrameFixture f(200, 100);
  // The screen pixel shows one of the 2 x 2 picture pixels from (px, py) on: halved, each screen
  // pixel stands for such a block.
  const auto fromBlock = [&](int32_t sx, int32_t sy, int32_t px, int32_t py) {
    for (int32_t y = py; y < py + 2; ++y)
      for (int32_t x = px; x < px + 2; ++x)
        if (f.screen.GetPixel(sx, sy) == f.picture.GetPixel(x, y)) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    f.Draw(c.style, 50);
    EXPECT_TRUE(fromBlock(c.left, c.top, 0, 0));
    EXPECT_TRUE(fromBlock(c.left + 99, c.top + 49, 198, 98));
    EXPECT_TRUE(fromBlock(c.left + 50, c.top + 25, 100, 50));
    EXPECT_EQ(f.CountOld(), 200 * 100 - 100 * 50);
    // Just outside the box, on each side it does not share with the screen's edge.
    EXPECT_TRUE(f.IsOld(c.left == 0 ? 100 : 99, c.top));
    EXPECT_TRUE(f.IsOld(c.left, c.top == 0 ? 50 : 49));
  }
}

// The names and icons the album builder's and the animation dialog's lists show, styles 1 to 122.
TEST(TransitionStyles, EveryListedStyleHasItsNameAndIcon) {
  struct Case {
    const char* Name;
    int Icon;
  };
  const Case listed[122] = {
      {"Tilt", 5},         {"Tilt", 6},           {"Slide", 5},        {"Slide", 6},         {"Reveal Wipe", 6},
      {"Reveal Wipe", 5},  {"Motion", 5},         {"Motion", 6},       {"Motion", 11},       {"Tilt", 7},
      {"Reveal Wipe", 7},  {"Reveal Wipe", 11},   {"Motion", 11},      {"Curl", 6},          {"Curl", 5},
      {"Assemble", 6},     {"Assemble", 5},       {"Tilt", 8},         {"Tilt", 9},          {"Slide", 8},
      {"Slide", 9},        {"Reveal Wipe", 9},    {"Reveal Wipe", 8},  {"Motion", 8},        {"Motion", 9},
      {"Motion", 12},      {"Tilt", 10},          {"Reveal Wipe", 10}, {"Reveal Wipe", 12},  {"Motion", 12},
      {"Curl", 9},         {"Curl", 8},           {"Assemble", 8},     {"Assemble", 9},      {"Grow", 13},
      {"Grow", 16},        {"Grow", 15},          {"Grow", 14},        {"Slide", 13},        {"Slide", 16},
      {"Slide", 15},       {"Slide", 14},         {"Reveal Wipe", 15}, {"Reveal Wipe", 14},  {"Reveal Wipe", 13},
      {"Reveal Wipe", 16}, {"Motion", 13},        {"Motion", 16},      {"Motion", 15},       {"Motion", 14},
      {"Zoom In", 4},      {"Zoom Out", 3},       {"Reveal Wipe", 3},  {"Reveal Wipe", 4},   {"Cross Wipe", 2},
      {"Cross Motion", 2}, {"Slide", 17},         {"Bullet", 6},       {"Bullet", 5},        {"Blinds", 5},
      {"Blinds", 6},       {"Blinds", 18},        {"Blinds", 18},      {"Blinds", 11},       {"Dissolve", 5},
      {"Dissolve", 6},     {"Dissolve", 7},       {"Dissolve", 11},    {"Bullet", 9},        {"Bullet", 8},
      {"Blinds", 8},       {"Blinds", 9},         {"Blinds", 19},      {"Blinds", 19},       {"Blinds", 12},
      {"Dissolve", 8},     {"Dissolve", 9},       {"Dissolve", 10},    {"Dissolve", 12},     {"Bullet", 15},
      {"Bullet", 16},      {"Bullet", 14},        {"Bullet", 13},      {"Bullet", 3},        {"Bullet", 4},
      {"Blinds", 13},      {"Blinds", 16},        {"Blinds", 14},      {"Blinds", 15},       {"Blinds", 20},
      {"Blinds", 21},      {"Blinds", 21},        {"Blinds", 20},      {"Blinds", 5},        {"Blinds", 6},
      {"Blinds", 8},       {"Blinds", 9},         {"Blinds", 4},       {"Blinds", 21},       {"Dissolve", 13},
      {"Dissolve", 16},    {"Dissolve", 14},      {"Dissolve", 15},    {"Dissolve", 5},      {"Dissolve", 6},
      {"Dissolve", 8},     {"Dissolve", 9},       {"Dissolve", 1},     {"Dissolve", 4},      {"Reveal Wipe", 15},
      {"Reveal Wipe", 16}, {"Reveal Wipe", 14},   {"Reveal Wipe", 13}, {"Scissor Wipe", 11}, {"Scissor Wipe", 12},
      {"PinWheel", 17},    {"Triangle Wipe", 15}, {"Fade", 4},         {"Rotate", 16},       {"Rotate", 15},
      {"Rotate", 13},      {"Rotate", 14}};
  for (int32_t style = 1; style <= 122; ++style) {
    EXPECT_EQ(TransitionStyleName(style), listed[style - 1].Name) << style;
    EXPECT_EQ(TransitionStyleIcon(style), listed[style - 1].Icon) << style;
  }
  EXPECT_EQ(TransitionStyleIcon(0), 0);
  EXPECT_EQ(TransitionStyleIcon(123), 0);
}

// The cross styles half way through 200 x 100 (x = 100, y = 50): the four corner pieces cover
// exactly their rectangles and the old image stays in the cross between them. The wipe copies
// each corner in place; the motion squeezes each quarter of the picture, cut one past the middle,
// into its corner, so each piece's first pixel is its quarter's first pixel; the four-way slide
// moves each quarter in along its own side.
TEST(TransitionStyles, CrossStylesCoverExactlyTheirFourCornerPieces) {
  struct Piece {
    int32_t l, t, r, b;  // on the screen
    int32_t sl, st;      // the picture pixel the piece's top left shows
  };
  struct Case {
    int32_t style;
    bool same;  // every covered pixel shows the picture's pixel at its place
    Piece pieces[4];
  } cases[] = {
      {54, true, {{0, 0, 200, 25, 0, 0}, {0, 75, 200, 100, 0, 75}, {0, 0, 50, 100, 0, 0}, {150, 0, 200, 100, 150, 0}}},
      {55,
       true,
       {{0, 0, 51, 26, 0, 0}, {0, 74, 51, 100, 0, 74}, {149, 74, 200, 100, 149, 74}, {149, 0, 200, 26, 149, 0}}},
      {56,
       false,
       {{0, 0, 51, 26, 0, 0}, {0, 75, 51, 100, 0, 51}, {150, 75, 200, 100, 101, 51}, {150, 0, 200, 26, 101, 0}}},
      // The slide's quarters come in from beyond the screen's edges, so on the screen each shows
      // only its inner part.
      {57,
       false,
       {{0, 0, 51, 51, 50, 0}, {99, 0, 200, 26, 99, 25}, {150, 49, 200, 100, 101, 49}, {0, 75, 101, 100, 0, 51}}},
  };
  TFrameFixture f(200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    f.Draw(c.style, 50);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        bool covered = false;
        for (const Piece& p : c.pieces) covered = covered || (x >= p.l && x < p.r && y >= p.t && y < p.b);
        const bool right = covered ? (c.same ? f.IsNew(x, y) : !f.IsOld(x, y)) : f.IsOld(x, y);
        if (!right && wrong++ == 0) ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << ")";
      }
    EXPECT_EQ(wrong, 0);
    for (const Piece& p : c.pieces)
      EXPECT_EQ(f.screen.GetPixel(p.l, p.t), f.picture.GetPixel(p.sl, p.st)) << p.l << "," << p.t;
  }
}

// The curl's strip through the whole run: x div 2 wide at the start, W div 10 in the middle,
// (W - x) div 2 near the end; it lies mirrored beside the wipe, taken from the next strip on. The
// mirrored copy's edges are exchanged past each other, so it reaches one column further.
TEST(TransitionStyles, CurlStripWidthAtTheStartMiddleAndEnd) {
  struct Case {
    int32_t p, x, f;
  } cases[] = {{10, 20, 10}, {50, 100, 20}, {80, 160, 20}, {90, 180, 10}};
  TFrameFixture f(200, 10);
  const auto columnOf = [&](int32_t c) {
    for (int32_t s = 0; s < 200; ++s)
      if (f.picture.GetPixel(s, 3) == f.screen.GetPixel(c, 3)) return s;
    return -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    f.Draw(14, c.p);
    for (int32_t col = 0; col < c.x; ++col) ASSERT_TRUE(f.IsNew(col, 3)) << col;
    // The strip: every column from the picture's next strip, right to left.
    for (int32_t col = c.x; col <= c.x + c.f; ++col) {
      const int32_t s = columnOf(col);
      EXPECT_GE(s, c.x + c.f) << col;
      EXPECT_LT(s, c.x + 2 * c.f) << col;
      if (col > c.x) {
        EXPECT_LE(s, columnOf(col - 1)) << col;
      }
    }
    EXPECT_GT(columnOf(c.x), columnOf(c.x + c.f));
    if (c.x + c.f + 1 < 200) {
      EXPECT_TRUE(f.IsOld(c.x + c.f + 1, 3));
    }
    // Style 15 is its mirror image from the right.
    f.Draw(15, c.p);
    EXPECT_TRUE(f.IsNew(200 - c.x, 3));
    EXPECT_FALSE(f.IsOld(200 - c.x - c.f - 1, 3));
    EXPECT_TRUE(f.IsOld(200 - c.x - c.f - 2, 3));
  }
}

// The triangle wipe cuts every cell of a 10 x 10 grid, the last row and column included: at half
// way on 200 x 100 each 20 x 10 cell shows the new picture in the triangle at its top-left corner,
// 20 wide and 10 high, and keeps the old image in its bottom-right corner.
TEST(TransitionStyles, TriangleWipeCutsEveryCellOfItsGrid) {
  TFrameFixture f(200, 100);
  f.Draw(117, 50);  // x = 100, so x5 = 20 and y5 = 10
  for (int32_t i = 0; i < 10; ++i)
    for (int32_t j = 0; j < 10; ++j) {
      const int32_t L = j * 20, T = i * 10;
      EXPECT_TRUE(f.IsNew(L, T)) << "cell " << i << ", " << j;
      EXPECT_TRUE(f.IsNew(L + 9, T + 4)) << "cell " << i << ", " << j;
      EXPECT_TRUE(f.IsOld(L + 12, T + 6)) << "cell " << i << ", " << j;
      EXPECT_TRUE(f.IsOld(L + 19, T + 9)) << "cell " << i << ", " << j;
    }
}

}  // namespace
}  // namespace brm
