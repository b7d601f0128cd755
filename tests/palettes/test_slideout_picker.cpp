/*
 * Checks the slide-out colour picker: a spectrum picture whose lower rows hold a strip blending
 * the left colour into the right one. A mouse release on the picture stores the colour found there
 * and ends with result 1, while leaving the picture or releasing beside it ends with 2 and keeps
 * both colours. Mouse events are sent straight to the paint box, so no real pointer is needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

#include "palettes/slideout_picker.h"

namespace brm {
namespace {

uint8_t SlideR(TColor c) { return uint8_t(c & 0xFF); }
uint8_t SlideG(TColor c) { return uint8_t((c >> 8) & 0xFF); }
uint8_t SlideB(TColor c) { return uint8_t((c >> 16) & 0xFF); }
// TColor keeps red in the low byte, unlike the bitmap's pixels, so these go through WinColor
// before they are compared.
TColor SlideRgb(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

void SlideRelease(QWidget* w, int x, int y, Qt::MouseButton button) {
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(Slideout, TheStripRunsFromTheLeftColourOneStepPerColumn) {
  TPaletteSlideout s;
  s.LeftColor = SlideRgb(10, 200, 40);
  s.RightColor = SlideRgb(250, 200, 0);
  s.DrawStrip();
  const TBitmap32& p = s.QelImage1;
  for (int y : {140, 150, 159}) {
    EXPECT_EQ(WinColor(p.GetPixel(1, y)) & 0xFFFFFF, s.LeftColor) << y;
    // Column 158 lies 157/158 of the way from the left colour to the right one.
    const TColor c = WinColor(p.GetPixel(158, y));
    // Column x lies (x - 1) / 158 of the way along, so the right colour itself is never reached:
    // red ends at 248 here, not 250.
    EXPECT_EQ(SlideR(c), int(std::nearbyint(10 + 240.0 * 157 / 158))) << y;
    EXPECT_EQ(SlideG(c), 200);
    EXPECT_EQ(SlideB(c), int(std::nearbyint(40 - 40.0 * 157 / 158))) << y;
    // Columns 0 and 159 and the rows above stay as the spectrum has them.
    EXPECT_EQ(p.GetPixel(0, y), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetPixel(159, y), 0xFFFFFFFFu);
  }
  const TColor mid = WinColor(p.GetPixel(80, 145));
  EXPECT_GT(SlideR(mid), 10);
  EXPECT_LT(SlideR(mid), 250);
  EXPECT_NE(WinColor(p.GetPixel(1, 139)), s.LeftColor);
}

TEST(Slideout, EqualColoursGiveAStripOfOneColour) {
  TPaletteSlideout s;
  s.LeftColor = s.RightColor = SlideRgb(33, 66, 99);
  // The row step of 19 visits just the strip's first and last rows, 140 and 159.
  s.DrawStrip();
  for (int x = 1; x <= 158; ++x)
    for (int y = 140; y <= 159; y += 19) ASSERT_EQ(WinColor(s.QelImage1.GetPixel(x, y)), s.LeftColor) << x << "," << y;
}

TEST(Slideout, TheLeftButtonPicksTheLeftColourAnyOtherTheRight) {
  TPaletteSlideout s;
  s.LeftColor = SlideRgb(1, 2, 3);
  s.RightColor = SlideRgb(4, 5, 6);
  // Read before the release, so that the expected colour comes from the untouched picture.
  const TColor underMouse = WinColor(s.QelImage1.GetPixel(50, 20));
  SlideRelease(s.MVPaintBox1, 50, 20, Qt::LeftButton);
  EXPECT_EQ(s.ModalResult, 1);
  EXPECT_EQ(s.LeftColor, underMouse);
  EXPECT_EQ(s.PickedColor, underMouse);
  EXPECT_EQ(s.RightColor, SlideRgb(4, 5, 6));

  TPaletteSlideout t;
  t.LeftColor = SlideRgb(1, 2, 3);
  t.RightColor = SlideRgb(4, 5, 6);
  // A release on the strip picks the strip's colour as it is shown.
  SlideRelease(t.MVPaintBox1, 1, 150, Qt::RightButton);
  EXPECT_EQ(t.ModalResult, 1);
  // Column 1 of the strip is exactly the left colour, so the right colour becomes the same.
  EXPECT_EQ(t.RightColor, SlideRgb(1, 2, 3));
  EXPECT_EQ(t.PickedColor, SlideRgb(1, 2, 3));
  EXPECT_EQ(t.LeftColor, SlideRgb(1, 2, 3));
}

TEST(Slideout, LeavingOrReleasingOnTheFrameCancelsAndChangesNothing) {
  for (bool leave : {true, false}) {
    TPaletteSlideout s;
    s.LeftColor = SlideRgb(1, 2, 3);
    s.RightColor = SlideRgb(4, 5, 6);
    // Popup returns only once the picker closes, so the event is queued beforehand and delivered
    // while Popup is waiting.
    QTimer::singleShot(0, &s, [&] {
      if (leave) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(s.MVPaintBox1, &e);
      } else {
        // x = 162 lies past the picture's last column, 159, and so on the frame.
        SlideRelease(s.MVPaintBox1, 162, 40, Qt::LeftButton);
      }
    });
    EXPECT_EQ(s.Popup(10, 10), 2) << leave;
    EXPECT_EQ(s.LeftColor, SlideRgb(1, 2, 3));
    EXPECT_EQ(s.RightColor, SlideRgb(4, 5, 6));
    EXPECT_EQ(s.PickedColor, 0u);
  }
}

}  // namespace
}  // namespace brm
