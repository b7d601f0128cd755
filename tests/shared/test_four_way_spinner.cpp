// The four-way spinner: which arrow a point falls on, the clicks a press fires, and its square.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "shared/controls/four_way_spinner.h"

namespace brm {
namespace {

// Delivers one mouse event synchronously, so its effects can be checked on the next line. The held
// buttons are those after the event: a press includes its own button, a release no longer does.
void SendSpinnerMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

// Points count from 0 up to but not including the size: at 24 x 24, x = 23 is still the right
// arrow while 24 and -1 give none. A zero width or height gives none as well, and in the 60 x 20
// cases the triangles stretch with the control.
TEST(FourWaySpinner, EachTriangleAnswersItsArrowAndTheCentreNone) {
  struct Case {
    int32_t w, h, x, y;
    TFourWayState state;
  } cases[] = {
      {24, 24, 12, 2, fwUp},    {24, 24, 12, 21, fwDown},  {24, 24, 2, 12, fwLeft},  {24, 24, 21, 12, fwRight},
      {24, 24, 11, 11, fwNone}, {24, 24, 12, 12, fwNone},  {24, 24, 0, 11, fwLeft},  {24, 24, 23, 11, fwRight},
      {24, 24, 11, 0, fwUp},    {24, 24, 11, 23, fwDown},  {24, 24, 24, 11, fwNone}, {24, 24, 11, 24, fwNone},
      {24, 24, -1, 11, fwNone}, {24, 24, 11, -1, fwNone},  {0, 24, 0, 0, fwNone},    {24, 0, 0, 0, fwNone},
      {60, 20, 5, 10, fwLeft},  {60, 20, 54, 10, fwRight}, {60, 20, 30, 1, fwUp},    {60, 20, 30, 18, fwDown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFourWaySpinner::StateAt(c.w, c.h, c.x, c.y), c.state)
        << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

TEST(FourWaySpinner, APressClicksAtOnceAndTheReleaseReportsWhereItWent) {
  TFourWaySpinner spinner;
  spinner.resize(24, 24);
  spinner.show();
  spinner.Delta = 2.5;
  struct Click {
    TFourWayState state;
    double delta;
    int32_t increment;
  };
  std::vector<Click> clicks;
  std::vector<QPoint> ups;
  spinner.OnClick = [&](TFourWayState s, double d, int32_t i) { clicks.push_back({s, d, i}); };
  spinner.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y) { ups.push_back({x, y}); };
  // The click is expected right after the press, with no release and no timer in between.
  SendSpinnerMouse(spinner, QEvent::MouseButtonPress, {21, 12});
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].state, fwRight);
  EXPECT_EQ(clicks[0].delta, 2.5);
  EXPECT_EQ(clicks[0].increment, 1);
  EXPECT_EQ(spinner.Pressed(), fwRight);
  // Released one pixel away from the press, so the report must carry the point of the release.
  SendSpinnerMouse(spinner, QEvent::MouseButtonRelease, {20, 13});
  EXPECT_EQ(spinner.Pressed(), fwNone);
  EXPECT_EQ(ups, std::vector<QPoint>{QPoint(20, 13)});
  // A new press counts its steps from 1 again; the centre and the right button click nothing.
  SendSpinnerMouse(spinner, QEvent::MouseButtonPress, {12, 2});
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].state, fwUp);
  EXPECT_EQ(clicks[1].increment, 1);
  // Called while the button is still down, so it continues the count of that press and gives 2.
  spinner.Click(fwUp);
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[2].increment, 2);
  // Released outside: no mouse-up report.
  SendSpinnerMouse(spinner, QEvent::MouseButtonRelease, {30, 2});
  EXPECT_EQ(ups.size(), 1u);
  SendSpinnerMouse(spinner, QEvent::MouseButtonPress, {12, 12});
  SendSpinnerMouse(spinner, QEvent::MouseButtonRelease, {12, 12});
  SendSpinnerMouse(spinner, QEvent::MouseButtonPress, {12, 2}, Qt::RightButton);
  SendSpinnerMouse(spinner, QEvent::MouseButtonRelease, {12, 2}, Qt::RightButton);
  // None of these five calls may add a click, so the count stays at 3.
  spinner.Click(fwNone);
  EXPECT_EQ(clicks.size(), 3u);
  // QWidget drops mouse events while it is disabled, even those sent directly.
  spinner.setEnabled(false);
  SendSpinnerMouse(spinner, QEvent::MouseButtonPress, {12, 2});
  EXPECT_EQ(clicks.size(), 3u);
}

TEST(FourWaySpinner, KeepsItselfSquareUnlessToldNot) {
  TFourWaySpinner spinner;
  // Shown first because Qt holds back the resize event of a hidden widget until it is shown.
  spinner.show();
  // The shorter side wins whichever it is: 40 x 30 becomes 30 x 30, and 20 x 50 becomes 20 x 20.
  spinner.resize(40, 30);
  EXPECT_EQ(spinner.size(), QSize(30, 30));
  spinner.resize(20, 50);
  EXPECT_EQ(spinner.size(), QSize(20, 20));
  spinner.ForceSquare = false;
  spinner.resize(40, 30);
  EXPECT_EQ(spinner.size(), QSize(40, 30));
}

}  // namespace
}  // namespace brm
