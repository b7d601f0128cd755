// The capture window over a picture of the desktop, and the cut of a rectangle out of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "raster/bitmap32.h"
#include "shared/dialogs/capture_window.h"
#include "shared/screen_capture.h"

namespace brm {
namespace {

// A desktop whose pixel (x, y) is 0xFF000000 | x << 8 | y.
void CaptureTestDesktop(TBitmap32& desktop, int32_t w, int32_t h) {
  desktop.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) desktop.ScanLine(y)[x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
}

void SendCaptureMouse(QWidget& w, QEvent::Type type, QPoint at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

// A capture window that is still waiting after 20 s missed the input sent to it: the wait is
// ended by hiding the window and reported, rather than holding the suite until its time limit.
void GuardCaptureWait(TCaptureWindow& window) {
  QTimer::singleShot(20000, &window, [&window] {
    if (!window.isVisible()) return;
    ADD_FAILURE() << "the capture window kept waiting after its input";
    window.hide();
  });
}

TEST(CaptureWindow, ADragChoosesTheRectangleBetweenItsCorners) {
  TBitmap32 desktop;
  CaptureTestDesktop(desktop, 200, 100);
  TCaptureWindow window(desktop, QPoint(40, 30), false);
  QRect chosen;
  // The user drags from (60, 50) up and left to (20, 10), then the wait ends.
  QTimer::singleShot(0, &window, [&] {
    SendCaptureMouse(window, QEvent::MouseButtonPress, {60, 50});
    SendCaptureMouse(window, QEvent::MouseMove, {30, 20});
    SendCaptureMouse(window, QEvent::MouseButtonRelease, {20, 10});
  });
  GuardCaptureWait(window);
  ASSERT_TRUE(window.Choose(chosen));
  EXPECT_EQ(chosen, QRect(60, 40, 41, 41));
  EXPECT_FALSE(window.isVisible());
}

TEST(CaptureWindow, EscOrAClickWithoutDragChoosesNothing) {
  TBitmap32 desktop;
  CaptureTestDesktop(desktop, 50, 50);
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc);
    TCaptureWindow window(desktop, QPoint(0, 0), false);
    QRect chosen(1, 2, 3, 4);
    QTimer::singleShot(0, &window, [&] {
      if (esc) {
        SendCaptureMouse(window, QEvent::MouseButtonPress, {5, 5});
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &key);
      } else {
        SendCaptureMouse(window, QEvent::MouseButtonPress, {5, 5});
        SendCaptureMouse(window, QEvent::MouseButtonRelease, {5, 5});
      }
    });
    GuardCaptureWait(window);
    EXPECT_FALSE(window.Choose(chosen));
    EXPECT_EQ(chosen, QRect(1, 2, 3, 4));
  }
}

TEST(CaptureWindow, AClickChoosesAPointInPointMode) {
  TBitmap32 desktop;
  CaptureTestDesktop(desktop, 50, 50);
  TCaptureWindow window(desktop, QPoint(100, 200), true);
  QRect chosen;
  QTimer::singleShot(0, &window, [&] { SendCaptureMouse(window, QEvent::MouseButtonPress, {7, 9}); });
  GuardCaptureWait(window);
  ASSERT_TRUE(window.Choose(chosen));
  EXPECT_EQ(chosen, QRect(107, 209, 1, 1));
}

TEST(CaptureWindow, CropTakesThePartOnTheDesktop) {
  TBitmap32 desktop;
  CaptureTestDesktop(desktop, 100, 80);
  struct TCase {
    QRect Rect;
    int32_t W, H;
    uint32_t TopLeft;
  };
  // The desktop lies at (10, 20); a rectangle partly off it is clipped, one wholly off is empty.
  const TCase cases[] = {{QRect(15, 25, 30, 10), 30, 10, 0xFF000505u},
                         {QRect(0, 0, 30, 30), 20, 10, 0xFF000000u},
                         {QRect(100, 90, 50, 50), 10, 10, 0xFF005A46u},
                         {QRect(500, 500, 5, 5), 0, 0, 0}};
  for (const TCase& c : cases) {
    TBitmap32 part;
    CropDesktop(desktop, QPoint(10, 20), c.Rect, part);
    EXPECT_EQ(part.Width(), c.W);
    EXPECT_EQ(part.Height(), c.H);
    if (c.W > 0) {
      EXPECT_EQ(part.ScanLine(0)[0], c.TopLeft);
    }
  }
}

TEST(ScreenGrabber, AnOffscreenDisplayDeliversNothing) {
  std::unique_ptr<TScreenGrabber> grabber = MakeScreenGrabber();
  TBitmap32 picture;
  QPoint origin;
  QRect rect;
  EXPECT_FALSE(grabber->GrabDesktop(picture, origin));
  EXPECT_FALSE(grabber->ActiveWindowRect(rect));
  EXPECT_FALSE(grabber->WindowRectAt(QPoint(1, 1), 0, rect));
}

}  // namespace
}  // namespace brm
