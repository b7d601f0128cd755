// The push button: which presses count, the pressed plain looks, caption lines and shortcut
// text, the pressed glyph's time on screen, and the gradient rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <set>

#include "shared/controls/push_button.h"

using namespace brm;

namespace {

int64_t At(const TControlSurface& s, int32_t x, int32_t y) {
  return s.Drawn(x, y) ? int64_t(s.Bitmap().GetPixel(x, y) & 0x00FFFFFFu) : -1;
}

void Press(QWidget& w, Qt::MouseButton button, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

// Rows (and their count of inked pixels) of a surface whose pixel differs from `back`.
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
  EXPECT_TRUE(button.Pressed());                          // the pressed glyph still shows
  while (button.Pressed() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(button.Pressed());
  EXPECT_GE(clock.elapsed(), TMVButton::kGlyphDownMs - 5);
  EXPECT_EQ(At(button.PaintSurface(0), 10, 10), 0x0AC81E);
}

TEST(MVButton, GradientRowsEndAtColour) {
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
  EXPECT_EQ(At(s, 20, 3), 0xD90017);   // 31 steps
}
