// The push button: which presses count, the pressed plain looks, caption lines and shortcut
// text, the pressed glyph's time on screen, and the gradient rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QRect>
#include <cstdio>
#include <set>
#include <string>

#include "raster/palette.h"
#include "shared/controls/push_button.h"
#include "shared/controls/scroll_box.h"
#include "shared/shared_routines.h"
#include "shared/surface_pixels.h"

using namespace brm;

namespace {

using brm::test::At;

void Press(QWidget& w, Qt::MouseButton button, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

// Rows (and their count of inked pixels) of a surface whose pixel differs from `back`.
// Makes `icon` 8 x 8 of red 250, a colour nothing else on a button has.
void MakeRedIcon(TBitmap32& icon) {
  icon.SetSize(8, 8);
  icon.Clear(Color32FromRGBA(250, 0, 0));
}

std::vector<int32_t> InkedRows(const TControlSurface& s, int64_t ink) {
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < s.Bitmap().Height(); ++y)
    for (int32_t x = 0; x < s.Bitmap().Width(); ++x)
      if (At(s, x, y) == ink) {
        rows.push_back(y);
        break;
      }
  return rows;
}

}  // namespace

TEST(MVButton, OnlyALeftPressInsideThePressesAndFiresOnMouseDown) {
  TMVButton button;
  EXPECT_EQ(button.width(), 65);
  EXPECT_EQ(button.BtnStyle(), TBtnStyle::mv3DBorder);
  int downs = 0;
  button.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  Press(button, Qt::RightButton, {30, 30});
  EXPECT_FALSE(button.Pressed());
  Press(button, Qt::LeftButton, {30, 30}, QEvent::MouseButtonDblClick);
  EXPECT_FALSE(button.Pressed());
  EXPECT_EQ(downs, 0);
  Press(button, Qt::LeftButton, {30, 30});
  EXPECT_TRUE(button.Pressed());
  EXPECT_EQ(downs, 1);
  Press(button, Qt::LeftButton, {30, 30}, QEvent::MouseButtonRelease);
  EXPECT_FALSE(button.Pressed());
  // An ellipse look presses only inside its ellipse.
  button.SetBtnStyle(TBtnStyle::mvEllipse);
  Press(button, Qt::LeftButton, {2, 2});
  EXPECT_FALSE(button.Pressed());
  EXPECT_EQ(downs, 1);
  Press(button, Qt::LeftButton, {32, 3});
  EXPECT_TRUE(button.Pressed());
}

// The cursor switch: on, the button takes screen cursor 20; off, the default cursor 0, each time
// the switch is set.
TEST(MVButton, TheCursorSwitchChoosesScreenCursorTwentyOrTheDefault) {
  TMVButton button;
  EXPECT_FALSE(button.ShowCursor());
  EXPECT_EQ(button.CursorNumber(), 0);
  struct Case {
    bool value;
    int32_t cursor;
  };
  for (const Case c : {Case{true, 20}, Case{true, 20}, Case{false, 0}, Case{false, 0}, Case{true, 20}}) {
    button.SetShowCursor(c.value);
    EXPECT_EQ(button.ShowCursor(), c.value);
    EXPECT_EQ(button.CursorNumber(), c.cursor) << c.value;
  }
}

TEST(MVButton, PressedRectangleIsBlackWithAWhiteCaption) {
  TMVButton button;
  button.resize(80, 40);
  button.SetBtnStyle(TBtnStyle::mvRectangle);
  button.SetCaption("Go");
  button.Font.Height = -14;
  const TControlSurface& up = button.PaintSurface(0x808080);
  EXPECT_EQ(At(up, 40, 3), 0x0000FF);  // blue fill while up
  Press(button, Qt::LeftButton, {10, 10});
  ASSERT_TRUE(button.Pressed());
  const TControlSurface& down = button.PaintSurface(0x808080);
  std::set<int64_t> colours;
  for (int32_t y = 1; y < 39; ++y)
    for (int32_t x = 1; x < 79; ++x) colours.insert(At(down, x, y));
  EXPECT_TRUE(colours.count(0x000000));
  EXPECT_TRUE(colours.count(0xFFFFFF));  // the caption
  EXPECT_FALSE(colours.count(0x0000FF));
}

TEST(MVButton, CaptionLinesAndShortcutText) {
  EXPECT_EQ(ShortCutToText(scCtrl | 'O'), "Ctrl+O");
  EXPECT_EQ(ShortCutToText(scShift | scAlt | 0x71), "Shift+Alt+F2");
  EXPECT_EQ(ShortCutToText(0), "");
  TMVButton button;
  button.resize(120, 80);
  button.SetBtnStyle(TBtnStyle::mvClear);
  button.SetTextAlign(mvCenter);
  button.Font.Height = -14;
  button.Font.Color = 0x0000FF;
  button.SetCaption("ab");
  std::vector<int32_t> one = InkedRows(button.PaintSurface(0xFFFFFF), 0xFF0000);
  button.SetCaption("a~b");
  std::vector<int32_t> two = InkedRows(button.PaintSurface(0xFFFFFF), 0xFF0000);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  // Two lines: the inked rows fall into two bands with a gap, spanning more than one line.
  int gaps = 0;
  for (size_t i = 1; i < two.size(); ++i) gaps += two[i] != two[i - 1] + 1;
  EXPECT_GE(gaps, 1);
  EXPECT_GT(two.back() - two.front(), one.back() - one.front() + 5);
  // The shortcut in front widens the text.
  button.SetCaption("ab");
  button.SetSpeedKey(scCtrl | 'O');
  button.SetSpeedKeyOn(true);
  const TControlSurface& keyed = button.PaintSurface(0xFFFFFF);
  int32_t minX = 999, maxX = -1;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 120; ++x)
      if (At(keyed, x, y) == 0xFF0000) minX = std::min(minX, x), maxX = std::max(maxX, x);
  EXPECT_GT(maxX - minX, 30);
  // NumGlyphs below 1 reads 1 after a paint.
  button.SetNumGlyphs(0);
  button.PaintSurface(0xFFFFFF);
  EXPECT_EQ(button.NumGlyphs(), 1);
}

TEST(MVButton, PressedGlyphStaysItsTimeWithoutHoldingThePaint) {
  TMVButton button;
  button.resize(20, 20);
  button.SetBtnStyle(TBtnStyle::mvBitMap);
  TBitmap32 up, down;
  up.SetSize(4, 4);
  up.Clear(Color32FromRGBA(10, 200, 30));
  down.SetSize(4, 4);
  down.Clear(Color32FromRGBA(200, 10, 30));
  button.SetBitMapUp(up);
  button.SetBitMapDown(down);
  button.show();
  EXPECT_EQ(At(button.PaintSurface(0), 10, 10), 0x0AC81E);
  Press(button, Qt::LeftButton, {5, 5});
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(At(button.PaintSurface(0), 10, 10), 0xC80A1E);
  Press(button, Qt::LeftButton, {5, 5}, QEvent::MouseButtonRelease);
  EXPECT_LT(clock.elapsed(), TMVButton::kGlyphDownMs);  // the release returned at once
  EXPECT_TRUE(button.Pressed());                        // the pressed glyph still shows
  while (button.Pressed() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(button.Pressed());
  EXPECT_GE(clock.elapsed(), TMVButton::kGlyphDownMs - 5);
  EXPECT_EQ(At(button.PaintSurface(0), 10, 10), 0x0AC81E);
}

TEST(MVButton, GradientStepsEveryOtherRowThenEveryRow) {
  // mvGradDepressed draws its gradient reversed: from Color2 at the bottom up to Color.
  TMVButton button;
  button.resize(40, 40);
  button.SetBtnStyle(TBtnStyle::mvGradDepressed);
  button.SetColor(0x0000F0);   // red 240
  button.SetColor2(0xF00000);  // blue 240
  const TControlSurface& s = button.PaintSurface(0x808080);
  // Bevel box (1, 1, 39, 39): rows 38 up to 1, step 240 div 39 + 1 = 7, C = 34, k from 10:
  // a step on rows with k even while k is positive, on every row after. Rows 37 and 38 are
  // under the bevel lines.
  EXPECT_EQ(At(s, 20, 36), 0x0E00E2);  // third row: steps at k 10 and 8
  EXPECT_EQ(At(s, 20, 29), 0x2300CD);  // k 10 to 1 gave 5 steps
  EXPECT_EQ(At(s, 20, 28), 0x2A00C6);  // every row steps from here
  EXPECT_EQ(At(s, 20, 27), 0x3100BF);
  EXPECT_EQ(At(s, 20, 3), 0xD90017);  // 31 steps
}

// On a display of 256 colours the button's colours are palette entries and every gradient row is
// the nearest palette entry, unless the button dithers. The palette here holds only black
// (entries 0 to 127) and white (128 to 255), so a snapped gradient from white to black is black
// and white rows alone, while an unsnapped one passes through greys.
TEST(MVButton, PaletteDisplaysSnapTheGradientRowsUnlessDithered) {
  struct TPaletteScreen {
    HPALETTE saved = ProgramPalette;
    TPaletteScreen() {
      ProgramPalette = std::make_shared<TLogPalette>();
      ProgramPalette->palPalEntry.resize(256);
      for (size_t i = 128; i < 256; ++i) ProgramPalette->palPalEntry[i] = {255, 255, 255, 0};
      SetScreenColorCount(256);
    }
    ~TPaletteScreen() {
      SetScreenColorCount(0);
      ProgramPalette = saved;
    }
  } screen;
  for (const bool dither : {false, true}) {
    SCOPED_TRACE(dither ? "dithered" : "snapped");
    TMVButton button;
    button.resize(40, 40);
    button.SetBtnStyle(TBtnStyle::mvGradDepressed);
    button.SetColor(0xFF);  // entry 255: white
    button.SetColor2(0);    // entry 0: black
    button.SetDither(dither);
    const TControlSurface& s = button.PaintSurface(0x808080);
    std::set<int64_t> colours;
    for (int32_t y = 3; y <= 35; ++y) colours.insert(At(s, 20, y));
    if (dither) {
      EXPECT_GT(colours.size(), 2u);  // the greys between white and black
    } else {
      EXPECT_EQ(colours, (std::set<int64_t>{0x000000, 0xFFFFFF}));
    }
  }
}

TEST(MVButton, PatternColoursAreTheShapesTheOtherWayRound) {
  TMVButton button;
  button.resize(16, 16);
  button.SetBtnStyle(TBtnStyle::mvRectangle);
  button.Pen.Width = 0;
  button.SetColor(0x0000C0);   // red
  button.SetColor2(0x00A000);  // green
  button.SetPattern(18);
  const auto& rows = *PatternRows(18);
  const TControlSurface& two = button.PaintSurface(0x808080);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      bool bit = rows[y & 7] & (0x80 >> (x & 7));
      ASSERT_EQ(At(two, x, y), bit ? 0x00A000 : 0xC00000) << x << "," << y;  // Color2 on white bits
    }
  button.SetTransparent(true);
  const TControlSurface& clear = button.PaintSurface(0x808080);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      bool bit = rows[y & 7] & (0x80 >> (x & 7));
      ASSERT_EQ(At(clear, x, y), bit ? -1 : 0xC00000) << x << "," << y;
    }
}

TEST(MVButton, IconSitsByTheTextAlignment) {
  TMVButton button;  // mv3DBorder, pen 1: content box (0, 0, 65, 65)
  TBitmap32 icon;
  MakeRedIcon(icon);
  button.SetIcon(icon);
  EXPECT_TRUE(button.ShowIcon());
  struct Case {
    TBtnDirection align;
    int32_t left, top;
  } cases[] = {{mvLeft, 6, 65 / 2 - 4}, {mvRight, 65 - 6 - 8, 65 / 2 - 4}, {mvCenter, 65 / 2 - 4, -1}};
  for (const Case& c : cases) {
    button.SetTextAlign(c.align);
    const TControlSurface& s = button.PaintSurface(0x808080);
    int32_t minX = 99, minY = 99, maxX = -1;
    for (int32_t y = 0; y < 65; ++y)
      for (int32_t x = 0; x < 65; ++x)
        if (At(s, x, y) == 0xFA0000) minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x);
    EXPECT_EQ(minX, c.left) << int(c.align);
    EXPECT_EQ(maxX, c.left + 7) << int(c.align);
    if (c.top >= 0) {
      EXPECT_EQ(minY, c.top) << int(c.align);
    }
  }
}

// The first paint with an icon keeps the 32 x 32 picture under the icon's place (taken before the
// icon is drawn) as the pressed glyph; a glyph already set is left as it is.
TEST(MVButton, ThePictureUnderTheIconBecomesThePressedGlyph) {
  TMVButton button;  // mv3DBorder, pen 1: content box (0, 0, 65, 65)
  TBitmap32 icon;
  MakeRedIcon(icon);
  button.SetIcon(icon);
  button.SetTextAlign(mvLeft);  // the icon at (6, 28)
  ASSERT_TRUE(button.BitMapDown().Empty());
  const TControlSurface& s = button.PaintSurface(0x808080);
  const TBitmap32& down = button.BitMapDown();
  ASSERT_EQ(down.Width(), 32);
  ASSERT_EQ(down.Height(), 32);
  int compared = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const int64_t under = down.GetPixel(x, y) & 0x00FFFFFFu;
      EXPECT_NE(under, 0xFA0000) << x << "," << y;  // not the icon
      if ((x >= 8 || y >= 8) && At(s, 6 + x, 28 + y) >= 0) {
        ++compared;
        EXPECT_EQ(under, At(s, 6 + x, 28 + y)) << x << "," << y;
      }
    }
  EXPECT_GT(compared, 32 * 32 / 2);

  TMVButton preset;
  preset.SetIcon(icon);
  TBitmap32 glyph;
  glyph.SetSize(4, 4);
  glyph.Clear(Color32FromRGBA(1, 2, 3));
  preset.SetBitMapDown(glyph);
  preset.PaintSurface(0x808080);
  EXPECT_EQ(preset.BitMapDown().Width(), 4);
  EXPECT_EQ(preset.BitMapDown().GetPixel(3, 3) & 0x00FFFFFFu, 0x010203u);
}

TEST(MVButton, AniIconReadsPlainIconFilesOnlyWithoutTheExactAniExtension) {
  std::string dir = testing::TempDir();
  QImage picture(5, 4, QImage::Format_ARGB32);
  picture.fill(QColor(1, 2, 3));
  for (const char* name : {"a.ani", "b.ANI"}) ASSERT_TRUE(picture.save(QString::fromStdString(dir + name), "PNG"));
  TMVButton lower, upper;
  lower.SetAniIcon(dir + "a.ani");
  upper.SetAniIcon(dir + "b.ANI");
  EXPECT_EQ(lower.Icon().Width(), 5);  // read as an icon file
  EXPECT_TRUE(upper.Icon().Empty());   // an animated cursor: the icon is left alone
  EXPECT_TRUE(lower.ShowIcon());
  EXPECT_TRUE(upper.ShowIcon());
  TMVButton missing;
  missing.SetAniIcon(dir + "none.ico");
  EXPECT_TRUE(missing.Icon().Empty());
  std::remove((dir + "a.ani").c_str());
  std::remove((dir + "b.ANI").c_str());
}

TEST(MVButton, TransparentGlyphShowsTheScrollBoxBehindIt) {
  TMVScrollBox box;
  box.resize(60, 40);
  box.SetColor(0x000040);  // painted with blue 128 and up: (64, 0, 128)
  box.PaintCanvas();
  TMVButton button(&box);
  button.setGeometry(10, 5, 8, 8);
  button.SetBtnStyle(TBtnStyle::mvBitMap);
  button.SetTransparent(true);
  TBitmap32 glyph;
  glyph.SetSize(2, 2);
  glyph.Clear(Color32FromRGBA(9, 9, 9));  // the transparent colour (top-left)
  glyph.SetPixel(1, 1, Color32FromRGBA(200, 150, 100));
  button.SetBitMapUp(glyph);
  const TControlSurface& s = button.PaintSurface(0xFFFFFF);
  EXPECT_EQ(At(s, 1, 1), 0x400080);  // the box's picture under the button
  EXPECT_EQ(At(s, 6, 6), 0xC89664);  // the glyph's own pixel, scaled up
}

TEST(MVButton, GradientFramesBevelTheOtherWayFromThePlainFrames) {
  // Bevel box (1, 1, 64, 64): the outer ring's top row is 1, its left column 1.
  struct Case {
    TBtnStyle style;
    bool pressed;
    int64_t top;
  } cases[] = {
      {TBtnStyle::mv3DFrame, false, 0xFFFFFF},     {TBtnStyle::mvChiseled, false, 0x808080},
      {TBtnStyle::mvGrad3DFrame, false, 0x808080}, {TBtnStyle::mvGradChiseled, false, 0xFFFFFF},
      {TBtnStyle::mv3DFrame, true, 0x808080},      {TBtnStyle::mvGrad3DFrame, true, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    TMVButton b;
    b.SetBtnStyle(c.style);
    if (c.pressed) Press(b, Qt::LeftButton, {30, 30});
    const TControlSurface& s = b.PaintSurface(0);
    EXPECT_EQ(At(s, 30, 1), c.top) << int(c.style) << " " << c.pressed;
    EXPECT_EQ(At(s, 1, 30), c.top) << int(c.style) << " " << c.pressed;
  }
}

TEST(MVButton, RectangularGradientsReachTheCornersOfTheBevelBox) {
  // Bevel box (1, 1, 39, 39). A rectangular gradient runs in whole rows, so a pixel near a corner
  // has the colour of the middle of its row; an elliptic one does not reach the corner.
  struct TCase {
    TBtnStyle style;
    bool rectangular;
  } cases[] = {
      {TBtnStyle::mvGradDepressed, true},       {TBtnStyle::mvGradDoubleDepressed, true},
      {TBtnStyle::mvGradDoubleRectangle, true}, {TBtnStyle::mvGrad3DFatBorder, true},
      {TBtnStyle::mvGrad3DEllipse, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    TMVButton button;
    button.resize(40, 40);
    button.SetBtnStyle(c.style);
    button.SetColor(0x0000F0);
    button.SetColor2(0xF00000);
    const TControlSurface& s = button.PaintSurface(0x808080);
    for (const int y : {6, 33}) {
      EXPECT_NE(At(s, 20, y), 0x808080) << y;
      for (const int x : {6, 33}) EXPECT_EQ(At(s, x, y) == At(s, 20, y), c.rectangular) << x << "," << y;
    }
  }
}

// While pressed, the caption of the bevelled and elliptic looks (3D border to double ellipse) and
// of the push-button and gradient looks (push button to gradient double rectangle) moves 2 pixels
// right and down, the push button's by 2 more with its pressed figure; the looks on either side of
// those two runs keep it in place (and write it in white while pressed).
TEST(MVButton, PressedCaptionMovesByTwoOnlyForItsLooks) {
  constexpr int64_t kInk = 0xA7C413;  // the caption colour, found in no frame
  struct Case {
    TBtnStyle style;
    int shift;
    int64_t pressedInk;
  } cases[] = {{TBtnStyle::mvClear, 0, 0xFFFFFF},    {TBtnStyle::mv3DBorder, 2, kInk},
               {TBtnStyle::mvChiseled, 2, kInk},     {TBtnStyle::mvDoubleEllipse, 2, kInk},
               {TBtnStyle::mvEllipse, 0, 0xFFFFFF},  {TBtnStyle::mvFrameBtn, 0, 0xFFFFFF},
               {TBtnStyle::mvPushBtn, 4, kInk},      {TBtnStyle::mvGradDoubleRectangle, 2, kInk},
               {TBtnStyle::mvGradDepressed, 0, kInk}};
  // The box round the caption's pixels, looked for inside the frames.
  auto inked = [&](const TControlSurface& s, int64_t ink) {
    QRect box;
    for (int32_t y = 8; y < 42; ++y)
      for (int32_t x = 8; x < 82; ++x)
        if (At(s, x, y) == ink) box |= QRect(x, y, 1, 1);
    return box;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    TMVButton button;
    button.resize(90, 50);
    button.SetBtnStyle(c.style);
    button.SetTextAlign(mvCenter);
    button.SetCaption("Hg");
    button.Font.Height = -16;
    button.Font.Color = 0x13C4A7;
    const QRect up = inked(button.PaintSurface(0x808080), kInk);
    ASSERT_FALSE(up.isEmpty());
    Press(button, Qt::LeftButton, {45, 25});
    ASSERT_TRUE(button.Pressed());
    const QRect down = inked(button.PaintSurface(0x808080), c.pressedInk);
    EXPECT_EQ(down, up.translated(c.shift, c.shift));
  }
}
